// The record schedule and its holidays: what the schedule page reads, edits and saves, the
// byte-identical re-save its change test relies on, and files that are refused whole.
#include "platform/setupfiles/RecordSchedule.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using testing_support::TempStation;

void PutU32(std::string& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// A schedule with a few edits on cameras 0 and 5 and a holiday of each kind.
void Edit(CSRecordSchedule& schedule) {
    schedule.ModifyRecordFlag(0, 0, 8, RECORD_FLAG_CONTINUOUS, RECORD_FLAG_MOTION | RECORD_FLAG_PREALARM);
    schedule.ModifyRecordFlag(5, 2, 23, RECORD_FLAG_ALL, RECORD_FLAG_SENSOR | RECORD_FLAG_OBJECT);
    schedule.SetTimeZone(5, 1, 0, 37);
    schedule.SetDisplayMode(5, 1);
    for (int kind = 0; kind < HOLIDAY_KIND_COUNT; ++kind)
        schedule.GetHolidayManager()->Insert(tagHOLIDAY{static_cast<uint16_t>(2024 + kind), 12, 25, {}},
                                             kind);
}

} // namespace

// Cells are addressed by camera, day column and hour row; edits land in their own cell only and
// survive a save and a read; a schedule read and saved again without change gives the same bytes.
TEST(RecordSchedule, EditsSurviveSaveAndAnUnchangedScheduleSavesIdentically) {
    TempStation station;
    const std::string schedulePath = (station.Root() / "schedule.dat").string();
    const std::string holidayPath = (station.Root() / "holiday.dat").string();
    {
        CSRecordSchedule schedule;
        EXPECT_EQ(schedule.GetRecordFlag(15, 2, 23), RECORD_FLAG_CONTINUOUS); // the default
        Edit(schedule);
        ASSERT_TRUE(schedule.SaveFile(schedulePath));
        ASSERT_TRUE(schedule.SaveHoliday(holidayPath));
    }
    const std::string savedSchedule = TempStation::ReadFile(schedulePath);
    const std::string savedHolidays = TempStation::ReadFile(holidayPath);
    EXPECT_EQ(savedSchedule.size(), CSRecordSchedule::kFileSize);

    CSRecordSchedule schedule;
    // Through the case-insensitive lookup, as the site folder spells names as it likes.
    ASSERT_TRUE(schedule.Create((station.Root() / "Schedule.DAT").string()));
    ASSERT_TRUE(schedule.LoadHoliday(holidayPath));
    int32_t time = -1;
    EXPECT_EQ(schedule.GetRecordFlag(0, 0, 8, &time), RECORD_FLAG_MOTION | RECORD_FLAG_PREALARM);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(schedule.GetRecordFlag(0, 0, 7), RECORD_FLAG_CONTINUOUS);
    EXPECT_EQ(schedule.GetRecordFlag(0, 1, 8), RECORD_FLAG_CONTINUOUS);
    EXPECT_EQ(schedule.GetRecordFlag(5, 2, 23), RECORD_FLAG_SENSOR | RECORD_FLAG_OBJECT);
    EXPECT_EQ(schedule.GetTimeZone(5, 1, 0), 37);
    EXPECT_EQ(schedule.GetDisplayMode(5), 1);
    EXPECT_EQ(schedule.GetDisplayMode(4), 0);
    tagHOLIDAY holiday{};
    ASSERT_TRUE(schedule.GetHolidayManager()->GetItem(3, 0, holiday));
    EXPECT_EQ(holiday.wYear, 2027);

    ASSERT_TRUE(schedule.SaveFile(schedulePath));
    ASSERT_TRUE(schedule.SaveHoliday(holidayPath));
    EXPECT_EQ(TempStation::ReadFile(schedulePath), savedSchedule);
    EXPECT_EQ(TempStation::ReadFile(holidayPath), savedHolidays);

    // One changed cell or one more holiday changes the bytes.
    schedule.SetTimeZone(15, 2, 23, 1);
    EXPECT_NE(schedule.ToBytes(), savedSchedule);
    schedule.GetHolidayManager()->Insert(tagHOLIDAY{2025, 1, 1, {}}, 0);
    EXPECT_NE(schedule.GetHolidayManager()->ToBytes(), savedHolidays);
}

// Out-of-range cells and cameras are refused and read as 0; a flag the form cannot hold is
// refused; Copy To takes cells, time values and display mode.
TEST(RecordSchedule, RangesFlagsAndCopy) {
    CSRecordSchedule schedule;
    const struct {
        int camera, column, row;
    } outside[] = {{-1, 0, 0}, {16, 0, 0}, {0, -1, 0}, {0, 3, 0}, {0, 0, -1}, {0, 0, 24}};
    for (const auto& c : outside) {
        SCOPED_TRACE(testing::Message() << c.camera << "," << c.column << "," << c.row);
        EXPECT_FALSE(schedule.ModifyRecordFlag(c.camera, c.column, c.row, 0, RECORD_FLAG_MOTION));
        EXPECT_FALSE(schedule.SetTimeZone(c.camera, c.column, c.row, 5));
        EXPECT_EQ(schedule.GetRecordFlag(c.camera, c.column, c.row), 0u);
        EXPECT_EQ(schedule.GetTimeZone(c.camera, c.column, c.row), 0);
    }
    EXPECT_FALSE(schedule.SetDisplayMode(0, 2));
    EXPECT_FALSE(schedule.ModifyRecordFlag(0, 0, 0, 0, 0x0100));
    EXPECT_EQ(schedule.GetRecordFlag(0, 0, 0), RECORD_FLAG_CONTINUOUS);

    schedule.ModifyRecordFlag(2, 1, 3, RECORD_FLAG_CONTINUOUS, RECORD_FLAG_SENSOR);
    schedule.SetTimeZone(2, 1, 3, 9);
    schedule.SetDisplayMode(2, 1);
    ASSERT_TRUE(schedule.CopyCamera(2, 7));
    EXPECT_FALSE(schedule.CopyCamera(2, 16));
    EXPECT_EQ(schedule.GetRecordFlag(7, 1, 3), RECORD_FLAG_SENSOR);
    EXPECT_EQ(schedule.GetTimeZone(7, 1, 3), 9);
    EXPECT_EQ(schedule.GetDisplayMode(7), 1);
    EXPECT_EQ(schedule.GetRecordFlag(6, 1, 3), RECORD_FLAG_CONTINUOUS);
}

