#include "LiveViewTestSupport.h"

#include "libs/videostore/DecodeManager.h"
#include "platform/codec/CodecTypes.h"
#include "platform/codec/EngineEncoderK.h"
#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/session/ServiceManager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <thread>

namespace {

using namespace liveview_test;

// The picture a fresh decoder of codec makes of a stored frame: what a cell must show for it.
std::vector<uint8_t> ReferenceDecode(const std::vector<uint8_t>& stored, long codec) {
    CVFrame2 frame;
    EXPECT_EQ(frame.Create(const_cast<uint8_t*>(stored.data()), long(stored.size()), 1), 1);
    BYTE* video = nullptr;
    long length = 0;
    frame.GetVideoBuffer(&video, &length);
    CDecodeManager decoder;
    EXPECT_EQ(decoder.Create(codec, plat::codec::kOutputYuy2), DM_OK);
    BYTE* picture = nullptr;
    long size = 0;
    EXPECT_EQ(decoder.SetFrame(video, length, &picture, &size), DM_OK);
    return std::vector<uint8_t>(picture, picture + size);
}

// A stored frame of the system's own codec (type 101): one QCIF picture of a bright ramp.
std::vector<uint8_t> OwnCodecFrame(int camera, const CVTime& time) {
    std::vector<uint8_t> yuy2(176 * 144 * 2);
    for (size_t i = 0; i < yuy2.size(); i += 2) {
        yuy2[i] = static_cast<uint8_t>(64 + (i / 2) % 160);
        yuy2[i + 1] = 128;
    }
    CEngineEncoderK encoder(plat::codec::kCodecOwnFirst, 0);
    EXPECT_TRUE(encoder.Init(176, 144, 80, plat::codec::kInputYuy2));
    EXPECT_TRUE(encoder.Encode(yuy2.data(), plat::codec::kEncodeKey));
    fakesite::CodedPicture coded{{encoder.GetData(), encoder.GetData() + encoder.GetDataLength()},
                                 plat::codec::kFrameKey};
    std::vector<uint8_t> stored = fakesite::MakeStoredFrame(coded, camera, time, 0, false);
    stored[offsetof(CSIBoxIndex, byCodecType)] = static_cast<uint8_t>(plat::codec::kCodecOwnFirst);
    return stored;
}

TEST(CameraSlotFromMask, TheRthSelectedCameraShowsInTheRthCellOfTheSite) {
    struct Case {
        int camera;
        uint16_t cameras;
        uint16_t cells;
        int slot;
    };
    const Case cases[] = {
        // Cameras 5 and 2 placed in that order took cells 0 and 1: camera order decides.
        {2, 0x0024, 0x0003, 0},
        {5, 0x0024, 0x0003, 1},
        // A site's cells need not be neighbours.
        {0, 0x0007, 0x0124, 2},
        {1, 0x0007, 0x0124, 5},
        {2, 0x0007, 0x0124, 8},
        {15, 0xFFFF, 0xFFFF, 15},
        // Rank 0 (no camera selected up to it) and a rank beyond the site's cells give no cell.
        {0, 0x0004, 0x0001, 16},
        {3, 0x000F, 0x0007, 16},
        {4, 0x0000, 0xFFFF, 16},
        // A camera that is not selected has no cell, not the cell of the selected one below it;
        // nor has a camera outside 0..15.
        {3, 0x0005, 0x0003, 16},
        {16, 0xFFFF, 0xFFFF, 16},
        {-1, 0xFFFF, 0xFFFF, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLiveDecodeThread::CameraSlotFromMask(c.camera, c.cameras, c.cells), c.slot)
            << "camera " << c.camera << " cameras " << c.cameras << " cells " << c.cells;
}

// A decode thread over its own queue and event, with two site contexts (slots 0 and 1) whose
// camera 0 shows in cell 0 of slot 0 and cell 1 of slot 1; every camera of both is requested.
class DecodeThread : public ::testing::Test {
protected:
    void SetUp() override {
        owner.queue = &queue;
        for (int slot = 0; slot < 2; ++slot) {
            g_apSiteStore[slot]->m_wCameraMask1 = 0x0001;
            g_apSiteStore[slot]->m_wCameraMask2 = static_cast<uint16_t>(1u << slot);
            owner.requested.Set(slot, 0xFFFF);
        }
    }
    void TearDown() override { thread.Stop(); }

    void Push(const std::vector<uint8_t>& frame, int32_t tag) {
        ASSERT_GT(queue.Push(frame.data(), int32_t(frame.size()), tag), 0);
        frameEvent.Set();
    }
    void Run() { ASSERT_EQ(thread.Start(owner.Road(), 0, "live", RECT{0, 0, 640, 480}), 0); }
    // Gives camera 1 of each site slot its title and kind byte in the slot's hardware setup.
    static void NameCameraOne(const char* const (&names)[2], const BYTE (&kinds)[2]) {
        for (int slot = 0; slot < 2; ++slot) {
            CSiteSetupStore& store = *g_apSiteStore[slot];
            store.m_bHwLoaded = 1;
            std::memcpy(store.m_abHwSetup + 16, names[slot], std::strlen(names[slot]));
            store.m_abHwSetup[0] = kinds[slot];
        }
    }

    testing_support::TempStation station;
    RecordingOwner owner;
    SiteStack sites{&owner, 2};
    CFrameQueue queue;
    plat::Event frameEvent{false};
    CLiveDecodeThread thread{queue, frameEvent};
};

TEST_F(DecodeThread, CellsShowTheRealDecodeOfTheirFrames) {
    const std::vector<uint8_t> first = H263Frame(0, At(0));
    const std::vector<uint8_t> second = H263Frame(0, At(10));
    Run();
    Push(first, 0);
    Push(second, 1);
    ASSERT_TRUE(owner.WaitForPictures(2));
    // The two cells are decoded side by side: either may show first.
    auto shown = owner.Pictures();
    ASSERT_EQ(shown.size(), 2u);
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    EXPECT_EQ(shown[0].slot, (LiveCellSlot{0, 0}));
    EXPECT_EQ(shown[1].slot, (LiveCellSlot{1, 1}));
    for (const auto& p : shown) {
        EXPECT_EQ(p.width, 176);
        EXPECT_EQ(p.height, 144);
        EXPECT_EQ(p.outputType, plat::codec::kOutputYuy2);
        EXPECT_EQ(p.pixels, ReferenceDecode(first, plat::codec::kCodecH263));
    }
    // Without a daylight rule the site's clock reads the frame's own time.
    EXPECT_EQ(shown[1].localTime.wHour, 10);
    EXPECT_EQ(shown[1].localTime.wMilliseconds, 100);
}

// The newest frame of the queue is shown without waiting for another frame to be pushed behind
// it: a lone camera's picture is not held back a frame time, and when the sites send in step, a
// camera's picture held back would reach its cell close before the next one and never be painted.
TEST_F(DecodeThread, TheNewestFrameIsShownWithoutWaitingForAnother) {
    Run();
    Push(H263Frame(0, At(0)), 0);
    ASSERT_TRUE(owner.WaitForPictures(1));
    Push(H263Frame(0, At(0)), 1);
    ASSERT_TRUE(owner.WaitForPictures(2));
    auto shown = owner.Pictures();
    ASSERT_EQ(shown.size(), 2u);
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    EXPECT_EQ(shown[0].slot, (LiveCellSlot{0, 0}));
    EXPECT_EQ(shown[1].slot, (LiveCellSlot{1, 1}));
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST_F(DecodeThread, AFrameNotLaterThanItsCellsLastOneIsDropped) {
    // Times pushed to cell 0 and the times it shows.
    struct Case {
        std::vector<int> pushed;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {{100, 50, 100, 200, 300}, {100, 200, 300}},
        {{100, 101, 99, 102, 0}, {100, 101, 102}},
        {{7, 7, 7}, {7}},
    };
    for (const Case& c : cases) {
        Run();
        for (int t : c.pushed)
            Push(H263Frame(0, At(t)), 0);
        // A marker in the other cell, older than all: a cell's times do not hold back another's.
        Push(H263Frame(0, At(-1000)), 1);
        Push(H263Frame(0, At(0)), 1);
        // Once the marker shows, the thread has taken every frame before it; the workers have
        // handed them on once the thread has stopped.
        ASSERT_TRUE(owner.WaitForSlot(LiveCellSlot{1, 1}));
        thread.Stop();
        const auto pictures = owner.Pictures();
        std::vector<int> shown;
        for (const auto& p : pictures)
            if (p.slot == LiveCellSlot{0, 0})
                shown.push_back(int(CVTime::GetDiffCSec(p.time, At(0))));
        EXPECT_EQ(shown, c.shown);
        // Every start begins with null times: the next row's frames are accepted afresh.
        queue.RemoveAll();
        owner.ClearRecords();
    }
}

TEST_F(DecodeThread, EachPictureBringsItsOwnSitesMasksAndCameraTitle) {
    // The two sites name their camera 1 differently and mark it differently; the pictures bring
    // what their own site's store held when their frames were taken, so no sink reads a store.
    const char* const names[] = {"Dock", "Yard"};
    const BYTE kinds[] = {0x11, 0x20};
    NameCameraOne(names, kinds);
    Run();
    Push(H263Frame(0, At(0)), 0);
    Push(H263Frame(0, At(0)), 1);
    ASSERT_TRUE(owner.WaitForPictures(2));
    thread.Stop();
    auto shown = owner.Pictures();
    ASSERT_EQ(shown.size(), 2u);
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    for (int site = 0; site < 2; ++site) {
        const ShownPicture& p = shown[size_t(site)];
        EXPECT_EQ(p.slot, (LiveCellSlot{site, site}));
        EXPECT_EQ(p.cameraMask, 0x0001);
        EXPECT_EQ(p.cellMask, 1u << site);
        EXPECT_EQ(p.title, names[site]);
        EXPECT_EQ(p.kind, kinds[site]);
    }
}

TEST_F(DecodeThread, EveryPictureOfALongRunBringsItsOwnFramesSiteAndPicture) {
    // The thread hands each frame on in a record that goes round from frame to frame, with the
    // frame's bytes read in place by the decode: every picture brings what its own frame's site
    // held and the decode of its own bytes, never anything of a frame before it.
    const char* const names[] = {"Dock", "Yard"};
    const BYTE kinds[] = {0x11, 0x20};
    NameCameraOne(names, kinds);
    constexpr int kRounds = 60;
    Run();
    for (int round = 0; round < kRounds; ++round)
        for (int slot = 0; slot < 2; ++slot)
            Push(H263Frame(0, At(round * 10)), slot);
    ASSERT_TRUE(owner.WaitForPictures(2 * kRounds));
    thread.Stop();
    const std::vector<uint8_t> reference = ReferenceDecode(H263Frame(0, At(0)), plat::codec::kCodecH263);
    const auto shown = owner.Pictures();
    ASSERT_EQ(shown.size(), size_t(2 * kRounds));
    int next[2] = {0, 0};
    for (const ShownPicture& p : shown) {
        const int site = p.slot.site;
        ASSERT_TRUE(site == 0 || site == 1);
        SCOPED_TRACE("site " + std::to_string(site) + " picture " + std::to_string(next[site]));
        EXPECT_EQ(p.slot.cell, site);
        EXPECT_EQ(CVTime::GetDiffCSec(p.time, At(0)), 10 * next[site]++);
        EXPECT_EQ(p.cameraMask, 0x0001);
        EXPECT_EQ(p.cellMask, 1u << site);
        EXPECT_EQ(p.title, names[site]);
        EXPECT_EQ(p.kind, kinds[site]);
        EXPECT_TRUE(p.pixels == reference);
    }
}

TEST_F(DecodeThread, ACodecChangeRestartsTheCellsDecoder) {
    // One cell gets H.263, then a frame of the own codec (another site's camera, say), then H.263
    // again: each decodes as a fresh decoder of its codec would.
    const std::vector<uint8_t> frames[] = {H263Frame(0, At(0)), OwnCodecFrame(0, At(10)),
                                           H263Frame(0, At(20))};
    const long codecs[] = {plat::codec::kCodecH263, plat::codec::kCodecOwnFirst, plat::codec::kCodecH263};
    Run();
    for (const auto& f : frames)
        Push(f, 0);
    ASSERT_TRUE(owner.WaitForPictures(3));
    const auto shown = owner.Pictures();
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].slot, (LiveCellSlot{0, 0}));
        EXPECT_EQ(shown[i].pixels, ReferenceDecode(frames[i], codecs[i])) << "frame " << i;
    }
}

