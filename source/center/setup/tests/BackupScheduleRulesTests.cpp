// The backup schedule dialog's rules: the rows of a day in the site's local time, the rotation and
// media texts, the marks of an added schedule with the CD-ROM test through the drive map, and the
// "Ok" that writes the file's own format and sends only a schedule the site gave.
#include "source/center/setup/BackupScheduleRules.h"

#include "platform/base/DriveMap.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::TempStation;

// A zone nine hours east of GMT, without daylight saving: a site's times are its standard time.
TIME_ZONE_INFORMATION EastNine() {
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -540;
    return zone;
}

BACKUP_SCHEDULE3 Schedule(const char* title, CVTime start, CVTime end, int32_t rotation) {
    BACKUP_SCHEDULE3 s{};
    std::strncpy(s.szTitle, title, sizeof s.szTitle - 1);
    start.GetTime(s.lStartDay, s.lStartCsec);
    end.GetTime(s.lEndDay, s.lEndCsec);
    s.lMomentDay = s.lStartDay;
    s.lMomentCsec = s.lStartCsec;
    s.lRotation = rotation;
    return s;
}

std::string Text(uint32_t id) {
    return "#" + std::to_string(id);
}

TEST(BackupScheduleRules, DayRowsShowTheSiteLocalPeriodRotationAndMedia) {
    const TIME_ZONE_INFORMATION zone = EastNine();
    CBackupSchedule list;
    list.Create(&zone); // an empty list: no file was read
    // Times are the site's standard time: a run from 22:00 on 10 March to 02:00 on 11 March is
    // listed on the day it starts with its own start and end.
    BACKUP_SCHEDULE3 night = Schedule("Night", CVTime(2026, 3, 10, 22, 0, 0, 0),
                                      CVTime(2026, 3, 11, 2, 0, 0, 0), BACKUP_ROTATE_WEEKLY);
    night.Media[0].dwType = BACKUP_MEDIA_LOCAL;
    std::strcpy(night.Media[0].szDrive, "D:");
    night.Media[2].dwType = BACKUP_MEDIA_REMOTE;
    std::strcpy(night.Media[2].szName, "Vault");
    const uint32_t nightId = list.AddSchedule(&night);
    BACKUP_SCHEDULE3 late = Schedule("Late", CVTime(2026, 3, 11, 5, 5, 0, 0),
                                     CVTime(2026, 3, 11, 6, 30, 0, 0), BACKUP_ROTATE_NONE);
    const uint32_t lateId = list.AddSchedule(&late);

    const auto tenth = BackupScheduleRowsOfDay(list, 2026, 3, 10, &zone, Text);
    ASSERT_EQ(tenth.size(), 1u);
    EXPECT_EQ(tenth[0].id, nightId);
    EXPECT_EQ(tenth[0].title, "Night");
    EXPECT_EQ(tenth[0].period, "22:00-02:00");
    EXPECT_EQ(tenth[0].rotation, "#63272");
    EXPECT_EQ(tenth[0].media, " D: Vault");

    const auto eleventh = BackupScheduleRowsOfDay(list, 2026, 3, 11, &zone, Text);
    ASSERT_EQ(eleventh.size(), 1u);
    EXPECT_EQ(eleventh[0].id, lateId);
    EXPECT_EQ(eleventh[0].period, "05:05-06:30");
    EXPECT_EQ(eleventh[0].rotation, "#63269");
    EXPECT_EQ(eleventh[0].media, "");
    // The weekly one comes back a week later.
    EXPECT_EQ(BackupScheduleRowsOfDay(list, 2026, 3, 17, &zone, Text).size(), 1u);
    EXPECT_TRUE(BackupScheduleRowsOfDay(list, 2026, 2, 30, &zone, Text).empty());
}

