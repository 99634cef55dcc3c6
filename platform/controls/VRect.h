// The layout library's rectangle: a place and a size, as the search panel's layout hands them
// out (a bitmap cell, a control's position, a window's rectangle).
#pragma once

#include "platform/ui/Geometry.h"

class CVRect : public CRect {
public:
    CVRect() = default;
    CVRect(int l, int t, int r, int b) : CRect(l, t, r, b) {}
    // A rectangle at (x, y) of the given size.
    static CVRect At(int x, int y, int cx, int cy) { return CVRect(x, y, x + cx, y + cy); }

    CPoint Point() const { return CPoint(left, top); }
    CSize Size() const { return CSize(right - left, bottom - top); }
    CRect GetRect() const { return CRect(left, top, right, bottom); }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Moves the rectangle so that its top-left corner is (x, y); the size stays.
    void MovePoint(int x, int y) {
        const int w = Width(), h = Height();
        left = x;
        top = y;
        right = x + w;
        bottom = y + h;
    }
};
