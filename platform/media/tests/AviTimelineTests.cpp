// The time line of an AVI part: pictures at 30 a second, frames placed by their time, pauses cut
// in gap-compressing mode and the stop time that the cuts shorten.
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

TEST(AviTimeline, APauseAboveTheThresholdIsCutToOneSecondAndShortensTheStop) {
    const int64_t stop = 60 * kSecond;
    const PartRun run = Play({0, kSecond, 11 * kSecond}, true, 2 * kSecond, stop);
    // The frame after the 10-s pause is shown at once: 11 s (pause plus one second) are cut.
    EXPECT_EQ(run.shownAt[2], run.shownAt[1] + 1);
    EXPECT_EQ(run.finalStop, stop - 11 * kSecond);
    EXPECT_EQ(run.samples, (stop - 11 * kSecond + kFramePeriod - 1) / kFramePeriod);
}

TEST(AviTimeline, RealTimingKeepsEveryPause) {
    const PartRun run = Play({0, kSecond, 11 * kSecond}, false, 2 * kSecond, 20 * kSecond);
    EXPECT_EQ(run.shownAt[2], 11 * kSecond / kFramePeriod + 1);
    EXPECT_EQ(run.finalStop, 20 * kSecond);
}

TEST(AviTimeline, CutsAreTakenOffTheStopOnceAndAudioFollowsTheCut) {
    AviTimeline tl(30 * kSecond, true, 3 * kSecond);
    tl.PlaceFrame(5 * kSecond); // a lead-in of 5 s before the first frame is a pause too
    EXPECT_EQ(tl.CutTotal(), 6 * kSecond);
    EXPECT_EQ(tl.AudioBlockEnd(), -kSecond);
    EXPECT_EQ(tl.AudioBlockStart(), -2 * kSecond);
    tl.FrameShown();
    tl.EndSample();
    tl.TakeCutOffStop();
    tl.TakeCutOffStop();
    EXPECT_EQ(tl.StopTime(), 24 * kSecond);
    tl.PlaceFrame(7 * kSecond); // 2 s: kept
    EXPECT_EQ(tl.CutTotal(), 6 * kSecond);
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
