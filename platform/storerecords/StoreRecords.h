// The fixed records of stored video that are plain tags: the first-generation frame id, frame
// index header, box file headers and time-index entry, the second-generation frame id tag, the
// site information record of vsinfo.vif and the box-list entry. They travel between sites, the
// store on disk and every program as these exact bytes (little-endian, sizes and offsets checked
// below); times are kept as the records' own 32-bit words, never as a CVTime.
#pragma once

#include "platform/base/WinTypes.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "records are stored as little-endian bytes");

// Flags word of a frame index header (the same bits in both generations).
inline constexpr uint32_t VF_FLAG_WATERMARK = 0x0001; // the video part ends in a 16-byte trailer
inline constexpr uint32_t VF_FLAG_MOTION = 0x0002;
inline constexpr uint32_t VF_FLAG_PREALARM = 0x0004;
inline constexpr uint32_t VF_FLAG_SENSOR = 0x0008;
inline constexpr uint32_t VF_FLAG_AUDIO = 0x0010;
inline constexpr uint32_t VF_FLAG_BLOCKDATA = 0x1000; // block data follows the 60-byte header

inline constexpr uint32_t VF_WATERMARK_TRAILER = 16; // bytes of the watermark trailer

inline constexpr uint32_t VF_VERSION_1 = 0x100; // frames with the 40-byte tagBOX_INDEX header
inline constexpr uint32_t VF_VERSION_2 = 0x200; // frames with the 60-byte CSIBoxIndex header

// One row of the block-size table: the picture size that the block data describes, one byte
// per 8 x 8 block.
struct VBlockSize {
    uint32_t width;
    uint32_t height;
};
inline constexpr int VF_BLOCK_SIZE_COUNT = 12;
inline constexpr VBlockSize kBlockSizeTable[VF_BLOCK_SIZE_COUNT] = {
    {0, 0},     {160, 120}, {192, 144}, {320, 240}, {384, 288}, {640, 480},
    {720, 480}, {768, 576}, {640, 240}, {720, 240}, {768, 288}, {360, 240},
};

// First-generation frame id: GMT seconds, camera, frame number within the second, hundredths.
struct tagBOX_FRAMEID {
    uint32_t dwTime;    // GMT seconds since 1970-01-01
    uint8_t byCamera;   // 0 = first camera
    uint8_t bySequence; // number of the frame within its second
    uint8_t byCSec;     // hundredths of a second, 0-99
    uint8_t byReserved; // zero
};
static_assert(sizeof(tagBOX_FRAMEID) == 8);
static_assert(offsetof(tagBOX_FRAMEID, byCamera) == 4);
static_assert(offsetof(tagBOX_FRAMEID, bySequence) == 5);
static_assert(offsetof(tagBOX_FRAMEID, byCSec) == 6);

// Second-generation frame id: bits 0-23 of the first word the day count, bits 24-31 the camera;
// bits 0-23 of the second word the hundredths since midnight. Site local standard time.
struct tagBOX_FRAMEID2 {
    uint32_t dwDayCamera;
    uint32_t dwCSecPDay;
};
static_assert(sizeof(tagBOX_FRAMEID2) == 8);
static_assert(offsetof(tagBOX_FRAMEID2, dwCSecPDay) == 4);

// First-generation frame index header, the head of a first-generation frame.
struct tagBOX_INDEX {
    uint32_t dwLead;     // carried unchanged between generations
    uint32_t dwReserved; // written 0, carried to the second generation's word at 40
    uint32_t dwDataLen;  // bytes after this header: 4 + video + 4 + audio
    tagBOX_FRAMEID FrameID;
    tagBOX_FRAMEID IFrameID; // last key frame of the same camera
    uint32_t dwFlags;
    uint8_t bySensor;      // sensor input that fired (with VF_FLAG_SENSOR)
    uint8_t byCodecType;   // 101, 121 or 151
    uint8_t byFrameType;   // 1 = key frame
    uint8_t byAudioFormat; // 0 without audio
    uint8_t byAudioFormat2;
    uint8_t byZero[3];
};
static_assert(sizeof(tagBOX_INDEX) == 40);
static_assert(offsetof(tagBOX_INDEX, dwReserved) == 4);
static_assert(offsetof(tagBOX_INDEX, dwDataLen) == 8);
static_assert(offsetof(tagBOX_INDEX, FrameID) == 12);
static_assert(offsetof(tagBOX_INDEX, IFrameID) == 20);
static_assert(offsetof(tagBOX_INDEX, dwFlags) == 28);
static_assert(offsetof(tagBOX_INDEX, bySensor) == 32);
static_assert(offsetof(tagBOX_INDEX, byCodecType) == 33);
static_assert(offsetof(tagBOX_INDEX, byFrameType) == 34);
static_assert(offsetof(tagBOX_INDEX, byAudioFormat) == 35);
static_assert(offsetof(tagBOX_INDEX, byAudioFormat2) == 36);
static_assert(offsetof(tagBOX_INDEX, byZero) == 37);

