// Second-generation frame index header, the 60-byte head of a CVFrame2. The object is exactly the
// record: no virtual operations, copied whole as bytes.
#pragma once

#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/StoreRecords.h"
#include "platform/tools/VTime.h"

#include <cstddef>
#include <cstdint>

class CVIFManager;

class CSIBoxIndex {
public:
    uint32_t dwLead = 0; // 0 when written by this system's recording side
    CSIBoxFrameID FrameID;
    CSIBoxFrameID IFrameID; // last key frame of the same camera
    uint32_t dwSensor = 0;  // bit n: sensor input n fired (with VF_FLAG_SENSOR)
    uint32_t dwMotion = 0;  // bit n: motion on camera n (with VF_FLAG_MOTION)
    uint32_t dwUser1 = 0;   // supplied by the recorder, carried unchanged
    uint32_t dwUser2 = 0;   // supplied by the recorder, carried unchanged
    uint32_t dwFlags = 0;
    uint32_t dwReserved = 0; // carried to and from the first generation's word at 4
    uint32_t dwDataLen = 0;  // bytes after this header: block data, 4 + video, 4 + audio
    uint8_t byAudioFormat = 0;
    uint8_t byCodecType = 0;  // 101, 121 or 151
    uint8_t byFrameType = 0;  // 1 = key frame
    uint8_t bySequence = 0;   // number of the frame within its second
    uint8_t byISequence = 0;  // number within its second of the last key frame
    uint8_t byUser = 0;       // supplied by the recorder, carried unchanged
    uint8_t byBlockIndex = 0; // row of the block-size table, 0-11
    uint8_t byZero[5] = {};

    // From a first-generation header; times through the site's GMT difference (null: none). 1.
    int Convert(const tagBOX_INDEX* source, const CVIFManager* site);
    // To a first-generation header; masks, recorder words and block index are not carried. 1.
    int ConvertDown(tagBOX_INDEX* target, const CVIFManager* site) const;

    CVTime GetFrameTime() const { return FrameID.GetFrameTime(); }
    CVTime GetIFrameTime() const { return IFrameID.GetFrameTime(); }
    int Compare(const tagBOX_FRAMEID2& other, long flags) const { return FrameID.Compare(other, flags); }

    // Bytes of block data after the header: 0 without VF_FLAG_BLOCKDATA or with a block-size
    // index outside the table.
    long GetImgDataSize() const;
    // Block data bytes of a row of the block-size table; 0 for an index outside it.
    static long BlockDataSize(unsigned index);

    static long GetSize() { return 60; }
};
static_assert(sizeof(CSIBoxIndex) == 60);
static_assert(offsetof(CSIBoxIndex, FrameID) == 4);
static_assert(offsetof(CSIBoxIndex, IFrameID) == 12);
static_assert(offsetof(CSIBoxIndex, dwSensor) == 20);
static_assert(offsetof(CSIBoxIndex, dwMotion) == 24);
static_assert(offsetof(CSIBoxIndex, dwUser1) == 28);
static_assert(offsetof(CSIBoxIndex, dwUser2) == 32);
static_assert(offsetof(CSIBoxIndex, dwFlags) == 36);
static_assert(offsetof(CSIBoxIndex, dwReserved) == 40);
static_assert(offsetof(CSIBoxIndex, dwDataLen) == 44);
static_assert(offsetof(CSIBoxIndex, byAudioFormat) == 48);
static_assert(offsetof(CSIBoxIndex, byCodecType) == 49);
static_assert(offsetof(CSIBoxIndex, byFrameType) == 50);
static_assert(offsetof(CSIBoxIndex, bySequence) == 51);
static_assert(offsetof(CSIBoxIndex, byISequence) == 52);
static_assert(offsetof(CSIBoxIndex, byUser) == 53);
static_assert(offsetof(CSIBoxIndex, byBlockIndex) == 54);
static_assert(offsetof(CSIBoxIndex, byZero) == 55);
