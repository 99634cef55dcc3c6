// The emergency-connect record: gathering it from pieces, its times, and the backup notice that
// appends a set's description to descrpt.ini on a drive of the station.
#include "source/center/common/EmergencyRecord.h"

#include "platform/base/DriveMap.h"
#include "source/center/common/IniStore.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Builds a backup notice whose site address, location and times are fixed and valid, so a test
// varies just the parts it passes in. Start and end differ in both day and time of day, which lets
// a mix-up of the four stored numbers show.
EMERGENCY_RECORD Notice(const char* station, const char* drive, const char* folder, const char* siteCode) {
    EMERGENCY_RECORD record{};
    record.nKind = 1;
    SetRecordText(record.szStationAddress, station);
    SetRecordText(record.szDrive, drive);
    SetRecordText(record.szSetFolder, folder);
    SetRecordText(record.szSiteCode, siteCode);
    SetRecordText(record.szSiteAddress, "10.1.2.3");
    SetRecordText(record.szLocation, "Front Gate");
    record.start = MakeRecordTime(CVTime(2006, 5, 12, 21, 12, 54, 7));
    record.end = MakeRecordTime(CVTime(2006, 5, 13, 1, 0, 0, 0));
    return record;
}

// The record is 212 bytes long and arrives as 100 + 111 + 1. The result of Feed is the number of
// bytes taken, and the caller needs it to know where the data after the record begins.
TEST(EmergencyRecordGatherer, TakesOneRecordFromPiecesAndIgnoresTheRest) {
    EMERGENCY_RECORD sent{};
    SetRecordText(sent.szSiteID, "ST01");
    sent.nCamera = 3;
    sent.nDisplaySecs = 20;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&sent);

    CEmergencyRecordGatherer gatherer;
    EXPECT_EQ(gatherer.Feed(bytes, 100), 100u);
    EXPECT_FALSE(gatherer.IsComplete());
    EXPECT_EQ(gatherer.Feed(bytes + 100, 111), 111u);
    EXPECT_FALSE(gatherer.IsComplete()) << "211 bytes are no record";
    // One byte is still wanted and eight are offered: Feed must take the first and leave the seven
    // 9s. Were they copied too, they would run past the end of the record.
    const uint8_t more[8] = {bytes[211], 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(gatherer.Feed(more, sizeof more), 1u);
    ASSERT_TRUE(gatherer.IsComplete());
    EXPECT_EQ(std::memcmp(&gatherer.Record(), &sent, sizeof sent), 0);
    // A complete record takes nothing more, so later input cannot alter it.
    EXPECT_EQ(gatherer.Feed(more, sizeof more), 0u);
    EXPECT_EQ(RecordText(gatherer.Record().szSiteID), "ST01");
}

TEST(EmergencyRecordTime, SkipsTheTablePointerAndRefusesValuesOutOfRange) {
    const CVTime moment(2006, 5, 12, 21, 12, 54, 7);
    VTIME_MEMORY_FORM form = MakeRecordTime(moment);
    // The form carries a pointer field from the sender's memory. It has no meaning on this side,
    // and the time must read the same whatever it holds.
    form.dwTablePointer = 0xDEADBEEF; // whatever the sender's memory held
    CVTime read;
    ASSERT_TRUE(ReadRecordTime(form, read));
    EXPECT_EQ(read, moment);

    struct Case {
        int32_t day;
        int32_t cspd;
        bool ok;
    };
    // The limits from both sides: day 0 is refused and day 1 taken, kMaxRecordDay is taken and the
    // next day refused. The time of day counts hundredths of a second, so 24 * 60 * 60 * 100 - 1 =
    // 8639999 is its last value.
    const Case cases[] = {{0, 0, false},
                          {1, 0, true},
                          {kMaxRecordDay, 8639999, true},
                          {kMaxRecordDay + 1, 0, false},
                          {-5, 0, false},
                          {700000, 8640000, false},
                          {700000, -1, false}};
    for (const Case& c : cases) {
        // Day 9 with 9 hundredths is a marker that no row contains, so a partly written result
        // would be noticed.
        CVTime t(9, 9);
        EXPECT_EQ(ReadRecordTime(VTIME_MEMORY_FORM{0, c.day, c.cspd}, t), c.ok) << c.day << " " << c.cspd;
        if (!c.ok) {
            EXPECT_EQ(t, CVTime(9, 9)) << "a refused time leaves the value";
        }
    }
}

