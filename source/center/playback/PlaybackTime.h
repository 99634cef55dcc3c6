// The site's local day around a played time: every date and clock field of playback is the
// site's, from its time zone rule, whatever this machine's zone is.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"

namespace playback {

// The first and last hundredth of t's local day in the zone (a day of 23 or 25 hours across a
// daylight change).
void GetLocalDayZone(const CVTime& t, const TIME_ZONE_INFORMATION* tz, CVTime& dayStart, CVTime& dayEnd);
// The wall-clock time of t in the zone; all zero when t has no time.
SYSTEMTIME LocalTimeOf(const CVTime& t, const TIME_ZONE_INFORMATION* tz);

} // namespace playback
