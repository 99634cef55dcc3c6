// Time-zone records: this machine's zone in the Windows form, the evaluation of a record's rule,
// and CVTime's conversions to and from a site's wall clock, whatever zone this machine is in.
#include "platform/tools/TimeZone.h"
#include "platform/tools/VTime.h"
#include "platform/tools/WindowsZoneNames.h"
#include "testing/TempStation.h"

#include "TimeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

using namespace tools_test;

namespace {

// Lets the checks compare and print dates as text, so a failure shows two readable times instead
// of raw bytes.
std::string Describe(const Fields& f) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d", f.year, f.month, f.day, f.hour,
                  f.minute, f.second, f.hundredths);
    return text;
}

// Stops at the first zero or after all 32 units, so a name that fills the array is read without
// running past it. The cast keeps only the low byte, which is enough for the ASCII names expected
// here.
std::string Name(const WCHAR16 (&name)[32]) {
    std::string s;
    for (WCHAR16 c : name) {
        if (c == 0)
            break;
        s += static_cast<char>(c);
    }
    return s;
}

// A year of 0 marks the weekday form, where wDay is the occurrence in the month (5 for the last)
// and not a date. Seconds and milliseconds are held to 0 because RuleDate cannot express them.
void ExpectRuleDate(const SYSTEMTIME& got, const SYSTEMTIME& want) {
    EXPECT_EQ(got.wYear, 0);
    EXPECT_EQ(got.wMonth, want.wMonth);
    EXPECT_EQ(got.wDay, want.wDay);
    EXPECT_EQ(got.wDayOfWeek, want.wDayOfWeek);
    EXPECT_EQ(got.wHour, want.wHour);
    EXPECT_EQ(got.wMinute, want.wMinute);
    EXPECT_EQ(got.wSecond, 0);
    EXPECT_EQ(got.wMilliseconds, 0);
}

// A standard-time value and the site's wall clock for it.
struct LocalCase {
    Fields standard;
    Fields wall;
    // The flag GetLocalSystemTime must report, 1 exactly where the wall clock runs an hour ahead
    // of the standard time.
    int daylight;
};

void CheckToLocal(const TIME_ZONE_INFORMATION& tz, const LocalCase& c) {
    SCOPED_TRACE("standard " + Describe(c.standard));
    SYSTEMTIME st;
    // Starts at a value that is neither answer, so a flag left unset fails the comparison below.
    int daylight = -1;
    ASSERT_TRUE(Make(c.standard).GetLocalSystemTime(&tz, &st, &daylight));
    EXPECT_EQ(daylight, c.daylight);
    // SYSTEMTIME has milliseconds and Fields has hundredths: 990 becomes 99.
    const Fields got{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds / 10};
    EXPECT_EQ(Describe(got), Describe(c.wall));
}

// A wall-clock reading with the caller's flag and the standard-time value it gives.
struct FromLocalCase {
    Fields wall;
    // The daylight argument of SetLocalTime: 0 takes the fields as standard time, 1 leaves the
    // choice to the zone's rule.
    int flag;
    Fields standard;
};

void CheckFromLocal(const TIME_ZONE_INFORMATION& tz, const FromLocalCase& c) {
    SCOPED_TRACE("wall " + Describe(c.wall) + " flag " + std::to_string(c.flag));
    CVTime t;
    // The value starts as "no time", so a call that returned true without storing anything would
    // fail the comparison.
    ASSERT_TRUE(t.SetLocalTime(c.wall.year, c.wall.month, c.wall.day, c.wall.hour, c.wall.minute,
                               c.wall.second, c.wall.hundredths, &tz, c.flag));
    EXPECT_EQ(t, Make(c.standard));
}

// The rows sit on both sides of each change. The November rule says 02:00 in daylight time, which
// is 01:00 in standard time, so the switch back shows between the standard values 00:59:59.99 and
// 01:00.
const LocalCase kEasternToLocal[] = {
    {{2024, 1, 15, 12, 0, 0, 0}, {2024, 1, 15, 12, 0, 0, 0}, 0},
    {{2024, 3, 10, 1, 59, 59, 99}, {2024, 3, 10, 1, 59, 59, 99}, 0},
    {{2024, 3, 10, 2, 0, 0, 0}, {2024, 3, 10, 3, 0, 0, 0}, 1}, // daylight begins
    {{2024, 7, 1, 12, 0, 0, 0}, {2024, 7, 1, 13, 0, 0, 0}, 1},
    {{2024, 7, 1, 23, 30, 0, 0}, {2024, 7, 2, 0, 30, 0, 0}, 1},      // across midnight
    {{2024, 11, 3, 0, 59, 59, 99}, {2024, 11, 3, 1, 59, 59, 99}, 1}, // first pass of 01:xx
    {{2024, 11, 3, 1, 0, 0, 0}, {2024, 11, 3, 1, 0, 0, 0}, 0},       // second pass: daylight ended
    {{2024, 12, 31, 23, 30, 0, 0}, {2024, 12, 31, 23, 30, 0, 0}, 0},
    {{2025, 3, 9, 1, 59, 0, 0}, {2025, 3, 9, 1, 59, 0, 0}, 0},
    {{2025, 3, 9, 2, 0, 0, 0}, {2025, 3, 9, 3, 0, 0, 0}, 1},
    {{2025, 11, 2, 0, 59, 0, 0}, {2025, 11, 2, 1, 59, 0, 0}, 1},
    {{2025, 11, 2, 1, 0, 0, 0}, {2025, 11, 2, 1, 0, 0, 0}, 0},
};