// Negative times become 0. The upper bound is the last whole second whose milliseconds fit a
// signed 32-bit number: 2147483 * 1000 = 2147483000, while one second more would exceed
// 2147483647.
TEST(EmergencyTimerMs, ClampsInsteadOfWrapping) {
    const struct {
        int64_t seconds;
        uint32_t ms;
    } cases[] = {{-5, 0},
                 {0, 0},
                 {30, 30000},
                 {kMaxTimerSeconds, 2147483000u},
                 {4294968, 2147483000u}, // seconds * 1000 in 32 bits would wrap to 704 ms
                 {INT32_MAX, 2147483000u}};
    for (const auto& c : cases)
        EXPECT_EQ(EmergencyTimerMs(c.seconds), c.ms) << c.seconds;
}

// Gives each test a temporary station with a folder behind drive D and two station addresses.
// Tests compare against SetFolder, which spells out where a set's description belongs: vdb,
// backup, then the set's name.
class BackupNoticeTest : public ::testing::Test {
protected:
    // A drive without a folder behind it would not do for these notices, so it is made before each
    // test.
    void SetUp() override { std::filesystem::create_directories(plat::DriveFolder('D')); }
    std::filesystem::path SetFolder(const char* name) const {
        return plat::DriveFolder('D') / "vdb" / "backup" / name;
    }

    testing_support::TempStation station;
    const std::vector<std::string> addresses{"192.168.0.7", "10.0.0.5"};
};

// Sections are named by their number from 0, so three notices for one folder give "0", "1" and
// "2". The second notice also shows that a lower-case drive letter reaches the same folder.
TEST_F(BackupNoticeTest, FirstAndThirdNoticeAddSectionsZeroAndTwo) {
    ASSERT_EQ(WriteBackupNotice(Notice("192.168.0.7", "D:", "Set1", "AAA"), addresses),
              BackupNoticeResult::Written);
    // Either of the station's addresses names it.
    ASSERT_EQ(WriteBackupNotice(Notice("10.0.0.5", "d:", "Set1", "BBB"), addresses),
              BackupNoticeResult::Written);
    ASSERT_EQ(WriteBackupNotice(Notice("192.168.0.7", "D:", "Set1", "CCC"), addresses),
              BackupNoticeResult::Written);

    // A fresh store reads the file from disk, so the checks cover what was really written.
    CIniStore store((SetFolder("Set1") / "descrpt.ini").string());
    ASSERT_TRUE(store.ReadFile());
    ASSERT_EQ(store.GetSectionCount(), 3);
    EXPECT_EQ(store.GetSectionName(0), "0");
    EXPECT_EQ(store.GetSectionName(2), "2");
    const CVTime start(2006, 5, 12, 21, 12, 54, 7);
    const CVTime end(2006, 5, 13, 1, 0, 0, 0);
    EXPECT_EQ(store.GetValueInt("2", "startday"), start.GetTotalDay());
    EXPECT_EQ(store.GetValueInt("2", "startsec"), start.GetCSecPDay());
    EXPECT_EQ(store.GetValueInt("2", "endday"), end.GetTotalDay());
    EXPECT_EQ(store.GetValueInt("2", "endsec"), end.GetCSecPDay());
    EXPECT_EQ(store.GetValue("2", "sitecode"), "ccc"); // values read back from the file are lower case
    EXPECT_EQ(store.GetValue("2", "location"), "front gate");
    EXPECT_EQ(store.GetValue("2", "ip"), "10.1.2.3");
    EXPECT_EQ(store.GetValue("0", "sitecode"), "aaa");
    // The seven keys are startday, startsec, endday, endsec, sitecode, location and ip. A key
    // added to the notice must be counted here.
    EXPECT_EQ(store.GetValueCount("0"), 7);
}

