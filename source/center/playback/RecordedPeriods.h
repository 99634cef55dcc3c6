// Where a site has recordings, as its recorded index answers: the latest recorded minute before a
// time (where a search starts, so that the first period offered holds video), and whether a
// period holds any recording, with the nearest recorded period when it holds none (what a refused
// backup tells the person). Times are the site's; a recorded period runs over whole minutes of
// the site's local day.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace recorded {

inline constexpr int64_t kCSecPerMinute = 6000;

// A site's recorded index as these rules ask it.
class IRecordedIndex {
public:
    virtual ~IRecordedIndex() = default;
    // The time of the recorded frame nearest to time on one side: at or after it (forward), or
    // at or before it. Empty when there is none there, or the site did not say.
    virtual std::optional<CVTime> FrameNear(const CVTime& time, bool forward) = 0;
    // The recorded minutes of the local day that starts at dayStart (entry n: minute n from the
    // day's start holds a recording of some camera and kind). False when the site did not say.
    virtual bool DayMinutes(const CVTime& dayStart, std::vector<bool>& minutes) = 0;
};

// A recorded period: from the start of its first minute to the end of its last.
struct Period {
    CVTime start;
    CVTime end;
};

// The minute (seconds cleared) of the site's last recorded frame at or before the time; empty when
// the site has none, or did not say.
std::optional<CVTime> LatestMinute(IRecordedIndex& index, const CVTime& before);

// What the index says of the period start..end (both included).
struct PeriodCheck {
    // The site answered: it has a recorded frame in the period, or none.
    bool answered = false;
    bool recorded = false;
    // Without a recording in the period: the recorded run of minutes nearest to it, before or
    // after (the closer one; before on a tie). Empty when the site has no recording at all.
    std::optional<Period> nearest;
};
PeriodCheck CheckPeriod(IRecordedIndex& index, const TIME_ZONE_INFORMATION* tz, const CVTime& start,
                        const CVTime& end);

// The run of recorded minutes of the local day around the minute of a recorded frame; the frame's
// minute alone when the day's minutes are not known.
Period RecordedRunAround(IRecordedIndex& index, const TIME_ZONE_INFORMATION* tz, const CVTime& frame);

} // namespace recorded
