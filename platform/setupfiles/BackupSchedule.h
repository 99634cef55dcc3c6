// CBackupSchedule, the list of a recorder's backup schedules: records added and removed by their
// list identifier, the schedules that fall due in a window of time, and the conversion of
// first-generation schedules. Safe for calls from several threads.
//
// A schedule falls due at its moment (BACKUP_SCHEDULE3 lMomentDay, lMomentCsec) repeated by its
// rotation: none, once at that moment; yearly on the moment's month and day; monthly on its day
// of the month; weekly on its day of the week; always at its time of day. Dates and times are
// the time value's own calendar fields.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/setupfiles/BackupRecords.h"
#include "platform/tools/VTime.h"

#include <mutex>
#include <vector>

class CBackupSchedule {
public:
    // A window longer than this many days is looked at from its last days only: a check runs every
    // ten seconds, and catch-up covers at most the current day.
    static constexpr int kMaxWindowDays = 400;

    CBackupSchedule() = default;
    CBackupSchedule(const CBackupSchedule&) = delete;
    CBackupSchedule& operator=(const CBackupSchedule&) = delete;
    virtual ~CBackupSchedule() = default;

    // An empty list for the recorder's time zone (null: this machine's). Answers false: no
    // schedule file was read.
    bool Create(const TIME_ZONE_INFORMATION* timeZone);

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
    TIME_ZONE_INFORMATION m_timeZone{};
    bool m_hasTimeZone = false;
};