// With flag 1, the wall times 02:00 and 03:00 on 10 March both give 02:00 standard: the first lies
// in the skipped hour and is kept as it is, the second is real daylight time and loses an hour.
// From 02:00 on 3 November the flag no longer changes anything.
const FromLocalCase kEasternFromLocal[] = {
    {{2024, 7, 1, 13, 0, 0, 0}, 0, {2024, 7, 1, 13, 0, 0, 0}}, // flag 0: the fields are standard time
    {{2024, 7, 1, 13, 0, 0, 0}, 1, {2024, 7, 1, 12, 0, 0, 0}},
    {{2024, 1, 15, 12, 0, 0, 0}, 1, {2024, 1, 15, 12, 0, 0, 0}},
    {{2024, 3, 10, 1, 59, 59, 99}, 1, {2024, 3, 10, 1, 59, 59, 99}},
    {{2024, 3, 10, 2, 0, 0, 0}, 1, {2024, 3, 10, 2, 0, 0, 0}}, // skipped hour: read as standard
    {{2024, 3, 10, 2, 30, 0, 0}, 1, {2024, 3, 10, 2, 30, 0, 0}},
    {{2024, 3, 10, 3, 0, 0, 0}, 1, {2024, 3, 10, 2, 0, 0, 0}},
    {{2024, 11, 3, 0, 30, 0, 0}, 1, {2024, 11, 2, 23, 30, 0, 0}}, // across midnight
    {{2024, 11, 3, 1, 30, 0, 0}, 1, {2024, 11, 3, 0, 30, 0, 0}},  // repeated hour: daylight reading
    {{2024, 11, 3, 1, 30, 0, 0}, 0, {2024, 11, 3, 1, 30, 0, 0}},  // ... or the second pass
    {{2024, 11, 3, 2, 0, 0, 0}, 1, {2024, 11, 3, 2, 0, 0, 0}},
};

// Here daylight saving runs over the new year, so its start month (October) comes after its end
// month (April). Code that looked only for values between start and end within one year would get
// January and December wrong.
const LocalCase kSydneyToLocal[] = {
    {{2024, 1, 15, 12, 0, 0, 0}, {2024, 1, 15, 13, 0, 0, 0}, 1}, // southern summer
    {{2024, 4, 7, 1, 59, 59, 99}, {2024, 4, 7, 2, 59, 59, 99}, 1},
    {{2024, 4, 7, 2, 0, 0, 0}, {2024, 4, 7, 2, 0, 0, 0}, 0}, // daylight ends at 03:00 wall clock
    {{2024, 6, 15, 12, 0, 0, 0}, {2024, 6, 15, 12, 0, 0, 0}, 0},
    {{2024, 10, 6, 1, 59, 59, 99}, {2024, 10, 6, 1, 59, 59, 99}, 0},
    {{2024, 10, 6, 2, 0, 0, 0}, {2024, 10, 6, 3, 0, 0, 0}, 1},
    {{2024, 12, 31, 23, 30, 0, 0}, {2025, 1, 1, 0, 30, 0, 0}, 1}, // across the new year
};

// The repeated hour is 02:00 to 03:00 on 7 April, because the clock goes back at 03:00 daylight
// time. The last row must step back over the year boundary as well as the hour.
const FromLocalCase kSydneyFromLocal[] = {
    {{2024, 1, 15, 13, 0, 0, 0}, 1, {2024, 1, 15, 12, 0, 0, 0}},
    {{2024, 4, 7, 2, 30, 0, 0}, 1, {2024, 4, 7, 1, 30, 0, 0}}, // repeated hour: daylight reading
    {{2024, 4, 7, 2, 30, 0, 0}, 0, {2024, 4, 7, 2, 30, 0, 0}},
    {{2024, 4, 7, 3, 0, 0, 0}, 1, {2024, 4, 7, 3, 0, 0, 0}},
    {{2024, 10, 6, 2, 30, 0, 0}, 1, {2024, 10, 6, 2, 30, 0, 0}}, // skipped hour
    {{2024, 10, 6, 3, 0, 0, 0}, 1, {2024, 10, 6, 2, 0, 0, 0}},
    {{2025, 1, 1, 0, 30, 0, 0}, 1, {2024, 12, 31, 23, 30, 0, 0}},
};

// 10 March 02:30 is an hour that New York skips. Tokyo must pass it through unchanged even while
// this machine is set to New York.
const LocalCase kTokyoToLocal[] = {
    {{2024, 7, 1, 12, 0, 0, 0}, {2024, 7, 1, 12, 0, 0, 0}, 0},
    {{2024, 3, 10, 2, 30, 0, 0}, {2024, 3, 10, 2, 30, 0, 0}, 0},
    {{2024, 12, 31, 23, 59, 59, 99}, {2024, 12, 31, 23, 59, 59, 99}, 0},
};

