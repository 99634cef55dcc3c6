// Test support: the manual clock put at a local time of the station, with TZ set to UTC so that the
// station's local time is the clock's own.
#pragma once

#include "platform/base/Clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace testing_support {

inline void SetLocalNowUtc(int year, int month, int day, int hour, int minute, int second) {
    setenv("TZ", "UTC", 1);
    tzset();
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    plat::manual_clock::SetNow(std::chrono::system_clock::from_time_t(timegm(&t)));
}

} // namespace testing_support
