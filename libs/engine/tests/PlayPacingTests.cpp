#include "libs/engine/PlayAudio2.h"
#include "libs/engine/PlayTimeSyncManager2.h"
#include "libs/engine/tests/PlayFrameSupport.h"
#include "platform/base/Clock.h"
#include "platform/storerecords/SIBoxFrameID.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace play_test;

namespace {

constexpr uint32_t kDay = 739000;
constexpr uint32_t kMidnight = 8640000;

struct ManualClock {
    ManualClock() { plat::manual_clock::Enable(5000, std::chrono::system_clock::time_point{}); }
    ~ManualClock() { plat::manual_clock::Disable(); }
};

// The output side of a playback thread, without a device: each sound handed to it is heard for
// one second by the tick count, one after another from Start.
class FakeAudioOut : public CPlayAudio2 {
public:
    using CPlayAudio2::PutFrame;

    long AttachOutput(IAudioOutputWindow*) override { return 0; }
    long Reset() override { return 0; }
    long Stop() override { return 0; }
    long Pause() override { return 0; }
    long Resume() override { return 0; }
    long PutFrame(CVFrame2* frame) override {
        sounds.push_back(frame->GetIndex()->FrameID);
        return 0;
    }
    long GetFrameGap(CSIBoxFrameID*, int*) override { return 1; }
    int IsVideoAhead(CSIBoxFrameID*) override { return 0; }
    int CompareFrameRange(CSIBoxFrameID*) override { return 3; }
    long GetState() override { return state; }
    long GetBufferedCount() override { return static_cast<long>(sounds.size()); }
    int IsBufferCreated() override { return collecting; }
    tagBOX_FRAMEID2* GetAudioFrameID() override {
        if (!started)
            return nullptr;
        const size_t block = (plat::GetTickCount() - startTick) / 1000;
        if (block >= sounds.size())
            return nullptr;
        heard = sounds[block];
        return &heard;
    }

    void Start() {
        started = true;
        startTick = plat::GetTickCount();
        state = kStatePlaying;
    }

    std::vector<tagBOX_FRAMEID2> sounds;
    tagBOX_FRAMEID2 heard{};
    bool started = false;
    uint32_t startTick = 0;
    long state = kStatePlaying;
    int collecting = 0;
};

// Queues frames every 10 hundredths from (day, cspd), one with sound every second, plays them
// out as a playback thread does (take the oldest, wait until it is due, 1 ms turns) and answers
// the tick, relative to the start of the sound, at which each frame was released.
std::vector<uint32_t> PlayOut(uint32_t day, uint32_t cspd, int frames) {
    FakeAudioOut out;
    for (int i = 0; i < frames; ++i) {
        uint32_t d = day, t = cspd + 10u * i;
        if (t >= kMidnight) {
            ++d;
            t -= kMidnight;
        }
        const long rc = out.PutFrame(MakePlayFrame(d, t, i % 10 == 0), 1);
        EXPECT_TRUE(rc == BUF_OK || rc == PLAY_ERR_AUDIO_FULL) << i << " " << rc;
    }
    out.Start();
    std::vector<uint32_t> released;
    CVFrame2* f = nullptr;
    while (out.GetFrame(&f) == BUF_OK) {
        int turns = 0;
        while (!out.IsFrameDisplay(f->GetIndex()->FrameID) && turns++ < 10000)
            plat::manual_clock::Advance(1);
        released.push_back(plat::GetTickCount() - out.startTick);
        CBufferPlay2::DeleteFrame(f);
    }
    return released;
}

} // namespace

TEST(PlayPacing, RangeStartsOneSecondBeforeTheAudioFrame) {
    struct Case {
        tagBOX_FRAMEID2 audio;
        tagBOX_FRAMEID2 start;
    };
    const Case cases[] = {
        {Id(kDay, 150, 3), Id(kDay, 50, 3)},
        {Id(kDay, 100, 0), Id(kDay, 0, 0)},
        // Just after midnight the start borrows the day before, camera kept.
        {Id(kDay, 30, 7), Id(kDay - 1, kMidnight - 70, 7)},
        {Id(kDay, 0, 15), Id(kDay - 1, kMidnight - 100, 15)},
    };
    for (const Case& c : cases) {
        const tagBOX_FRAMEID2 got = CPlayTimeSyncManager2::RangeStartBefore(c.audio);
        EXPECT_EQ(got.dwDayCamera, c.start.dwDayCamera);
        EXPECT_EQ(got.dwCSecPDay, c.start.dwCSecPDay);
    }
}

