// The playback sources on this station's drives, over a temporary tree: the kind folders, the
// site folders found in them (export and other kinds' folders left out), the periods of a
// descrpt.ini in section order with their times in the site's zone, and the jump texts.
#include "source/center/playback/windows/SearchSourceCatalog.h"

#include "platform/base/DriveMap.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/tools/tests/TimeTestSupport.h"
#include "source/center/common/EmergencyRecord.h"
#include "source/center/common/IniStore.h"
#include "source/center/playback/windows/tests/SourceTreeFixture.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace search_source;

namespace {

TEST(SearchSourceCatalogTest, KindFoldersAndSkippedNames) {
    EXPECT_EQ(KindFolder("C:\\", kKindBackup), "C:\\Vdb\\BACKUP");
    EXPECT_EQ(KindFolder("C:\\", kKindRemovable), "C:\\Vdb");
    EXPECT_EQ(KindFolder("D:\\", kKindNowScreen), "D:\\Vdb\\NOWSCREEN");
    EXPECT_EQ(KindFolder("C:\\", kKindSearchCache), "C:\\Vdb\\DIZUDESEARCH");
    EXPECT_EQ(KindFolder("C:\\", 4), "");
    for (const char* name : {"avi", "MyAviExport", "NowScreen", "dizudesearch", "Backup"})
        EXPECT_TRUE(IsSkippedFolder(name)) << name;
    for (const char* name : {"ABC", "BACKUPS", "NOW", "00000000-0000-0000-0000-000000000001"})
        EXPECT_FALSE(IsSkippedFolder(name)) << name;
}

class SearchSourceTreeTest : public ::testing::Test {
protected:
    testing_support::TempStation station;
    source_tree::Tree tree{station};
};

TEST_F(SearchSourceTreeTest, ScanListsSitesAndLeavesOutExportAndKindFolders) {
    tree.AddSite("C:\\Vdb", "ABC", "Lobby", "");
    tree.AddSite("C:\\Vdb", "NOWSCREEN", "", "");
    tree.AddSite("C:\\Vdb", "BACKUP", "", "");
    tree.AddSite("C:\\Vdb", "Export_avi_1", "", "");
    tree.AddSite("C:\\Vdb", "PLAIN", nullptr, nullptr); // no vsinfo.vif
    tree.AddFile("C:\\Vdb\\notes.txt", "x");

    std::vector<SiteFolder> sites = ScanSites(KindFolder("C:\\", kKindRemovable));
    std::sort(sites.begin(), sites.end(),
              [](const SiteFolder& a, const SiteFolder& b) { return a.folderName < b.folderName; });
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].folderName, "ABC");
    EXPECT_EQ(sites[0].displayText, "   Lobby : ABC");
    EXPECT_EQ(sites[1].folderName, "PLAIN");
    EXPECT_EQ(sites[1].displayText, "PLAIN");
    // A kind folder that does not exist lists nothing.
    EXPECT_TRUE(ScanSites(KindFolder("C:\\", kKindSearchCache)).empty());
}

TEST_F(SearchSourceTreeTest, SiteNameFallsBackToTheShortName) {
    tree.AddSite("C:\\Vdb\\BACKUP", "ABCD", "", "Site8");
    const std::vector<SiteFolder> sites = ScanSites("C:\\Vdb\\BACKUP");
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].displayText, "   Site8 : ABCD");
}

