// The search layout's playback arithmetic: date and time buttons, speed and delay, the calendar,
// the day click, the buttons' statuses, the site-step probe and the time-jump text.
#include "source/center/playback/SearchPlayRules.h"

#include "platform/base/DriveMap.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

using namespace searchplay;

namespace {

// A site one hour east of GMT whose daylight saving runs from the last Sunday of March 02:00 to the
// last Sunday of October 03:00 (the station's own zone, set by TZ in the tests, plays no part).
TIME_ZONE_INFORMATION SiteZone() {
    TIME_ZONE_INFORMATION tz{};
    tz.Bias = -60;
    tz.StandardDate = SYSTEMTIME{0, 10, 0, 5, 3, 0, 0, 0};
    tz.DaylightDate = SYSTEMTIME{0, 3, 0, 5, 2, 0, 0, 0};
    tz.DaylightBias = -60;
    return tz;
}

CVTime Local(int y, int mo, int d, int h, int mi, int s = 0) {
    const TIME_ZONE_INFORMATION tz = SiteZone();
    CVTime t;
    EXPECT_TRUE(t.SetLocalTime(y, mo, d, h, mi, s, 0, &tz, 1));
    return t;
}

SYSTEMTIME LocalFields(const CVTime& t) {
    const TIME_ZONE_INFORMATION tz = SiteZone();
    SYSTEMTIME st{};
    EXPECT_TRUE(t.GetLocalSystemTime(&tz, &st, nullptr));
    return st;
}

struct ClockCase {
    const char* name;
    int from[6]; // year, month, day, hour, minute, second
    ClockButton button;
    int to[5]; // year, month, day, hour, minute (second always 0)
};

} // namespace

TEST(SearchPlayRulesTest, DateAndTimeButtonsStepInTheSiteClock) {
    const ClockCase cases[] = {
        {"year up wraps 2030 to 1995", {2030, 6, 10, 8, 30, 0}, ClockButton::YearUp, {1995, 6, 10, 8, 30}},
        {"year down wraps 1995 to 2030",
         {1995, 6, 10, 8, 30, 0},
         ClockButton::YearDown,
         {2030, 6, 10, 8, 30}},
        {"year up from 29 February", {2024, 2, 29, 8, 0, 0}, ClockButton::YearUp, {2025, 2, 28, 8, 0}},
        {"31 January month up, leap year",
         {2024, 1, 31, 12, 5, 0},
         ClockButton::MonthUp,
         {2024, 2, 29, 12, 5}},
        {"31 January month up, common year",
         {2023, 1, 31, 12, 5, 0},
         ClockButton::MonthUp,
         {2023, 2, 28, 12, 5}},
        {"month up wraps December", {2023, 12, 15, 0, 0, 0}, ClockButton::MonthUp, {2023, 1, 15, 0, 0}},
        {"month down wraps January", {2023, 1, 15, 0, 0, 0}, ClockButton::MonthDown, {2023, 12, 15, 0, 0}},
        {"31 March month down", {2023, 3, 31, 9, 0, 0}, ClockButton::MonthDown, {2023, 2, 28, 9, 0}},
        {"30 April day up stays", {2023, 4, 30, 9, 0, 0}, ClockButton::DayUp, {2023, 4, 30, 9, 0}},
        {"1 April day down goes to the 30th",
         {2023, 4, 1, 9, 0, 0},
         ClockButton::DayDown,
         {2023, 4, 30, 9, 0}},
        {"31 May day up wraps to the 1st", {2023, 5, 31, 9, 0, 0}, ClockButton::DayUp, {2023, 5, 1, 9, 0}},
        {"1 February day down, common year",
         {2023, 2, 1, 9, 0, 0},
         ClockButton::DayDown,
         {2023, 2, 28, 9, 0}},
        {"hour up at 23 stays on the date",
         {2023, 6, 10, 23, 17, 45},
         ClockButton::HourUp,
         {2023, 6, 10, 0, 17}},
        {"hour down at 0 stays on the date",
         {2023, 6, 10, 0, 17, 0},
         ClockButton::HourDown,
         {2023, 6, 10, 23, 17}},
        {"hour up inside the day", {2023, 6, 10, 7, 17, 0}, ClockButton::HourUp, {2023, 6, 10, 8, 17}},
        {"minute up at 59 stays in the hour",
         {2023, 6, 10, 7, 59, 30},
         ClockButton::MinuteUp,
         {2023, 6, 10, 7, 0}},
        {"minute down at 0 stays in the hour",
         {2023, 6, 10, 7, 0, 0},
         ClockButton::MinuteDown,
         {2023, 6, 10, 7, 59}},
        {"minute down inside the hour",
         {2023, 6, 10, 7, 30, 0},
         ClockButton::MinuteDown,
         {2023, 6, 10, 7, 29}},
    };
    const TIME_ZONE_INFORMATION tz = SiteZone();
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CVTime> out = StepPlayTime(
            Local(c.from[0], c.from[1], c.from[2], c.from[3], c.from[4], c.from[5]), c.button, &tz);
        ASSERT_TRUE(out.has_value());
        const SYSTEMTIME st = LocalFields(*out);
        EXPECT_EQ(st.wYear, c.to[0]);
        EXPECT_EQ(st.wMonth, c.to[1]);
        EXPECT_EQ(st.wDay, c.to[2]);
        EXPECT_EQ(st.wHour, c.to[3]);
        EXPECT_EQ(st.wMinute, c.to[4]);
        EXPECT_EQ(st.wSecond, 0);
    }
    // A value without a time has no local reading: nothing to step.
    EXPECT_FALSE(StepPlayTime(CVTime(), ClockButton::DayUp, &tz).has_value());
}

