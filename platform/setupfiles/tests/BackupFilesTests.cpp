// The backup schedule and media files: both schedule forms round-trip, hostile files are refused
// whole, the day list of the schedule dialog, the media list and the names a list shows.
#include "platform/setupfiles/BackupMedia.h"
#include "platform/setupfiles/BackupSchedule.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

using testing_support::TempStation;

CVTime At(int year, int month, int day, int hour, int minute) {
    return CVTime(year, month, day, hour, minute, 0, 0);
}

// Builds a medium from a zeroed record. Each copy stops one byte before the end of its field, so a
// longer text is cut and the last byte stays NUL.
tagBACKUP_MEDIA Media(uint32_t type, const char* name, const char* drive, const char* address,
                      uint32_t port) {
    tagBACKUP_MEDIA m{};
    std::strncpy(m.szName, name, sizeof m.szName - 1);
    std::strncpy(m.szDrive, drive, sizeof m.szDrive - 1);
    std::strncpy(m.szAddress, address, sizeof m.szAddress - 1);
    std::strncpy(m.szPassword, "secret", sizeof m.szPassword - 1);
    m.dwType = type;
    m.dwPort = port;
    return m;
}

// A schedule of the recorded period [start, end) with every field the current form holds set.
BACKUP_SCHEDULE3 Schedule(const char* title, int32_t rotation, const CVTime& start, const CVTime& end) {
    // Starting from zero leaves the identifier unset; the tests use the one AddSchedule returns to
    // find the record again.
    BACKUP_SCHEDULE3 s{};
    std::strncpy(s.szTitle, title, sizeof s.szTitle - 1);
    s.lStartDay = start.GetTotalDay();
    s.lStartCsec = start.GetCSecPDay();
    s.lEndDay = end.GetTotalDay();
    s.lEndCsec = end.GetCSecPDay();
    s.lRotation = rotation;
    s.lMomentDay = end.GetTotalDay();
    s.lMomentCsec = end.GetCSecPDay();
    // One local and one remote medium, so that both kinds pass through the file, each with the
    // fields its kind uses.
    s.Media[0] = Media(BACKUP_MEDIA_LOCAL, "Disk D", "D:", "", 0);
    s.Media[1] = Media(BACKUP_MEDIA_REMOTE, "", "", "10.0.0.9", 5126);
    s.byOverwrite = 1;
    s.byMediumKind = 5;
    s.guidSite = GUID{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    s.lDataKind = 1001;
    s.lFirstBox = 3;
    s.lLastBox = 9;
    std::strncpy(s.szSourceFolder, "E:\\vdb", sizeof s.szSourceFolder - 1);
    std::strncpy(s.szAviTarget, "F:\\out.avi", sizeof s.szAviTarget - 1);
    return s;
}

// Takes a reference so that a test can pass the result of Schedule() directly; AddSchedule wants a
// pointer, and the address of a temporary cannot be taken.
uint32_t Add(CBackupSchedule& list, const BACKUP_SCHEDULE3& s) {
    return list.AddSchedule(&s);
}

// The whole record as a string, so that one comparison covers every field, including those a test
// does not name.
std::string Bytes(const BACKUP_SCHEDULE3& s) {
    return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

// Overwrites four bytes in place, so at + 4 must not exceed the string's size. The copy works at
// any alignment. The tests use it to change one header field or identifier and leave the rest of
// the file as it was.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

} // namespace

// The current form keeps every byte of every record and its identifier; the older form keeps
// what a first-generation record holds and comes back marked as the older version, which saves
// to the same bytes again. The file is the owner's alone: it holds media passwords.
TEST(BackupScheduleFile, BothFormsRoundTrip) {
    TempStation station;
    const std::string path = (station.Root() / "BackupSchedule.dat").string();
    CBackupSchedule schedule;
    schedule.Create(nullptr);
    EXPECT_EQ(schedule.GetHeader().dwVersion, kBackupScheduleVersion);
    const uint32_t first = Add(
        schedule, Schedule("nightly", BACKUP_ROTATE_WEEKLY, At(2024, 3, 13, 22, 0), At(2024, 3, 14, 2, 0)));
    const uint32_t second =
        Add(schedule, Schedule("once", BACKUP_ROTATE_NONE, At(2024, 4, 1, 8, 0), At(2024, 4, 1, 9, 0)));
    // Removing the first record makes identifiers and positions differ: the file then holds two
    // records whose identifiers are those of the second and third additions. A reader that
    // numbered records by position would fail the lookups below.
    ASSERT_TRUE(schedule.RemoveSchedule(first));
    const uint32_t third =
        Add(schedule, Schedule("third", BACKUP_ROTATE_MONTHLY, At(2024, 4, 2, 8, 0), At(2024, 4, 2, 9, 0)));
    ASSERT_TRUE(schedule.SaveFile(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CBackupSchedule read;
    // The name is spelled in another case than the one saved, so this also covers the
    // case-insensitive lookup of station paths.
    ASSERT_TRUE(read.Create((station.Root() / "backupschedule.DAT").string(), nullptr));
    EXPECT_EQ(read.GetHeader().dwVersion, kBackupScheduleVersion);
    EXPECT_EQ(read.GetHeader().dwCount, 2u);
    for (const uint32_t id : {second, third}) {
        BACKUP_SCHEDULE3 want{}, got{};
        ASSERT_TRUE(schedule.GetItem(id, &want));
        ASSERT_TRUE(read.GetItem(id, &got));
        EXPECT_EQ(Bytes(got), Bytes(want));
    }
    // A record added after reading gets an identifier of its own.
    const uint32_t fourth = Add(read, Schedule("4", 0, At(2024, 1, 1, 0, 0), At(2024, 1, 1, 1, 0)));
    // Numbering must go on past the highest identifier in the file, not start from the record
    // count: with two records left, count + 1 would give the third one's identifier again.
    EXPECT_GT(fourth, third);

    // The same list now replaces the file in the older form, so what is read next can be compared
    // with the records still held in memory.
    ASSERT_TRUE(schedule.SaveFile1(path));
    CBackupSchedule old;
    ASSERT_TRUE(old.Create(path, nullptr));
    // The list remembers which form it was read from, and the header reports that form's version
    // and record size.
    EXPECT_EQ(old.GetHeader().dwVersion, kBackupScheduleVersion1);
    EXPECT_EQ(old.GetHeader().dwRecordSize, sizeof(BACKUP_SCHEDULE));
    BACKUP_SCHEDULE3 want{}, got{};
    ASSERT_TRUE(schedule.GetItem(second, &want));
    ASSERT_TRUE(old.GetItem(second, &got));
    // Only the first BACKUP_SCHEDULE_HEAD bytes can be compared as a block. The fields after them
    // are checked one by one, because the older form keeps some and drops others.
    EXPECT_EQ(std::memcmp(&got, &want, BACKUP_SCHEDULE_HEAD), 0); // title, period, media
    EXPECT_EQ(got.lFirstBox, 3);
    EXPECT_EQ(got.lLastBox, 9);
    EXPECT_STREQ(got.szSourceFolder, "E:\\vdb");
    EXPECT_EQ(got.byOverwrite, 0); // the older form has no place for these
    EXPECT_EQ(got.guidSite.Data1, 0u);
    EXPECT_STREQ(got.szAviTarget, "");
    EXPECT_EQ(got.lDataKind, 1001);
    // The bytes must be taken before SaveFile1 writes to the same path, or the comparison would be
    // of the new file with itself.
    const std::string oldBytes = TempStation::ReadFile(path);
    ASSERT_TRUE(old.SaveFile1(path));
    EXPECT_EQ(TempStation::ReadFile(path), oldBytes);
}

// Files not of the form are refused whole and leave the list as it was; records whose
// identifiers cannot tell them apart are numbered anew.
TEST(BackupScheduleFile, HostileFilesAndIdentifiers) {
    CBackupSchedule source;
    source.Create(nullptr);
    Add(source, Schedule("a", 0, At(2024, 1, 1, 0, 0), At(2024, 1, 1, 1, 0)));
    Add(source, Schedule("b", 0, At(2024, 1, 2, 0, 0), At(2024, 1, 2, 1, 0)));
    // Each case below starts from one of these two accepted files and alters one thing, so a
    // refusal can be traced to that change. In the header the version is at offset 4, the count at
    // 8 and the record size at 12.
    const std::string good = source.ToBytes();
    const std::string goodOld = source.ToBytes(kBackupScheduleVersion1);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"other magic",
         [&] {
             std::string b = good;
             b[0] = 'x';
             return b;
         }()},
        {"unknown version",
         [&] {
             std::string b = good;
             PutU32(b, 4, 0x30000);
             return b;
         }()},
        {"huge count",
         [&] {
             std::string b = good;
             // The largest 32-bit count: its product with the record size does not fit in 32 bits,
             // so the length check must not be fooled by a wrapped result.
             PutU32(b, 8, 0xFFFFFFFF);
             return b;
         }()},
        {"count beyond the bound",
         [&] {
             std::string b = good;
             PutU32(b, 8, CBackupSchedule::kMaxSchedules + 1);
             return b;
         }()},
        {"record size of the other form",
         [&] {
             std::string b = good;
             // The length and version still describe the current form; the record size field alone
             // disagrees, and that must be enough to refuse.
             PutU32(b, 12, sizeof(BACKUP_SCHEDULE));
             return b;
         }()},
        {"older form, current record size",
         [&] {
             std::string b = goodOld;
             PutU32(b, 12, sizeof(BACKUP_SCHEDULE3));
             return b;
         }()},
        {"record cut short", good.substr(0, good.size() - 1)},
        {"trailing byte", good + 'x'},
    };
    // Every case gets a fresh list with one record of its own. After the refusal that record must
    // still be there under identifier 1, which shows that nothing was cleared or partly loaded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBackupSchedule schedule;
        schedule.Create(nullptr);
        Add(schedule, Schedule("kept", 0, At(2024, 1, 1, 0, 0), At(2024, 1, 1, 1, 0)));
        EXPECT_FALSE(schedule.FromBytes(c.bytes));
        EXPECT_EQ(schedule.GetCount(), 1u);
        BACKUP_SCHEDULE3 kept{};
        ASSERT_TRUE(schedule.GetItem(1, &kept));
        EXPECT_STREQ(kept.szTitle, "kept");
    }

    std::string same = good;
    // A record begins with its identifier, so the second one's lies one header and one whole
    // record into the file.
    PutU32(same, sizeof(tagBACKUP_SCHEDULE_HEADER) + sizeof(BACKUP_SCHEDULE3), 1); // both records id 1
    CBackupSchedule schedule;
    ASSERT_TRUE(schedule.FromBytes(same));
    BACKUP_SCHEDULE3 got{};
    // The duplicates are accepted and numbered in file order: "a" becomes 1 and "b" becomes 2.
    ASSERT_TRUE(schedule.GetItem(2, &got));
    EXPECT_STREQ(got.szTitle, "b");
    // Removing identifier 1 must take away one record and not both.
    EXPECT_TRUE(schedule.RemoveSchedule(1));
    EXPECT_EQ(schedule.GetCount(), 1u);
}

