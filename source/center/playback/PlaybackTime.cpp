#include "source/center/playback/PlaybackTime.h"

namespace playback {

namespace {

// Past the longest local day from its start, and so inside the next one.
constexpr int64_t kIntoNextDay = int64_t(26) * 3600 * 100;

} // namespace

void GetLocalDayZone(const CVTime& t, const TIME_ZONE_INFORMATION* tz, CVTime& dayStart, CVTime& dayEnd) {
    dayStart = t;
    CVTime::ClearLCSecPDay(dayStart, tz);
    CVTime next = dayStart + kIntoNextDay;
    CVTime::ClearLCSecPDay(next, tz);
    dayEnd = next - 1;
}

SYSTEMTIME LocalTimeOf(const CVTime& t, const TIME_ZONE_INFORMATION* tz) {
    SYSTEMTIME out{};
    if (!t.GetLocalSystemTime(tz, &out, nullptr))
        out = SYSTEMTIME{};
    return out;
}

} // namespace playback