TEST_F(BackupNoticeTest, RefusedNoticesWriteNothing) {
    // Takes the record by value and spoils the day of its end alone; the start stays valid, so the
    // refusal shows that the end is checked too.
    const auto bad = [](EMERGENCY_RECORD record, int32_t day) {
        record.end.nDay = day;
        return record;
    };
    struct Case {
        const char* name;
        EMERGENCY_RECORD record;
        BackupNoticeResult result;
    };
    // Each row spoils one part of an otherwise good notice. The second row joins the station's two
    // addresses into one text: a search for the address inside a joined list would accept it, a
    // comparison with each address does not.
    const Case cases[] = {
        {"another station", Notice("192.168.0.8", "D:", "Set1", "A"), BackupNoticeResult::NotForStation},
        {"both addresses run together", Notice("192.168.0.710.0.0.5", "D:", "Set1", "A"),
         BackupNoticeResult::NotForStation},
        {"drive without colon", Notice("10.0.0.5", "D", "Set1", "A"), BackupNoticeResult::BadDrive},
        {"drive that is no letter", Notice("10.0.0.5", "1:", "Set1", "A"), BackupNoticeResult::BadDrive},
        {"unmapped drive", Notice("10.0.0.5", "Q:", "Set1", "A"), BackupNoticeResult::BadDrive},
        {"folder climbs out", Notice("10.0.0.5", "D:", "..", "A"), BackupNoticeResult::BadSetFolder},
        {"folder with separator", Notice("10.0.0.5", "D:", "a\\..\\..\\x", "A"),
         BackupNoticeResult::BadSetFolder},
        {"folder absolute", Notice("10.0.0.5", "D:", "/etc", "A"), BackupNoticeResult::BadSetFolder},
        {"empty folder", Notice("10.0.0.5", "D:", "", "A"), BackupNoticeResult::BadSetFolder},
        {"day out of range", bad(Notice("10.0.0.5", "D:", "Set1", "A"), 0), BackupNoticeResult::BadTime},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteBackupNotice(c.record, addresses), c.result) << c.name;
    // Refusal has to come before the first folder is created. Otherwise a notice with a bad time,
    // the last row, would leave an empty set folder behind.
    EXPECT_FALSE(std::filesystem::exists(plat::DriveFolder('D') / "vdb")) << "nothing was created";
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "etc"));
}

// Follows a file across the bound. It starts with one section fewer than allowed, LAST fills it,
// and MORE1 and MORE2 each push out the set numbered 0 while the others move down by one.
TEST_F(BackupNoticeTest, AtTheBoundTheOldestSetMakesRoomAndTheRestMoveUpInOrder) {
    const auto file = SetFolder("Set3") / "descrpt.ini";
    std::filesystem::create_directories(file.parent_path());
    {
        CIniStore store(file.string());
        for (int n = 0; n < kMaxBackupNoticeSections - 1; ++n)
            store.SetValue(std::to_string(n), "sitecode", "s" + std::to_string(n), true);
        // Keys the notices do not write (the search panel's texts) move with their set.
        store.SetValue("1", "history", "history,2006/05/12 21:12:54:01", true);
        ASSERT_TRUE(store.WriteFile());
    }
    // The last free section is taken as before.
    ASSERT_EQ(WriteBackupNotice(Notice("10.0.0.5", "D:", "Set3", "LAST"), addresses),
              BackupNoticeResult::Written);
    // Beyond the bound nothing is refused: the oldest set goes, the newest is listed last.
    for (const char* code : {"MORE1", "MORE2"})
        ASSERT_EQ(WriteBackupNotice(Notice("10.0.0.5", "D:", "Set3", code), addresses),
                  BackupNoticeResult::WrittenOldestDropped)
            << code;
    CIniStore store(file.string());
    ASSERT_TRUE(store.ReadFile());
    ASSERT_EQ(store.GetSectionCount(), kMaxBackupNoticeSections);
    // The sections must also stand in the file in the order of their numbers, without a gap, after
    // two rounds of renumbering.
    for (int n = 0; n < kMaxBackupNoticeSections; ++n)
        ASSERT_EQ(store.GetSectionName(n), std::to_string(n));
    // Two sets were dropped, so the set now numbered n is the earlier n + 2: "0" holds s2 and
    // "100" holds s102. The three notices take the last three numbers in the order they came.
    EXPECT_EQ(store.GetValue("0", "sitecode"), "s2");
    EXPECT_EQ(store.GetValue("100", "sitecode"), "s102");
    EXPECT_EQ(store.GetValue(std::to_string(kMaxBackupNoticeSections - 3), "sitecode"), "last");
    EXPECT_EQ(store.GetValue(std::to_string(kMaxBackupNoticeSections - 2), "sitecode"), "more1");
    EXPECT_EQ(store.GetValue(std::to_string(kMaxBackupNoticeSections - 1), "sitecode"), "more2");
    EXPECT_EQ(store.GetValue(std::to_string(kMaxBackupNoticeSections - 1), "location"), "front gate");
    EXPECT_EQ(store.GetValueInt(std::to_string(kMaxBackupNoticeSections - 1), "endday"),
              CVTime(2006, 5, 13, 1, 0, 0, 0).GetTotalDay());
    EXPECT_EQ(store.FindSection("1"), 1);
    EXPECT_EQ(store.GetValue("1", "sitecode"), "s3");
    // Set "1" had the history text; it went with the oldest two.
    for (int n = 0; n < kMaxBackupNoticeSections; ++n)
        ASSERT_EQ(store.GetValue(std::to_string(n), "history"), "") << n;

    // A file grown far past that (by whatever wrote it) is not even read.
    const auto big = SetFolder("Set4") / "descrpt.ini";
    std::filesystem::create_directories(big.parent_path());
    // One byte more than a notice reads. The temporary stream closes at the end of this statement,
    // so the full size is on disk before the call below.
    std::ofstream(big) << std::string(kMaxBackupNoticeFileBytes + 1, 'A');
    EXPECT_EQ(WriteBackupNotice(Notice("10.0.0.5", "D:", "Set4", "X"), addresses), BackupNoticeResult::Full);
    // The size is compared because Full promises that the file stays as it was.
    EXPECT_EQ(std::filesystem::file_size(big), kMaxBackupNoticeFileBytes + 1);
}

