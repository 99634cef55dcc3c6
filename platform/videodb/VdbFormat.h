// The engine's records on disk; FORMAT.md beside this file describes the whole store. All
// records are little-endian, fixed-width and carry a CRC-32C, so a reader checks every length,
// count and offset before it uses one, and a record torn by a power cut is simply not there.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace vdb {

inline constexpr uint32_t kMagicIndex = 0x58494256;     // "VBIX": box index file header
inline constexpr uint32_t kMagicData = 0x584F4256;      // "VBOX": box data file header
inline constexpr uint32_t kMagicFrame = 0x4D524656;     // "VFRM": frame prefix in the data file
inline constexpr uint32_t kMagicTimeIndex = 0x58495456; // "VTIX": time-index file header
inline constexpr uint32_t kMagicList = 0x534C4256;      // "VBLS": Box.lst header

inline constexpr uint32_t kVersionGen1 = 0x100; // first-generation frames and records
inline constexpr uint32_t kVersionGen2 = 0x200; // second-generation frames and records

// Both box files begin with a 4096-byte header region that holds two copies of the file's
// header; each write goes to the copy not written last, so a torn header write leaves the other.
inline constexpr uint32_t kHeaderRegion = 4096;
inline constexpr uint32_t kIndexHeaderCopyB = 2048; // second copy in the .bix file
inline constexpr uint32_t kDataHeaderCopyB = 512;   // second copy in the .box file

// Words of the box index header (the first 13 words of CSIhBoxFileIndex and of
// tagBOX_FILE_INDEXHDR). Counts and the data end are committed values: written only after the
// frames and records they cover have reached the disk.
enum IndexHeaderWord : int {
    kIxMagic = 0,
    kIxVersion = 1,      // 0x100 or 0x200; callers raise it to 512 on reuse
    kIxBoxNumber = 2,    // signed; negative: the box holds nothing (never written or emptied)
    kIxCount = 3,        // frames committed
    kIxCapacity = 4,     // index records the file has room for
    kIxDataCapacity = 5, // bytes of the .box file
    kIxDataEnd = 6,      // end of the committed frames in the .box file
    kIxFirstHi = 7,      // first frame time: day (gen 2) or GMT seconds (gen 1)
    kIxFirstLo = 8,      // hundredths of the day (gen 2) or of the second (gen 1)
    kIxLastHi = 9,
    kIxLastLo = 10,
    kIxState = 11, // kStateWriting while a writer has the box
    kIxCrc = 12,   // CRC-32C of the whole header record with this word 0
};
// Words of the header's 256-entry table that the engine uses.
enum IndexTableWord : int {
    kTbGuid = 0,     // site GUID, 4 words
    kTbSequence = 4, // raised at every header write; the newer sound copy wins
};

// Words of the box data header (CSIhBoxFileFrame and tagBOX_FILE_FRAMEHDR).
enum DataHeaderWord : int {
    kDwMagic = 0,
    kDwVersion = 1,
    kDwBoxNumber = 2,
    kDwDataCapacity = 3,
    kDwDataEnd = 4,
    kDwSequence = 5,
    kDwState = 6,
    kDwCrc = 7,
};

inline constexpr uint32_t kStateWriting = 1;

// The two words of the second-generation index header (at 52 and 56) that the first lacks,
// kept by the writer: how far back in time any frame of the box steps behind the latest time
// before it, in hundredths, so a reader may look for a time by halving the records instead of
// reading them all. The mark tells the word is there; a header without it (older boxes, the
// first generation) is read from its first record on.
inline constexpr int kIxOrderMark = 13;
inline constexpr int kIxStepBack = 14;
inline constexpr uint32_t kMagicOrder = 0x4452524F; // "ORRD"

// One index record per frame, from offset 4096 of the .bix file, in write order.
struct tagVDB_INDEX_RECORD {
    uint8_t byHeader[60]; // the frame's index header (a first-generation one in its first 40)
    uint32_t dwOffset;    // offset of the frame's prefix in the .box file
    uint32_t dwLength;    // bytes of the frame after its prefix
    int32_t lBoxNumber;   // box number when written: records of an earlier use of the box differ
    uint32_t dwDataCrc;   // the prefix's CRC
    uint32_t dwCrc;       // CRC-32C of the 76 bytes before it
};
static_assert(sizeof(tagVDB_INDEX_RECORD) == 80);
static_assert(offsetof(tagVDB_INDEX_RECORD, dwOffset) == 60);
static_assert(offsetof(tagVDB_INDEX_RECORD, dwLength) == 64);
static_assert(offsetof(tagVDB_INDEX_RECORD, lBoxNumber) == 68);
static_assert(offsetof(tagVDB_INDEX_RECORD, dwDataCrc) == 72);
static_assert(offsetof(tagVDB_INDEX_RECORD, dwCrc) == 76);