TEST_F(SearchSourceTreeTest, PeriodsInSectionOrderInTheSiteZone) {
    const TIME_ZONE_INFORMATION tz = tools_test::UsEastern();
    CVTime start, end;
    ASSERT_TRUE(start.SetLocalTime(2014, 3, 5, 10, 20, 30, 0, &tz, 1));
    ASSERT_TRUE(end.SetLocalTime(2014, 7, 1, 23, 0, 5, 0, &tz, 1)); // daylight time
    const std::string path = "C:\\Vdb\\BACKUP\\ABC\\descrpt.ini";
    tree.AddPeriod(path, 0,
                   {start, end, "s-one", "gate", "10.0.0.1", "history,2014/03/05 10:20:30:01", ":0:5"});
    tree.AddPeriod(path, 1, {end, end, "s-two", "yard", "10.0.0.2", "history,2014/07/01 23:00:05:02", ":3"});

    const PeriodList list = ReadPeriods(path, &tz);
    ASSERT_TRUE(list.read);
    ASSERT_EQ(list.periods.size(), 2u);
    EXPECT_EQ(list.periods[0].siteCode, "s-one");
    EXPECT_EQ(list.periods[0].location, "gate");
    EXPECT_EQ(list.periods[0].ip, "10.0.0.1");
    EXPECT_EQ(list.periods[0].startText, "03/05/2014 10:20:30");
    EXPECT_EQ(list.periods[0].endText, "07/01/2014 23:00:05");
    EXPECT_EQ(list.periods[1].siteCode, "s-two");
    EXPECT_EQ(list.history, "history,2014/03/05 10:20:30:01");
    EXPECT_EQ(list.camera, ":0:5");

    std::string history, camera;
    ASSERT_TRUE(ReadSectionTexts(path, 1, &tz, &history, &camera));
    EXPECT_EQ(history, "history,2014/07/01 23:00:05:02");
    EXPECT_EQ(camera, ":3");
    EXPECT_FALSE(ReadSectionTexts(path, 2, &tz, &history, &camera));
    EXPECT_FALSE(ReadSectionTexts(path, -1, &tz, &history, &camera));
    EXPECT_FALSE(ReadPeriods("C:\\Vdb\\BACKUP\\NONE\\descrpt.ini", &tz).read);
}

// A backup announced by its site has no history text: the period jumps to its own start, in the
// site's zone (09:05:07 on the site's clock, in daylight time).
TEST_F(SearchSourceTreeTest, APeriodWithoutHistoryJumpsToItsStart) {
    const TIME_ZONE_INFORMATION tz = tools_test::UsEastern();
    CVTime start, end;
    ASSERT_TRUE(start.SetLocalTime(2014, 7, 1, 9, 5, 7, 0, &tz, 1)); // daylight time
    ASSERT_TRUE(end.SetLocalTime(2014, 7, 1, 9, 8, 0, 0, &tz, 1));
    const std::string path = "C:\\Vdb\\BACKUP\\NOHIST\\descrpt.ini";
    tree.AddPeriod(path, 0, {start, end, "s-one", "gate", "10.0.0.1", "", ""});
    tree.AddPeriod(path, 1, {end, end, "s-two", "yard", "10.0.0.2", "history,2014/07/01 23:00:05:02", ":3"});

    const PeriodList list = ReadPeriods(path, &tz);
    EXPECT_EQ(list.history, "history,2014/07/01 09:05:07:00");
    std::string history, camera;
    ASSERT_TRUE(ReadSectionTexts(path, 0, &tz, &history, &camera));
    EXPECT_EQ(history, list.history);
    EXPECT_EQ(camera, "");
    // The text is whole: the jump reads every field of it.
    EXPECT_EQ(AcceptedJumpText(history), history);
    // A section with its own history keeps it.
    ASSERT_TRUE(ReadSectionTexts(path, 1, &tz, &history, &camera));
    EXPECT_EQ(history, "history,2014/07/01 23:00:05:02");
}

