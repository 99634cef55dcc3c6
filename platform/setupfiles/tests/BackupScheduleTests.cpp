// The schedule list: which schedules fall due in a window, their order, the conversion of
// first-generation schedules and the AVI options' place in the record.
#include "platform/setupfiles/BackupManager.h"
#include "platform/setupfiles/BackupRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The record starts zeroed, so every field a test leaves alone is zero. The moment is stored in
// two parts, its total day and its position within that day, both taken from the same CVTime.
BACKUP_SCHEDULE3 Schedule(const char* title, int32_t rotation, const CVTime& moment) {
    BACKUP_SCHEDULE3 s{};
    // strncpy writes no terminator when the title fills its limit. Copying one byte less than the
    // field holds leaves the last byte at the zero it was given above.
    std::strncpy(s.szTitle, title, sizeof s.szTitle - 1);
    s.lRotation = rotation;
    s.lMomentDay = moment.GetTotalDay();
    s.lMomentCsec = moment.GetCSecPDay();
    return s;
}

// 2024-03-13 is a Wednesday.
CVTime At(int year, int month, int day, int hour, int minute, int second = 0) {
    // The last argument is always zero, so moments and window ends differ by whole seconds at the
    // finest.
    return CVTime(year, month, day, hour, minute, second, 0);
}

} // namespace

// The window is open at its start and closed at its end. A moment of 02:00:00 is not due when last
// is 02:00:00, but is due when now is 02:00:00. Windows that follow one another with a shared
// boundary therefore report a moment once, neither twice nor not at all.
TEST(BackupSchedule, DueSchedulesFollowTheirRotation) {
    struct Case {
        const char* name;
        int32_t rotation;
        CVTime moment;
        CVTime last;
        CVTime now;
        bool due;
    };
    // The rotation decides which parts of the stored date count. Weekly compares the weekday: 28
    // February 2024 is a Wednesday, as is 13 March, so it is due, while 27 February, a Tuesday, is
    // not. A monthly schedule on the 31st is skipped in April, not moved to the 30th. In the last
    // case last lies after now, and such a window holds nothing.
    const Case cases[] = {
        {"once, inside", BACKUP_ROTATE_NONE, At(2024, 3, 13, 2, 0), At(2024, 3, 13, 1, 59, 55),
         At(2024, 3, 13, 2, 0, 5), true},
        {"once, another day", BACKUP_ROTATE_NONE, At(2024, 3, 12, 2, 0), At(2024, 3, 13, 1, 59, 55),
         At(2024, 3, 13, 2, 0, 5), false},
        {"window excludes its start", BACKUP_ROTATE_NONE, At(2024, 3, 13, 2, 0), At(2024, 3, 13, 2, 0),
         At(2024, 3, 13, 2, 0, 10), false},
        {"window includes its end", BACKUP_ROTATE_NONE, At(2024, 3, 13, 2, 0), At(2024, 3, 13, 1, 59, 50),
         At(2024, 3, 13, 2, 0), true},
        {"yearly", BACKUP_ROTATE_YEARLY, At(2021, 3, 13, 2, 0), At(2024, 3, 13, 1, 59, 55),
         At(2024, 3, 13, 2, 0, 5), true},
        {"yearly, other month", BACKUP_ROTATE_YEARLY, At(2021, 4, 13, 2, 0), At(2024, 3, 13, 1, 59, 55),
         At(2024, 3, 13, 2, 0, 5), false},
        {"monthly", BACKUP_ROTATE_MONTHLY, At(2023, 11, 13, 2, 0), At(2024, 3, 13, 1, 59, 55),
         At(2024, 3, 13, 2, 0, 5), true},
        {"monthly on the 31st in April", BACKUP_ROTATE_MONTHLY, At(2024, 1, 31, 2, 0), At(2024, 4, 30, 0, 0),
         At(2024, 5, 1, 0, 0), false},
        {"weekly, Wednesday", BACKUP_ROTATE_WEEKLY, At(2024, 2, 28, 2, 0), At(2024, 3, 13, 1, 59, 55),
         At(2024, 3, 13, 2, 0, 5), true},
        {"weekly, Tuesday", BACKUP_ROTATE_WEEKLY, At(2024, 2, 27, 2, 0), At(2024, 3, 13, 1, 59, 55),
         At(2024, 3, 13, 2, 0, 5), false},
        {"window across midnight", BACKUP_ROTATE_WEEKLY, At(2024, 2, 28, 0, 0), At(2024, 3, 12, 23, 59, 55),
         At(2024, 3, 13, 0, 0, 5), true},
        {"empty window", BACKUP_ROTATE_NONE, At(2024, 3, 13, 2, 0), At(2024, 3, 13, 2, 0, 5),
         At(2024, 3, 13, 1, 0), false},
    };
    // The case name doubles as the schedule's title and as the message that identifies a failing
    // row.
    for (const Case& c : cases)
        EXPECT_EQ(CBackupSchedule::IsDue(Schedule(c.name, c.rotation, c.moment), c.last, c.now), c.due)
            << c.name;
}

