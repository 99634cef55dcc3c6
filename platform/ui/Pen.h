// A pen of the window code: style, width and colour of lines and frames.
#pragma once

#include "platform/ui/Gdi.h"

#include <QPen>

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL DeleteObject();
    const void* GetSafeHandle() const { return m_created ? this : nullptr; }
    QPen GetQPen() const;
    int Style() const { return m_style; }

private:
    bool m_created = false;
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
};