// A set removed by hand leaves a gap: the sets present are listed in the order of their numbers,
// each row reads its own set's texts, and a set a notice writes afterwards is listed too.
TEST_F(SearchSourceTreeTest, SetsAreListedByTheSectionsPresent) {
    const CVTime at(2014, 3, 5, 10, 0, 0, 0);
    const std::string path = "C:\\Vdb\\BACKUP\\GAPS\\descrpt.ini";
    tree.AddPeriod(path, 5, {at, at, "five", "", "", "history,2014/03/05 10:00:05:00", ":5"});
    tree.AddPeriod(path, 0, {at, at, "zero", "", "", "history,2014/03/05 10:00:00:00", ":0"});
    tree.AddPeriod(path, 2, {at, at, "two", "", "", "history,2014/03/05 10:00:02:00", ":2"});
    {
        // Sections of other names are no sets.
        CIniStore ini(LocalFilePath(path).string());
        ASSERT_TRUE(ini.ReadFile());
        ini.SetValue("07", "sitecode", "padded", true);
        ini.SetValue("notes", "sitecode", "words", true);
        ASSERT_TRUE(ini.WriteFile());
    }
    const PeriodList list = ReadPeriods(path, nullptr);
    ASSERT_EQ(list.periods.size(), 3u);
    EXPECT_EQ(list.periods[0].siteCode, "zero");
    EXPECT_EQ(list.periods[1].siteCode, "two");
    EXPECT_EQ(list.periods[2].siteCode, "five");
    EXPECT_EQ(list.camera, ":0");
    std::string history, camera;
    ASSERT_TRUE(ReadSectionTexts(path, 1, nullptr, &history, &camera));
    EXPECT_EQ(history, "history,2014/03/05 10:00:02:00");
    EXPECT_EQ(camera, ":2");
    ASSERT_TRUE(ReadSectionTexts(path, 2, nullptr, &history, &camera));
    EXPECT_EQ(camera, ":5");
    EXPECT_FALSE(ReadSectionTexts(path, 3, nullptr, &history, &camera));

    // Notices after a set was removed by hand: every set is listed, the newest last.
    std::filesystem::create_directories(plat::DriveFolder('C'));
    const auto notice = [&](const char* code) {
        EMERGENCY_RECORD record{};
        record.nKind = 1;
        SetRecordText(record.szStationAddress, "127.0.0.1");
        SetRecordText(record.szDrive, "C:");
        SetRecordText(record.szSetFolder, "GAPS");
        SetRecordText(record.szSiteCode, code);
        record.start = MakeRecordTime(at);
        record.end = MakeRecordTime(at);
        return WriteBackupNotice(record, {"127.0.0.1"});
    };
    ASSERT_EQ(notice("new1"), BackupNoticeResult::Written);
    ASSERT_EQ(notice("new2"), BackupNoticeResult::Written);
    const PeriodList after = ReadPeriods(path, nullptr);
    std::vector<std::string> codes;
    for (const Period& p : after.periods)
        codes.push_back(p.siteCode);
    EXPECT_EQ(codes, (std::vector<std::string>{"zero", "two", "five", "new1", "new2"}));
}

TEST_F(SearchSourceTreeTest, PeriodCountIsBounded) {
    const std::string path = "C:\\Vdb\\BACKUP\\BIG\\descrpt.ini";
    CIniStore ini(LocalFilePath(path).string());
    for (int i = 0; i < kMaxPeriods + 5; ++i)
        ini.SetValue(std::to_string(i), "sitecode", "x", true);
    std::filesystem::create_directories(LocalFilePath(path).parent_path());
    ASSERT_TRUE(ini.WriteFile());
    EXPECT_EQ(ReadPeriods(path, nullptr).periods.size(), static_cast<size_t>(kMaxPeriods));
}

TEST_F(SearchSourceTreeTest, ThreeHundredBackupNoticesAreAllListedForSearch) {
    // A site's set folder on drive C as its backups are announced, one notice each: every one of
    // them, the newest too, is a period the search panel lists.
    constexpr int kNotices = 300;
    const CVTime first(2014, 3, 5, 10, 0, 0, 0);
    std::filesystem::create_directories(plat::DriveFolder('C'));
    for (int n = 0; n < kNotices; ++n) {
        EMERGENCY_RECORD notice{};
        notice.nKind = 1;
        SetRecordText(notice.szStationAddress, "127.0.0.1");
        SetRecordText(notice.szDrive, "C:");
        SetRecordText(notice.szSetFolder, "SET300");
        SetRecordText(notice.szSiteCode, "s" + std::to_string(n));
        SetRecordText(notice.szLocation, "gate");
        SetRecordText(notice.szSiteAddress, "10.0.0.1");
        notice.start = MakeRecordTime(first + n * 360000);
        notice.end = MakeRecordTime(first + n * 360000 + 6000);
        ASSERT_EQ(WriteBackupNotice(notice, {"127.0.0.1"}), BackupNoticeResult::Written) << n;
    }
    const PeriodList list = ReadPeriods("C:\\Vdb\\BACKUP\\SET300\\descrpt.ini", nullptr);
    ASSERT_TRUE(list.read);
    ASSERT_EQ(list.periods.size(), static_cast<size_t>(kNotices));
    for (int n = 0; n < kNotices; ++n)
        EXPECT_EQ(list.periods[static_cast<size_t>(n)].siteCode, "s" + std::to_string(n));
    EXPECT_EQ(list.periods.back().startText, FormatPeriodTime(first + (kNotices - 1) * 360000, nullptr));
}

TEST(SearchSourceJumpTextTest, ShorterTextIsRefused) {
    EXPECT_EQ(AcceptedJumpText("history,2014/03/05 10:20:30:01"), "history,2014/03/05 10:20:30:01");
    EXPECT_EQ(AcceptedJumpText("history,2014/03/05 10:20:30:0"), "");
    EXPECT_EQ(AcceptedJumpText(""), "");
}

} // namespace
