/*
 * Turns the backup schedules of one site day into display rows, marks newly added schedules, and
 * saves and uploads the edited schedule. The row builder first narrows the schedule list to the
 * interval between two local midnights, then formats each entry with the text helpers here. Times
 * are converted through the zone passed in, so the rows follow the site's clock. Saving is a chain
 * in which each step runs only when the one before it succeeded.
 */
#include "source/center/setup/BackupScheduleRules.h"

#include "platform/base/DriveMap.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kRotationTextIds[] = {63269, 63270, 63271, 63272};

// Only ever clears ok, so one flag can gather the outcome of several calls.
std::string HourMinute(int32_t day, int32_t csec, const TIME_ZONE_INFORMATION* zone, bool& ok) {
    SYSTEMTIME local{};
    if (!CVTime(day, csec).GetLocalSystemTime(zone, &local, nullptr)) {
        ok = false;
        return {};
    }
    // The remainders hold each number to two digits, so the text takes five characters and its
    // terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.wHour % 100, local.wMinute % 100);
    return text;
}

} // namespace

uint32_t BackupRotationTextId(int32_t rotation) {
    return rotation >= BACKUP_ROTATE_NONE && rotation <= BACKUP_ROTATE_WEEKLY ? kRotationTextIds[rotation]
                                                                              : kRotationTextIds[0];
}

// One failed conversion blanks the whole period; half a range is never shown.
std::string BackupPeriodText(const BACKUP_SCHEDULE3& schedule, const TIME_ZONE_INFORMATION* zone) {
    bool ok = true;
    const std::string start = HourMinute(schedule.lStartDay, schedule.lStartCsec, zone, ok);
    const std::string end = HourMinute(schedule.lEndDay, schedule.lEndCsec, zone, ok);
    return ok ? start + "-" + end : std::string();
}

std::string BackupMediaText(const BACKUP_SCHEDULE3& schedule) {
    std::string text;
    for (const tagBACKUP_MEDIA& media : schedule.Media)
        if (media.dwType != 0)
            text += " " + CBackupSchedule::GetMediaName(media);
    return text;
}

std::vector<BackupScheduleRow> BackupScheduleRowsOfDay(CBackupSchedule& schedules, int year, int month,
                                                       int day, const TIME_ZONE_INFORMATION* zone,
                                                       const std::function<std::string(uint32_t)>& text) {
    CVTime start, next;
    // A date the calendar does not have fails here and gives no rows.
    if (!start.SetLocalTime(year, month, day, 0, 0, 0, 0, zone, 1))
        return {};
    // The day is stepped on plain calendar fields, so 31 January leads to 1 February. The next
    // midnight is then converted by itself instead of adding 24 hours to start, since a day with a
    // clock change is shorter or longer.
    CVTime following(year, month, day, 0, 0, 0, 0);
    following.OffsetDate(1);
    SYSTEMTIME after{};
    following.GetGMTSystemTime(&after);
    if (!next.SetLocalTime(after.wYear, after.wMonth, after.wDay, 0, 0, 0, 0, zone, 1))
        return {};
    // Sets the interval that GetDateList answers for, so it must come before the loop. The
    // caller's list object keeps this selection afterwards.
    schedules.SetDate(start, next);
    std::vector<BackupScheduleRow> rows;
    for (const BACKUP_SCHEDULE3& schedule : schedules.GetDateList()) {
        BackupScheduleRow row;
        row.id = schedule.dwListId;
        // The length is bounded because a title may fill its array without a terminator.
        row.title = std::string(schedule.szTitle, strnlen(schedule.szTitle, sizeof schedule.szTitle));
        row.period = BackupPeriodText(schedule, zone);
        row.rotation = text(BackupRotationTextId(schedule.lRotation));
        row.media = BackupMediaText(schedule);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool IsCdRomLocation(const char* location, size_t size) {
    const size_t length = strnlen(location, size);
    // The length test comes first so that location[1] is read only when it exists. The cast is
    // needed because isalpha is undefined for negative char values.
    if (length < 2 || location[1] != ':' || !std::isalpha(static_cast<unsigned char>(location[0])))
        return false;
    return plat::GetDriveKind(location[0]) == plat::DriveKind::CdRom;
}

// Overwrites the site and data kind in every case, but touches byMediumKind only for a CD-ROM;
// otherwise the value it came with stays.
void CompleteAddedSchedule(BACKUP_SCHEDULE3& schedule, const GUID& site) {
    schedule.guidSite = site;
    schedule.lDataKind = kBackupOwnStoreKind;
    const tagBACKUP_MEDIA& first = schedule.Media[0];
    if (first.dwType == BACKUP_MEDIA_LOCAL && IsCdRomLocation(first.szDrive, sizeof first.szDrive))
        schedule.byMediumKind = kBackupCdRomMark;
}

CBackupScheduleSave::Result CBackupScheduleSave::Save(const CBackupSchedule& schedule,
                                                      const std::string& path, const Upload& upload) const {
    if (!m_bFetched)
        return kNotFetched;
    const bool current = schedule.GetHeader().dwVersion >= kBackupScheduleVersion;
    if (!(current ? schedule.SaveFile(path) : schedule.SaveFile1(path)))
        return kSaveFailed;
    // The upload gets the bare file name, not path; the callback has to know where the local copy
    // lies.
    return upload(kBackupScheduleFile) ? kSent : kUploadFailed;
}
