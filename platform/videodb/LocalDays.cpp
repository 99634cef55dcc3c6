#include "platform/videodb/LocalDays.h"

#include "platform/tools/VTime.h"

namespace vdb {

namespace {

// Standard-time start of a local date in the zone, or day 0 for a date that does not exist.
CVTime LocalMidnight(int year, int month, int day, const TIME_ZONE_INFORMATION* tz) {
    CVTime t;
    if (!t.SetLocalTime(year, month, day, 0, 0, 0, 0, tz, 1))
        return CVTime();
    return t;
}

} // namespace

TimeKey KeyOfTime(const CVTime& time) {
    return static_cast<TimeKey>(time.GetTotalDay()) * CVTime::kCSecPerDay + time.GetCSecPDay();
}

bool MonthDayMask(const CVTime& time, const TIME_ZONE_INFORMATION* tz,
                  const std::function<bool(TimeKey, TimeKey)>& any, int* mask) {
    *mask = 0;
    SYSTEMTIME local{};
    if (!time.GetLocalSystemTime(tz, &local, nullptr))
        return false;
    for (int d = 1; d <= 31; ++d) {
        const CVTime start = LocalMidnight(local.wYear, local.wMonth, d, tz);
        if (start.GetTotalDay() == 0)
            break; // past the month's last day
        CVTime end = LocalMidnight(local.wYear, local.wMonth, d + 1, tz);
        if (end.GetTotalDay() == 0)
            end = local.wMonth == 12 ? LocalMidnight(local.wYear + 1, 1, 1, tz)
                                     : LocalMidnight(local.wYear, local.wMonth + 1, 1, tz);
        if (any(KeyOfTime(start), KeyOfTime(end)))
            *mask |= 1 << (d - 1);
    }
    return true;
}

} // namespace vdb
