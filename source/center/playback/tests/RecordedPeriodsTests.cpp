// Where a site has recordings, from what its index answers: the latest recorded minute before a
// time, and whether a period holds a recording, or which recorded run lies nearest to it. The
// index here answers from a list of frame times, as a site's does from its store.
#include "source/center/playback/RecordedPeriods.h"

#include "source/center/playback/PlaybackTime.h"
#include "testing/ListedRecordedIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using recorded::Period;
using recorded::PeriodCheck;

using ListedIndex = testing_support::ListedRecordedIndex;

// The site's clock is UTC here: its local minutes are the values' own.
const TIME_ZONE_INFORMATION kUtc{};

CVTime At(int day, int hour, int minute, int second = 0) {
    return CVTime(2024, 5, day, hour, minute, second, 0);
}

// Two recorded runs on 6 May: 10:00-10:02 (frames every 20 s) and 14:30 alone; one on 7 May at
// 00:00-00:01 and one on 5 May at 23:59.
ListedIndex TwoDays() {
    ListedIndex index;
    for (int m = 0; m < 3; ++m)
        for (int s : {0, 20, 40})
            index.frames.push_back(At(6, 10, m, s));
    index.frames.push_back(At(6, 14, 30, 10));
    index.frames.push_back(At(7, 0, 0, 5));
    index.frames.push_back(At(7, 0, 1, 5));
    index.frames.push_back(At(5, 23, 59, 50));
    std::sort(index.frames.begin(), index.frames.end());
    return index;
}

TEST(RecordedPeriodsTest, TheLatestRecordedMinuteBeforeATime) {
    ListedIndex index = TwoDays();
    EXPECT_EQ(recorded::LatestMinute(index, At(6, 12, 0)), At(6, 10, 2)) << "the run's last minute";
    EXPECT_EQ(recorded::LatestMinute(index, At(6, 10, 1, 30)), At(6, 10, 1)) << "within the run";
    EXPECT_EQ(recorded::LatestMinute(index, At(30, 8, 0)), At(7, 0, 1)) << "days later";
    EXPECT_FALSE(recorded::LatestMinute(index, At(5, 23, 59, 0))) << "nothing recorded before";
    index.answersFrames = false;
    EXPECT_FALSE(recorded::LatestMinute(index, At(6, 12, 0))) << "a site that does not say";
}