// Flag 1 asks for the rule, and without a rule there is nothing to subtract: 13:00 stays 13:00.
const FromLocalCase kTokyoFromLocal[] = {
    {{2024, 7, 1, 13, 0, 0, 0}, 1, {2024, 7, 1, 13, 0, 0, 0}},
    {{2024, 3, 10, 2, 30, 0, 0}, 1, {2024, 3, 10, 2, 30, 0, 0}},
    {{2024, 3, 10, 2, 30, 0, 0}, 0, {2024, 3, 10, 2, 30, 0, 0}},
};

// Every half hour of a year: the wall clock and flag that GetLocalSystemTime gives lead back to
// the value; with flag 1 always, only the second pass of the repeated hour reads differently.
void CheckRoundTrips(const TIME_ZONE_INFORMATION& tz, int year, int expectedRereads) {
    int rereads = 0;
    // The first instant of the next year is an exclusive end, so the last value tried is 31
    // December 23:30.
    const CVTime end(year + 1, 1, 1, 0, 0, 0, 0);
    // 180,000 hundredths are 30 minutes. The walk is over standard time, which has no gaps or
    // repeats, so each half hour is visited once.
    for (CVTime t(year, 1, 1, 0, 0, 0, 0); t < end; t.OffsetCSecond(180000)) {
        SYSTEMTIME st;
        int daylight = -1;
        ASSERT_TRUE(t.GetLocalSystemTime(&tz, &st, &daylight));
        CVTime back;
        // Passes back the flag just reported, which tells the two passes of the repeated hour
        // apart.
        ASSERT_TRUE(back.SetLocalTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                                      st.wMilliseconds / 10, &tz, daylight));
        ASSERT_EQ(back, t);
        // Now the flag is forced to 1. For the second pass, say standard 01:30 on 3 November 2024,
        // the wall clock also reads 01:30, and the daylight reading gives 00:30.
        ASSERT_TRUE(back.SetLocalTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                                      st.wMilliseconds / 10, &tz, 1));
        if (back != t) {
            ++rereads;
            EXPECT_EQ(CVTime::GetDiffCSec(t, back), 360000); // the daylight reading, an hour earlier
        }
    }
    // The repeated hour contributes its :00 and :30 values, hence 2 for a zone with one such hour
    // a year and 0 for a zone without daylight saving.
    EXPECT_EQ(rereads, expectedRereads);
}

} // namespace

// The same tables must hold under different machine zones, some with daylight rules of their own.
// A conversion that consulted the machine's zone would fail for at least one of them.
TEST(SiteZone, UsEasternBothTransitionsWhateverThisMachinesZone) {
    const TIME_ZONE_INFORMATION tz = UsEastern();
    for (const char* machine : kOtherMachineZones) {
        SCOPED_TRACE(machine);
        // Declared inside the loop, so the zone is put back before the next one is set.
        ScopedTimeZone machineZone(machine);
        for (const LocalCase& c : kEasternToLocal)
            CheckToLocal(tz, c);
        for (const FromLocalCase& c : kEasternFromLocal)
            CheckFromLocal(tz, c);
    }
}

// Repeats the check with a negative bias and reversed seasons, for which the northern-hemisphere
// table cannot stand in.
TEST(SiteZone, SydneyAcrossTheNewYearWhateverThisMachinesZone) {
    const TIME_ZONE_INFORMATION tz = Sydney();
    for (const char* machine : kOtherMachineZones) {
        SCOPED_TRACE(machine);
        ScopedTimeZone machineZone(machine);
        for (const LocalCase& c : kSydneyToLocal)
            CheckToLocal(tz, c);
        for (const FromLocalCase& c : kSydneyFromLocal)
            CheckFromLocal(tz, c);
    }
}

TEST(SiteZone, TokyoHasNoDaylightSaving) {
    const TIME_ZONE_INFORMATION tz = Tokyo();
    // The record leaves both rule dates zeroed, and a month of 0 means that there is no rule.
    EXPECT_FALSE(plat::HasDaylightRule(tz));
    // Both machine zones do have daylight saving, one in each hemisphere, so borrowing the
    // machine's rule would show up in January or July.
    for (const char* machine : {"America/New_York", "Australia/Sydney"}) {
        SCOPED_TRACE(machine);
        ScopedTimeZone machineZone(machine);
        for (const LocalCase& c : kTokyoToLocal)
            CheckToLocal(tz, c);
        for (const FromLocalCase& c : kTokyoFromLocal)
            CheckFromLocal(tz, c);
    }
}

TEST(SiteZone, EveryHalfHourOfAYearRoundTrips) {
    // Kolkata is 5 hours 30 minutes ahead of UTC, so an accidental use of the machine's zone would
    // not be hidden by a whole-hour offset.
    ScopedTimeZone machineZone("Asia/Kolkata");
    CheckRoundTrips(UsEastern(), 2024, 2);
    CheckRoundTrips(UsEastern(), 2025, 2);
    CheckRoundTrips(Sydney(), 2024, 2);
    CheckRoundTrips(Tokyo(), 2024, 0);
}

