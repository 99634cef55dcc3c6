// Second-generation time-index entry (96 bytes): box id, the frame id of the minute's first
// frame, that frame's leading header word and one word per camera.
#pragma once

#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/StoreRecords.h"
#include "platform/tools/VTime.h"

#include <cstddef>
#include <cstdint>

class CVIFManager;

class CSITimeIndex {
public:
    uint32_t dwBoxID = 0;
    CSIBoxFrameID FrameID;
    uint32_t dwLead = 0;
    uint32_t dwCamera[16] = {}; // word n describes camera n
    uint8_t byReserved[16] = {};

    // From a first-generation entry: camera byte n present gives word n = 1 << n. Answers 0.
    long Convert(const tagTimeIndex* source, const CVIFManager* site);
    CVTime GetFrameTime() const { return FrameID.GetFrameTime(); }

    static long GetSize() { return 96; }
};
static_assert(sizeof(CSITimeIndex) == 96);
static_assert(offsetof(CSITimeIndex, FrameID) == 4);
static_assert(offsetof(CSITimeIndex, dwLead) == 12);
static_assert(offsetof(CSITimeIndex, dwCamera) == 16);
static_assert(offsetof(CSITimeIndex, byReserved) == 80);