TEST(RecordedPeriodsTest, APeriodHoldsARecordingOrNamesTheNearestRun) {
    struct Case {
        const char* what;
        CVTime start, end;
        bool recorded;
        std::optional<Period> nearest;
    } cases[] = {
        {"a recorded minute", At(6, 10, 1), At(6, 10, 2), true, std::nullopt},
        {"a frame at the period's end", At(6, 14, 29, 10), At(6, 14, 30, 10), true, std::nullopt},
        {"the run before is nearer", At(6, 11, 0), At(6, 11, 1), false, Period{At(6, 10, 0), At(6, 10, 3)}},
        {"the run after is nearer", At(6, 14, 0), At(6, 14, 1), false, Period{At(6, 14, 30), At(6, 14, 31)}},
        {"the run after ends at midnight", At(5, 12, 0), At(5, 12, 1), false,
         Period{At(5, 23, 59), At(6, 0, 0)}},
        {"the night's run, on its own day", At(6, 23, 0), At(6, 23, 1), false,
         Period{At(7, 0, 0), At(7, 0, 2)}},
        {"only a run before", At(8, 9, 0), At(8, 9, 1), false, Period{At(7, 0, 0), At(7, 0, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListedIndex index = TwoDays();
        const PeriodCheck check = recorded::CheckPeriod(index, &kUtc, c.start, c.end);
        EXPECT_TRUE(check.answered);
        EXPECT_EQ(check.recorded, c.recorded);
        ASSERT_EQ(check.nearest.has_value(), c.nearest.has_value());
        if (c.nearest) {
            EXPECT_EQ(check.nearest->start, c.nearest->start);
            EXPECT_EQ(check.nearest->end, c.nearest->end);
        }
    }
}

// The nearer run is named: the gaps from the period's start back and from its end on.
TEST(RecordedPeriodsTest, TheCloserRunWinsAndATieGoesToTheEarlierOne) {
    ListedIndex index;
    index.frames = {At(6, 10, 0), At(6, 12, 0)};
    const PeriodCheck tie = recorded::CheckPeriod(index, &kUtc, At(6, 11, 0), At(6, 11, 0));
    ASSERT_TRUE(tie.nearest);
    EXPECT_EQ(tie.nearest->start, At(6, 10, 0));
    const PeriodCheck later = recorded::CheckPeriod(index, &kUtc, At(6, 11, 30), At(6, 11, 31));
    ASSERT_TRUE(later.nearest);
    EXPECT_EQ(later.nearest->start, At(6, 12, 0));
}

// Without a frame on either side the day map still tells; without that nothing is known.
TEST(RecordedPeriodsTest, ASiteWithNothingOrThatSaysNothing) {
    ListedIndex empty;
    const PeriodCheck none = recorded::CheckPeriod(empty, &kUtc, At(6, 11, 0), At(6, 11, 1));
    EXPECT_TRUE(none.answered);
    EXPECT_FALSE(none.recorded);
    EXPECT_FALSE(none.nearest);

    ListedIndex silent = TwoDays();
    silent.answersFrames = false;
    silent.answersDays = false;
    EXPECT_FALSE(recorded::CheckPeriod(silent, &kUtc, At(6, 11, 0), At(6, 11, 1)).answered);

    // Frames are not found, but the day map shows the period's minutes recorded.
    ListedIndex mapOnly = TwoDays();
    mapOnly.answersFrames = false;
    const PeriodCheck byMap = recorded::CheckPeriod(mapOnly, &kUtc, At(6, 10, 2), At(6, 10, 3));
    EXPECT_TRUE(byMap.answered);
    EXPECT_TRUE(byMap.recorded);
    EXPECT_FALSE(recorded::CheckPeriod(mapOnly, &kUtc, At(6, 10, 3), At(6, 10, 4)).recorded);

    // The day map cannot be had: the run is the frame's minute alone.
    ListedIndex noDays = TwoDays();
    noDays.answersDays = false;
    const PeriodCheck minuteOnly = recorded::CheckPeriod(noDays, &kUtc, At(6, 11, 0), At(6, 11, 1));
    ASSERT_TRUE(minuteOnly.nearest);
    EXPECT_EQ(minuteOnly.nearest->start, At(6, 10, 2));
    EXPECT_EQ(minuteOnly.nearest->end, At(6, 10, 3));
}

// The site's local day decides where a run stops. In a zone with daylight saving, 6 May's local
// day starts at 23:00 of 5 May's standard time: a run from 22:58 to 23:01 standard time splits
// there.
TEST(RecordedPeriodsTest, ARunEndsAtTheSitesLocalMidnight) {
    TIME_ZONE_INFORMATION daylight{};
    daylight.StandardDate = SYSTEMTIME{0, 11, 0, 1, 2, 0, 0, 0}; // first Sunday of November, 2:00
    daylight.DaylightDate = SYSTEMTIME{0, 3, 0, 2, 2, 0, 0, 0};  // second Sunday of March, 2:00
    daylight.DaylightBias = -60;
    ListedIndex index;
    for (int m : {58, 59})
        index.frames.push_back(At(5, 22, m));
    for (int m : {0, 1})
        index.frames.push_back(At(5, 23, m));
    CVTime dayStart, dayEnd;
    playback::GetLocalDayZone(At(5, 23, 0), &daylight, dayStart, dayEnd);
    ASSERT_EQ(dayStart, At(5, 23, 0)) << "local midnight of 6 May";
    const PeriodCheck check = recorded::CheckPeriod(index, &daylight, At(5, 20, 0), At(5, 20, 1));
    ASSERT_TRUE(check.nearest);
    EXPECT_EQ(check.nearest->start, At(5, 22, 58));
    EXPECT_EQ(check.nearest->end, At(5, 23, 0)) << "to the local midnight";
}

} // namespace
