// The backup schedule dialog's rules, Qt-free: the rows of the schedules that fall on a day of the
// site's calendar, the marks a newly added schedule takes, the CD-ROM test of its first medium
// through the station's drive map, and the "Ok" that sends back only a schedule the site gave.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/setupfiles/BackupSchedule.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The file names of the dialog.
inline constexpr const char* kBackupScheduleFile = "BackupSchedule.dat";
inline constexpr const char* kBackupDiskListFile = "backupdisklist.dat";
inline constexpr const char* kBackupMediaFile = "BackupMedia.dat";
// The data kind of a job of the recorder's own store, and the mark of a first medium on CD-ROM.
inline constexpr int32_t kBackupOwnStoreKind = 1001;
inline constexpr uint8_t kBackupCdRomMark = 5;

// String id of a rotation's text: None, Year, Month, Week (an unknown rotation reads None).
uint32_t BackupRotationTextId(int32_t rotation);

// One list row: the schedule's identifier and the texts of its four columns.
struct BackupScheduleRow {
    uint32_t id = 0;
    std::string title;
    std::string period;   // "%02d:%02d-%02d:%02d", start and end in the site's local time
    std::string rotation; // from the text lookup
    std::string media;    // " name" for each present medium, in entry order
};

// The period text of a schedule in the zone (null: this machine's zone).
std::string BackupPeriodText(const BACKUP_SCHEDULE3& schedule, const TIME_ZONE_INFORMATION* zone);
// The media column: one blank, then the medium's name, for each medium whose type is set.
std::string BackupMediaText(const BACKUP_SCHEDULE3& schedule);

// The rows of the schedules that the list gives for the site's local date year-month-day; empty
// for a date outside the calendar. text(id) gives a string of the table.
std::vector<BackupScheduleRow> BackupScheduleRowsOfDay(CBackupSchedule& schedules, int year, int month,
                                                       int day, const TIME_ZONE_INFORMATION* zone,
                                                       const std::function<std::string(uint32_t)>& text);

// True when the location's drive letter ("D:..." ) is a CD-ROM drive in the station's drive map;
// a location without a letter, or a drive of any other kind, is not.
bool IsCdRomLocation(const char* location, size_t size);

// Completes a schedule the add dialog gave: the site, the recorder's own store, and the CD-ROM mark
// when its first medium is a local CD-ROM drive.
void CompleteAddedSchedule(BACKUP_SCHEDULE3& schedule, const GUID& site);

// "Ok" of the dialog: saves the schedule in its file's format and uploads it, but only when the
// site gave the file (a fetch that succeeded, even of an empty file); after a failed fetch the
// site's own schedule would be overwritten by an empty one.
class CBackupScheduleSave {
public:
    enum Result { kSent = 1, kNotFetched = -1, kSaveFailed = -2, kUploadFailed = -3 };
    using Upload = std::function<bool(const std::string& name)>;

    void SetFetched(bool fetched) { m_bFetched = fetched; }
    bool IsFetched() const { return m_bFetched; }
    // Writes path anew (the older format when the schedule's version is below the current one;
    // the writer replaces the file whole, so a failed write keeps the old one) and uploads it.
    Result Save(const CBackupSchedule& schedule, const std::string& path, const Upload& upload) const;

private:
    bool m_bFetched = false;
};