TEST(SiteZone, BadFieldsAreRefusedAndLeaveTheValue) {
    const TIME_ZONE_INFORMATION tz = UsEastern();
    CVTime t(2024, 7, 1, 12, 0, 0, 0);
    const CVTime before = t;
    // 2001 is not a leap year, so 29 February does not exist; in the next call hour 24 is one past
    // the last valid hour.
    EXPECT_FALSE(t.SetLocalTime(2001, 2, 29, 0, 0, 0, 0, &tz, 1));
    EXPECT_FALSE(t.SetLocalTime(2024, 7, 1, 24, 0, 0, 0, &tz, 0));
    EXPECT_EQ(t, before);
    SYSTEMTIME st;
    // A default value has day 0 and thus no wall-clock time to give. The null flag pointer is
    // allowed and is not the cause of the refusal.
    EXPECT_FALSE(CVTime().GetLocalSystemTime(&tz, &st, nullptr));
    // This value is good, so it is the missing output structure that makes the call fail.
    EXPECT_FALSE(t.GetLocalSystemTime(&tz, nullptr, nullptr));
}

TEST(SiteZone, DamagedRuleCountsAsNone) {
    TIME_ZONE_INFORMATION tz = UsEastern();
    // Weekdays run from 0 for Sunday to 6, so 7 names no day. One bad date is enough to drop the
    // whole rule, although the other date is intact.
    tz.DaylightDate.wDayOfWeek = 7;
    EXPECT_FALSE(plat::HasDaylightRule(tz));
    SYSTEMTIME st;
    int daylight = -1;
    // The conversion still succeeds and reads noon in July as noon, without the hour that the
    // undamaged record would add.
    ASSERT_TRUE(CVTime(2024, 7, 1, 12, 0, 0, 0).GetLocalSystemTime(&tz, &st, &daylight));
    EXPECT_EQ(daylight, 0);
    EXPECT_EQ(st.wHour, 12);
    // The record is rebuilt before each further damage, so every check below depends on one bad
    // field alone: month 13, occurrence 6 (5 is the highest) and month 0.
    tz = UsEastern();
    tz.StandardDate.wMonth = 13;
    EXPECT_FALSE(plat::HasDaylightRule(tz));
    tz = UsEastern();
    tz.StandardDate.wDay = 6;
    EXPECT_FALSE(plat::HasDaylightRule(tz));
    tz = UsEastern();
    tz.DaylightDate.wMonth = 0;
    EXPECT_FALSE(plat::HasDaylightRule(tz));
}

TEST(SiteZone, ClearLCSecPDayGoesToTheLocalMidnight) {
    ScopedTimeZone machineZone("Asia/Tokyo");
    // The third of November shows why the midnight needs its own conversion. At noon daylight
    // saving is over, but at 00:00 that day it was still in force, so midnight is 23:00 standard
    // time on the 2nd. On 10 March it is the other way round: noon has daylight saving and
    // midnight does not.
    const TIME_ZONE_INFORMATION eastern = UsEastern();
    struct Case {
        Fields t;
        Fields midnight; // standard time of the local midnight
    } const easternCases[] = {
        {{2024, 1, 15, 12, 0, 0, 0}, {2024, 1, 15, 0, 0, 0, 0}},
        {{2024, 7, 1, 12, 0, 0, 0}, {2024, 6, 30, 23, 0, 0, 0}}, // 00:00 EDT is 23:00 EST
        {{2024, 7, 1, 23, 30, 0, 0}, {2024, 7, 1, 23, 0, 0, 0}}, // 00:30 EDT on the 2nd
        {{2024, 11, 3, 12, 0, 0, 0}, {2024, 11, 2, 23, 0, 0, 0}},
        {{2024, 3, 10, 12, 0, 0, 0}, {2024, 3, 10, 0, 0, 0, 0}},
    };
    for (const Case& c : easternCases) {
        SCOPED_TRACE(Describe(c.t));
        CVTime t = Make(c.t);
        CVTime::ClearLCSecPDay(t, &eastern);
        EXPECT_EQ(t, Make(c.midnight));
    }
    const TIME_ZONE_INFORMATION tokyo = Tokyo();
    CVTime t(2024, 7, 1, 23, 59, 59, 99);
    CVTime::ClearLCSecPDay(t, &tokyo);
    EXPECT_EQ(t, CVTime(2024, 7, 1, 0, 0, 0, 0));
    // A value without a time stays as it is instead of becoming the midnight of some day.
    CVTime none;
    CVTime::ClearLCSecPDay(none, &eastern);
    EXPECT_EQ(none, CVTime());
}

TEST(SiteZone, NullZoneMeansThisMachinesZone) {
    // The machine's record is built from the rule of the clock's current year, so the clock is set
    // to the year of the dates tested.
    ScopedManualNow now(2024, 6, 15, 12, 0, 0);
    ScopedTimeZone machineZone("America/New_York");
    SYSTEMTIME st;
    int daylight = -1;
    ASSERT_TRUE(CVTime(2024, 7, 1, 12, 0, 0, 0).GetLocalSystemTime(nullptr, &st, &daylight));
    EXPECT_EQ(daylight, 1);
    EXPECT_EQ(st.wHour, 13);
    CVTime t;
    // Takes the 13:00 read above back to 12:00, so both directions use the same machine rule.
    ASSERT_TRUE(t.SetLocalTime(2024, 7, 1, 13, 0, 0, 0, nullptr, 1));
    EXPECT_EQ(t, CVTime(2024, 7, 1, 12, 0, 0, 0));
    CVTime day(2024, 7, 1, 12, 0, 0, 0);
    // 00:00 daylight time on 1 July is 23:00 standard time on 30 June, the same result as with the
    // explicit Eastern record.
    CVTime::ClearLCSecPDay(day, nullptr);
    EXPECT_EQ(day, CVTime(2024, 6, 30, 23, 0, 0, 0));
}

