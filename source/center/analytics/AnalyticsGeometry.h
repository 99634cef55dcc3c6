// Points and rectangles of the analytics engine, in picture pixels or in blocks. A rectangle's
// width is right - left, as the window layer measures it; object boxes are inclusive.
#pragma once

namespace analytics {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

} // namespace analytics