TEST(SearchPlayRulesTest, SpeedAndDelayWrap) {
    // Connected site: 0, 1, 0; local source: 0..3 and back; down from 0 goes to the top.
    EXPECT_EQ(StepSpeed(0, true, true), 1);
    EXPECT_EQ(StepSpeed(1, true, true), 0);
    EXPECT_EQ(StepSpeed(0, false, true), 1);
    int speed = 0;
    const int localCycle[] = {1, 2, 3, 0};
    for (int expected : localCycle)
        EXPECT_EQ(speed = StepSpeed(speed, true, false), expected);
    EXPECT_EQ(StepSpeed(0, false, false), 3);

    EXPECT_EQ(StepDelayIndex(49, true), 50);
    EXPECT_EQ(StepDelayIndex(50, true), 0);
    EXPECT_EQ(StepDelayIndex(0, false), 50);
    EXPECT_EQ(StepDelayIndex(25, false), 24);
}

TEST(SearchPlayRulesTest, OwnSizeByPictureWidth) {
    const std::pair<int, PictureSize> rows[] = {
        {160, {160, 120}}, {192, {160, 120}}, {320, {320, 240}}, {384, {320, 240}}, {360, {360, 240}},
        {640, {640, 480}}, {720, {640, 480}}, {768, {640, 480}}, {704, {360, 240}}, {0, {360, 240}},
    };
    for (const auto& [width, size] : rows) {
        SCOPED_TRACE(width);
        EXPECT_EQ(OwnPictureSize(width).cx, size.cx);
        EXPECT_EQ(OwnPictureSize(width).cy, size.cy);
    }
}

namespace {

struct CalendarCase {
    const char* name;
    int year, month, day;
    uint32_t monthDays;
    int firstDay;     // day of cell 0
    int firstInMonth; // cell of the 1st
    int lastInMonth;  // cell of the month's last day
    int lastDay;      // day of cell 41
    int playCell;     // cell of the play date
    int selectedCell; // -1: the play date holds no recordings
};

} // namespace

