// CVTime as a zone-free calendar value: construction, arithmetic, comparison and GMT forms.
#include "platform/tools/VTime.h"

#include "TimeTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

using tools_test::Fields;
using tools_test::Make;

namespace {

// Reads the time back through GetGMTSystemTime, so each caller also tests that conversion.
// SYSTEMTIME counts milliseconds, hence the factor of ten: 78 hundredths must come back as 780.
// The checks are EXPECT, so one wrong field does not hide the others.
void ExpectFields(const CVTime& t, const Fields& f) {
    SYSTEMTIME st;
    t.GetGMTSystemTime(&st);
    EXPECT_EQ(st.wYear, f.year);
    EXPECT_EQ(st.wMonth, f.month);
    EXPECT_EQ(st.wDay, f.day);
    EXPECT_EQ(st.wHour, f.hour);
    EXPECT_EQ(st.wMinute, f.minute);
    EXPECT_EQ(st.wSecond, f.second);
    EXPECT_EQ(st.wMilliseconds, f.hundredths * 10);
}

// In hundredths of a second, the unit of CVTime arithmetic: 60 * 60 * 100.
constexpr int64_t kHour = 360000;
constexpr int64_t kDay = CVTime::kCSecPerDay;

} // namespace

TEST(VTime, DefaultIsNoTime) {
    CVTime t;
    // Day 0 lies before the first calendar day, which is day 1, so it can stand for "no time". The
    // local form reports this by returning false, the GMT form by a zero year and month.
    EXPECT_EQ(t.GetTotalDay(), 0);
    EXPECT_EQ(t.GetCSecPDay(), 0);
    SYSTEMTIME st;
    EXPECT_FALSE(t.GetLocalSystemTime(nullptr, &st, nullptr));
    t.GetGMTSystemTime(&st);
    EXPECT_EQ(st.wYear, 0);
    EXPECT_EQ(st.wMonth, 0);
}

TEST(VTime, DayCountOfKnownDates) {
    EXPECT_EQ(CVTime(1, 1, 1, 0, 0, 0, 0).GetTotalDay(), 1);
    EXPECT_EQ(CVTime(1970, 1, 1, 0, 0, 0, 0).GetTotalDay(), 719163);
    EXPECT_EQ(CVTime(1970, 1, 1, 0, 0, 0, 0).GetTotalDay(), CVTime::kDayOf1970);
    // The three leap rules: 2000 divides by 400 and has a 29 February, 2001 is a common year, and
    // 1900 divides by 100 but not by 400, so it has none.
    EXPECT_EQ(CVTime(2000, 3, 1, 0, 0, 0, 0).GetTotalDay() - CVTime(2000, 2, 28, 0, 0, 0, 0).GetTotalDay(),
              2);
    EXPECT_EQ(CVTime(2001, 3, 1, 0, 0, 0, 0).GetTotalDay() - CVTime(2001, 2, 28, 0, 0, 0, 0).GetTotalDay(),
              1);
    EXPECT_EQ(CVTime(1900, 3, 1, 0, 0, 0, 0).GetTotalDay() - CVTime(1900, 2, 28, 0, 0, 0, 0).GetTotalDay(),
              1);
    // Stored day counts keep 24 bits; the last four-digit year is far inside them.
    EXPECT_LT(CVTime(9999, 12, 31, 23, 59, 59, 99).GetTotalDay(), 1 << 24);
}

TEST(VTime, FieldConstructionAndParts) {
    const CVTime t(2024, 2, 29, 12, 34, 56, 78);
    // Worked out: 12:34 is 754 minutes, 12:34:56 is 45296 seconds, and with 78 hundredths the
    // count is 4529678.
    EXPECT_EQ(t.GetCSecPDay(), ((12 * 60 + 34) * 60 + 56) * 100 + 78);
    int32_t day = 0, cspd = 0;
    t.GetTime(day, cspd);
    EXPECT_EQ(day, t.GetTotalDay());
    EXPECT_EQ(cspd, t.GetCSecPDay());
    ExpectFields(t, {2024, 2, 29, 12, 34, 56, 78});
    SYSTEMTIME st;
    t.GetGMTSystemTime(&st);
    EXPECT_EQ(st.wDayOfWeek, 4); // a Thursday
}