// A frame 50 hundredths after the reference is held until 500 ms have passed; frames at or
// before the reference are shown at once; without ranges or sound every frame is due.
TEST(PlayPacing, FramesWaitForTheirRecordedSpacing) {
    ManualClock clock;
    CPlayTimeSyncManager2 sync;
    tagBOX_FRAMEID2 audio = Id(kDay, 1000);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1050), &audio), 1); // nothing noted yet
    sync.AddFrameInfo(Id(kDay, 1000), true);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1000), nullptr), 1);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1000), &audio), 1); // reference taken
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 990), &audio), 1);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1050), &audio), 0);
    plat::manual_clock::Advance(499);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1050), &audio), 0);
    plat::manual_clock::Advance(1);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1050), &audio), 1);
    EXPECT_EQ(sync.FrameRangeCompare(nullptr, &audio), 3);
    EXPECT_EQ(sync.FrameRangeCompare(&audio, &audio), 3);
}

// After a pause the owner restarts the clock: the next frame becomes the reference and the
// frames after it keep their spacing from the moment play resumed.
TEST(PlayPacing, ResumeRestartsFromTheNextFrame) {
    ManualClock clock;
    CPlayTimeSyncManager2 sync;
    tagBOX_FRAMEID2 audio = Id(kDay, 0);
    sync.AddFrameInfo(Id(kDay, 0), true);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 0), &audio), 1);
    plat::manual_clock::Advance(100);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 10), &audio), 1);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 20), &audio), 0);
    plat::manual_clock::Advance(5000); // paused
    sync.UpdateStartTickCount();
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 20), &audio), 1);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 30), &audio), 0);
    plat::manual_clock::Advance(100);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 30), &audio), 1);
    sync.Release();
    EXPECT_EQ(sync.GetRangeInPlay(), nullptr);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 900), &audio), 1);
}

// When the sound moves on to its next block, the next range paces from its own start: a sound
// heard faster than the clock (a speed change) brings the video along with it.
TEST(PlayPacing, NextSoundBlockTakesTheNextRange) {
    ManualClock clock;
    CPlayTimeSyncManager2 sync;
    for (uint32_t t = 0; t <= 300; t += 10)
        sync.AddFrameInfo(Id(kDay, 1000 + t), t % 100 == 0);
    EXPECT_EQ(sync.GetRangeCount(), 4);
    tagBOX_FRAMEID2 a0 = Id(kDay, 1000), a1 = Id(kDay, 1100);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1000), &a0), 1);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1040), &a0), 0);
    plat::manual_clock::Advance(200);
    // The sound has moved on after 200 ms: the second range (from 900, a second before the
    // first sound, to 1100) takes over, and 1040 lies 140 hundredths into it.
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1040), &a1), 0);
    ASSERT_NE(sync.GetRangeInPlay(), nullptr);
    EXPECT_EQ(sync.GetRangeInPlay()->start.dwCSecPDay, 900u);
    EXPECT_EQ(sync.GetRangeInPlay()->end.dwCSecPDay, 1100u);
    plat::manual_clock::Advance(1399);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1040), &a1), 0);
    plat::manual_clock::Advance(1);
    EXPECT_EQ(sync.IsOverCurrentFrameTime(Id(kDay, 1040), &a1), 1);
}

// Nine finished ranges wait at most; the tenth is dropped.
TEST(PlayPacing, RangeQueueIsBounded) {
    CPlayTimeSyncManager2 sync;
    for (uint32_t k = 0; k < 12; ++k)
        sync.AddFrameInfo(Id(kDay, 1000 + 100 * k), true);
    EXPECT_EQ(sync.GetRangeCount(), CPlayTimeSyncManager2::kRangeLimit);
}

