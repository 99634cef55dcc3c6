// A site's recorded index for tests, answered as a site answers it from its recordings: the frames
// recorded at the listed times (the nearest on either side of a time, and the recorded minutes of
// a day), or nothing at all for a site that does not say.
#pragma once

#include "source/center/playback/RecordedPeriods.h"

#include <optional>
#include <vector>

namespace testing_support {

class ListedRecordedIndex : public recorded::IRecordedIndex {
public:
    static constexpr size_t kDayMinutes = 1500; // the rows of a site's day map
    std::vector<CVTime> frames;
    bool answersFrames = true;
    bool answersDays = true;

    std::optional<CVTime> FrameNear(const CVTime& time, bool forward) override {
        if (!answersFrames)
            return std::nullopt;
        std::optional<CVTime> best;
        for (const CVTime& f : frames)
            if (forward ? (f >= time && (!best || f < *best)) : (f <= time && (!best || f > *best)))
                best = f;
        return best;
    }
    bool DayMinutes(const CVTime& dayStart, std::vector<bool>& minutes) override {
        if (!answersDays)
            return false;
        minutes.assign(kDayMinutes, false);
        for (const CVTime& f : frames) {
            const int64_t row = CVTime::GetDiffCSec(f, dayStart) / recorded::kCSecPerMinute;
            if (row >= 0 && row < static_cast<int64_t>(kDayMinutes))
                minutes[static_cast<size_t>(row)] = true;
        }
        return true;
    }
};

} // namespace testing_support
