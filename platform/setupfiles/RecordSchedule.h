// CSRecordSchedule, a site's recording schedule as the schedule page edits it: for each of 16
// cameras a display mode and a grid of 3 day columns (weekday, Saturday, Sunday or custom day) by
// 24 hour rows, each cell a set of recording-mode flags and a time value; and the site's holiday
// lists. The schedule lives in schedule.dat, the holidays in holiday.dat (CHolidayManager).
//
// schedule.dat, the form written here (little-endian):
//   header, 24 bytes: "DZRECSCH" (8 bytes, no NUL), u32 version (1), u32 cameras (16),
//     u32 day columns (3), u32 hour rows (24)
//   then per camera, 580 bytes: u32 display mode (0 simple, 1 advanced), then the 72 cells of
//     column 0 rows 0..23, column 1, column 2; a cell is u32 mode flags and i32 time value
// A file is read only when it has exactly that length and shape, every display mode is 0 or 1 and
// every cell holds only the flags below. Saving writes every value in that fixed order and
// nothing else, so a schedule read from a saved file and not changed saves to the same bytes (the
// page's change test compares the bytes before and after saving).
#pragma once

#include "platform/setupfiles/HolidayManager.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Recording-mode flags of a cell.
inline constexpr uint32_t RECORD_FLAG_CONTINUOUS = 0x0001;
inline constexpr uint32_t RECORD_FLAG_MOTION = 0x0002;
inline constexpr uint32_t RECORD_FLAG_SENSOR = 0x0004;
inline constexpr uint32_t RECORD_FLAG_OBJECT = 0x0008;
inline constexpr uint32_t RECORD_FLAG_PREALARM = 0x1000;
inline constexpr uint32_t RECORD_FLAG_ALL = RECORD_FLAG_CONTINUOUS | RECORD_FLAG_MOTION | RECORD_FLAG_SENSOR |
                                            RECORD_FLAG_OBJECT | RECORD_FLAG_PREALARM;

struct tagRECORD_SCHEDULE_HEADER {
    char szMagic[8];
    uint32_t dwVersion;
    uint32_t dwCameras;
    uint32_t dwColumns;
    uint32_t dwRows;
};
static_assert(sizeof(tagRECORD_SCHEDULE_HEADER) == 24);
static_assert(offsetof(tagRECORD_SCHEDULE_HEADER, dwVersion) == 8);
static_assert(offsetof(tagRECORD_SCHEDULE_HEADER, dwRows) == 20);

struct tagRECORD_SCHEDULE_CELL {
    uint32_t dwFlags;
    int32_t lTime;
};
static_assert(sizeof(tagRECORD_SCHEDULE_CELL) == 8);
static_assert(offsetof(tagRECORD_SCHEDULE_CELL, lTime) == 4);

inline constexpr char kRecordScheduleMagic[8] = {'D', 'Z', 'R', 'E', 'C', 'S', 'C', 'H'};
inline constexpr uint32_t kRecordScheduleVersion = 1;

class CSRecordSchedule {
public:
    static constexpr int kCameras = 16;
    static constexpr int kColumns = 3;
    static constexpr int kRows = 24;
    static constexpr size_t kCameraBytes = 4 + kColumns * kRows * sizeof(tagRECORD_SCHEDULE_CELL);
    static constexpr size_t kFileSize = sizeof(tagRECORD_SCHEDULE_HEADER) + kCameras * kCameraBytes;
    // A new camera records continuously all day, in the simple display mode, time value 0.
    static constexpr uint32_t kDefaultFlags = RECORD_FLAG_CONTINUOUS;

    // Starts as the default schedule with no holidays.
    CSRecordSchedule();
    virtual ~CSRecordSchedule();
    CSRecordSchedule(const CSRecordSchedule&) = delete;
    CSRecordSchedule& operator=(const CSRecordSchedule&) = delete;

    // Reads schedule.dat (station path); true when it was read. A file that is missing or not of
    // the form leaves the schedule as it was. The holidays are not touched.
    bool Create(const std::string& path);
    // The default schedule of 16 cameras; the holidays are not touched.
    bool Create();
    bool LoadHoliday(const std::string& path) { return m_holidays.LoadHoliday(path); }
    // Writes schedule.dat whole; true when written (a failed write keeps the old file).
    bool SaveFile(const std::string& path) const;
    bool SaveHoliday(const std::string& path) const { return m_holidays.SaveHoliday(path); }

    // The cell's flags (0 for a camera, column or row out of range); timeValue, when given,
    // receives the cell's time value.
    uint32_t GetRecordFlag(int camera, int column, int row, int32_t* timeValue = nullptr) const;
    // Clears then sets flags of the cell; false, nothing changed, for a cell out of range or a
    // flag outside RECORD_FLAG_ALL.
    bool ModifyRecordFlag(int camera, int column, int row, uint32_t clear, uint32_t set);
    // 0 simple, 1 advanced (0 for a camera out of range).
    int GetDisplayMode(int camera) const;
    bool SetDisplayMode(int camera, int mode);
    int32_t GetTimeZone(int camera, int column, int row) const;
    bool SetTimeZone(int camera, int column, int row, int32_t value);
    // The source camera's cells and display mode become the target's; false for a camera out of
    // range.
    bool CopyCamera(int source, int target);
    CHolidayManager* GetHolidayManager() { return &m_holidays; }
    const CHolidayManager* GetHolidayManager() const { return &m_holidays; }

    // The schedule (not the holidays) from and into the bytes of schedule.dat.
    bool FromBytes(std::string_view bytes);
    std::string ToBytes() const;

private:
    struct Camera {
        uint32_t displayMode = 0;
        std::array<tagRECORD_SCHEDULE_CELL, kColumns * kRows> cells{};
    };
    static bool InRange(int camera, int column, int row);
    static Camera DefaultCamera();

    std::array<Camera, kCameras> m_cameras;
    CHolidayManager m_holidays;
};