TEST_F(DecodeThread, FlowControlPausesOnceAt240LeftAndResumesBelow20) {
    // Frames queued before the thread starts, and the calls it makes with the queue's count at each.
    struct Case {
        int queued;
        std::vector<std::pair<std::string, int>> calls;
    };
    const Case cases[] = {
        {240, {}},
        {241, {{"pause", 240}, {"resume", 19}}},
        {CFrameQueue::kCapacity, {{"pause", 248}, {"resume", 19}}},
    };
    owner.requested.Set(0, 0x0001); // camera 3 is not requested: its frames are only counted
    for (const Case& c : cases) {
        owner.paused.store(false);
        for (int i = 0; i < c.queued - 2; ++i)
            Push(H263Frame(3, At(i)), 0);
        Push(H263Frame(0, At(0)), 0); // decoded last: once it shows, every frame before it is through
        Push(H263Frame(0, At(1)), 0);
        ASSERT_EQ(queue.GetCount(), c.queued);
        Run();
        ASSERT_TRUE(owner.WaitForPictures(1));
        std::vector<std::pair<std::string, int>> calls;
        for (const FlowCall& call : owner.FlowCalls()) {
            calls.emplace_back(call.what, call.queued);
            if (call.what == "pause") {
                EXPECT_EQ(call.flag, 0) << "the frames already queued stay";
            }
        }
        EXPECT_EQ(calls, c.calls) << c.queued << " queued";
        thread.Stop();
        queue.RemoveAll();
        owner.ClearRecords();
    }
}