TEST_F(BackupNoticeTest, TheMovedSetsKeepEveryKeyAndTheBoundFitsTheLongestTexts) {
    const auto file = SetFolder("Set6") / "descrpt.ini";
    std::filesystem::create_directories(file.parent_path());
    {
        CIniStore store(file.string());
        // All the allowed sections are in use here, so a single notice is enough to make the sets
        // move.
        for (int n = 0; n < kMaxBackupNoticeSections; ++n)
            store.SetValue(std::to_string(n), "sitecode", "s" + std::to_string(n), true);
        // These two keys are not written by a notice. They belong to set "2" and must be found
        // under "1" after the move; a renumbering that copied only the known keys would lose them.
        store.SetValue("2", "history", "history,2006/05/12 21:12:54:01", true);
        store.SetValue("2", "camera", ":0:5", true);
        ASSERT_TRUE(store.WriteFile());
    }
    // Every notice at the bound has the longest texts the record holds.
    EMERGENCY_RECORD longest = Notice("10.0.0.5", "D:", "Set6", "1234567");
    // Offers as many characters as the field has bytes, to fill it as far as SetRecordText allows.
    SetRecordText(longest.szLocation, std::string(sizeof longest.szLocation, 'L'));
    SetRecordText(longest.szSiteAddress, "255.255.255.255");
    // The last hundredth of the last day allowed gives the day and time numbers their greatest
    // length in digits.
    longest.start = MakeRecordTime(CVTime(kMaxRecordDay, CVTime::kCSecPerDay - 1));
    longest.end = longest.start;
    ASSERT_EQ(WriteBackupNotice(longest, addresses), BackupNoticeResult::WrittenOldestDropped);
    CIniStore store(file.string());
    ASSERT_TRUE(store.ReadFile());
    EXPECT_EQ(store.GetValue("0", "sitecode"), "s1");
    EXPECT_EQ(store.GetValue("1", "sitecode"), "s2");
    EXPECT_EQ(store.GetValue("1", "history"), "history,2006/05/12 21:12:54:01");
    EXPECT_EQ(store.GetValue("1", "camera"), ":0:5");
    // sitecode, history and camera: the move neither loses a key nor mixes in one of a
    // neighbouring set.
    EXPECT_EQ(store.GetValueCount("1"), 3);

    // A file of nothing but such sets stays well inside what a notice reads.
    CIniStore full(file.string());
    // Copies the set just written, the longest possible, into every section. This measures the
    // largest file that notices alone can produce.
    for (int n = 0; n < kMaxBackupNoticeSections; ++n) {
        const std::string section = std::to_string(n);
        for (int k = 0; k < store.GetValueCount(std::to_string(kMaxBackupNoticeSections - 1)); ++k) {
            const std::string last = std::to_string(kMaxBackupNoticeSections - 1);
            full.SetValue(section, store.GetKeyName(last, k), store.GetValueAt(last, k), true);
        }
    }
    ASSERT_TRUE(full.WriteFile());
    // The size limit must never stop a file that holds only notices, or the station would answer
    // Full before the oldest set could make room. Half the limit leaves space for keys added by
    // others; check this when kMaxBackupNoticeSections or a text field grows.
    EXPECT_LT(std::filesystem::file_size(file), kMaxBackupNoticeFileBytes / 2);
}

