// The time line of an AVI part: pictures at 30 a second, frames placed by their time, pauses cut
// in gap-compressing mode and the stop time that the cuts shorten.
#include "platform/media/AviPartPlan.h"
#include "platform/media/AviTimeline.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat::media;

namespace {

constexpr int64_t kSecond = kUnitsPerSecond;

// Runs a part over frames at the given positions and answers, for each frame, the index of the
// sample that showed it (-1: never shown before the part ended).
struct PartRun {
    std::vector<int64_t> shownAt;
    int64_t samples = 0;
    int64_t finalStop = 0;
};

PartRun Play(const std::vector<int64_t>& positions, bool compress, int64_t threshold, int64_t stop) {
    AviTimeline tl(stop, compress, threshold);
    PartRun run;
    run.shownAt.assign(positions.size(), -1);
    size_t next = 0;
    size_t current = 0;
    for (int guard = 0; guard < 100000 && !tl.IsTimeUsedUp(); ++guard) {
        if (!tl.IsFirstSample())
            tl.TakeCutOffStop();
        if (tl.WantsFrame() && next < positions.size()) {
            current = next++;
            tl.PlaceFrame(positions[current]);
        }
        // The first sample always carries the first frame's picture.
        if (tl.IsFirstSample() || tl.IsFrameDue()) {
            if (!tl.WantsFrame()) {
                run.shownAt[current] = tl.SampleIndex();
                tl.FrameShown();
            }
        }
        tl.EndSample();
    }
    run.samples = tl.SampleIndex();
    run.finalStop = tl.StopTime();
    return run;
}

} // namespace

TEST(AviTimeline, FramesHalfASecondApartGoIntoTheFirstSampleThatReachesThem) {
    for (const bool compress : {false, true}) {
        const PartRun run =
            Play({0, kSecond / 2, kSecond, 3 * kSecond / 2}, compress, 2 * kSecond, 3 * kSecond);
        // 0.5 s is 15 periods of 333,333 units and a little: the sample after 15 reaches it.
        EXPECT_EQ(run.shownAt, (std::vector<int64_t>{0, 16, 31, 46})) << compress;
        EXPECT_EQ(run.samples, 91) << compress; // 3 s at 30 a second, rounded up to a whole sample
    }
}

TEST(AviTimeline, APauseAboveTheThresholdIsCutOutAndShortensTheStopByIt) {
    const int64_t stop = 60 * kSecond;
    const PartRun run = Play({0, kSecond, 11 * kSecond}, true, 2 * kSecond, stop);
    // The frame after the 10-s pause follows at once, in the sample after the frame before it.
    EXPECT_EQ(run.shownAt[1], 31);
    EXPECT_EQ(run.shownAt[2], 32);
    // Cut: from where the time line stood (32 samples) to the frame.
    const int64_t cut = 11 * kSecond - 32 * kFramePeriod;
    EXPECT_EQ(run.finalStop, stop - cut);
    EXPECT_EQ(run.samples, (stop - cut + kFramePeriod - 1) / kFramePeriod);
}

TEST(AviTimeline, ManyLongPausesStillEndThePartAfterItsLastFrame) {
    // A frame every 30 s for an hour: every pause is cut, and the part ends only after the frame at
    // its very end has been shown (the cut it made is taken off one sample later).
    std::vector<int64_t> positions;
    for (int i = 1; i <= 120; ++i)
        positions.push_back(i * 30 * kSecond);
    const PartRun run = Play(positions, true, 3 * kSecond, 3600 * kSecond);
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(run.shownAt[i], static_cast<int64_t>(i)) << i;
    EXPECT_EQ(run.samples, 121);
}

TEST(AviTimeline, RealTimingKeepsEveryPause) {
    const PartRun run = Play({0, kSecond, 11 * kSecond}, false, 2 * kSecond, 20 * kSecond);
    EXPECT_EQ(run.shownAt[2], 11 * kSecond / kFramePeriod + 1);
    EXPECT_EQ(run.finalStop, 20 * kSecond);
}

TEST(AviTimeline, CutsAreTakenOffTheStopOnceAndAudioFollowsTheCut) {
    AviTimeline tl(30 * kSecond, true, 3 * kSecond);
    tl.PlaceFrame(5 * kSecond); // a lead-in of 5 s before the first frame is a pause too
    EXPECT_EQ(tl.CutTotal(), 5 * kSecond);
    EXPECT_TRUE(tl.IsFrameDue());
    EXPECT_EQ(tl.AudioBlockEnd(), 0);
    EXPECT_EQ(tl.AudioBlockStart(), -kSecond);
    tl.FrameShown();
    tl.EndSample();
    tl.TakeCutOffStop();
    tl.TakeCutOffStop();
    EXPECT_EQ(tl.StopTime(), 25 * kSecond);
    tl.PlaceFrame(7 * kSecond); // 2 s: kept
    EXPECT_EQ(tl.CutTotal(), 5 * kSecond);
    EXPECT_FALSE(tl.IsFrameDue());
    EXPECT_EQ(tl.PendingCut(), 0);
}