// Ten frames a second with a second of sound on every tenth: the first range shows its frames
// at their recorded spacing; from the second sound block on, every frame is shown at its
// spacing with one fixed delay behind the sound, so video and sound never drift apart. Once
// the eight seconds of sound are over, what is left is shown at once.
TEST(PlayPacing, SoundKeepsItsVideo) {
    ManualClock clock;
    const std::vector<uint32_t> released = PlayOut(kDay, 3600000, 80);
    ASSERT_EQ(released.size(), 80u);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(released[i], 100 * i) << i;
    for (uint32_t i = 10; i < 60; ++i)
        EXPECT_EQ(released[i], 100 * i + 2000) << i;
    for (uint32_t i = 60; i < 80; ++i)
        EXPECT_EQ(released[i], 8000u) << i;
}

// The same across midnight: the range after the sound at 00:00:00.00 starts on the day before,
// so the frames after midnight keep their spacing instead of rushing out.
TEST(PlayPacing, MidnightKeepsThePace) {
    ManualClock clock;
    const std::vector<uint32_t> released = PlayOut(kDay, kMidnight - 300, 80);
    ASSERT_EQ(released.size(), 80u);
    for (uint32_t i = 10; i < 60; ++i)
        EXPECT_EQ(released[i], 100 * i + 2000) << i;
}

// The audio side hands each sound to the output, queues every frame, and answers 3208 while the
// output is stopped and has not begun.
TEST(PlayAudio, QueuesFramesAndHandsOnTheirSound) {
    ManualClock clock;
    FakeAudioOut out;
    EXPECT_EQ(out.IsAudioBufferFull(), 0);
    EXPECT_EQ(out.PutFrame(MakePlayFrame(kDay, 0, true), 1), BUF_OK);
    EXPECT_EQ(out.PutFrame(MakePlayFrame(kDay, 10, true), 0), BUF_OK); // sound not wanted
    EXPECT_EQ(out.PutFrame(MakePlayFrame(kDay, 20, false), 1), BUF_OK);
    EXPECT_EQ(out.sounds.size(), 1u);
    ASSERT_NE(out.GetQueue(), nullptr);
    EXPECT_EQ(out.GetQueue()->GetMaxItemCount(), CPlayAudio2::kQueueMaximum + 1);
    out.state = CPlayAudio2::kStateStopped;
    EXPECT_EQ(out.PutFrame(MakePlayFrame(kDay, 30, false), 1), PLAY_ERR_OUTPUT_STOPPED);
    EXPECT_EQ(out.GetQueue()->GetItemCount(), 4); // 3208: the frame is queued
    out.collecting = 1;
    EXPECT_EQ(out.PutFrame(MakePlayFrame(kDay, 40, false), 1), BUF_OK);
    EXPECT_EQ(out.PutFrame(nullptr, 1), BUF_ERR_NULL);

    const tagBOX_FRAMEID2 shown = Id(kDay, 20);
    out.SetCurVideoPlayBoxFrameID(nullptr);
    EXPECT_EQ(out.GetCurVideoPlayBoxFrameID(), nullptr);
    out.SetCurVideoPlayBoxFrameID(&shown);
    ASSERT_NE(out.GetCurVideoPlayBoxFrameID(), nullptr);
    EXPECT_EQ(out.GetCurVideoPlayBoxFrameID()->dwCSecPDay, 20u);

    // A queue that holds frames is dropped by the first-play check, with the shown id.
    EXPECT_EQ(out.IsAudioStopFirstPlay(), 1);
    EXPECT_EQ(out.GetQueue(), nullptr);
    EXPECT_EQ(out.GetCurVideoPlayBoxFrameID(), nullptr);
    EXPECT_EQ(out.IsAudioStopFirstPlay(), 0);
    CVFrame2* f = nullptr;
    EXPECT_EQ(out.GetFrame(&f), BUF_ERR_NOT_CREATED);
    EXPECT_EQ(f, nullptr);
    // The next frame starts queue and clock afresh.
    EXPECT_EQ(out.PutFrame(MakePlayFrame(kDay, 50, false), 1), BUF_OK);
    out.ReleaseCurVideoPlayBoxFrameID();
    EXPECT_EQ(out.GetQueue(), nullptr);
}