// Before every frame in the .box file. Frames lie end to end from offset 4096, so the data file
// alone can rebuild the index.
struct tagVDB_FRAME_PREFIX {
    uint32_t dwMagic;   // kMagicFrame
    uint32_t dwLength;  // frame bytes that follow
    int32_t lBoxNumber; // as in the index record
    uint32_t dwCrc;     // CRC-32C of the first 12 bytes of this prefix and then the frame bytes
};
static_assert(sizeof(tagVDB_FRAME_PREFIX) == 16);
static_assert(offsetof(tagVDB_FRAME_PREFIX, dwLength) == 4);
static_assert(offsetof(tagVDB_FRAME_PREFIX, lBoxNumber) == 8);
static_assert(offsetof(tagVDB_FRAME_PREFIX, dwCrc) == 12);

// Time-index file header: the 11 words of CSIhTimeIndex, then the site GUID. Two copies, at 0
// and 2048, written when the file is made.
inline constexpr uint32_t kTimeHeaderCopyB = 2048;
enum TimeHeaderWord : int {
    kTiMagic = 0,
    kTiVersion = 1,  // 0x200: CSITimeIndex records (96 bytes); 0x100: tagTimeIndex (32 bytes)
    kTiKind = 2,     // 0 time, 1 pre-alarm, 2 sensor, 3 motion
    kTiSlotSize = 3, // record bytes + 16
    kTiCapacity = 4, // slots from offset 4096
    kTiIndexId = 5,  // the number the index was made with
    kTiCrc = 10,     // CRC-32C of the 64-byte header with this word 0
};
struct tagVDB_TIME_HEADER {
    uint32_t dwWords[11];
    GUID guidSite;
    uint32_t dwReserved;
};
static_assert(sizeof(tagVDB_TIME_HEADER) == 64);
static_assert(offsetof(tagVDB_TIME_HEADER, guidSite) == 44);

// After each time-index record in its slot. Slots form a ring: record n goes to slot n modulo
// the capacity, so the newest records replace the oldest. A removed record's slot is zeroed.
struct tagVDB_TIME_SLOT_TAIL {
    uint64_t qwSequence; // n, from 1
    uint32_t dwReserved;
    uint32_t dwCrc; // CRC-32C of the record and the 12 bytes before this word
};
static_assert(sizeof(tagVDB_TIME_SLOT_TAIL) == 16);
static_assert(offsetof(tagVDB_TIME_SLOT_TAIL, dwCrc) == 12);

// Box.lst: this header, then the entries (tagBOX_INFORMATION, 196 bytes each) in box order.
// The file is replaced whole (temporary file, sync, rename).
struct tagVDB_LIST_HEADER {
    uint32_t dwMagic;      // kMagicList
    uint32_t dwVersion;    // 1
    uint32_t dwCount;      // entries that follow
    int32_t lTotalWritten; // number of the box written last (GetTotalWritedBoxCount)
    GUID guidSite;
    uint32_t dwReserved[7];
    uint32_t dwCrc; // CRC-32C of this header with this word 0, then of every entry
};
static_assert(sizeof(tagVDB_LIST_HEADER) == 64);
static_assert(offsetof(tagVDB_LIST_HEADER, guidSite) == 16);
static_assert(offsetof(tagVDB_LIST_HEADER, dwCrc) == 60);
inline constexpr uint32_t kListVersion = 1;
inline constexpr uint32_t kListMaxEntries = 1u << 20; // far beyond any disk's boxes

// What distinguishes the two frame generations to the engine: the index header's size and where
// its time, camera, frame type and data length lie.
struct FrameLayout {
    uint32_t version;    // kVersionGen1 or kVersionGen2
    uint32_t headerSize; // 40 or 60
};
inline constexpr FrameLayout kLayoutGen1{kVersionGen1, 40};
inline constexpr FrameLayout kLayoutGen2{kVersionGen2, 60};

// Sort key of a frame time: hundredths since day 0 (gen 2) or since 1970 (gen 1).
using TimeKey = int64_t;

struct FrameFacts {
    TimeKey key = 0;
    uint32_t hi = 0; // day or GMT seconds
    uint32_t lo = 0; // hundredths
    int camera = 0;
    int frameType = 0;
    uint32_t dataLength = 0; // bytes after the header
};

// Reads the facts of a frame's index header (header points at layout.headerSize bytes).
FrameFacts ReadFrameFacts(const FrameLayout& layout, const uint8_t* header);
// Sort key of a (hi, lo) time pair of the layout.
TimeKey MakeTimeKey(const FrameLayout& layout, uint32_t hi, uint32_t lo);

} // namespace vdb
