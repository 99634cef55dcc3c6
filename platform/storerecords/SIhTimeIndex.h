// Time-index file header (44 bytes), copied whole; its words belong to the box engine.
#pragma once

#include <cstdint>

class CSIhTimeIndex {
public:
    uint32_t dwWords[11] = {};

    static long GetSize() { return 44; }
};
static_assert(sizeof(CSIhTimeIndex) == 44);
