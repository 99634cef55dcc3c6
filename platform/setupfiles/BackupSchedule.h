// CBackupSchedule, the list of a recorder's backup schedules: records added and removed by their
// list identifier, the schedules that fall due in a window of time, and the conversion of
// first-generation schedules. Safe for calls from several threads.
//
// A schedule falls due at its moment (BACKUP_SCHEDULE3 lMomentDay, lMomentCsec) repeated by its
// rotation: none, once at that moment; yearly on the moment's month and day; monthly on its day
// of the month; weekly on its day of the week; always at its time of day. Dates and times are
// the time value's own calendar fields.
//
// BackupSchedule.dat, the form written here (little-endian):
//   header, 16 bytes (tagBACKUP_SCHEDULE_HEADER): u32 "DZBS", u32 format version, u32 count,
//     u32 record size
//   then count records in list order: version 0x20000 (current, SaveFile) holds BACKUP_SCHEDULE3
//   records of 2784 bytes; version 0x10000 (older, SaveFile1) holds first-generation
//   BACKUP_SCHEDULE records of 2496 bytes, which lack the overwrite mode, medium kind, site, data
//   kind and AVI file of the current record and are converted when read (Convert1To2).
// A file is read only when its record size matches its version, the count is at most
// kMaxSchedules and its length is exactly what the header announces. The records hold the media
// passwords, so the file is written readable by its owner only.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/setupfiles/BackupRecords.h"
#include "platform/tools/VTime.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct tagBACKUP_SCHEDULE_HEADER {
    uint32_t dwMagic;
    uint32_t dwVersion;
    uint32_t dwCount;
    uint32_t dwRecordSize;
};
static_assert(sizeof(tagBACKUP_SCHEDULE_HEADER) == 16);
static_assert(offsetof(tagBACKUP_SCHEDULE_HEADER, dwVersion) == 4);
inline constexpr uint32_t kBackupScheduleMagic = 0x53425A44; // "DZBS"
inline constexpr uint32_t kBackupScheduleVersion = 0x20000;
inline constexpr uint32_t kBackupScheduleVersion1 = 0x10000;

class CBackupSchedule {
public:
    // A window longer than this many days is looked at from its last days only: a check runs every
    // ten seconds, and catch-up covers at most the current day.
    static constexpr int kMaxWindowDays = 400;
    static constexpr uint32_t kMaxSchedules = 256;
    static constexpr size_t kMaxFileSize =
        sizeof(tagBACKUP_SCHEDULE_HEADER) + kMaxSchedules * sizeof(BACKUP_SCHEDULE3);

    CBackupSchedule() = default;
    CBackupSchedule(const CBackupSchedule&) = delete;
    CBackupSchedule& operator=(const CBackupSchedule&) = delete;
    virtual ~CBackupSchedule() = default;

    // An empty list for the recorder's time zone (null: this machine's). Answers false: no
    // schedule file was read.
    bool Create(const TIME_ZONE_INFORMATION* timeZone);
    // Reads BackupSchedule.dat (station path) for the time zone; true when it was read. A file
    // that is missing or not of the form leaves the object as it was. The records keep the list
    // identifiers of the file when those are non-zero and distinct, else they are numbered anew.
    bool Create(const std::string& path, const TIME_ZONE_INFORMATION* timeZone);
    // The header of the file the list came from (an empty list: the current version), with the
    // count of the list as it is now.
    tagBACKUP_SCHEDULE_HEADER GetHeader() const;
    // Write the list whole in the current (SaveFile) or the older (SaveFile1) form, owner-only;
    // true when written (a failed write keeps the old file).
    bool SaveFile(const std::string& path) const;
    bool SaveFile1(const std::string& path) const;
    bool FromBytes(std::string_view bytes);
    std::string ToBytes(uint32_t version = kBackupScheduleVersion) const;

    // Chooses the day [dayStart, nextDayStart) for GetDateList: the schedules whose recorded
    // period starts in it, its start repeated by its rotation from its first day on (a yearly one
    // on the start's month and day, a monthly one on its day of the month, a weekly one on its day
    // of the week). A window longer than kMaxWindowDays is looked at from its first days only.
    void SetDate(const CVTime& dayStart, const CVTime& nextDayStart);
    std::vector<BACKUP_SCHEDULE3> GetDateList() const;
    // The name a list shows for a medium: its own name, else for a local medium its drive and for
    // a remote one "address:port"; texts are read within their fields.
    static std::string GetMediaName(const tagBACKUP_MEDIA& media);

    // Adds a copy; answers its list identifier (above 0).
    uint32_t AddSchedule(const BACKUP_SCHEDULE3* schedule);
    // Copies the record of the identifier; false when there is none.
    bool GetItem(uint32_t id, BACKUP_SCHEDULE3* schedule) const;
    bool RemoveSchedule(uint32_t id);
    size_t GetCount() const;

    // The schedules due after last and up to now, in list order (a schedule that falls due more
    // than once in the window is listed once).
    std::vector<BACKUP_SCHEDULE3> FindSchedule(const CVTime& last, const CVTime& now) const;

    // A current schedule from a first-generation one: the shared fields as they are, the engine's
    // bytes moved to their place, the data kind set to the recorder's own store (1001).
    static void Convert1To2(const BACKUP_SCHEDULE* oldSchedule, BACKUP_SCHEDULE3* schedule);

    // True when the schedule falls due in (last, now].
    static bool IsDue(const BACKUP_SCHEDULE3& schedule, const CVTime& last, const CVTime& now);

private:
    mutable std::mutex m_lock;
    std::vector<BACKUP_SCHEDULE3> m_items;
    uint32_t m_lastId = 0;
    uint32_t m_version = kBackupScheduleVersion;
    CVTime m_dayStart;
    CVTime m_nextDayStart;
    TIME_ZONE_INFORMATION m_timeZone{};
    bool m_hasTimeZone = false;
};