TEST(SearchPlayRulesTest, CalendarOfAMonth) {
    const CalendarCase cases[] = {
        // October 2023 begins on a Sunday; its 31 days end on cell 30, the next month's 11th ends.
        {"Sunday start", 2023, 10, 9, 0x1u << 8, 1, 0, 30, 11, 8, 8},
        // February 2004 (leap) begins on a Sunday: cells 29-41 are March 1-13.
        {"leap February", 2004, 2, 29, 0, 1, 0, 28, 13, 28, -1},
        // Daylight saving ends on 29 October 2023: every day once, no repeat of the long day.
        {"daylight end", 2023, 10, 30, 0x3u << 28, 1, 0, 30, 11, 29, 29},
        // March 2023 begins on a Wednesday: cells 0-2 are 26-28 February.
        {"Wednesday start", 2023, 3, 15, 0x1u, 26, 3, 33, 8, 17, -1},
    };
    const TIME_ZONE_INFORMATION tz = SiteZone();
    for (const CalendarCase& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarDays cells;
        int playCell = 99;
        int selected = -7; // kept when the play date has no recordings
        ASSERT_TRUE(
            BuildCalendar(Local(c.year, c.month, c.day, 12, 0), &tz, c.monthDays, cells, playCell, selected));
        EXPECT_EQ(cells[0].day, c.firstDay);
        EXPECT_EQ(cells[41].day, c.lastDay);
        EXPECT_EQ(playCell, c.playCell);
        EXPECT_EQ(selected, c.selectedCell < 0 ? -7 : c.selectedCell);
        int expectedDay = 1;
        for (int i = 0; i < kCalendarCells; ++i) {
            const CALENDAR_DAY& cell = cells[static_cast<size_t>(i)];
            const bool inside = i >= c.firstInMonth && i <= c.lastInMonth;
            EXPECT_EQ(cell.inMonth, inside ? 1 : 0) << "cell " << i;
            if (inside) {
                EXPECT_EQ(cell.day, expectedDay++) << "cell " << i;
            }
            EXPECT_EQ(cell.hasRecordings, inside && (c.monthDays >> (cell.day - 1) & 1u) ? 1 : 0)
                << "cell " << i;
            EXPECT_EQ(cell.playDate, i == c.playCell ? 1 : 0) << "cell " << i;
            EXPECT_EQ(cell.selected, i == c.selectedCell ? 1 : 0) << "cell " << i;
        }
    }
}

TEST(SearchPlayRulesTest, CalendarIdsAndCells) {
    const std::pair<int, int> rows[] = {{1112, 0},  {1120, 1},  {1125, 6}, {1127, 7},
                                        {1161, 41}, {1126, -1}, {1162, -1}};
    for (const auto& [id, cell] : rows) {
        EXPECT_EQ(CalendarCellOfId(id), cell) << id;
        if (cell >= 0) {
            EXPECT_EQ(CalendarIdOfCell(cell), id) << cell;
        }
    }
    EXPECT_EQ(CalendarIdOfCell(42), -1);
}

TEST(SearchPlayRulesTest, DayClickMovesToTheDayAtTheSameMinute) {
    // Play time 10:42:37 on 3 March 2023 (a Wednesday start: cell 3 is the 1st); the 15th and the
    // 20th hold recordings.
    const TIME_ZONE_INFORMATION tz = SiteZone();
    const CVTime play = Local(2023, 3, 3, 10, 42, 37);
    CalendarDays cells;
    int playCell = -1, selected = -1;
    ASSERT_TRUE(BuildCalendar(play, &tz, (1u << 14) | (1u << 19), cells, playCell, selected));
    struct Row {
        int cell;
        int day; // 0: ignored
    };
    const Row rows[] = {
        {17, 15}, // a recorded day: 10:42:00 on the 15th
        {5, 3},   // the play date itself, though it holds no recordings
        {16, 0},  // a day without recordings
        {1, 0},   // 27 February: not in the shown month
        {42, 0},  // no such cell
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cell);
        const std::optional<CVTime> out = CalendarDayTime(play, cells, r.cell, &tz);
        ASSERT_EQ(out.has_value(), r.day != 0);
        if (!out)
            continue;
        const SYSTEMTIME st = LocalFields(*out);
        EXPECT_EQ(st.wDay, r.day);
        EXPECT_EQ(st.wHour, 10);
        EXPECT_EQ(st.wMinute, 42);
        EXPECT_EQ(st.wSecond, 0);
    }
    // The selected cell is ignored.
    cells[17].selected = 1;
    EXPECT_FALSE(CalendarDayTime(play, cells, 17, &tz).has_value());
}

TEST(SearchPlayRulesTest, PlaybackButtonsToStatus) {
    const std::pair<int, int> rows[] = {{1215, 0}, {1213, 1}, {1216, 2}, {1217, 3},
                                        {1218, 4}, {1219, 5}, {1214, 7}, {1220, -1}};
    for (const auto& [id, status] : rows)
        EXPECT_EQ(PlayStatusOfButton(id), status) << id;
}

