// The playback threads with their loops running: a local store played to its end through the
// engine's reader, a site request that stalls ended by a stop request, so the thread stops and
// exits within its bound, and a frame a step shows after a new time was chosen.
#include "platform/base/Event.h"
#include "platform/storerecords/VIFManager.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/SearchSourceKinds.h"
#include "source/center/playback/ThreadPlayBoxUnit.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/playback/tests/PlaybackFixtures.h"
#include "source/center/playback/tests/RemoteSiteFakes.h"
#include "testing/IdlePlayThread.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

constexpr uint32_t kBoundMs = 10000;
const CVTime kStart{2024, 5, 6, 10, 0, 0, 0};

// A main window that signals once it was shown a number of pictures.
class CountingOwner : public playtest::RecordingOwner {
public:
    void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) override {
        RecordingOwner::ShowFrame(slot, picture);
        if (ShownCount() >= wanted)
            enough.Set();
    }
    size_t wanted = 0;
    plat::Event enough{true};
};

// A site whose time look-up waits until the request is stopped.
class StallingSite : public playtest::StoreSite {
public:
    using StoreSite::StoreSite;
    long GetFrameIdAtTime(const CVTime&, long, long, CVTime*, long*, long*, long*, CSIBoxFrameID*) override {
        entered.Set();
        stop.Wait(kBoundMs);
        return kFailed;
    }
    void SetRequestStop(int s) override {
        if (s)
            stop.Set();
        else
            stop.Reset();
    }
    plat::Event entered{true};
    plat::Event stop{true};
};

// A thread whose searched-frame step waits until the test lets it go on, then reports the frame of
// the time the step began at to the playback part, as the site's thread does with a frame that
// came late.
class LateFrameThread : public testing_support::IdlePlayThread {
public:
    LateFrameThread(CPlaybackPart& part, const CVTime& frame) : m_part(part), m_frame(frame) {
        m_pSiteInfo = std::make_unique<CVIFManager>();
        m_bReadController = 1;
    }
    ~LateFrameThread() override { EndThread(); }
    long DisplayFrameQuillaSearch() override {
        entered.Set();
        goOn.Wait(kBoundMs);
        followed = m_part.FollowFrame(m_frame, 0);
        reported.Set();
        return 0;
    }
    long IdleStopped() override { return Idle(); }
    long IdlePaused() override { return Idle(); }
    void Exit() override { CVThreadPlay::Exit(); }

