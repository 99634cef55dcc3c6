// Picture sizes and rectangles as the imaging library and its callers pass them: the same 8 and
// 16 bytes as a Windows SIZE and RECT (right and bottom edges excluded), kept here under their own
// names so that the library needs nothing of the window layer.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

struct IMGSIZE {
    LONG cx;
    LONG cy;
};
static_assert(sizeof(IMGSIZE) == 8);
static_assert(offsetof(IMGSIZE, cy) == 4);

struct IMGRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
static_assert(sizeof(IMGRECT) == 16);
static_assert(offsetof(IMGRECT, top) == 4);
static_assert(offsetof(IMGRECT, right) == 8);
static_assert(offsetof(IMGRECT, bottom) == 12);