// First-generation box file index header: 13 words of the box engine and its 256-entry table.
struct tagBOX_FILE_INDEXHDR {
    uint32_t dwHead[13];
    uint32_t dwTable[256];
};
static_assert(sizeof(tagBOX_FILE_INDEXHDR) == 1076);
static_assert(offsetof(tagBOX_FILE_INDEXHDR, dwTable) == 52);

// Box file frame header, the same 32 bytes in both generations; its words belong to the box engine.
struct tagBOX_FILE_FRAMEHDR {
    uint32_t dwWords[8];
};
static_assert(sizeof(tagBOX_FILE_FRAMEHDR) == 32);

// First-generation time-index entry.
struct tagTimeIndex {
    uint32_t dwBoxID;
    tagBOX_FRAMEID FrameID;
    uint32_t dwLead;      // word 0 of the frame's index header
    uint8_t byCamera[16]; // non-zero: camera n present
};
static_assert(sizeof(tagTimeIndex) == 32);
static_assert(offsetof(tagTimeIndex, FrameID) == 4);
static_assert(offsetof(tagTimeIndex, dwLead) == 12);
static_assert(offsetof(tagTimeIndex, byCamera) == 16);

// The site information record, the content of vsinfo.vif in its current form (version 2.1).
// Texts are single-byte characters: the name and the two version texts are zero-padded and may
// fill their field without a terminator; the free text and the camera texts end in a zero.
inline constexpr size_t VIF_SIZE_V0 = 48;       // version 0
inline constexpr size_t VIF_SIZE_V1 = 52;       // version 1
inline constexpr size_t VIF_SIZE_V1_FILE = 116; // version 1 as MakeVIFVersion1 writes it
inline constexpr size_t VIF_SIZE_V20 = 288;     // version 2.0
inline constexpr size_t VIF_SIZE_V21 = 2592;    // version 2.1
inline constexpr size_t VIF_NAME_LEN = 8;
inline constexpr size_t VIF_VERSION_LEN = 10;
inline constexpr size_t VIF_TEXT_LEN = 128;
inline constexpr int VIF_CAMERA_COUNT = 16;

struct tagVDBSITEINFORMATION_2_1 {
    GUID guidSite;
    char szSiteName[VIF_NAME_LEN];
    char szSiteVersion[VIF_VERSION_LEN];
    char szWriterVersion[VIF_VERSION_LEN];
    uint16_t wVersionMajor;
    uint8_t byVersionMinor;
    uint8_t byZero;
    int32_t lZentaro1GMTTime; // GetStandard_Zentaro1_GMTTime of the writing machine
    TIME_ZONE_INFORMATION TimeZone;
    int32_t lStandardGMTTime; // GetStandardGMTTime_T of the writing machine
    uint8_t byReserved1[60];
    char szFreeText[VIF_TEXT_LEN];
    char szCameraText[VIF_CAMERA_COUNT][VIF_TEXT_LEN];
    uint8_t byReserved2[128];
};
static_assert(sizeof(tagVDBSITEINFORMATION_2_1) == VIF_SIZE_V21);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, szSiteName) == 16);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, szSiteVersion) == 24);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, szWriterVersion) == 34);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, wVersionMajor) == 44);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, byVersionMinor) == 46);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, lZentaro1GMTTime) == 48);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, TimeZone) == 52);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, lStandardGMTTime) == 224);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, byReserved1) == 228);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, szFreeText) == VIF_SIZE_V20);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, szCameraText) == 416);
static_assert(offsetof(tagVDBSITEINFORMATION_2_1, byReserved2) == 2464);

// One box of a store, as the box list holds it.
struct tagBOX_INFORMATION {
    char szFolder[128]; // folder of the site store, zero-terminated
    char szBoxName[64]; // "%08d", zero-terminated
    int32_t lBoxOrder;  // sort key; a box is in use when above 0
};
static_assert(sizeof(tagBOX_INFORMATION) == 196);
static_assert(offsetof(tagBOX_INFORMATION, szBoxName) == 128);
static_assert(offsetof(tagBOX_INFORMATION, lBoxOrder) == 192);
