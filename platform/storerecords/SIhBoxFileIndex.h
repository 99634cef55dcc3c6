// Second-generation box file index header (1116 bytes): the first generation's 13 words, two
// words it lacks, the 256-entry table and 32 reserved bytes. Its words belong to the box engine.
#pragma once

#include "platform/storerecords/StoreRecords.h"

#include <cstddef>
#include <cstdint>

class CSIhBoxFileIndex {
public:
    static constexpr uint32_t kVersion2 = 0x200; // word 1 of a second-generation header

    uint32_t dwHead[13] = {};
    uint32_t dwExtra[2] = {};
    uint32_t dwTable[256] = {};
    uint8_t byReserved[32] = {};

    // From a first-generation header: words and table copied, the new words and reserve cleared. 1.
    int Convert(const tagBOX_FILE_INDEXHDR* source);
    // Back to a first-generation header: the 13 words and the table. 1.
    int ConvertDown(tagBOX_FILE_INDEXHDR* target) const;

    static long GetSize() { return 1116; }
};
static_assert(sizeof(CSIhBoxFileIndex) == 1116);
static_assert(offsetof(CSIhBoxFileIndex, dwExtra) == 52);
static_assert(offsetof(CSIhBoxFileIndex, dwTable) == 60);
static_assert(offsetof(CSIhBoxFileIndex, byReserved) == 1084);
