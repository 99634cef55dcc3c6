// The records and codes of the engine's backup requests: the backup data that comes with a
// schedule (captions of an AVI export, or the fixed 320 x 240 output), the messages the backup
// engine sends its owners, the states and results of a backup.
#pragma once

#include <cstddef>
#include <cstdint>

// Kinds of the backup data (tagBACKUP_DATA_EX::lKind).
inline constexpr int32_t BACKUP_DATA_NONE = -1;
inline constexpr int32_t BACKUP_DATA_CAPTION = 1;      // the caption fields are set
inline constexpr int32_t BACKUP_DATA_FIXED_320 = 4369; // AVI pictures of 320 x 240

inline constexpr int BACKUP_CAPTION_CAMERAS = 16;

struct tagBACKUP_DATA_EX {
    int32_t lKind;
    uint16_t wCaptionX;
    uint16_t wCaptionY;
    int32_t lPositionKind;
    char szTemplate[32]; // caption template with the tokens <NO>, <NC>, <DT>, <TM>
    char szCameraText[BACKUP_CAPTION_CAMERAS][32];
    uint8_t byReserved[728];
};
static_assert(sizeof(tagBACKUP_DATA_EX) == 1284);
static_assert(offsetof(tagBACKUP_DATA_EX, wCaptionX) == 4);
static_assert(offsetof(tagBACKUP_DATA_EX, wCaptionY) == 6);
static_assert(offsetof(tagBACKUP_DATA_EX, lPositionKind) == 8);
static_assert(offsetof(tagBACKUP_DATA_EX, szTemplate) == 12);
static_assert(offsetof(tagBACKUP_DATA_EX, szCameraText) == 44);

// Messages of the backup engine to its owners.
inline constexpr uint32_t WM_AVI_EXPORT = 1280;           // wParam 1 start, 2 end (to the progress window)
inline constexpr uint32_t WM_BACKUP_QUEUE_CHANGED = 3315; // wParam 1 (to the queue's monitor)
// The backup-activity message of the station's programs; the backup server's header names it too,
// and whichever comes first defines it.
#ifndef DZ_WM_BACKUP_ACTIVITY
#define DZ_WM_BACKUP_ACTIVITY
inline constexpr uint32_t WM_BACKUP_ACTIVITY = 8725; // wParam 101, lParam 1011 / 1012 (to the owner)
#endif
inline constexpr uint32_t WM_BACKUP_STATE = 8726;    // wParam: a BACKUP_STATE_ value (to the monitor)
inline constexpr uint32_t WM_BACKUP_AVI_DONE = 8727; // (to the owner)

inline constexpr uintptr_t BACKUP_ACTIVITY_ENGINE = 101;
inline constexpr intptr_t BACKUP_ACTIVITY_START = 1011;
inline constexpr intptr_t BACKUP_ACTIVITY_END = 1012;

inline constexpr uintptr_t BACKUP_STATE_IDLE = 1;
inline constexpr uintptr_t BACKUP_STATE_REQUESTED = 2;
inline constexpr uintptr_t BACKUP_STATE_RUNNING = 3;
inline constexpr uintptr_t BACKUP_STATE_FINISHED = 4;

// Codes of OnBackupState.
inline constexpr long BACKUP_NOTICE_MEDIUM = 5; // a medium without room, or a failed or short copy
inline constexpr long BACKUP_NOTICE_NO_AVI = 7; // an AVI export this medium cannot take

// Results.
inline constexpr long BACKUP_OK = 0;
inline constexpr long BACKUP_ERR_NO_MEDIUM = 3401;
inline constexpr long BACKUP_ERR_FAILED = 3402;
