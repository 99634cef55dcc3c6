// Points and rectangles print as their coordinates in failure messages.
#pragma once

#include "platform/ui/Geometry.h"

#include <ostream>

inline void PrintTo(const CPoint& p, std::ostream* os) {
    *os << "(" << p.x << "," << p.y << ")";
}
inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
