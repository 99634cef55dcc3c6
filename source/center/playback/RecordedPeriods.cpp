/*
 * Answers where recordings lie by combining two questions to the index: the nearest frame on one
 * side of a time, and the recorded minutes of a local day. CheckPeriod looks for a frame inside
 * the period first, and otherwise picks the closer neighbour and has RecordedRunAround widen it to
 * a run of minutes. Nothing is kept between calls.
 */
#include "source/center/playback/RecordedPeriods.h"

#include "source/center/playback/PlaybackTime.h"

namespace recorded {
namespace {

// The minute row of a time within its local day (-1 before the day's start).
int64_t MinuteOfDay(const CVTime& dayStart, const CVTime& time) {
    const int64_t from = CVTime::GetDiffCSec(time, dayStart);
    // Division truncates toward zero, so a time just before the day would otherwise count as
    // minute 0. From the start on, 5999 hundredths give minute 0 and 6000 give minute 1.
    return from < 0 ? -1 : from / kCSecPerMinute;
}

bool IsRecorded(const std::vector<bool>& minutes, int64_t minute) {
    // Rows outside the map count as unrecorded, which also ends the backward walk below at minute
    // -1.
    return minute >= 0 && minute < static_cast<int64_t>(minutes.size()) &&
           minutes[static_cast<size_t>(minute)];
}

} // namespace

std::optional<CVTime> LatestMinute(IRecordedIndex& index, const CVTime& before) {
    std::optional<CVTime> frame = index.FrameNear(before, false);
    // An answer later than the time asked for is treated as no frame.
    if (!frame || *frame > before)
        return std::nullopt;
    CVTime::ClearSecond(*frame);
    return frame;
}

Period RecordedRunAround(IRecordedIndex& index, const TIME_ZONE_INFORMATION* tz, const CVTime& frame) {
    CVTime minute = frame;
    CVTime::ClearSecond(minute);
    Period run{minute, minute + kCSecPerMinute};
    CVTime dayStart, dayEnd;
    playback::GetLocalDayZone(frame, tz, dayStart, dayEnd);
    std::vector<bool> minutes;
    // A 23-hour day gives 8280000 / 6000 = 1380 minutes, which keeps the run within its day even
    // if the map has more rows.
    const int64_t at = MinuteOfDay(dayStart, frame);
    // The day's last minute ends where the next day starts (a day of 23 or 25 hours too).
    const int64_t dayMinutes = (CVTime::GetDiffCSec(dayEnd, dayStart) + 1) / kCSecPerMinute;
    if (!index.DayMinutes(dayStart, minutes) || !IsRecorded(minutes, at))
        return run;
    int64_t first = at;
    int64_t last = at;
    while (IsRecorded(minutes, first - 1))
        --first;
    while (last + 1 < dayMinutes && IsRecorded(minutes, last + 1))
        ++last;
    // The end is exclusive of the next minute's recordings: rows 600 to 604 give 10:00 to 10:05 on
    // a day without a clock change.
    return {dayStart + first * kCSecPerMinute, dayStart + (last + 1) * kCSecPerMinute};
}

PeriodCheck CheckPeriod(IRecordedIndex& index, const TIME_ZONE_INFORMATION* tz, const CVTime& start,
                        const CVTime& end) {
    PeriodCheck check;
    const std::optional<CVTime> after = index.FrameNear(start, true);
    if (after && *after >= start && *after <= end) {
        check.answered = check.recorded = true;
        return check;
    }
    const std::optional<CVTime> before = index.FrameNear(start, false);
    const bool hasBefore = before && *before < start;
    const bool hasAfter = after && *after > end;
    if (!hasBefore && !hasAfter) {
        // No frame on either side: the day map of the period's first day still tells whether
        // the site holds anything there, or nothing is known.
        CVTime dayStart, dayEnd;
        playback::GetLocalDayZone(start, tz, dayStart, dayEnd);
        std::vector<bool> minutes;
        if (!index.DayMinutes(dayStart, minutes))
            return check;
        check.answered = true;
        // Only the first day's map was fetched, so a longer period is checked up to that day's
        // end.
        const int64_t last = end > dayEnd ? MinuteOfDay(dayStart, dayEnd) : MinuteOfDay(dayStart, end);
        for (int64_t m = MinuteOfDay(dayStart, start); m <= last && !check.recorded; ++m)
            check.recorded = IsRecorded(minutes, m);
        return check;
    }
    check.answered = true;
    // Distances run from the nearer edge. For 10:00 to 10:30, frames at 9:50 and 10:35 are 10 and
    // 5 minutes away, so the later one is taken.
    const bool takeBefore =
        hasBefore && (!hasAfter || CVTime::GetDiffCSec(start, *before) <= CVTime::GetDiffCSec(*after, end));
    check.nearest = RecordedRunAround(index, tz, takeBefore ? *before : *after);
    return check;
}

} // namespace recorded
