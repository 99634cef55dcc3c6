// Box file frame header: the same 32 bytes in both generations; its words belong to the box engine.
#pragma once

#include "platform/storerecords/StoreRecords.h"

#include <cstdint>

class CSIhBoxFileFrame {
public:
    uint32_t dwWords[8] = {};

    // Copies the 32 bytes of a first-generation header. Answers 0.
    long Convert(const tagBOX_FILE_FRAMEHDR* source);

    static long GetSize() { return 32; }
};
static_assert(sizeof(CSIhBoxFileFrame) == 32);
