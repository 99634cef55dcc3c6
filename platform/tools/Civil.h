// The proleptic Gregorian calendar as plain arithmetic, shared by CVTime and the time-zone rules.
// Internal to platform/tools: no libc calendar or zone call is involved, so a value means the same
// thing whatever zone this machine is in.
#pragma once

#include <cstdint>

namespace plat::civil {

inline constexpr int64_t kSecPerDay = 86400;

// Division and remainder rounding toward minus infinity, for instants before 1970 and days
// before the start of an era.
constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}

constexpr bool IsLeapYear(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int DaysInMonth(int64_t y, int m) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeapYear(y)) ? 29 : kDays[m - 1];
}

// The calendar repeats every 400 years (146,097 days). Inside such an era we count years from
// March, so that the leap day falls at the very end of a counted year and the month lengths from
// March on follow the 153-days-per-five-months pattern (31 30 31 30 31).
inline constexpr int64_t kDaysPerEra = 146097;
// Days from 0000-03-01 (the start of era 0) to 1970-01-01.
inline constexpr int64_t kEraStartTo1970 = 719468;

// Days since 1970-01-01 of y-m-d (month 1-12, day 1-31; the caller checks the ranges).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
    const int64_t marchYear = m <= 2 ? y - 1 : y;
    const int64_t era = FloorDiv(marchYear, 400);
    const int64_t yearOfEra = marchYear - era * 400;                  // 0..399
    const int64_t monthFromMarch = m > 2 ? m - 3 : m + 9;             // 0..11
    const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + d - 1; // 0..365
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * kDaysPerEra + dayOfEra - kEraStartTo1970;
}

struct Date {
    int64_t year;
    int month; // 1-12
    int day;   // 1-31
};

// The date of a day count since 1970-01-01 (the inverse of DaysFromCivil).
constexpr Date CivilFromDays(int64_t days) {
    const int64_t shifted = days + kEraStartTo1970;
    const int64_t era = FloorDiv(shifted, kDaysPerEra);
    const int64_t dayOfEra = shifted - era * kDaysPerEra; // 0..146096
    // Years of 365 days, less the leap days already passed: the corrections at 4, 100 and 400
    // years (1460, 36524 and 146096 days) undo them.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365; // 0..399
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// 0 = Sunday; 1970-01-01 was a Thursday.
constexpr int WeekdayFromDays(int64_t days) {
    return static_cast<int>(FloorMod(days + 4, 7));
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2000, 3, 1) == 11017);
static_assert(CivilFromDays(11016).month == 2 && CivilFromDays(11016).day == 29);
static_assert(WeekdayFromDays(DaysFromCivil(2024, 3, 10)) == 0);

} // namespace plat::civil