// The day list holds the schedules whose period starts on the day, by rotation, and a schedule
// keeps its own start and end: a run from 22:00 to 02:00 is listed on the day it starts.
TEST(BackupScheduleFile, DayListFollowsStartAndRotation) {
    // 2024-03-13 is a Wednesday.
    struct Case {
        const char* name;
        int32_t rotation;
        int year, month, day;
        bool listed;
    };
    // Each row asks whether a run that starts on the 13th is listed on the given day. Weekly needs
    // a distance of whole weeks and no day before the first run: the 20th is seven days later and
    // counts, the 6th is seven days earlier and does not, and the 21st is a Thursday. Monthly goes
    // by the day of the month, yearly by month and day.
    const Case cases[] = {
        {"once, its day", BACKUP_ROTATE_NONE, 2024, 3, 13, true},
        {"once, the day its run ends", BACKUP_ROTATE_NONE, 2024, 3, 14, false},
        {"once, the day before", BACKUP_ROTATE_NONE, 2024, 3, 12, false},
        {"weekly, a week later", BACKUP_ROTATE_WEEKLY, 2024, 3, 20, true},
        {"weekly, a week before its first run", BACKUP_ROTATE_WEEKLY, 2024, 3, 6, false},
        {"weekly, another weekday", BACKUP_ROTATE_WEEKLY, 2024, 3, 21, false},
        {"monthly, same day next month", BACKUP_ROTATE_MONTHLY, 2024, 4, 13, true},
        {"monthly, another day", BACKUP_ROTATE_MONTHLY, 2024, 4, 12, false},
        {"yearly, next year", BACKUP_ROTATE_YEARLY, 2025, 3, 13, true},
        {"yearly, next month", BACKUP_ROTATE_YEARLY, 2024, 4, 13, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBackupSchedule schedule;
        schedule.Create(nullptr);
        Add(schedule, Schedule("late", c.rotation, At(2024, 3, 13, 22, 0), At(2024, 3, 14, 2, 0)));
        const CVTime dayStart = At(c.year, c.month, c.day, 0, 0);
        // The window runs from midnight to the next midnight. SetDate comes after the record is
        // added and before GetDateList, which returns the schedules for the window set last.
        schedule.SetDate(dayStart, dayStart + CVTime::kCSecPerDay);
        const auto list = schedule.GetDateList();
        // This has to be an ASSERT, since list[0] is read below when a schedule is expected.
        ASSERT_EQ(list.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_STREQ(list[0].szTitle, "late");
            // The period is the stored one, not moved to the day shown: the weekly schedule listed
            // on the 20th still starts on the 13th.
            EXPECT_EQ(CVTime(list[0].lStartDay, list[0].lStartCsec), At(2024, 3, 13, 22, 0));
            EXPECT_EQ(CVTime(list[0].lEndDay, list[0].lEndCsec), At(2024, 3, 14, 2, 0));
        }
    }

    // A start time out of the day's range is never listed; an empty or reversed window lists none.
    CBackupSchedule schedule;
    schedule.Create(nullptr);
    BACKUP_SCHEDULE3 bad = Schedule("bad", BACKUP_ROTATE_NONE, At(2024, 3, 13, 1, 0), At(2024, 3, 13, 2, 0));
    // Times of day run from 0 to kCSecPerDay - 1, so this is the first value out of range.
    bad.lStartCsec = CVTime::kCSecPerDay;
    schedule.AddSchedule(&bad);
    // A valid schedule on the same day shows that the bad one is skipped by itself and does not
    // empty the list.
    Add(schedule, Schedule("good", BACKUP_ROTATE_NONE, At(2024, 3, 13, 1, 0), At(2024, 3, 13, 2, 0)));
    schedule.SetDate(At(2024, 3, 13, 0, 0), At(2024, 3, 14, 0, 0));
    ASSERT_EQ(schedule.GetDateList().size(), 1u);
    EXPECT_STREQ(schedule.GetDateList()[0].szTitle, "good");
    // With its ends swapped the window holds no time, and the result of the previous call must not
    // remain.
    schedule.SetDate(At(2024, 3, 14, 0, 0), At(2024, 3, 13, 0, 0));
    EXPECT_TRUE(schedule.GetDateList().empty());
}

// A medium's own name comes first. Without one, a local medium shows its drive and a remote one
// its server and port; an unknown type shows nothing, even with a drive and address filled in.
TEST(BackupScheduleFile, MediaNames) {
    tagBACKUP_MEDIA unterminated = Media(BACKUP_MEDIA_LOCAL, "", "", "", 0);
    // The name must stop at the end of the field, giving 64 characters, and not run on into the
    // bytes that follow.
    std::memset(unterminated.szDrive, 'Z', sizeof unterminated.szDrive); // no NUL in the field
    const struct {
        const char* name;
        tagBACKUP_MEDIA media;
        std::string shown;
    } cases[] = {
        {"own name", Media(BACKUP_MEDIA_REMOTE, "Vault", "", "10.0.0.9", 5126), "Vault"},
        {"local drive", Media(BACKUP_MEDIA_LOCAL, "", "E:", "", 0), "E:"},
        {"remote server", Media(BACKUP_MEDIA_REMOTE, "", "", "backup.example", 5126), "backup.example:5126"},
        {"unknown type", Media(7, "", "E:", "x", 1), ""},
        {"drive without NUL", unterminated, std::string(64, 'Z')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CBackupSchedule::GetMediaName(c.media), c.shown);
    }
}

// The media list: added entries come back in order, inactive ones are skipped by the walk, the
// file round-trips owner-only, and hostile files are refused whole.
TEST(BackupMediaFile, ListWalkRoundTripAndHostileFiles) {
    TempStation station;
    const std::string path = (station.Root() / "BackupMedia.dat").string();
    CBackupMedia media;
    // Create without a path returns false, yet the list is empty and usable afterwards, as the
    // additions below show.
    EXPECT_FALSE(media.Create());
    EXPECT_EQ(media.GetNextActiveItem(0), -1);
    const tagBACKUP_MEDIA local = Media(BACKUP_MEDIA_LOCAL, "Disk D", "D:", "", 0);
    const tagBACKUP_MEDIA remote = Media(BACKUP_MEDIA_REMOTE, "Vault", "", "10.0.0.9", 5126);
    const tagBACKUP_MEDIA inactive = Media(BACKUP_MEDIA_NONE, "gone", "", "", 0);
    EXPECT_EQ(media.AddMedia(&local), 0);
    // A refused entry takes no index, so the remote medium added after the two refusals gets 1.
    EXPECT_EQ(media.AddMedia(&inactive), -1);
    EXPECT_EQ(media.AddMedia(nullptr), -1);
    EXPECT_EQ(media.AddMedia(&remote), 1);
    ASSERT_TRUE(media.SaveFile(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file with an inactive entry between two active ones (as a site may keep a removed medium).
    std::string bytes = media.ToBytes();
    // The count, at offset 12, goes from 2 to 3 to match the entry appended next; a count that
    // disagrees with the length would have the file refused.
    PutU32(bytes, 12, 3);
    bytes.append(reinterpret_cast<const char*>(&local), sizeof local);
    // Zeroes the type of the second entry, which lies 128 bytes into its record. AddMedia refuses
    // inactive entries, so such a list can only be made here by editing the bytes.
    std::memcpy(bytes.data() + sizeof(tagBACKUP_MEDIA_FILE_HEADER) + sizeof(tagBACKUP_MEDIA) + 128,
                "\0\0\0\0", 4);
    CBackupMedia read;
    ASSERT_TRUE(read.FromBytes(bytes));
    // The argument is the index where the search starts, itself included. From 1 the walk passes
    // the inactive entry and finds 2; from 3, past the end, it gives -1; a negative start counts
    // as 0.
    EXPECT_EQ(read.GetNextActiveItem(0), 0);
    EXPECT_EQ(read.GetNextActiveItem(1), 2);
    EXPECT_EQ(read.GetNextActiveItem(3), -1);
    EXPECT_EQ(read.GetNextActiveItem(-5), 0);

    CBackupMedia fromFile;
    ASSERT_TRUE(fromFile.Create(path));
    tagBACKUP_MEDIA got{};
    ASSERT_TRUE(fromFile.GetItem(1, &got));
    EXPECT_EQ(std::memcmp(&got, &remote, sizeof got), 0);
    // The saved file holds two media, so 2 is the first index out of range.
    EXPECT_FALSE(fromFile.GetItem(2, &got));
    EXPECT_FALSE(fromFile.GetItem(-1, &got));
    EXPECT_FALSE(fromFile.GetItem(0, nullptr));

    // As with the schedules, each case spoils one accepted file, here with the version at offset 8
    // and the count at 12. The 12-byte case ends just before the count.
    const std::string good = media.ToBytes();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short", good.substr(0, 12)},
        {"other magic",
         [&] {
             std::string b = good;
             b[0] = 'x';
             return b;
         }()},
        {"newer version",
         [&] {
             std::string b = good;
             PutU32(b, 8, 2);
             return b;
         }()},
        {"huge count",
         [&] {
             std::string b = good;
             PutU32(b, 12, 0xFFFFFFFF);
             return b;
         }()},
        {"count not matching the length",
         [&] {
             std::string b = good;
             // The file holds two entries, so a count of 3 announces more bytes than there are.
             PutU32(b, 12, 3);
             return b;
         }()},
        {"trailing byte", good + 'x'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBackupMedia list;
        // The entry added first shows that a refusal keeps the list: the count must still be 1
        // afterwards.
        list.AddMedia(&local);
        EXPECT_FALSE(list.FromBytes(c.bytes));
        EXPECT_EQ(list.GetCount(), 1);
    }

    CBackupMedia full;
    // The same medium is added each time, so duplicates are accepted and only the bound stops the
    // list: kMaxMedia additions succeed and the next returns -1.
    for (uint32_t i = 0; i < CBackupMedia::kMaxMedia; ++i)
        ASSERT_GE(full.AddMedia(&local), 0);
    EXPECT_EQ(full.AddMedia(&local), -1);
}