TEST(ZoneRule, TransitionsOfTheWeekdayForm) {
    // Gives a calendar time as seconds since 1970 with no zone applied, the same scale on which
    // RuleTransition answers in the clock of the rule itself.
    auto at = [](int y, int m, int d, int h, int mi) { return CVTime(y, m, d, h, mi, 0, 0).GetGMTTimeT(); };
    // 1 March 2024 is a Friday, so the Sundays are the 3rd and the 10th, and occurrence 2 gives
    // the 10th.
    EXPECT_EQ(plat::RuleTransition(RuleDate(3, 2, 0, 2), 2024), at(2024, 3, 10, 2, 0));
    EXPECT_EQ(plat::RuleTransition(RuleDate(11, 1, 0, 2), 2024), at(2024, 11, 3, 2, 0));
    EXPECT_EQ(plat::RuleTransition(RuleDate(3, 2, 0, 2), 2025), at(2025, 3, 9, 2, 0));
    EXPECT_EQ(plat::RuleTransition(RuleDate(10, 5, 0, 3), 2024), at(2024, 10, 27, 3, 0)); // last Sunday
    EXPECT_EQ(plat::RuleTransition(RuleDate(3, 5, 0, 1), 2024), at(2024, 3, 31, 1, 0));
    EXPECT_EQ(plat::RuleTransition(RuleDate(2, 5, 0, 0), 2026), at(2026, 2, 22, 0, 0)); // only four
    // Weekday 5 is Friday. March 2024 has five of them (1, 8, 15, 22, 29), so here the last is
    // truly the fifth.
    EXPECT_EQ(plat::RuleTransition(RuleDate(3, 5, 5, 2, 30), 2024), at(2024, 3, 29, 2, 30));
    EXPECT_EQ(plat::RuleTransition(RuleDate(4, 1, 0, 3), 2024), at(2024, 4, 7, 3, 0));
    SYSTEMTIME endOfDay = RuleDate(3, 5, 6, 23, 59); // last Saturday 23:59:59.999 = midnight
    endOfDay.wSecond = 59;
    endOfDay.wMilliseconds = 999;
    // The last Saturday is 30 March. Its 23:59:59.999 must be rounded up to the next full second,
    // which moves the result to the 31st.
    EXPECT_EQ(plat::RuleTransition(endOfDay, 2024), at(2024, 3, 31, 0, 0));
}

// A non-zero year selects this form, in which wDay is a day of the month and wDayOfWeek plays no
// part in the expected dates.
TEST(ZoneRule, TransitionsOfTheAbsoluteForm) {
    SYSTEMTIME absolute{};
    absolute.wYear = 2024;
    absolute.wMonth = 3;
    absolute.wDay = 31;
    absolute.wHour = 2;
    EXPECT_EQ(plat::RuleTransition(absolute, 2024), CVTime(2024, 3, 31, 2, 0, 0, 0).GetGMTTimeT());
    // The year asked for counts, not the year stored in the date: the 2024 record gives 31 March
    // 2025.
    EXPECT_EQ(plat::RuleTransition(absolute, 2025), CVTime(2025, 3, 31, 2, 0, 0, 0).GetGMTTimeT());
    absolute.wMonth = 2;
    absolute.wDay = 29;
    // 29 February moves to the 28th in a year that lacks it, whereas the 30th, which no year has,
    // gives the INT64_MIN answer for "no transition".
    EXPECT_EQ(plat::RuleTransition(absolute, 2025), CVTime(2025, 2, 28, 2, 0, 0, 0).GetGMTTimeT());
    absolute.wDay = 30; // no such date
    EXPECT_EQ(plat::RuleTransition(absolute, 2024), INT64_MIN);
}