// A session pauses the sites once its push has left too many frames queued; when the pause takes
// effect only after the thread has drained them, no frame is left to carry the resume.
TEST_F(DecodeThread, APauseForABacklogThatHasDrainedIsLiftedWithoutAFrame) {
    owner.paused.store(true);
    Run();
    ASSERT_TRUE(owner.WaitForFlowCall("resume"));
    EXPECT_FALSE(owner.paused.load());
    const auto calls = owner.FlowCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].queued, 0);
    // The sites it resumed send again, and their pictures show.
    Push(H263Frame(0, At(0)), 0);
    Push(H263Frame(0, At(1)), 0);
    EXPECT_TRUE(owner.WaitForPictures(1));
}

TEST_F(DecodeThread, FramesOfNoSiteSlotAreDropped) {
    Run();
    // Tags outside the 16 slots, and a slot without a site.
    for (int32_t tag : {-1, 16, 99, 1 << 30, 5})
        Push(H263Frame(0, At(0)), tag);
    Push(H263Frame(0, At(0)), 1);
    ASSERT_TRUE(owner.WaitForPictures(1));
    const auto shown = owner.Pictures();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].slot, (LiveCellSlot{1, 1}));
}

TEST_F(DecodeThread, CamerasPlacedAsFiveThenTwoShowInCameraOrder) {
    for (int slot = 0; slot < 2; ++slot)
        g_apSiteStore[slot]->m_wCameraMask1 = g_apSiteStore[slot]->m_wCameraMask2 = 0;
    SiteStack::MakeCurrent(0);
    CMultiSiteControl control(&owner);
    control.AddCamera(CurrentSiteHandle().store, 5);
    control.AddCamera(CurrentSiteHandle().store, 2);
    EXPECT_EQ(owner.requested.Get(0), 0x0024);
    Run();
    Push(H263Frame(5, At(0)), 0);
    Push(H263Frame(2, At(0)), 0);
    ASSERT_TRUE(owner.WaitForPictures(2));
    auto shown = owner.Pictures();
    ASSERT_EQ(shown.size(), 2u);
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.slot > b.slot; });
    EXPECT_EQ(shown[0].camera, 5);
    EXPECT_EQ(shown[0].slot, (LiveCellSlot{0, 1})); // the higher cell
    EXPECT_EQ(shown[1].camera, 2);
    EXPECT_EQ(shown[1].slot, (LiveCellSlot{0, 0})); // the lower cell
}

