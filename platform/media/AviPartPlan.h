// How an AVI export of a time range is cut into parts: whole minutes of the range, parts of a fixed
// number of minutes (the last one shorter), times as calendar seconds of the site's wall clock.
// A range under one minute has no part; a split of less than one minute or beyond the longest part
// is refused.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

namespace plat::media {

// Seconds since 1970 of a calendar time taken as it stands (no zone), and back.
int64_t CalendarSeconds(const SYSTEMTIME& time);
SYSTEMTIME CalendarTime(int64_t seconds);
// 100-ns units (a part's time line) of a span of seconds and milliseconds. A span beyond a century
// is taken as one: no part comes near it (parts beyond about two years are refused), and a frame
// that far from its part's start (a site clock that reset itself) lies outside the part either way.
int64_t SpanUnits(int64_t seconds, int64_t milliseconds);
// The span from start to time, calendar times with their milliseconds, in those units.
int64_t UnitsSince(const SYSTEMTIME& start, const SYSTEMTIME& time);

class AviPartPlan {
public:
    // Parts beyond this many are not made (a year of one-minute parts).
    static constexpr int64_t kMaxParts = 527040;
    // The longest part (about two years): a longer split is refused. No export asks for more, and
    // a part's time line counts in 100-ns units, which hold a few decades at most.
    static constexpr int kMaxSplitMinutes = 1 << 20;

    AviPartPlan(int64_t startSeconds, int64_t endSeconds, int splitMinutes);
    AviPartPlan(const SYSTEMTIME& start, const SYSTEMTIME& end, int splitMinutes)
        : AviPartPlan(CalendarSeconds(start), CalendarSeconds(end), splitMinutes) {}

    // False for a split below one minute or above the longest part: nothing may be made.
    bool IsValid() const { return m_split > 0 && m_split <= kMaxSplitMinutes; }
    int64_t PartCount() const { return m_count; }
    int64_t PartSeconds() const { return static_cast<int64_t>(m_split) * 60; }
    // Part i runs from the start plus i part lengths to one part length later, but not past the end.
    int64_t PartStart(int64_t i) const { return m_start + i * PartSeconds(); }
    int64_t PartEnd(int64_t i) const;

private:
    int64_t m_start;
    int64_t m_end;
    int m_split;
    int64_t m_count = 0;
};

} // namespace plat::media
