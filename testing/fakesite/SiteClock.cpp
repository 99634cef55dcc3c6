/*
 * Converts between seconds since 1970 and UTC calendar fields, and packs those fields into the two
 * 16-byte blocks a site sends. SiteNow shifts the machine's time and hands it to MomentAt, whose
 * SiteMoment is the input of both block functions; ParseSiteTime goes the other way, from text to
 * seconds. Nothing is kept between calls.
 */
#include "testing/fakesite/SiteClock.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace fakesite {

namespace {

// Low byte first whatever the host's byte order: 2024 (0x07E8) is stored as E8 07.
void Put16(std::array<uint8_t, 16>& block, size_t at, int value) {
    block[at] = static_cast<uint8_t>(value & 0xFF);
    block[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

SiteMoment MomentAt(int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds at{std::chrono::seconds(seconds)};
    // Rounding down rather than towards zero keeps the time of day positive before 1970: -1 second
    // is 23:59:59 on 1969-12-31.
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{at - day};
    SiteMoment moment;
    moment.seconds = seconds;
    moment.year = static_cast<int>(date.year());
    moment.month = static_cast<int>(static_cast<unsigned>(date.month()));
    moment.day = static_cast<int>(static_cast<unsigned>(date.day()));
    moment.hour = static_cast<int>(time.hours().count());
    moment.minute = static_cast<int>(time.minutes().count());
    moment.second = static_cast<int>(time.seconds().count());
    moment.weekday = static_cast<int>(weekday{day}.c_encoding());
    return moment;
}

SiteMoment SiteNow(int64_t offsetSeconds) {
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    return MomentAt(now.time_since_epoch().count() + offsetSeconds);
}

std::array<uint8_t, 16> LoginClockBlock(const SiteMoment& moment) {
    std::array<uint8_t, 16> block{};
    const auto value = static_cast<uint32_t>(moment.seconds);
    for (size_t i = 0; i < 4; ++i)
        block[i] = static_cast<uint8_t>(value >> (8 * i));
    Put16(block, 4, moment.year);
    block[6] = static_cast<uint8_t>(moment.month);
    block[7] = static_cast<uint8_t>(moment.day);
    block[8] = static_cast<uint8_t>(moment.hour);
    block[9] = static_cast<uint8_t>(moment.minute);
    block[10] = static_cast<uint8_t>(moment.second);
    return block;
}

std::array<uint8_t, 16> SystemTimeBlock(const SiteMoment& moment) {
    std::array<uint8_t, 16> block{};
    // The last field, milliseconds, is 0 because a SiteMoment holds whole seconds.
    const int fields[] = {moment.year, moment.month,  moment.weekday, moment.day,
                          moment.hour, moment.minute, moment.second,  0};
    for (size_t i = 0; i < 8; ++i)
        Put16(block, 2 * i, fields[i]);
    return block;
}

std::optional<int64_t> ParseSiteTime(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char end = 0;
    const std::string copy(text);
    // The closing %c only matches when text follows the seconds, which makes the count 7 and
    // refuses it. The widths are upper limits, so single digits such as 2024-6-5 pass too.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &end) != 6)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (y < 1970 || y > 2100 || !date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    // For 1970-01-02 00:01:05 this is 1 * 86400 + 0 + 60 + 5 = 86465.
    return sys_days{date}.time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
}

} // namespace fakesite