TEST_F(DecodeThread, WhileTheMosaicIsOffFramesAreDecodedAndNoPictureShowsUntilItIsOnAgain) {
    // The road reads the live view's mosaic state for each picture, never the main window.
    g_MosaicState.SetCurrentScreen(false);
    Run();
    Push(H263Frame(0, At(0)), 0);
    Push(H263Frame(0, At(10)), 1);
    for (int i = 0; i < 1000 && queue.GetCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(queue.GetCount(), 0);
    thread.Stop(); // the frames taken are decoded before it returns
    EXPECT_TRUE(owner.Pictures().empty());

    g_MosaicState.SetCurrentScreen(true);
    queue.RemoveAll();
    Run();
    Push(H263Frame(0, At(30)), 0);
    ASSERT_TRUE(owner.WaitForPictures(1));
    const auto shown = owner.Pictures();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].slot, (LiveCellSlot{0, 0}));
    EXPECT_EQ(CVTime::GetDiffCSec(shown[0].time, At(0)), 30);
}

TEST_F(DecodeThread, NoPictureIsHandedOnInTheSearchLayout) {
    // The hand-over is called from here: the thread is started for its owner, then ended, so it
    // does not touch the decoders at the same time.
    Run();
    thread.Exit();
    const std::vector<uint8_t> stored = H263Frame(0, At(0));
    CVFrame2 frame;
    ASSERT_EQ(frame.Create(const_cast<uint8_t*>(stored.data()), long(stored.size()), 1), 1);
    const std::vector<uint8_t> picture(176 * 144 * 2, 0x80);
    g_MosaicState.EnterSearchLayout();
    EXPECT_EQ(thread.DeliverPicture(picture.data(), long(picture.size()), frame, 1, 3), 1);
    g_MosaicState.LeaveSearchLayout();
    // A cell outside the 16 and a slot without a session hand on nothing either.
    EXPECT_EQ(thread.DeliverPicture(picture.data(), long(picture.size()), frame, 1, 16), 1);
    EXPECT_EQ(thread.DeliverPicture(picture.data(), long(picture.size()), frame, 7, 3), 1);
    EXPECT_TRUE(owner.Pictures().empty());

    // The site keeps daylight saving from the last Sunday of March to the last of October: its
    // clock reads the frame's standard time plus an hour in May.
    TIME_ZONE_INFORMATION& zone = *g_apSiteSession[1]->GetVIFManager()->GetTimeZoneInfo();
    zone = TIME_ZONE_INFORMATION{};
    zone.Bias = -60;
    zone.StandardDate = SYSTEMTIME{0, 10, 0, 5, 3, 0, 0, 0};
    zone.DaylightDate = SYSTEMTIME{0, 3, 0, 5, 2, 0, 0, 0};
    zone.DaylightBias = -60;
    EXPECT_EQ(thread.DeliverPicture(picture.data(), long(picture.size()), frame, 1, 3), 1);
    const auto shown = owner.Pictures();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].slot, (LiveCellSlot{1, 3}));
    EXPECT_EQ(shown[0].pixels, picture);
    EXPECT_EQ(shown[0].localTime.wYear, 2024);
    EXPECT_EQ(shown[0].localTime.wMonth, 5);
    EXPECT_EQ(shown[0].localTime.wDay, 6);
    EXPECT_EQ(shown[0].localTime.wHour, 11);
}