    plat::Event entered{true};
    plat::Event goOn{true};
    plat::Event reported{true};
    CPlaybackPart::FrameTime followed;

private:
    static long Idle() {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
    CPlaybackPart& m_part;
    const CVTime m_frame;
};

TEST(ThreadLoopTest, BoxUnitThreadPlaysABackupFolderToItsEnd) {
    testing_support::TempStation station;
    fakesite::RecordedStore store;
    fakesite::RecordedStore::Plan plan;
    plan.folder = station.Root() / "backup";
    plan.minutes = 1;
    ASSERT_TRUE(store.Build(plan));
    const size_t recorded = store.Headers(1).size() + store.Headers(2).size();
    CountingOwner owner;
    owner.wanted = recorded;
    CVIFManager info;
    CThreadPlayBoxUnit thread(owner.Outlets(), plan.folder.string(), GUID{}, &info);
    ASSERT_TRUE(thread.IsReadControllerCreate());
    // The minute plays at once: its pace is not what these tests look at.
    thread.SetPaceClock(playtest::InstantPaceClock());
    thread.SetCameraSelect(0xFFFF);
    thread.SetPlayStartTime(kStart);
    ASSERT_TRUE(thread.CreateVThread());
    thread.SetPlayStatus(PLAY_FORWARD);
    ASSERT_EQ(owner.enough.Wait(kBoundMs), plat::kWaitObject0);
    thread.Exit();
    EXPECT_EQ(thread.ThreadWait(kBoundMs), plat::kWaitObject0);
    const auto shown = owner.TakeShown();
    ASSERT_EQ(shown.size(), recorded);
    EXPECT_EQ(shown.front().time, kStart);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_LE(shown[i - 1].time, shown[i].time) << i;
    EXPECT_EQ(shown.front().local.wHour, 10);
}

// The playback part wires the threads it makes: their pictures go to the cells' sink it was given,
// their times to the part itself, which tells the window what moved.
TEST(ThreadLoopTest, ThePartsThreadShowsInItsCellsAndReportsItsTimeToThePart) {
    testing_support::TempStation station;
    fakesite::RecordedStore store;
    fakesite::RecordedStore::Plan plan;
    plan.folder = station.Root() / "backup";
    plan.minutes = 1;
    ASSERT_TRUE(store.Build(plan));
    CountingOwner cells; // only its picture sink is given to the part
    cells.wanted = store.Headers(1).size() + store.Headers(2).size();
    std::mutex noticeLock;
    std::vector<CPlaybackPart::FrameTime> notices;
    const CVIFManager info;
    CPlaybackPart part(nullptr);
    part.Connect(nullptr, &cells, [&](const CPlaybackPart::FrameTime& moved) {
        std::lock_guard guard(noticeLock);
        notices.push_back(moved);
    });
    std::unique_ptr<CVThreadPlay> made =
        part.MakeLocal(search_source::kKindBackup, plan.folder.string(), GUID{}, info);
    auto* pictures = dynamic_cast<CThreadPlayPictures*>(made.get());
    ASSERT_NE(pictures, nullptr);
    ASSERT_TRUE(made->IsReadControllerCreate());
    pictures->SetPaceClock(playtest::InstantPaceClock());
    CVThreadPlay* thread = part.Take(std::move(made));
    part.SetPlayTime(kStart);
    thread->SetCameraSelect(0xFFFF);
    thread->SetPlayStartTime(kStart);
    ASSERT_TRUE(thread->CreateVThread());
    thread->SetPlayStatus(PLAY_FORWARD);
    ASSERT_EQ(cells.enough.Wait(kBoundMs), plat::kWaitObject0);
    part.End();

    const auto shown = cells.TakeShown();
    ASSERT_EQ(shown.size(), cells.wanted);
    for (const LiveCellSlot& slot : cells.slots)
        EXPECT_EQ(slot.site, -1) << "a played picture has no site";
    // The part's play time followed the pictures, and the window was told that it moved.
    EXPECT_EQ(part.PlayTime(), shown.back().time);
    std::lock_guard guard(noticeLock);
    ASSERT_FALSE(notices.empty());
    EXPECT_TRUE(notices.back().moved);
    EXPECT_FALSE(notices.back().panelTime) << "no search panel follows";
}

TEST(ThreadLoopTest, TheWindowReadsTheWatermarkResultsWhileTheThreadPlays) {
    testing_support::TempStation station;
    fakesite::RecordedStore store;
    fakesite::RecordedStore::Plan plan;
    plan.folder = station.Root() / "backup";
    plan.minutes = 1;
    ASSERT_TRUE(store.Build(plan));
    CountingOwner owner;
    owner.wanted = store.Headers(1).size() + store.Headers(2).size();
    CVIFManager info;
    CThreadPlayBoxUnit thread(owner.Outlets(), plan.folder.string(), GUID{}, &info);
    ASSERT_TRUE(thread.IsReadControllerCreate());
    // The minute plays at once: its pace is not what these tests look at.
    thread.SetPaceClock(playtest::InstantPaceClock());
    thread.SetCameraSelect(0xFFFF);
    thread.SetPlayStartTime(kStart);
    thread.SetWaterMarkCheck(true);
    ASSERT_TRUE(thread.CreateVThread());
    // The window paints on its own thread and asks for every camera's result as it goes.
    std::atomic<bool> painting{true};
    std::atomic<int> checked{0};
    std::thread painter([&] {
        while (painting.load()) {
            for (int c = 0; c < CVThreadPlay::kCameras; ++c)
                checked += thread.GetWaterMarkStatus(c) != CVThreadPlay::kWaterMarkOff ? 1 : 0;
        }
    });
    thread.SetPlayStatus(PLAY_FORWARD);
    const bool played = owner.enough.Wait(kBoundMs) == plat::kWaitObject0;
    painting.store(false);
    painter.join();
    ASSERT_TRUE(played);
    thread.Exit();
    EXPECT_EQ(thread.ThreadWait(kBoundMs), plat::kWaitObject0);
    // A camera that showed a picture was checked; the others still say checking was off.
    std::set<int> shownCameras;
    for (const auto& shown : owner.TakeShown())
        shownCameras.insert(shown.camera);
    ASSERT_FALSE(shownCameras.empty());
    for (int c = 0; c < CVThreadPlay::kCameras; ++c) {
        SCOPED_TRACE(c);
        if (shownCameras.count(c))
            EXPECT_NE(thread.GetWaterMarkStatus(c), CVThreadPlay::kWaterMarkOff);
        else
            EXPECT_EQ(thread.GetWaterMarkStatus(c), CVThreadPlay::kWaterMarkOff);
    }
}

// The search panel's calendar asks the source for the month's recorded days on the window's
// thread while the play thread moves through the same store: both read its box list.
TEST(ThreadLoopTest, TheWindowAsksForTheMonthsDaysWhileTheThreadPlays) {
    testing_support::TempStation station;
    fakesite::RecordedStore store;
    fakesite::RecordedStore::Plan plan;
    plan.folder = station.Root() / "backup";
    plan.minutes = 1;
    ASSERT_TRUE(store.Build(plan));
    CountingOwner owner;
    owner.wanted = store.Headers(1).size() + store.Headers(2).size();
    CVIFManager info;
    CThreadPlayBoxUnit thread(owner.Outlets(), plan.folder.string(), GUID{}, &info);
    ASSERT_TRUE(thread.IsReadControllerCreate());
    thread.SetPaceClock(playtest::InstantPaceClock());
    thread.SetCameraSelect(0xFFFF);
    thread.SetPlayStartTime(kStart);
    ASSERT_TRUE(thread.CreateVThread());
    std::atomic<bool> asking{true};
    std::atomic<int> wrongMasks{0};
    std::thread calendar([&] {
        while (asking.load()) {
            CVTime month = kStart;
            int mask = 0;
            thread.GetMonthInDay(month, 0, &mask);
            // The store recorded on the 6th of its month only.
            wrongMasks += mask == (1 << 5) ? 0 : 1;
        }
    });
    thread.SetPlayStatus(PLAY_FORWARD);
    const bool played = owner.enough.Wait(kBoundMs) == plat::kWaitObject0;
    asking.store(false);
    calendar.join();
    EXPECT_TRUE(played);
    EXPECT_EQ(wrongMasks.load(), 0);
    thread.Exit();
    EXPECT_EQ(thread.ThreadWait(kBoundMs), plat::kWaitObject0);
}

TEST(ThreadLoopTest, StalledSiteRequestEndsOnStopAndTheThreadExits) {
    testing_support::TempStation station;
    fakesite::RecordedStore store;
    fakesite::RecordedStore::Plan plan;
    plan.folder = station.Root() / "site";
    plan.minutes = 1;
    ASSERT_TRUE(store.Build(plan));
    StallingSite site(store);
    playtest::RecordingOwner owner;
    CVIFManager info;
    CThreadPlayCenterDizude thread(owner.Outlets(), &site, &info, (station.Root() / "cache").string());
    ASSERT_TRUE(thread.CreateVThread());
    thread.SetPlayStatus(PLAY_FORWARD);
    ASSERT_EQ(site.entered.Wait(kBoundMs), plat::kWaitObject0);
    thread.SetPlayStatus(PLAY_STOPPED); // interrupts the request that waits
    // The loop ends although the site never answered: the stop ended the request.
    thread.Exit();
    EXPECT_EQ(thread.ThreadWait(kBoundMs), plat::kWaitObject0);
    EXPECT_FALSE(thread.IsThreadRunning());
    EXPECT_EQ(owner.ShownCount(), 0u);
}

// A minute chosen while the thread still shows the one before: the frame that step shows late moves
// neither the play time nor the thread's start away from the minute chosen.
TEST(ThreadLoopTest, AFrameOfAStepThatANewTimeOvertookLeavesThePlayTimeAtTheTimeChosen) {
    const CVTime before{2024, 5, 6, 10, 1, 30, 0};
    const CVTime chosen{2024, 5, 6, 10, 0, 0, 0};
    CPlaybackPart part(nullptr);
    auto made = std::make_unique<LateFrameThread>(part, before);
    LateFrameThread* thread = made.get();
    part.Take(std::move(made));
    part.SetPlayTime(before);
    thread->SetPlayStartTime(before);
    ASSERT_TRUE(thread->CreateVThread());
    thread->SetPlayStatus(PLAY_SEARCH_DISPLAY);
    ASSERT_EQ(thread->entered.Wait(kBoundMs), plat::kWaitObject0);
    ASSERT_TRUE(part.MoveTo(chosen));
    thread->goOn.Set();
    ASSERT_EQ(thread->reported.Wait(kBoundMs), plat::kWaitObject0);
    EXPECT_FALSE(thread->followed.moved);
    EXPECT_EQ(part.PlayTime(), chosen);
    EXPECT_EQ(thread->GetPlayStartTime(), chosen);
    part.End();
}

} // namespace
