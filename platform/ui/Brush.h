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
    QBrush GetQBrush() const;
    bool IsHollow() const { return m_hollow; }
    COLORREF Color() const { return m_color; }

private:
    bool m_created = false;
    bool m_hollow = false;
    COLORREF m_color = 0;
};