// A schedule file that is not of the form is refused whole and leaves the schedule as it was.
TEST(RecordSchedule, HostileScheduleFilesAreRefused) {
    CSRecordSchedule source;
    Edit(source);
    const std::string good = source.ToBytes();
    const size_t firstCamera = sizeof(tagRECORD_SCHEDULE_HEADER);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, firstCamera)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte more", good + '\0'},
        {"other magic",
         [&] {
             std::string b = good;
             b[0] = 'X';
             return b;
         }()},
        {"newer version",
         [&] {
             std::string b = good;
             PutU32(b, 8, 2);
             return b;
         }()},
        {"huge camera count",
         [&] {
             std::string b = good;
             PutU32(b, 12, 0xFFFFFFFF);
             return b;
         }()},
        {"other row count",
         [&] {
             std::string b = good;
             PutU32(b, 20, 25);
             return b;
         }()},
        {"display mode 2",
         [&] {
             std::string b = good;
             PutU32(b, firstCamera, 2);
             return b;
         }()},
        {"unknown flag",
         [&] {
             std::string b = good;
             PutU32(b, firstCamera + 4, 0x0001 | 0x0400);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSRecordSchedule schedule;
        schedule.SetTimeZone(3, 0, 0, 44);
        const std::string before = schedule.ToBytes();
        EXPECT_FALSE(schedule.FromBytes(c.bytes));
        EXPECT_EQ(schedule.ToBytes(), before);
    }

    // From a file: a missing one and one far beyond the form's length are refused the same way.
    TempStation station;
    CSRecordSchedule schedule;
    EXPECT_FALSE(schedule.Create((station.Root() / "missing.dat").string()));
    const auto huge = station.WriteFile("schedule.dat", good + std::string(1 << 20, '\0'));
    EXPECT_FALSE(schedule.Create(huge.string()));
    EXPECT_EQ(schedule.GetRecordFlag(0, 0, 8), RECORD_FLAG_CONTINUOUS);
}

// Holiday files: each refusal keeps the lists as they were; the reserved bytes are written zero;
// a full list refuses one more holiday, so every list held can be saved and read again.
TEST(HolidayFile, HostileFilesAndBounds) {
    CHolidayManager source;
    source.Insert(tagHOLIDAY{2024, 5, 5, {}}, 1);
    source.Insert(tagHOLIDAY{2024, 6, 6, {}}, 2);
    const std::string good = source.ToBytes();
    ASSERT_EQ(good.size(), sizeof(tagHOLIDAY_FILE_HEADER) + 2 * sizeof(tagHOLIDAY));
    const size_t firstHoliday = sizeof(tagHOLIDAY_FILE_HEADER);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short header", good.substr(0, 10)},
        {"other magic",
         [&] {
             std::string b = good;
             b[7] = 'x';
             return b;
         }()},
        {"newer version",
         [&] {
             std::string b = good;
             PutU32(b, 8, 2);
             return b;
         }()},
        {"count beyond the bound",
         [&] {
             std::string b = good;
             PutU32(b, 12, 0x7FFFFFFF);
             return b;
         }()},
        {"count not matching the length",
         [&] {
             std::string b = good;
             PutU32(b, 12, 1);
             return b;
         }()},
        {"trailing byte", good + 'x'},
        {"month 13",
         [&] {
             std::string b = good;
             b[firstHoliday + 2] = 13;
             return b;
         }()},
        {"day 0",
         [&] {
             std::string b = good;
             b[firstHoliday + 3] = 0;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHolidayManager manager;
        manager.Insert(tagHOLIDAY{2030, 1, 2, {}}, 0);
        EXPECT_FALSE(manager.FromBytes(c.bytes));
        EXPECT_EQ(manager.GetItemCount(0), 1);
        EXPECT_EQ(manager.GetItemCount(1), 0);
    }

    std::string dirty = good;
    dirty[firstHoliday + 5] = 0x7F; // a reserved byte
    CHolidayManager manager;
    ASSERT_TRUE(manager.FromBytes(dirty));
    EXPECT_EQ(manager.ToBytes(), good);

    CHolidayManager full;
    for (uint32_t i = 0; i < CHolidayManager::kMaxPerKind; ++i)
        ASSERT_TRUE(full.Insert(tagHOLIDAY{2024, 1, 1, {}}, 3));
    EXPECT_FALSE(full.Insert(tagHOLIDAY{2024, 1, 2, {}}, 3));
    CHolidayManager again;
    EXPECT_TRUE(again.FromBytes(full.ToBytes()));
    EXPECT_EQ(again.GetItemCount(3), static_cast<int>(CHolidayManager::kMaxPerKind));
}
