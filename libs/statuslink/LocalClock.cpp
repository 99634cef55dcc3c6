/*
 * Converts between time_t values and the fixed 19-character local date text, with the present time
 * taken from plat::Now; both directions use the process's local time zone.
 */
#include "libs/statuslink/LocalClock.h"

#include "platform/base/Clock.h"

#include <chrono>
#include <cstdio>

namespace osprane {

time_t CurrentTime() {
    return std::chrono::system_clock::to_time_t(plat::Now());
}

bool ToLocalTm(time_t value, std::tm& out) {
    return localtime_r(&value, &out) != nullptr;
}

std::string ToDbDateText(time_t value) {
    std::tm tm{};
    if (!ToLocalTm(value, tm))
        return {};
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::optional<time_t> FromDbDateText(std::string_view text) {
    if (text.size() != 19)
        return std::nullopt;
    const std::string copy(text);
    std::tm tm{};
    int year, month, day, hour, minute, second;
    char end;
    // The last %c matches only when something follows the seconds, so exactly 6 conversions means
    // the text ended there; a seventh is refused.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                    &end) != 6)
        return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // With -1, mktime itself works out whether daylight saving applies on that date; a fixed 0
    // would shift summer times.
    tm.tm_isdst = -1;
    const time_t value = mktime(&tm);
    if (value == static_cast<time_t>(-1))
        return std::nullopt;
    return value;
}

} // namespace osprane
