// A brush of the window code: a solid fill colour, or no fill at all (the hollow brush).
#pragma once

#include "platform/ui/Gdi.h"

#include <QBrush>

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHollowBrush();
    BOOL DeleteObject();
    const void* GetSafeHandle() const { return m_created ? this : nullptr; }
    // The brush's handle (null before it is made), as a colour request answers it.
    operator HBRUSH() const {
        return m_created ? reinterpret_cast<HBRUSH>(const_cast<CBrush*>(this)) : nullptr;
    }
    static CBrush* FromHandle(HBRUSH brush) { return reinterpret_cast<CBrush*>(brush); }
    QBrush GetQBrush() const;
    bool IsHollow() const { return m_hollow; }
    COLORREF Color() const { return m_color; }

private:
    bool m_created = false;
    bool m_hollow = false;
    COLORREF m_color = 0;
};

// The brush of a system colour and the stock brushes (WHITE_BRUSH... NULL_BRUSH); both live for the
// whole process. An unknown index answers null.
HBRUSH GetSysColorBrush(int index);
HBRUSH GetStockBrush(int index);