TEST(BackupScheduleRules, RotationTexts) {
    const struct {
        int32_t rotation;
        uint32_t id;
    } cases[] = {{BACKUP_ROTATE_NONE, 63269},
                 {BACKUP_ROTATE_YEARLY, 63270},
                 {BACKUP_ROTATE_MONTHLY, 63271},
                 {BACKUP_ROTATE_WEEKLY, 63272},
                 {7, 63269},
                 {-1, 63269}};
    for (const auto& c : cases)
        EXPECT_EQ(BackupRotationTextId(c.rotation), c.id) << c.rotation;
}

TEST(BackupScheduleRules, AddedScheduleMarksCdRomOnlyByTheDriveMap) {
    TempStation station;
    ASSERT_TRUE(plat::SetDriveKind('D', plat::DriveKind::CdRom));
    ASSERT_TRUE(plat::SetDriveKind('E', plat::DriveKind::Removable));
    const GUID site{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    const struct {
        uint32_t type;
        const char* location;
        uint8_t mark;
    } cases[] = {
        {BACKUP_MEDIA_LOCAL, "D:", kBackupCdRomMark},
        {BACKUP_MEDIA_LOCAL, "d:\\backup", kBackupCdRomMark},
        {BACKUP_MEDIA_LOCAL, "E:", 0},     // removable
        {BACKUP_MEDIA_LOCAL, "C:", 0},     // fixed: no kind set
        {BACKUP_MEDIA_LOCAL, "\\\\D:", 0}, // no letter at the start
        {BACKUP_MEDIA_LOCAL, "D", 0},      // a letter without its colon
        {BACKUP_MEDIA_LOCAL, "", 0},       // no location
        {BACKUP_MEDIA_REMOTE, "D:", 0},    // a backup server, whatever its text
    };
    for (const auto& c : cases) {
        BACKUP_SCHEDULE3 s{};
        s.Media[0].dwType = c.type;
        std::strcpy(s.Media[0].szDrive, c.location);
        CompleteAddedSchedule(s, site);
        EXPECT_EQ(s.byMediumKind, c.mark) << c.location;
        EXPECT_EQ(s.lDataKind, kBackupOwnStoreKind);
        EXPECT_EQ(std::memcmp(&s.guidSite, &site, sizeof site), 0);
    }
}

TEST(BackupScheduleRules, OkSendsOnlyAFetchedScheduleInItsOwnFormat) {
    TempStation station;
    const std::string path = (station.Root() / "BackupSchedule.dat").string();
    std::vector<std::string> uploads;
    const auto upload = [&](const std::string& name) {
        uploads.push_back(name);
        return true;
    };
    CBackupSchedule empty;
    empty.Create(nullptr);

    CBackupScheduleSave save;
    EXPECT_EQ(save.Save(empty, path, upload), CBackupScheduleSave::kNotFetched);
    EXPECT_TRUE(uploads.empty());
    EXPECT_FALSE(std::filesystem::exists(path));

    // A fetch of an empty file: the empty schedule the operator built may go.
    save.SetFetched(true);
    EXPECT_EQ(save.Save(empty, path, upload), CBackupScheduleSave::kSent);
    EXPECT_EQ(uploads, std::vector<std::string>{kBackupScheduleFile});
    CBackupSchedule back;
    ASSERT_TRUE(back.Create(path, nullptr));
    EXPECT_EQ(back.GetHeader().dwVersion, kBackupScheduleVersion);

    // An older file is written in the older format again.
    const std::string oldPath = (station.Root() / "old.dat").string();
    ASSERT_TRUE(empty.SaveFile1(oldPath));
    CBackupSchedule old;
    ASSERT_TRUE(old.Create(oldPath, nullptr));
    ASSERT_LT(old.GetHeader().dwVersion, kBackupScheduleVersion);
    EXPECT_EQ(save.Save(old, path, upload), CBackupScheduleSave::kSent);
    ASSERT_TRUE(back.Create(path, nullptr));
    EXPECT_EQ(back.GetHeader().dwVersion, old.GetHeader().dwVersion);

    EXPECT_EQ(save.Save(old, path, [](const std::string&) { return false; }),
              CBackupScheduleSave::kUploadFailed);
}

} // namespace
