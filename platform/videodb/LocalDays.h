// The local days of a site's month, as the calendar searches of the index managers and the read
// controllers give them: a bit for every day that holds something.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/videodb/VdbFormat.h"

#include <functional>

class CVTime;

namespace vdb {

// Sort key of a second-generation time (day, hundredths).
TimeKey KeyOfTime(const CVTime& time);

// Sets bit d - 1 of mask for every day d of time's local month (in zone tz; null: this machine's)
// for which any(start, end) answers true, start and end being the keys of the day's first and
// the next day's first hundredth. false when time has no local date (mask is then 0).
bool MonthDayMask(const CVTime& time, const TIME_ZONE_INFORMATION* tz,
                  const std::function<bool(TimeKey, TimeKey)>& any, int* mask);

} // namespace vdb