// A falls at 02:00:03 and B, weekly since Wednesday 6 March, at 02:00:01. Both lie in the
// ten-second window, and A comes first although B is earlier, so the result follows the order of
// adding and not the time. C falls a day later and is left out.
TEST(BackupSchedule, SchedulesDueInOneWindowComeInListOrder) {
    CBackupManager manager;
    manager.Create(nullptr);
    CBackupSchedule* list = manager.GetBackupSchedule();
    const auto a = Schedule("A", BACKUP_ROTATE_NONE, At(2024, 3, 13, 2, 0, 3));
    const auto b = Schedule("B", BACKUP_ROTATE_WEEKLY, At(2024, 3, 6, 2, 0, 1));
    const auto c = Schedule("C", BACKUP_ROTATE_NONE, At(2024, 3, 14, 2, 0, 1));
    // The id returned here is the handle for GetItem and RemoveSchedule, and the records found
    // carry it in dwListId.
    const uint32_t idA = list->AddSchedule(&a);
    list->AddSchedule(&b);
    list->AddSchedule(&c);
    EXPECT_EQ(list->GetCount(), 3u);
    const auto due = list->FindSchedule(At(2024, 3, 13, 2, 0), At(2024, 3, 13, 2, 0, 10));
    ASSERT_EQ(due.size(), 2u);
    EXPECT_STREQ(due[0].szTitle, "A");
    EXPECT_STREQ(due[1].szTitle, "B");
    EXPECT_EQ(due[0].dwListId, idA);

    BACKUP_SCHEDULE3 copy{};
    EXPECT_TRUE(list->GetItem(idA, &copy));
    EXPECT_STREQ(copy.szTitle, "A");
    EXPECT_TRUE(list->RemoveSchedule(idA));
    // A second removal of the same id reports false, and the id can no longer be looked up.
    EXPECT_FALSE(list->RemoveSchedule(idA));
    EXPECT_FALSE(list->GetItem(idA, &copy));
}

// The old record is a head followed by engine bytes. The head keeps its place, while the box
// numbers and the source folder are picked out of the engine bytes into named fields.
TEST(BackupSchedule, FirstGenerationSchedulesKeepTheirFieldsAndMoveTheEngineBytes) {
    BACKUP_SCHEDULE old{};
    auto head = Schedule("old job", BACKUP_ROTATE_MONTHLY, At(2020, 5, 6, 7, 8));
    std::strcpy(head.Media[0].szDrive, "E:");
    head.Media[0].dwType = BACKUP_MEDIA_LOCAL;
    // The head is filled in through a current record and only its first BACKUP_SCHEDULE_HEAD bytes
    // are copied. This relies on both generations sharing one layout over that stretch.
    std::memcpy(old.byHead, &head, BACKUP_SCHEDULE_HEAD);
    // The engine bytes begin with two 32-bit box numbers, which take bytes 0 to 7, so the folder
    // text starts at byte 8.
    const int32_t boxes[2] = {5, 9};
    std::memcpy(old.byEngine, boxes, sizeof boxes);
    std::strcpy(reinterpret_cast<char*>(old.byEngine) + 8, "D:\\vdb\\site");

    BACKUP_SCHEDULE3 now;
    // The target is filled with 0xAA so that a field the conversion forgets shows up. Without this
    // the zero checks on byOverwrite and szAviTarget would prove nothing.
    std::memset(&now, 0xAA, sizeof now);
    CBackupSchedule::Convert1To2(&old, &now);
    EXPECT_STREQ(now.szTitle, "old job");
    EXPECT_EQ(now.lRotation, BACKUP_ROTATE_MONTHLY);
    EXPECT_STREQ(now.Media[0].szDrive, "E:");
    EXPECT_EQ(now.lFirstBox, 5);
    EXPECT_EQ(now.lLastBox, 9);
    EXPECT_STREQ(now.szSourceFolder, "D:\\vdb\\site");
    EXPECT_EQ(now.lDataKind, 1001);
    EXPECT_EQ(now.byOverwrite, 0);
    EXPECT_EQ(now.szAviTarget[0], '\0');
}

// The options share storage with the eighth medium, so the byte positions are part of the record's
// form. The block starts at 2012; the camera mask lies 4 bytes in, the compressor 28 and the split
// minutes 60, which gives 2016, 2040 and 2072. Checking one byte of each number relies on
// little-endian order.
TEST(BackupRecords, TheAviOptionsLieOverTheEighthMediumsDrive) {
    BACKUP_SCHEDULE3 s{};
    tagBACKUP_AVI_OPTIONS avi{};
    avi.dwAviFlag = 1;
    avi.dwCameraMask = 0x5;
    std::strcpy(avi.szCompressor, "Microsoft Video 1");
    avi.lSplitMinutes = 5;
    SetAviOptions(s, avi);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
    EXPECT_EQ(bytes[2012], 1);
    EXPECT_EQ(bytes[2016], 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 2040), "Microsoft Video 1");
    EXPECT_EQ(bytes[2072], 5);
    EXPECT_EQ(reinterpret_cast<const char*>(s.Media[7].szDrive)[0], 1);
    EXPECT_EQ(s.Media[7].dwType, 0u); // the eighth medium's type stays free
    EXPECT_EQ(GetAviOptions(s).lSplitMinutes, 5);
}