TEST(VTime, CalendarFieldsAreChecked) {
    CVTime t;
    EXPECT_TRUE(t.SetTime(2000, 2, 29, 0, 0, 0, 0));
    // Kept as the reference: after each refused SetTime below, t must still equal this value, with
    // no field half written.
    const CVTime leap = t;
    // Each row breaks one rule: 29 February in common years, a 31st in a 30-day month, then month,
    // day, hour, minute, second and hundredths just out of range, a negative hour, and years
    // outside 1 to 9999.
    const Fields bad[] = {
        {2001, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},  {2024, 4, 31, 0, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0, 0},  {2024, 13, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0},
        {2024, 1, 32, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0},  {2024, 1, 1, 0, 60, 0, 0},
        {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 100}, {2024, 1, 1, -1, 0, 0, 0},
        {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0},
    };
    for (const Fields& f : bad) {
        EXPECT_FALSE(t.SetTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.hundredths))
            << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":" << f.second
            << "." << f.hundredths;
        EXPECT_EQ(t, leap); // unchanged
    }
    // A constructor has no result to return, so refused fields show as day 0, the same as a
    // default CVTime.
    const CVTime refused(2001, 2, 29, 0, 0, 0, 0);
    EXPECT_EQ(refused.GetTotalDay(), 0);
}

TEST(VTime, CalendarRoundTripAgainstChrono) {
    using namespace std::chrono;
    // Every day from 1583 to 2500, and the first days of the era, checked against the standard
    // library's calendar and weekday.
    auto check = [](int32_t dayCount) {
        const CVTime t(dayCount, 0);
        SYSTEMTIME st;
        t.GetGMTSystemTime(&st);
        // sys_days counts from 1 January 1970 as day 0, so the offset is taken off first: 719163
        // becomes 0, and day 1 becomes -719162.
        const sys_days oracle{days{dayCount - CVTime::kDayOf1970}};
        const year_month_day ymd{oracle};
        // ASSERT leaves the lambda, not the test: a bad day reports its first mismatch and the
        // loops below go on with the next day.
        ASSERT_EQ(int(ymd.year()), st.wYear) << dayCount;
        ASSERT_EQ(unsigned(ymd.month()), st.wMonth) << dayCount;
        ASSERT_EQ(unsigned(ymd.day()), st.wDay) << dayCount;
        // Both sides number the week from Sunday = 0 to Saturday = 6.
        ASSERT_EQ(weekday{oracle}.c_encoding(), st.wDayOfWeek) << dayCount;
        // The way back: the fields just read must build the same day count, so the two conversions
        // are inverses over the tested days.
        ASSERT_EQ(CVTime(st.wYear, st.wMonth, st.wDay, 0, 0, 0, 0).GetTotalDay(), dayCount);
    };
    const int32_t from = CVTime(1583, 1, 1, 0, 0, 0, 0).GetTotalDay();
    const int32_t to = CVTime(2500, 12, 31, 0, 0, 0, 0).GetTotalDay();
    for (int32_t d = from; d <= to; ++d)
        check(d);
    for (int32_t d = 1; d <= 1000; ++d)
        check(d);
}

TEST(VTime, SetTimeCarriesTheTimeOfDay) {
    CVTime t;
    // A time of day of exactly one full day is already out of range; the valid values end at
    // kCSecPerDay - 1.
    t.SetTime(100, CVTime::kCSecPerDay);
    EXPECT_EQ(t.GetTotalDay(), 101);
    EXPECT_EQ(t.GetCSecPDay(), 0);
    // A negative time must borrow a day. Plain C++ division would round -1 / kCSecPerDay to 0 and
    // leave a negative remainder, so this pins rounding downwards.
    t.SetTime(100, -1);
    EXPECT_EQ(t.GetTotalDay(), 99);
    EXPECT_EQ(t.GetCSecPDay(), CVTime::kCSecPerDay - 1);
    t.SetTime(100, 3 * CVTime::kCSecPerDay + 5);
    EXPECT_EQ(t.GetTotalDay(), 103);
    EXPECT_EQ(t.GetCSecPDay(), 5);
    // The constructor carries in the same way: one whole day back from 200 is 199, and one
    // hundredth more falls on the last hundredth of 198.
    const CVTime c(200, -CVTime::kCSecPerDay - 1);
    EXPECT_EQ(c.GetTotalDay(), 198);
    EXPECT_EQ(c.GetCSecPDay(), CVTime::kCSecPerDay - 1);
}