TEST_F(DecodeThread, ExitReturnsOnceTheThreadHasEnded) {
    CLiveDecodeThread idle(queue, frameEvent);
    idle.Exit(); // never started: at once
    EXPECT_FALSE(idle.IsThreadRunning());
    Run();
    EXPECT_TRUE(thread.IsThreadRunning());
    thread.Exit();
    EXPECT_FALSE(thread.IsThreadRunning());
    // Ended, it takes nothing more from the queue; started again, it does.
    Push(H263Frame(0, At(0)), 0);
    Push(H263Frame(0, At(1)), 0);
    EXPECT_EQ(queue.GetCount(), 2);
    Run();
    ASSERT_TRUE(owner.WaitForPictures(1));
    EXPECT_EQ(thread.Start(owner.Road(), 0, "again", RECT{}), -1) << "one thread at a time";
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.GetContext(), 0);
}

// A sink in front of the recorder: it notes calls for one cell that overlap, and holds the first
// picture of one slot until released.
class GateSink : public ILivePictureSink {
public:
    explicit GateSink(RecordingOwner& next) : m_next(next) {}
    void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) override {
        std::atomic<int>& busy = m_busy[size_t(slot.cell) % m_busy.size()];
        if (busy.fetch_add(1) != 0)
            overlapped = true;
        {
            std::unique_lock lock(m_lock);
            if (slot == hold && !m_held) {
                m_held = true;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_released; });
            }
        }
        std::this_thread::yield(); // room for another call of the same cell to come in, if it could
        m_next.ShowFrame(slot, picture);
        busy.fetch_sub(1);
    }
    bool WaitHeld() {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_held; });
    }
    void Release() {
        {
            std::lock_guard lock(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }

    LiveCellSlot hold{-1, -1};
    std::atomic<bool> overlapped{false};

private:
    RecordingOwner& m_next;
    std::array<std::atomic<int>, 16> m_busy{};
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

TEST_F(DecodeThread, EachCellShowsItsLaterFramesInOrderWhileTheCellsRunSideBySide) {
    GateSink gate(owner);
    owner.pictureSink = &gate;
    // Cameras 0..7 of slot 0 fill cells 0..7, those of slot 1 cells 8..15.
    for (int slot = 0; slot < 2; ++slot) {
        g_apSiteStore[slot]->m_wCameraMask1 = 0x00FF;
        g_apSiteStore[slot]->m_wCameraMask2 = slot == 0 ? 0x00FF : 0xFF00;
    }
    constexpr int kRounds = 8;
    Run();
    for (int round = 0; round < kRounds; ++round)
        for (int slot = 0; slot < 2; ++slot)
            for (int camera = 0; camera < 8; ++camera) {
                Push(H263Frame(camera, At(round * 10)), slot);
                // An older frame behind it, from a site whose clock went back: never shown.
                if ((round + camera) % 3 == 0)
                    Push(H263Frame(camera, At(round * 10 - 5)), slot);
            }
    Push(H263Frame(0, At(-1)), 0); // lets the last frame out; older than its cell's last
    ASSERT_TRUE(owner.WaitForPictures(16 * kRounds));
    thread.Stop();
    std::map<LiveCellSlot, std::vector<int>> bySlot;
    for (const auto& p : owner.Pictures())
        bySlot[p.slot].push_back(int(CVTime::GetDiffCSec(p.time, At(0))));
    std::vector<int> rounds;
    for (int round = 0; round < kRounds; ++round)
        rounds.push_back(round * 10);
    ASSERT_EQ(bySlot.size(), 16u);
    for (const auto& [slot, times] : bySlot)
        EXPECT_EQ(times, rounds) << "site " << slot.site << " cell " << slot.cell;
    EXPECT_FALSE(gate.overlapped.load()) << "two calls for one cell at once";
}

TEST_F(DecodeThread, ASiteClosedWithFramesOnTheWayGetsNoMorePicturesAndNothingOfItIsUsed) {
    // Both sites' camera 0 show in cell 0 here, so the frames behind the held picture wait in the
    // cell's worker when a site closes. A closed slot's store and session are deleted: a worker
    // that used them would be caught by the address sanitizer.
    struct Case {
        int closed;                      // slot closed while the frames are on their way
        int held;                        // site slot whose first picture is held in the sink meanwhile
        std::vector<LiveCellSlot> shown; // where the pictures shown went
    };
    const Case cases[] = {
        // The top slot closes: its frames behind the held one are dropped, slot 0's is shown.
        {1, 1, {{1, 0}, {0, 0}}},
        // Slot 0 closes and slot 1 moves down to it: the frames taken for either slot name a
        // site that is gone from that slot, so none is shown.
        {0, 0, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SiteStack closesTheRest(&owner, 0);
        // Both sites again after a case closed one.
        while (g_nSiteTop < 1)
            ASSERT_TRUE(OpenSiteContext(&owner));
        for (int slot = 0; slot < 2; ++slot) {
            g_apSiteStore[slot]->m_wCameraMask1 = 0x0001;
            g_apSiteStore[slot]->m_wCameraMask2 = 0x0001;
            owner.requested.Set(slot, 0xFFFF);
        }
        GateSink gate(owner);
        gate.hold = LiveCellSlot{c.held, 0};
        owner.pictureSink = &gate;
        Run();
        for (int t = 0; t < 3; ++t)
            Push(H263Frame(0, At(t)), c.held);
        Push(H263Frame(0, At(10)), 1 - c.held);
        ASSERT_TRUE(gate.WaitHeld());
        for (int i = 0; i < 1000 && queue.GetCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(queue.GetCount(), 0);
        SiteStack::MakeCurrent(c.closed);
        CloseSiteContext();
        gate.Release();
        thread.Stop();
        std::vector<LiveCellSlot> slots;
        for (const auto& p : owner.Pictures())
            slots.push_back(p.slot);
        EXPECT_EQ(slots, c.shown) << "slot " << c.closed << " closed";
        owner.pictureSink = &owner;
        queue.RemoveAll();
        owner.ClearRecords();
    }
}

// Counts the frames the thread has checked: it asks once per frame of a site whether the sites
// are paused, under the site context lock it reads the slot's session with.
class CountingFlow : public ILiveFlowControl {
public:
    bool IsPaused() const override {
        asked.fetch_add(1);
        return false;
    }
    void Pause(int) override {}
    bool Resume() override { return false; }
    // Never paused: the idle turns' look for a pause to lift is not a frame's and is not counted.
    bool IsPausedForBacklog() const override { return false; }
    mutable std::atomic<int> asked{0};
};

TEST_F(DecodeThread, ASessionMadeAtAClosedOnesAddressGetsNoneOfItsPictures) {
    // Slot 1's first picture is held in the sink while its next two frames wait in the cell's
    // worker; the slot's session then ends and a new one is made in its place, at the same
    // address. The frames taken for the old session are dropped; the new one's are shown.
    GateSink gate(owner);
    gate.hold = LiveCellSlot{1, 1};
    owner.pictureSink = &gate;
    CountingFlow flow;
    owner.flowControl = &flow;
    Run();
    for (int t = 0; t < 3; ++t)
        Push(H263Frame(0, At(t)), 1);
    ASSERT_TRUE(gate.WaitHeld());
    for (int i = 0; i < 1000 && flow.asked.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(flow.asked.load(), 3);
    CServiceManager* session = g_apSiteSession[1];
    const uint64_t closed = session->GetSerial();
    {
        // Under the lock the thread takes its frames with, after it has taken all three.
        std::lock_guard contexts(SiteContextLock());
        session->~CServiceManager();
        new (session) CServiceManager();
    }
    ASSERT_EQ(g_apSiteSession[1], session);
    ASSERT_NE(session->GetSerial(), closed);
    gate.Release();
    Push(H263Frame(0, At(30)), 1);
    ASSERT_TRUE(owner.WaitForPictures(2));
    thread.Stop();
    std::map<LiveCellSlot, std::vector<int>> bySlot;
    for (const auto& p : owner.Pictures())
        bySlot[p.slot].push_back(int(CVTime::GetDiffCSec(p.time, At(0))));
    EXPECT_EQ(bySlot, (std::map<LiveCellSlot, std::vector<int>>{{{1, 1}, {0, 30}}}));
    owner.flowControl = &owner;
}

TEST_F(DecodeThread, APictureTakenUnderTheSiteLockIsHandedOnWithoutTakingItAgain) {
    // Slot 1's first picture is held in the sink while its second frame, already taken, waits in
    // the cell's worker. The site context lock is then held elsewhere (as a site's close or a live
    // request holds it): with no session ended since the frame was taken, its picture still
    // reaches the sink.
    GateSink gate(owner);
    gate.hold = LiveCellSlot{1, 1};
    owner.pictureSink = &gate;
    CountingFlow flow;
    owner.flowControl = &flow;
    Run();
    Push(H263Frame(0, At(0)), 1);
    Push(H263Frame(0, At(1)), 1);
    ASSERT_TRUE(gate.WaitHeld());
    for (int i = 0; i < 1000 && flow.asked.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(flow.asked.load(), 2);
    {
        std::unique_lock contexts(SiteContextLock());
        gate.Release();
        EXPECT_TRUE(owner.WaitForPictures(2)) << "the second picture waited for the site lock";
    }
    thread.Stop();
    std::vector<int> times;
    for (const auto& p : owner.Pictures())
        times.push_back(int(CVTime::GetDiffCSec(p.time, At(0))));
    EXPECT_EQ(times, (std::vector<int>{0, 1}));
    owner.pictureSink = &owner;
    owner.flowControl = &owner;
}

TEST_F(DecodeThread, StopWithFramesOnTheWayHandsOnEveryTakenFrameFirst) {
    GateSink gate(owner);
    gate.hold = LiveCellSlot{0, 0};
    owner.pictureSink = &gate;
    Run();
    for (int t = 0; t < 4; ++t)
        Push(H263Frame(0, At(t)), 0);
    ASSERT_TRUE(gate.WaitHeld());
    for (int i = 0; i < 1000 && queue.GetCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::thread stopper([&] { thread.Stop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Release();
    stopper.join();
    EXPECT_FALSE(thread.IsThreadRunning());
    std::vector<int> shown;
    for (const auto& p : owner.Pictures())
        shown.push_back(int(CVTime::GetDiffCSec(p.time, At(0))));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
    // Nothing comes after Stop.
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(owner.Pictures().size(), 4u);
}

} // namespace
