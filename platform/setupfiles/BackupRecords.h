// The records of backup jobs: BACKUP_SCHEDULE3 (2784 bytes), one job, with its media entries
// tagBACKUP_MEDIA (264 bytes) and the AVI options that an AVI job keeps in place of its eighth
// medium's drive field; and BACKUP_SCHEDULE, the 2496-byte schedule of the first-generation job
// files. The layouts are file and wire formats: little-endian, texts zero-terminated and
// zero-padded within their fields, every byte not written zero.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>

inline constexpr int BACKUP_MEDIA_COUNT = 8;

// Medium types.
inline constexpr uint32_t BACKUP_MEDIA_NONE = 0;
inline constexpr uint32_t BACKUP_MEDIA_LOCAL = 1;  // a drive of the machine that runs the backup
inline constexpr uint32_t BACKUP_MEDIA_REMOTE = 2; // a station's backup server

// Rotation of a schedule (BACKUP_SCHEDULE3::lRotation).
inline constexpr int32_t BACKUP_ROTATE_NONE = 0;
inline constexpr int32_t BACKUP_ROTATE_YEARLY = 1;
inline constexpr int32_t BACKUP_ROTATE_MONTHLY = 2;
inline constexpr int32_t BACKUP_ROTATE_WEEKLY = 3;

struct tagBACKUP_MEDIA {
    char szName[64];
    char szDrive[64]; // "X:", the first character the drive letter
    uint32_t dwType;
    char szAddress[64]; // backup server (type 2)
    uint32_t dwPort;
    char szPassword[64];
};
static_assert(sizeof(tagBACKUP_MEDIA) == 264);
static_assert(offsetof(tagBACKUP_MEDIA, szDrive) == 64);
static_assert(offsetof(tagBACKUP_MEDIA, dwType) == 128);
static_assert(offsetof(tagBACKUP_MEDIA, szAddress) == 132);
static_assert(offsetof(tagBACKUP_MEDIA, dwPort) == 196);
static_assert(offsetof(tagBACKUP_MEDIA, szPassword) == 200);

// The AVI options of an AVI job, at byte 2012 of the schedule (over the eighth medium's drive).
struct tagBACKUP_AVI_OPTIONS {
    uint32_t dwAviFlag;    // 1: the job exports AVI files
    uint32_t dwCameraMask; // bit n = camera n + 1
    uint32_t dwStreamType; // "vids" when a compressor was chosen
    uint32_t dwFccHandler; // code of the chosen compressor; 0 (none chosen) refuses a local export
    uint32_t dwStateSlot;  // a compressor-state address of the Windows client; always 0 here and on disk
    uint32_t dwStateSize;
    uint32_t dwKorean;
    char szCompressor[32]; // the compressor's name
    int32_t lSplitMinutes; // minutes of one AVI part
};
static_assert(sizeof(tagBACKUP_AVI_OPTIONS) == 64);
static_assert(offsetof(tagBACKUP_AVI_OPTIONS, dwFccHandler) == 12);
static_assert(offsetof(tagBACKUP_AVI_OPTIONS, dwStateSlot) == 16);
static_assert(offsetof(tagBACKUP_AVI_OPTIONS, szCompressor) == 28);
static_assert(offsetof(tagBACKUP_AVI_OPTIONS, lSplitMinutes) == 60);

inline constexpr size_t BACKUP_AVI_OPTIONS_OFFSET = 2012;
inline constexpr uint32_t BACKUP_STREAM_VIDEO = 0x73646976; // "vids"

struct BACKUP_SCHEDULE3 {
    uint32_t dwListId; // the schedule list's identifier of the record (0 outside a list)
    char szTitle[64];
    int32_t lStartDay; // start of the recorded period (CVTime day, hundredths)
    int32_t lStartCsec;
    int32_t lEndDay;
    int32_t lEndCsec;
    int32_t lRotation;  // BACKUP_ROTATE_*
    int32_t lMomentDay; // when the job may start
    int32_t lMomentCsec;
    uint16_t wPriority; // 0: the job runs next; other: after every waiting job
    uint16_t wPad;
    tagBACKUP_MEDIA Media[BACKUP_MEDIA_COUNT];
    uint8_t byOverwrite;  // 1: delete the oldest backed-up data when the medium is full
    uint8_t byMediumKind; // 5: the first medium is a CD-ROM drive
    uint8_t byPad[6];
    GUID guidSite;     // the site whose data the job backs up
    int32_t lDataKind; // 1001: the recorder's own store (set when a job is added)
    int32_t lFirstBox; // folder modes: first and last box number
    int32_t lLastBox;
    char szSourceFolder[276];
    char szAviTarget[260]; // full path of an AVI file to write; empty for every other job
};
static_assert(sizeof(BACKUP_SCHEDULE3) == 2784);
static_assert(offsetof(BACKUP_SCHEDULE3, szTitle) == 4);
static_assert(offsetof(BACKUP_SCHEDULE3, lStartDay) == 68);
static_assert(offsetof(BACKUP_SCHEDULE3, lEndDay) == 76);
static_assert(offsetof(BACKUP_SCHEDULE3, lRotation) == 84);
static_assert(offsetof(BACKUP_SCHEDULE3, lMomentDay) == 88);
static_assert(offsetof(BACKUP_SCHEDULE3, wPriority) == 96);
static_assert(offsetof(BACKUP_SCHEDULE3, Media) == 100);
static_assert(offsetof(BACKUP_SCHEDULE3, byOverwrite) == 2212);
static_assert(offsetof(BACKUP_SCHEDULE3, byMediumKind) == 2213);
static_assert(offsetof(BACKUP_SCHEDULE3, guidSite) == 2220);
static_assert(offsetof(BACKUP_SCHEDULE3, lDataKind) == 2236);
static_assert(offsetof(BACKUP_SCHEDULE3, lFirstBox) == 2240);
static_assert(offsetof(BACKUP_SCHEDULE3, lLastBox) == 2244);
static_assert(offsetof(BACKUP_SCHEDULE3, szSourceFolder) == 2248);
static_assert(offsetof(BACKUP_SCHEDULE3, szAviTarget) == 2524);
static_assert(BACKUP_AVI_OPTIONS_OFFSET ==
              offsetof(BACKUP_SCHEDULE3, Media) + 7 * sizeof(tagBACKUP_MEDIA) + 64);

// A first-generation schedule: the current record's bytes 0 to 2211 (title, period, rotation,
// moment, priority, media and AVI options) followed by the engine's 284 bytes (box numbers and
// source folder); it had no overwrite mode, site id, data kind or AVI file path.
inline constexpr size_t BACKUP_SCHEDULE_HEAD = 2212;
inline constexpr size_t BACKUP_SCHEDULE_ENGINE = 284;
struct BACKUP_SCHEDULE {
    uint8_t byHead[BACKUP_SCHEDULE_HEAD];
    uint8_t byEngine[BACKUP_SCHEDULE_ENGINE];
};
static_assert(sizeof(BACKUP_SCHEDULE) == 2496);

// The AVI options of a schedule, read and written as bytes (the block shares its place with the
// eighth medium's drive field).
tagBACKUP_AVI_OPTIONS GetAviOptions(const BACKUP_SCHEDULE3& schedule);
void SetAviOptions(BACKUP_SCHEDULE3& schedule, const tagBACKUP_AVI_OPTIONS& options);