// The times passed are standard time, so the end of daylight saving has to be moved back by the
// shift before comparing: Eastern's 02:00 becomes 01:00 and Sydney's 03:00 becomes 02:00. The
// start is already written in standard time and is used as it stands. In each pair the first
// minute of the new state is included.
TEST(ZoneRule, DaylightAtStandardTimeInBothHemispheres) {
    auto at = [](int y, int m, int d, int h, int mi) { return CVTime(y, m, d, h, mi, 0, 0).GetGMTTimeT(); };
    const TIME_ZONE_INFORMATION eastern = UsEastern();
    EXPECT_FALSE(plat::IsDaylightAtStandard(eastern, at(2024, 3, 10, 1, 59)));
    EXPECT_TRUE(plat::IsDaylightAtStandard(eastern, at(2024, 3, 10, 2, 0)));
    EXPECT_TRUE(plat::IsDaylightAtStandard(eastern, at(2024, 11, 3, 0, 59)));
    EXPECT_FALSE(plat::IsDaylightAtStandard(eastern, at(2024, 11, 3, 1, 0)));
    const TIME_ZONE_INFORMATION sydney = Sydney();
    // The first and the last minutes of the year are both daylight time in Sydney, which holds
    // only if the period is taken to wrap around the new year.
    EXPECT_TRUE(plat::IsDaylightAtStandard(sydney, at(2024, 1, 1, 0, 0)));
    EXPECT_TRUE(plat::IsDaylightAtStandard(sydney, at(2024, 4, 7, 1, 59)));
    EXPECT_FALSE(plat::IsDaylightAtStandard(sydney, at(2024, 4, 7, 2, 0)));
    EXPECT_FALSE(plat::IsDaylightAtStandard(sydney, at(2024, 10, 6, 1, 59)));
    EXPECT_TRUE(plat::IsDaylightAtStandard(sydney, at(2024, 10, 6, 2, 0)));
    EXPECT_TRUE(plat::IsDaylightAtStandard(sydney, at(2024, 12, 31, 23, 59)));
    EXPECT_FALSE(plat::IsDaylightAtStandard(Tokyo(), at(2024, 7, 1, 0, 0)));
    // StandardBias is 0 in this record, so the shift is the DaylightBias of -60 with its sign
    // turned.
    EXPECT_EQ(plat::DaylightShiftMinutes(eastern), 60);
    TIME_ZONE_INFORMATION half = eastern;
    half.DaylightBias = -30;
    EXPECT_EQ(plat::DaylightShiftMinutes(half), 30);
}

TEST(MachineZone, NewYorkInTheWindowsForm) {
    ScopedManualNow now(2024, 6, 15, 12, 0, 0);
    ScopedTimeZone machineZone("America/New_York");
    TIME_ZONE_INFORMATION tz;
    EXPECT_EQ(plat::GetTimeZoneInformation(&tz), plat::kTimeZoneIdDaylight);
    // Bias is the minutes to add to local time to reach UTC, so five hours behind UTC is +300 and
    // zones east of Greenwich are negative.
    EXPECT_EQ(tz.Bias, 300);
    EXPECT_EQ(tz.StandardBias, 0);
    EXPECT_EQ(tz.DaylightBias, -60);
    ExpectRuleDate(tz.DaylightDate, RuleDate(3, 2, 0, 2));  // 02:00 EST
    ExpectRuleDate(tz.StandardDate, RuleDate(11, 1, 0, 2)); // 02:00 EDT
    EXPECT_EQ(Name(tz.StandardName), "Eastern Standard Time");
    EXPECT_EQ(Name(tz.DaylightName), "Eastern Daylight Time");
    // Only the clock moves, to winter. The answer must change to standard, which shows that it
    // reflects the present moment and not just whether a rule exists.
    plat::manual_clock::SetNow(ScopedManualNow::At(2024, 1, 15, 12, 0, 0));
    EXPECT_EQ(plat::GetTimeZoneInformation(&tz), plat::kTimeZoneIdStandard);
}

TEST(MachineZone, TheRuleIsThatOfTheCurrentYear) {
    // In 2006 the United States still used the first Sunday of April and the last Sunday of
    // October, so the rule differs from the one in the other tests.
    ScopedManualNow now(2006, 6, 15, 12, 0, 0);
    ScopedTimeZone machineZone("America/New_York");
    TIME_ZONE_INFORMATION tz;
    EXPECT_EQ(plat::GetTimeZoneInformation(&tz), plat::kTimeZoneIdDaylight);
    ExpectRuleDate(tz.DaylightDate, RuleDate(4, 1, 0, 2));  // the rule before 2007
    ExpectRuleDate(tz.StandardDate, RuleDate(10, 5, 0, 2)); // last Sunday of October
    // The zone stays the same while the year changes. A record kept from the first call would
    // still carry the April and October dates.
    plat::manual_clock::SetNow(ScopedManualNow::At(2024, 6, 15, 12, 0, 0));
    EXPECT_EQ(plat::GetTimeZoneInformation(&tz), plat::kTimeZoneIdDaylight);
    ExpectRuleDate(tz.DaylightDate, RuleDate(3, 2, 0, 2));
    ExpectRuleDate(tz.StandardDate, RuleDate(11, 1, 0, 2));
}

TEST(MachineZone, SydneyInTheWindowsForm) {
    ScopedManualNow now(2024, 6, 15, 12, 0, 0);
    ScopedTimeZone machineZone("Australia/Sydney");
    TIME_ZONE_INFORMATION tz;
    EXPECT_EQ(plat::GetTimeZoneInformation(&tz), plat::kTimeZoneIdStandard); // southern winter
    // Ten hours ahead of UTC gives -600; the daylight hour is not part of it but stands in
    // DaylightBias.
    EXPECT_EQ(tz.Bias, -600);
    EXPECT_EQ(tz.StandardBias, 0);
    EXPECT_EQ(tz.DaylightBias, -60);
    ExpectRuleDate(tz.DaylightDate, RuleDate(10, 1, 0, 2)); // 02:00 AEST
    ExpectRuleDate(tz.StandardDate, RuleDate(4, 1, 0, 3));  // 03:00 AEDT
    EXPECT_EQ(Name(tz.StandardName), "AUS Eastern Standard Time");
    EXPECT_EQ(Name(tz.DaylightName), "AUS Eastern Daylight Time");
    plat::manual_clock::SetNow(ScopedManualNow::At(2024, 1, 15, 12, 0, 0));
    EXPECT_EQ(plat::GetTimeZoneInformation(&tz), plat::kTimeZoneIdDaylight);
}