TEST(AviTimeline, APartWithoutLengthIsUsedUpAtOnce) {
    EXPECT_TRUE(AviTimeline(0, true, kSecond).IsTimeUsedUp());
    EXPECT_TRUE(AviTimeline(-5, false, kSecond).IsTimeUsedUp());
    AviTimeline tl(kFramePeriod, false, kSecond);
    EXPECT_FALSE(tl.IsTimeUsedUp());
    tl.EndSample();
    EXPECT_TRUE(tl.IsTimeUsedUp());
}

TEST(AviPartPlan, RangesAreCutIntoPartsOfWholeMinutes) {
    struct Case {
        int64_t seconds;
        int split;
        int64_t parts;
        int64_t lastLength;
    };
    const Case cases[] = {
        {12 * 60, 5, 3, 2 * 60}, // 0-5, 5-10 and 10-12 minutes
        {45, 5, 0, 0},           // under a minute: no part
        {59, 1, 0, 0},
        {61 * 60, 60, 2, 60},         // the second part covers the last minute
        {10 * 60 + 30, 5, 2, 5 * 60}, // 10.5 minutes are 10 whole minutes: the rest is not made
        {3600, 0, 0, 0},              // a split of 0 is refused
        {3600, AviPartPlan::kMaxSplitMinutes, 1, 3600},
        {3600, AviPartPlan::kMaxSplitMinutes + 1, 0, 0}, // a part beyond the longest is refused
    };
    for (const Case& c : cases) {
        const AviPartPlan plan(1000, 1000 + c.seconds, c.split);
        EXPECT_EQ(plan.IsValid(), c.split > 0 && c.split <= AviPartPlan::kMaxSplitMinutes);
        ASSERT_EQ(plan.PartCount(), c.parts) << c.seconds << "/" << c.split;
        if (c.parts > 0) {
            EXPECT_EQ(plan.PartStart(0), 1000);
            EXPECT_EQ(plan.PartEnd(c.parts - 1) - plan.PartStart(c.parts - 1), c.lastLength) << c.seconds;
        }
    }
}

TEST(AviPartPlan, CalendarSecondsAndTimesRoundTrip) {
    const SYSTEMTIME t{2024, 2, 4, 29, 23, 59, 58, 0};
    const int64_t s = CalendarSeconds(t);
    const SYSTEMTIME back = CalendarTime(s + 3);
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 3);
    EXPECT_EQ(back.wDay, 1);
    EXPECT_EQ(back.wHour, 0);
    EXPECT_EQ(back.wMinute, 0);
    EXPECT_EQ(back.wSecond, 1);
    EXPECT_EQ(CalendarSeconds(SYSTEMTIME{1970, 1, 4, 1, 0, 0, 0, 0}), 0);
}

// A frame's place on a part's time line, from the part's start: milliseconds counted, and a clock
// decades off (a site clock that reset itself) held at a century either way instead of overflowing.
TEST(AviPartTime, UnitsSinceThePartsStartHoldDecadesOffClocks) {
    const auto at = [](WORD year, WORD second, WORD ms) {
        SYSTEMTIME t{};
        t.wYear = year;
        t.wMonth = 3;
        t.wDay = 13;
        t.wHour = 10;
        t.wSecond = second;
        t.wMilliseconds = ms;
        return t;
    };
    constexpr int64_t kCentury = int64_t{100} * 366 * 86400 * plat::media::kUnitsPerSecond;
    const struct {
        SYSTEMTIME start, time;
        int64_t units;
    } cases[] = {
        {at(2024, 0, 0), at(2024, 1, 500), 15'000'000},
        {at(2024, 1, 500), at(2024, 0, 0), -15'000'000},
        {at(2024, 0, 0), at(1980, 0, 0), int64_t{-16071} * 86400 * plat::media::kUnitsPerSecond},
        {at(1950, 0, 0), at(2070, 0, 0), kCentury},
        {at(2070, 0, 0), at(1950, 0, 999), -kCentury + 9'990'000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::media::UnitsSince(c.start, c.time), c.units)
            << c.start.wYear << " to " << c.time.wYear;
    EXPECT_EQ(plat::media::SpanUnits(60, 250), 602'500'000);
}
