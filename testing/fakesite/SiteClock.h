// The fake site's clock: this machine's time moved by an offset, read in UTC (the zone the fake
// site keeps its frame times in), and the two forms a site sends it in: the 16-byte block of the
// login answer and the answer to the site-time request (a SYSTEMTIME).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fakesite {

// A moment of the site's calendar.
struct SiteMoment {
    int64_t seconds = 0; // since 1970-01-01 0:00:00
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int weekday = 4; // 0 Sunday
};

SiteMoment MomentAt(int64_t seconds);
// The site's moment now: the machine's time moved by offsetSeconds.
SiteMoment SiteNow(int64_t offsetSeconds);
// The login answer's block: the 32-bit time value, the year (16 bits), one byte each for month,
// day, hour, minute and second, five spare bytes.
std::array<uint8_t, 16> LoginClockBlock(const SiteMoment& moment);
// The site-time answer: year, month, weekday, day, hour, minute, second, milliseconds, 16 bits each.
std::array<uint8_t, 16> SystemTimeBlock(const SiteMoment& moment);
// "YYYY-MM-DD HH:MM:SS" as seconds since 1970 (UTC); empty when the text names no real moment.
std::optional<int64_t> ParseSiteTime(std::string_view text);

} // namespace fakesite
