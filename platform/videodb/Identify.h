// The identity of a box as the engine and the site's index requests pass it: 4 bytes, the box
// number first.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagIDENTIFY {
    int32_t lBoxID;
};
static_assert(sizeof(tagIDENTIFY) == 4);
