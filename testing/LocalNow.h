// Test support: the manual clock put at a local time of the station, with TZ set to UTC so that the
// station's local time is the clock's own.
#pragma once

#include "platform/base/Clock.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace testing_support {

// Seconds since 1970 of a UTC moment.
inline int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

inline void SetLocalNowUtc(int year, int month, int day, int hour, int minute, int second) {
    setenv("TZ", "UTC", 1);
    tzset();
    plat::manual_clock::SetNow(
        std::chrono::system_clock::from_time_t(UtcSeconds(year, month, day, hour, minute, second)));
}

} // namespace testing_support