TEST(SearchPlayRulesTest, SearchSiteProbes) {
    // Three sites, slot 2 current: Up probes 0, Down probes 1; from slot 0 Down probes the last.
    EXPECT_EQ(ProbeSearchSite(2, 2, true), 0);
    EXPECT_EQ(ProbeSearchSite(2, 2, false), 1);
    EXPECT_EQ(ProbeSearchSite(0, 2, false), 2);
    EXPECT_EQ(ProbeSearchSite(0, 2, true), 1);
    EXPECT_EQ(ProbeSearchSite(0, 0, true), 0);
}

TEST(SearchPlayRulesTest, JumpTextAndThousandths) {
    const std::optional<JumpMoment> m = ParseJumpText("history,2023-06-10-07-05-09-05");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->year, 2023);
    EXPECT_EQ(m->month, 6);
    EXPECT_EQ(m->day, 10);
    EXPECT_EQ(m->hour, 7);
    EXPECT_EQ(m->minute, 5);
    EXPECT_EQ(m->second, 9);
    EXPECT_EQ(m->camera, 5);
    // Shorter than the 30 characters read: refused, nothing read past its end.
    EXPECT_FALSE(ParseJumpText("history,2023-06-10-07-05-09-0").has_value());
    EXPECT_FALSE(ParseJumpText("").has_value());
    // Letters where a number belongs: refused.
    EXPECT_FALSE(ParseJumpText("history,2023-0x-10-07-05-09-05").has_value());
    // A camera field outside 1..16 reads as none.
    EXPECT_EQ(ParseJumpText("history,2023-06-10-07-05-09-  ")->camera, 0);
    EXPECT_EQ(ParseJumpText("history,2023-06-10-07-05-09-17")->camera, 0);

    const std::tuple<int, int, int64_t> thousandths[] = {
        {9, 999, 999}, // 99 hundredths after the second
        {9, 5, 900},   // 5 thousandths: none
        {0, 10, 1},
        {59, 0, 5900},
    };
    for (const auto& [second, ms, csec] : thousandths)
        EXPECT_EQ(JumpOffsetCSec(second, ms), csec) << second << "." << ms;

    EXPECT_EQ(ParseCameraList("cam:0:5"), 0x0021);
    EXPECT_EQ(ParseCameraList(":15"), 0x8000);
    EXPECT_EQ(ParseCameraList("0:16:x:3"), 0x0008);
    EXPECT_EQ(ParseCameraList("5"), 0);
    // A mask written as a camera text reads back as itself.
    for (const uint16_t mask : {uint16_t{0}, uint16_t{0x0001}, uint16_t{0x8421}, uint16_t{0xFFFF}})
        EXPECT_EQ(ParseCameraList(CameraListText(mask)), mask) << CameraListText(mask);
    EXPECT_EQ(CameraListText(0x0005), ":0:2");
}

TEST(SearchPlayRulesTest, SearchPanelVersionGateIsByteWise) {
    EXPECT_TRUE(OpensSearchPanel("4.030-Patch4-Alpha15"));
    EXPECT_TRUE(OpensSearchPanel("4.030-Patch4-Alpha2")); // '2' sorts after '1'
    EXPECT_TRUE(OpensSearchPanel("4.120 Patch3 Alpha4"));
    EXPECT_FALSE(OpensSearchPanel("4.030"));
    EXPECT_FALSE(OpensSearchPanel("4.030-Patch4-Alpha10"));
    EXPECT_FALSE(OpensSearchPanel(""));
}

TEST(SearchPlayRulesTest, FreeSpaceIsCountedIn64Bits) {
    testing_support::TempStation station;
    const std::filesystem::path path = station.WriteFile("clip.avi", std::string(100, 'x'));
    // Sizes beyond 32 bits: 6 GB free does not wrap into a small number.
    plat::SetDriveSpaceSource([](char) {
        return std::optional<plat::DriveSpace>(plat::DriveSpace{6ull << 30, 8ull << 30});
    });
    EXPECT_EQ(FreeSpaceFor('E', path), 1);
    plat::SetDriveSpaceSource([](char) {
        return std::optional<plat::DriveSpace>(plat::DriveSpace{99, 8ull << 30});
    });
    EXPECT_EQ(FreeSpaceFor('E', path), 0);
    EXPECT_EQ(FreeSpaceFor('E', station.Root() / "missing.avi"), -2);
    plat::SetDriveSpaceSource([](char) { return std::optional<plat::DriveSpace>(); });
    EXPECT_EQ(FreeSpaceFor('E', path), -1);
    plat::SetDriveSpaceSource({});
}