TEST(MachineZone, LastSundayIsOccurrenceFive) {
    ScopedManualNow now(2024, 6, 15, 12, 0, 0);
    ScopedTimeZone machineZone("Europe/London");
    TIME_ZONE_INFORMATION tz;
    EXPECT_EQ(plat::GetTimeZoneInformation(&tz), plat::kTimeZoneIdDaylight);
    EXPECT_EQ(tz.Bias, 0);
    EXPECT_EQ(tz.DaylightBias, -60);
    // Britain changes at 01:00 UTC both times. That is 01:00 on the standard clock in March but
    // 02:00 on the daylight clock in October, hence the two different hours.
    ExpectRuleDate(tz.DaylightDate, RuleDate(3, 5, 0, 1));
    ExpectRuleDate(tz.StandardDate, RuleDate(10, 5, 0, 2));
}

TEST(MachineZone, TokyoAndUtcHaveNoRule) {
    ScopedManualNow now(2024, 6, 15, 12, 0, 0);
    struct Case {
        const char* zone;
        int32_t bias;
        const char* name;
    } const cases[] = {{"Asia/Tokyo", -540, "Tokyo Standard Time"}, {"UTC", 0, "Coordinated Universal Time"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        ScopedTimeZone machineZone(c.zone);
        TIME_ZONE_INFORMATION tz;
        // "Unknown" is the answer for a zone without daylight saving, not an error; the bias and
        // the names are still filled in.
        EXPECT_EQ(plat::GetTimeZoneInformation(&tz), plat::kTimeZoneIdUnknown);
        EXPECT_EQ(tz.Bias, c.bias);
        EXPECT_EQ(tz.StandardBias, 0);
        EXPECT_EQ(tz.DaylightBias, 0);
        EXPECT_EQ(tz.StandardDate.wMonth, 0);
        EXPECT_EQ(tz.DaylightDate.wMonth, 0);
        EXPECT_FALSE(plat::HasDaylightRule(tz));
        EXPECT_EQ(Name(tz.StandardName), c.name);
    }
    // A null pointer is answered with the invalid code, whichever zone is set.
    EXPECT_EQ(plat::GetTimeZoneInformation(nullptr), plat::kTimeZoneIdInvalid);
}

// The record's names are the Windows names of this machine's zone, however TZ names it; only a
// zone the zone-name mapping lacks (a zone new to the data, a TZ rule) keeps its abbreviations.
TEST(MachineZone, NamesAreTheWindowsNamesOfTheZone) {
    ScopedManualNow now(2024, 6, 15, 12, 0, 0);
    // The rows cover an alias with a leading colon, a full path, a zone without daylight saving
    // that still gets a daylight name, and UTC, whose two names are equal. The last two have no
    // Windows zone, so the C library's abbreviations remain.
    const struct {
        const char* tz;
        const char* standard;
        const char* daylight;
    } cases[] = {
        {"America/New_York", "Eastern Standard Time", "Eastern Daylight Time"},
        {":US/Eastern", "Eastern Standard Time", "Eastern Daylight Time"},
        {"/usr/share/zoneinfo/Europe/London", "GMT Standard Time", "GMT Daylight Time"},
        {"Europe/Berlin", "W. Europe Standard Time", "W. Europe Daylight Time"},
        {"America/Sao_Paulo", "E. South America Standard Time", "E. South America Daylight Time"},
        {"Asia/Kolkata", "India Standard Time", "India Daylight Time"},
        {"Etc/UTC", "Coordinated Universal Time", "Coordinated Universal Time"},
        {"Antarctica/Troll", "+00", "+02"},
        {"EST5EDT,M3.2.0,M11.1.0", "EST", "EDT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        ScopedTimeZone machineZone(c.tz);
        TIME_ZONE_INFORMATION tz;
        // The return value is left aside, since the zones differ in whether daylight saving is in
        // force in June; just the names are compared.
        plat::GetTimeZoneInformation(&tz);
        EXPECT_EQ(Name(tz.StandardName), c.standard);
        EXPECT_EQ(Name(tz.DaylightName), c.daylight);
    }
}

// Without TZ the zone is the one /etc/localtime links to, below its zoneinfo folder.
TEST(MachineZone, TheZoneNameComesFromTzElseTheLocaltimeLink) {
    testing_support::TempStation station;
    const auto link = station.Root() / "localtime";
    // The first row shows TZ winning over a link that names another zone. The fourth has a
    // relative target and a "posix/" folder, both of which must vanish from the name.
    const struct {
        const char* tz;         // nullptr: not set
        const char* linkTarget; // nullptr: no link
        const char* zone;
    } cases[] = {
        {"Asia/Tokyo", "/usr/share/zoneinfo/Europe/Berlin", "Asia/Tokyo"},
        {":Asia/Tokyo", nullptr, "Asia/Tokyo"},
        {nullptr, "/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
        {nullptr, "../usr/share/zoneinfo/posix/America/Chicago", "America/Chicago"},
        {nullptr, "/etc/somewhere/else", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        // Null pointers are replaced by a text first, because a std::string must not be built from
        // a null pointer.
        SCOPED_TRACE(std::string(c.tz ? c.tz : "(unset)") + " " + (c.linkTarget ? c.linkTarget : "(none)"));
        // Creating a link over an existing one would fail. Removing takes away the link itself,
        // not its target, and does nothing in the first round, when there is no link yet.
        std::filesystem::remove(link);
        if (c.linkTarget)
            std::filesystem::create_symlink(c.linkTarget, link);
        // The link's text is read and never followed, so the target zone file need not exist on
        // the machine running the test.
        EXPECT_EQ(plat::ZoneNameFrom(c.tz, link), c.zone);
    }
    EXPECT_EQ(plat::WindowsNamesOfZone(""), std::nullopt);
    // A well-formed name that the mapping lacks gives nothing, just like the empty name.
    EXPECT_EQ(plat::WindowsNamesOfZone("No/Such_Zone"), std::nullopt);
}

// The record of this machine's zone, evaluated by our rules, agrees with the C library's own
// local time at every hour of the year.
TEST(MachineZone, RecordAgreesWithTheCLibraryAllYear) {
    // Sets the clock within the year walked below, since the record carries the rule of the
    // current year only.
    ScopedManualNow now(2024, 6, 15, 12, 0, 0);
    for (const char* zone : {"America/New_York", "Australia/Sydney", "Europe/London", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone machineZone(zone);
        TIME_ZONE_INFORMATION tz;
        plat::GetTimeZoneInformation(&tz);
        const int64_t from = CVTime(2024, 1, 1, 0, 0, 0, 0).GetGMTTimeT();
        const int64_t to = CVTime(2025, 1, 1, 0, 0, 0, 0).GetGMTTimeT();
        // Steps through UTC and not local time, so the hours around both changes are met once each
        // and without ambiguity.
        for (int64_t utc = from; utc < to; utc += 3600) {
            const time_t tt = static_cast<time_t>(utc);
            struct tm lib {};
            ASSERT_NE(localtime_r(&tt, &lib), nullptr);
            CVTime standard(CVTime::kDayOf1970, 0);
            // Subtracting the bias turns UTC into standard time: for New York 300 * 60 is 18,000
            // seconds back, for Tokyo -540 gives 32,400 seconds forward. The factor 100 makes
            // hundredths, which need 64 bits at this size.
            standard.OffsetCSecond((utc - int64_t{tz.Bias} * 60) * 100);
            SYSTEMTIME st;
            int daylight = -1;
            ASSERT_TRUE(standard.GetLocalSystemTime(&tz, &st, &daylight));
            // The C library reports daylight saving as any positive number, so it is reduced to 1
            // or 0 before comparing.
            ASSERT_EQ(daylight, lib.tm_isdst > 0 ? 1 : 0) << utc;
            // tm_year counts from 1900 and tm_mon from 0, while SYSTEMTIME holds the plain year
            // and months from 1.
            ASSERT_EQ(st.wYear, lib.tm_year + 1900) << utc;
            ASSERT_EQ(st.wMonth, lib.tm_mon + 1) << utc;
            ASSERT_EQ(st.wDay, lib.tm_mday) << utc;
            ASSERT_EQ(st.wHour, lib.tm_hour) << utc;
        }
    }
}

TEST(MachineZone, TickCountIsThisMachinesStandardTime) {
    // The extra 505 ms check the rounding: hundredths are cut, not rounded up, so 50 is expected.
    ScopedManualNow now(2024, 6, 15, 12, 0, 0, 505);
    {
        ScopedTimeZone machineZone("America/New_York");
        EXPECT_EQ(CVTime::GetTickCount(), CVTime(2024, 6, 15, 7, 0, 0, 50)); // EDT not applied
        // 505 ms plus 1,500 ms is 2.005 seconds past the minute, which reads as 2 seconds and 0
        // hundredths.
        plat::manual_clock::Advance(1500);
        EXPECT_EQ(CVTime::GetTickCount(), CVTime(2024, 6, 15, 7, 0, 2, 0));
    }
    {
        // The clock is not moved between these blocks; only the zone changes. Noon UTC plus nine
        // hours gives 21:00, with the 2 seconds carried over from the step above.
        ScopedTimeZone machineZone("Asia/Tokyo");
        EXPECT_EQ(CVTime::GetTickCount(), CVTime(2024, 6, 15, 21, 0, 2, 0));
    }
    {
        ScopedTimeZone machineZone("UTC");
        EXPECT_EQ(CVTime::GetTickCount(), CVTime(2024, 6, 15, 12, 0, 2, 0));
    }
    plat::manual_clock::SetNow(ScopedManualNow::At(2024, 1, 15, 0, 0, 0));
    {
        ScopedTimeZone machineZone("Australia/Sydney");
        EXPECT_EQ(CVTime::GetTickCount(), CVTime(2024, 1, 15, 10, 0, 0, 0)); // AEDT not applied
    }
    // 02:00 UTC minus five hours falls on the previous evening, so the day count must go back
    // across the year boundary too.
    plat::manual_clock::SetNow(ScopedManualNow::At(2024, 1, 1, 2, 0, 0));
    {
        ScopedTimeZone machineZone("America/New_York");
        EXPECT_EQ(CVTime::GetTickCount(), CVTime(2023, 12, 31, 21, 0, 0, 0)); // across the new year
    }
}
