// Helpers of the time tests: readable CVTime in failures, this machine's zone set for a scope,
// the manual clock set to a calendar instant, and site zone records as Windows writes them.
#pragma once

#include "platform/base/Clock.h"
#include "platform/tools/VTime.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

inline void PrintTo(const CVTime& t, std::ostream* os) {
    SYSTEMTIME st;
    t.GetGMTSystemTime(&st);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%02u (day %d, %d)", st.wYear, st.wMonth,
                  st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds / 10, t.GetTotalDay(),
                  t.GetCSecPDay());
    *os << text;
}

namespace tools_test {

// This machine's zone as the C library sees it, for the object's life.
using testing_support::ScopedTimeZone;

// Calendar fields of a value, as the tests write them.
struct Fields {
    int year, month, day, hour, minute, second, hundredths;
};

inline CVTime Make(const Fields& f) {
    CVTime t;
    EXPECT_TRUE(t.SetTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.hundredths))
        << f.year << "-" << f.month << "-" << f.day;
    return t;
}

// The manual clock at a UTC calendar instant for the object's life.
class ScopedManualNow {
public:
    ScopedManualNow(int year, unsigned month, unsigned day, int hour, int minute, int second, int ms = 0) {
        plat::manual_clock::Enable(1000, At(year, month, day, hour, minute, second, ms));
    }
    ~ScopedManualNow() { plat::manual_clock::Disable(); }
    ScopedManualNow(const ScopedManualNow&) = delete;
    ScopedManualNow& operator=(const ScopedManualNow&) = delete;

    static std::chrono::system_clock::time_point At(int year, unsigned month, unsigned day, int hour,
                                                    int minute, int second, int ms = 0) {
        using namespace std::chrono;
        const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
        return time_point_cast<system_clock::duration>(date + hours{hour} + minutes{minute} +
                                                       seconds{second} + milliseconds{ms});
    }
};

inline SYSTEMTIME RuleDate(int month, int occurrence, int weekday, int hour, int minute = 0) {
    SYSTEMTIME d{};
    d.wMonth = static_cast<uint16_t>(month);
    d.wDay = static_cast<uint16_t>(occurrence);
    d.wDayOfWeek = static_cast<uint16_t>(weekday);
    d.wHour = static_cast<uint16_t>(hour);
    d.wMinute = static_cast<uint16_t>(minute);
    return d;
}

inline void SetName(WCHAR16 (&out)[32], const char* text) {
    size_t i = 0;
    for (; text[i] && i < 31; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    out[i] = 0;
}

// US Eastern as a Windows XP site records it: daylight from the 2nd Sunday of March 02:00
// (standard time) to the 1st Sunday of November 02:00 (daylight time).
inline TIME_ZONE_INFORMATION UsEastern() {
    TIME_ZONE_INFORMATION tz{};
    tz.Bias = 300;
    SetName(tz.StandardName, "Eastern Standard Time");
    tz.StandardDate = RuleDate(11, 1, 0, 2);
    tz.StandardBias = 0;
    SetName(tz.DaylightName, "Eastern Daylight Time");
    tz.DaylightDate = RuleDate(3, 2, 0, 2);
    tz.DaylightBias = -60;
    return tz;
}

// Sydney: daylight from the 1st Sunday of October 02:00 to the 1st Sunday of April 03:00.
inline TIME_ZONE_INFORMATION Sydney() {
    TIME_ZONE_INFORMATION tz{};
    tz.Bias = -600;
    SetName(tz.StandardName, "AUS Eastern Standard Time");
    tz.StandardDate = RuleDate(4, 1, 0, 3);
    SetName(tz.DaylightName, "AUS Eastern Daylight Time");
    tz.DaylightDate = RuleDate(10, 1, 0, 2);
    tz.DaylightBias = -60;
    return tz;
}

// Tokyo: no daylight saving.
inline TIME_ZONE_INFORMATION Tokyo() {
    TIME_ZONE_INFORMATION tz{};
    tz.Bias = -540;
    SetName(tz.StandardName, "Tokyo Standard Time");
    SetName(tz.DaylightName, "Tokyo Daylight Time");
    return tz;
}

// Zones this machine is put in while site zones are evaluated, to show they play no part.
inline constexpr const char* kOtherMachineZones[] = {"UTC", "Pacific/Auckland", "America/Los_Angeles",
                                                     "Europe/Berlin"};

} // namespace tools_test