// One row of the table below: start plus hundredths must give expected. The loop also derives the
// reverse checks from it, so a row need not be written twice.
struct ArithmeticCase {
    Fields start;
    int64_t hundredths;
    Fields expected;
};

TEST(VTime, ArithmeticAcrossMidnightMonthsYearsAndLeapDays) {
    // Two rows worth tracing: three days back from 1 January 2024 is 29 December 00:00, and one
    // hundredth more gives 28 December 23:59:59.99. From 31 December 2024, 366 days reach 1
    // January 2026, because 2025 has 365.
    const ArithmeticCase cases[] = {
        {{2024, 1, 1, 23, 59, 59, 99}, 1, {2024, 1, 2, 0, 0, 0, 0}},
        {{2024, 1, 2, 0, 0, 0, 0}, -1, {2024, 1, 1, 23, 59, 59, 99}},
        {{2024, 1, 1, 22, 0, 0, 0}, 3 * kHour, {2024, 1, 2, 1, 0, 0, 0}},
        {{2024, 1, 2, 1, 0, 0, 0}, -3 * kHour, {2024, 1, 1, 22, 0, 0, 0}},
        {{2024, 1, 31, 23, 0, 0, 0}, kHour, {2024, 2, 1, 0, 0, 0, 0}},
        {{2024, 4, 30, 22, 0, 0, 0}, 25 * kHour, {2024, 5, 1, 23, 0, 0, 0}},
        {{2024, 5, 1, 0, 30, 0, 0}, -kHour, {2024, 4, 30, 23, 30, 0, 0}},
        {{2024, 2, 28, 12, 0, 0, 0}, kDay, {2024, 2, 29, 12, 0, 0, 0}},
        {{2023, 2, 28, 12, 0, 0, 0}, kDay, {2023, 3, 1, 12, 0, 0, 0}},
        {{2024, 2, 29, 23, 59, 59, 99}, 1, {2024, 3, 1, 0, 0, 0, 0}},
        {{2024, 3, 1, 0, 0, 0, 0}, -1, {2024, 2, 29, 23, 59, 59, 99}},
        {{2000, 2, 28, 0, 0, 0, 0}, kDay, {2000, 2, 29, 0, 0, 0, 0}},
        {{1900, 2, 28, 0, 0, 0, 0}, kDay, {1900, 3, 1, 0, 0, 0, 0}},
        {{2023, 12, 31, 23, 59, 59, 99}, 1, {2024, 1, 1, 0, 0, 0, 0}},
        {{2024, 1, 1, 0, 0, 0, 0}, -1, {2023, 12, 31, 23, 59, 59, 99}},
        {{2024, 1, 1, 0, 0, 0, 0}, -3 * kDay - 1, {2023, 12, 28, 23, 59, 59, 99}},
        {{2024, 6, 15, 10, 0, 0, 0}, 10 * kDay, {2024, 6, 25, 10, 0, 0, 0}},
        {{2024, 6, 15, 10, 0, 0, 0}, -366 * kDay, {2023, 6, 15, 10, 0, 0, 0}},
        {{2024, 12, 31, 12, 0, 0, 0}, 366 * kDay, {2026, 1, 1, 12, 0, 0, 0}},
        {{2024, 6, 15, 10, 0, 0, 0}, 0, {2024, 6, 15, 10, 0, 0, 0}},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.year << "-" << c.start.month << "-" << c.start.day << " "
                                        << c.start.hour << " + " << c.hundredths);
        const CVTime start = Make(c.start);
        const CVTime expected = Make(c.expected);
        EXPECT_EQ(start + c.hundredths, expected);
        EXPECT_EQ(start - (-c.hundredths), expected);
        EXPECT_EQ(expected - c.hundredths, start);
        CVTime moved = start;
        moved.OffsetCSecond(c.hundredths);
        EXPECT_EQ(moved, expected);
        ExpectFields(moved, c.expected);
        // The difference is first argument minus second, so swapping them flips the sign.
        EXPECT_EQ(CVTime::GetDiffCSec(expected, start), c.hundredths);
        EXPECT_EQ(CVTime::GetDiffCSec(start, expected), -c.hundredths);
    }
}