TEST_F(BackupNoticeTest, SetsRemovedByHandLeaveNoGapAndTheNewSetFollowsTheRest) {
    // Sets "0" and "2" of four were removed by hand; a section of another name is no set.
    const auto file = SetFolder("Set5") / "descrpt.ini";
    std::filesystem::create_directories(file.parent_path());
    {
        CIniStore store(file.string());
        // Set 3 is put before set 1 on purpose, with a foreign section between them: the order
        // must come from the numbers, not from the place in the file.
        store.SetValue("3", "sitecode", "third", true);
        store.SetValue("notes", "text", "by hand", true);
        store.SetValue("1", "sitecode", "first", true);
        store.SetValue("1", "camera", ":2", true);
        ASSERT_TRUE(store.WriteFile());
    }
    // The remaining sets close up, 1 to "0" and 3 to "1", and the new one takes "2". Numbering by
    // the count alone would have given "2" as well but left "0" missing.
    ASSERT_EQ(WriteBackupNotice(Notice("10.0.0.5", "D:", "Set5", "NEW"), addresses),
              BackupNoticeResult::Written);
    CIniStore store(file.string());
    ASSERT_TRUE(store.ReadFile());
    // Renumbered in the order of their numbers, every key kept, the new set last under the count.
    EXPECT_EQ(DescriptionSets(store), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(store.GetValue("0", "sitecode"), "first");
    EXPECT_EQ(store.GetValue("0", "camera"), ":2");
    EXPECT_EQ(store.GetValue("1", "sitecode"), "third");
    EXPECT_EQ(store.GetValue("2", "sitecode"), "new");
    // The new set stands behind the "notes" section too, so it is the last section of the whole
    // file.
    EXPECT_EQ(store.GetSectionName(store.GetSectionCount() - 1), "2");
    EXPECT_EQ(store.GetValue("notes", "text"), "by hand");

    // A file numbered in order is only appended to.
    ASSERT_EQ(WriteBackupNotice(Notice("10.0.0.5", "D:", "Set5", "NEXT"), addresses),
              BackupNoticeResult::Written);
    // Reads into the same store again; the result must match the file and not add to what was read
    // before.
    ASSERT_TRUE(store.ReadFile());
    EXPECT_EQ(DescriptionSets(store), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(store.GetValue("3", "sitecode"), "next");
}

// A name counts as a number only in the form in which the number is written back. "07" is refused
// because it would come back as "7". Nine digits are the most allowed, which keeps the value
// within a 32-bit int.
TEST(DescriptionSetNumber, OnlyNumbersAsTheyAreWritten) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},
        {"17", 17},
        {"999999999", 999999999},
        {"1000000000", std::nullopt},
        {"", std::nullopt},
        {"07", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1a", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(DescriptionSetNumber(name), number) << name;
}

TEST_F(BackupNoticeTest, AFileThatCannotBeReadIsKept) {
    // Something that is no file where descrpt.ini belongs: the notice must not replace it.
    const auto file = SetFolder("Set2") / "descrpt.ini";
    // Makes a folder under the name descrpt.ini, with another folder in it. The inner one serves
    // as witness: it would be gone if the notice had removed or replaced what it could not read.
    std::filesystem::create_directories(file / "inside");
    EXPECT_EQ(WriteBackupNotice(Notice("10.0.0.5", "D:", "Set2", "B"), addresses),
              BackupNoticeResult::WriteFailed);
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
}

} // namespace