TEST(VTime, OffsetDateKeepsTheTimeOfDay) {
    CVTime t(2024, 2, 28, 8, 15, 0, 0);
    t.OffsetDate(1);
    ExpectFields(t, {2024, 2, 29, 8, 15, 0, 0});
    t.OffsetDate(1);
    ExpectFields(t, {2024, 3, 1, 8, 15, 0, 0});
    // From 1 March 2024, 29 days back is 1 February, 31 more is 1 January, and the 61st is 31
    // December 2023.
    t.OffsetDate(-61);
    ExpectFields(t, {2023, 12, 31, 8, 15, 0, 0});
}

TEST(VTime, CompareAndEveryOperator) {
    const CVTime a(2024, 3, 10, 12, 0, 0, 0);
    const CVTime sameDayLater(2024, 3, 10, 12, 0, 0, 1);
    // Its time of day is smaller than noon, so a comparison that looked at the time of day first
    // would get this pair wrong.
    const CVTime nextDayEarlier(2024, 3, 11, 0, 0, 0, 0);
    struct Case {
        CVTime x, y;
        int sign;
    };
    const Case cases[] = {
        {a, a, 0},
        {a, sameDayLater, -1},
        {sameDayLater, a, 1},
        {sameDayLater, nextDayEarlier, -1}, // the day decides before the time of day
        {nextDayEarlier, sameDayLater, 1},
        {CVTime(), a, -1},
    };
    for (const Case& c : cases) {
        const int r = c.x.Compare(c.y);
        // Only the sign of Compare is part of the contract tested here, so the result is reduced
        // to -1, 0 or 1 first.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        EXPECT_EQ(c.x == c.y, c.sign == 0);
        EXPECT_EQ(c.x != c.y, c.sign != 0);
        EXPECT_EQ(c.x < c.y, c.sign < 0);
        EXPECT_EQ(c.x <= c.y, c.sign <= 0);
        EXPECT_EQ(c.x > c.y, c.sign > 0);
        EXPECT_EQ(c.x >= c.y, c.sign >= 0);
    }
    CVTime copy = a;
    EXPECT_EQ(copy, a);
    copy = nextDayEarlier;
    EXPECT_EQ(copy, nextDayEarlier);
}

TEST(VTime, GmtTimeTOfKnownDates) {
    EXPECT_EQ(CVTime(1970, 1, 1, 0, 0, 0, 0).GetGMTTimeT(), 0);
    // Seconds round down, not towards zero: a hundredth before the epoch belongs to second -1.
    // Truncation would give 0 and merge it with the epoch itself.
    EXPECT_EQ(CVTime(1969, 12, 31, 23, 59, 59, 99).GetGMTTimeT(), -1);
    EXPECT_EQ(CVTime(2000, 1, 1, 0, 0, 0, 0).GetGMTTimeT(), 946684800);
    EXPECT_EQ(CVTime(2024, 2, 29, 12, 34, 56, 78).GetGMTTimeT(), 1709210096); // hundredths dropped
    // The largest signed 32-bit value; the 9999 case below does not fit in 32 bits, so the result
    // must be wider.
    EXPECT_EQ(CVTime(2038, 1, 19, 3, 14, 7, 0).GetGMTTimeT(), 2147483647);
    EXPECT_EQ(CVTime(1601, 1, 1, 0, 0, 0, 0).GetGMTTimeT(), -11644473600);
    EXPECT_EQ(CVTime(9999, 12, 31, 23, 59, 59, 0).GetGMTTimeT(), 253402300799);
}

TEST(VTime, ClearSecond) {
    CVTime t(2024, 2, 29, 23, 59, 59, 99);
    CVTime::ClearSecond(t);
    EXPECT_EQ(t, CVTime(2024, 2, 29, 23, 59, 0, 0));
    // Clearing a second time must change nothing.
    CVTime::ClearSecond(t);
    EXPECT_EQ(t, CVTime(2024, 2, 29, 23, 59, 0, 0));
    // At midnight just the hundredths go; the day must not move.
    CVTime midnight(2024, 3, 1, 0, 0, 0, 5);
    CVTime::ClearSecond(midnight);
    EXPECT_EQ(midnight, CVTime(2024, 3, 1, 0, 0, 0, 0));
}
