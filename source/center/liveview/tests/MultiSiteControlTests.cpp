/*
 * Drives CMultiSiteControl over two site contexts and checks what it does to the cell masks, to
 * the viewers and to the requests each site receives. The first tests need no connection: camera
 * presses go to whichever site is current, and the results are read from the site stores, the
 * screen mask shared by both sites and the recording owner. The later tests connect each session
 * to a fake site and compare the service codes and live masks that arrive there. Those tests
 * depend on order: frames of earlier steps are cleared first, and a final answered request marks
 * the point by which everything before it has come.
 */
#include "LiveViewTestSupport.h"

#include "platform/base/Settings.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionWaits.h"
#include "testing/fakesite/FakeSite.h"

#include <cstring>
#include <thread>

namespace {

using namespace liveview_test;

// Two open sites (slots 0 and 1, not connected) and the control over them.
class MosaicControl : public ::testing::Test {
protected:
    // Adds cameras of slot's site, in the order given, as the camera buttons do.
    void Add(int slot, std::initializer_list<int> cameras) {
        // The slot stays current after the call, so a test may pass an empty list just to switch
        // sites before it calls the control directly.
        SiteStack::MakeCurrent(slot);
        for (int c : cameras)
            control.AddCamera(CurrentSiteHandle().store, c);
    }
    CSiteSetupStore& Store(int slot) { return *g_apSiteStore[slot]; }

    // The order of the members matters: they are destroyed from the bottom up, so the control goes
    // first, then the site contexts, and the owner both were given outlives them.
    testing_support::TempStation station;
    RecordingOwner owner;
    CFrameQueue queue;
    SiteStack sites{&owner, 2};
    CMultiSiteControl control{&owner};
};

TEST_F(MosaicControl, NineCellsOfTwoSitesFillInTheOrderTheCamerasCame) {
    // Site A gets cells 0, 1 and 5, site B cells 2, 3, 4, 6, 7 and 8.
    Add(0, {0, 1});
    Add(1, {0, 1, 2});
    Add(0, {2});
    Add(1, {3, 4, 5});
    EXPECT_EQ(g_wCurrentScreenMask, 0x01FF);
    EXPECT_EQ(control.GetMask(), 0x01FF);
    // The first mask holds camera numbers, the second holds cells. Site A's cameras 0, 1 and 2
    // give 0x0007, while its cells 0, 1 and 5 give 0x0023.
    EXPECT_EQ(Store(0).m_wCameraMask1, 0x0007);
    EXPECT_EQ(Store(0).m_wCameraMask2, 0x0023);
    EXPECT_EQ(Store(1).m_wCameraMask1, 0x003F);
    EXPECT_EQ(Store(1).m_wCameraMask2, 0x01DC);
    // The requested masks follow the selections after every press.
    EXPECT_EQ(owner.requested.Get(0), 0x0007);
    EXPECT_EQ(owner.requested.Get(1), 0x003F);
    // Not running: the viewers hear of each camera, but no mosaic is shown.
    EXPECT_EQ(owner.viewerCalls.size(), 9u);
    EXPECT_EQ(owner.viewerCalls.back(), "AddCamera 5");
}

// Site A's sixteen cameras use up the shared cells. Site B's camera 3 (bit 3, 0x0008) is still
// selected, requested and announced to the viewers, but B's cell mask stays 0 and no cell of A is
// taken over.
TEST_F(MosaicControl, TheSeventeenthCameraIsSelectedWithoutACell) {
    Add(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    EXPECT_EQ(g_wCurrentScreenMask, 0xFFFF);
    Add(1, {3});
    EXPECT_EQ(Store(1).m_wCameraMask1, 0x0008);
    EXPECT_EQ(Store(1).m_wCameraMask2, 0x0000);
    EXPECT_EQ(g_wCurrentScreenMask, 0xFFFF);
    EXPECT_EQ(Store(0).m_wCameraMask2, 0xFFFF);
    EXPECT_EQ(owner.requested.Get(1), 0x0008);
    EXPECT_EQ(owner.viewerCalls.back(), "AddCamera 3");
}

// A site's cameras show in its cells by ascending number, not by the order of the presses: camera
// 4 came first, yet camera 1 is the lower number and so has the lower cell, 0.
TEST_F(MosaicControl, ARemovedCameraGivesBackItsCell) {
    Add(0, {4, 1});
    Add(1, {7});
    ASSERT_EQ(Store(0).m_wCameraMask2, 0x0003);
    // Adds nothing: it makes slot 0 current again, because the press for site B left slot 1
    // current and the removals below take the current site's store.
    Add(0, {});
    control.RemoveCamera(CurrentSiteHandle().store, 1); // camera 1 showed in cell 0
    EXPECT_EQ(Store(0).m_wCameraMask1, 0x0010);
    EXPECT_EQ(Store(0).m_wCameraMask2, 0x0002);
    EXPECT_EQ(g_wCurrentScreenMask, 0x0006);
    EXPECT_EQ(owner.requested.Get(0), 0x0010);
    // A camera that is not selected has no cell: nothing of another camera's is taken.
    control.RemoveCamera(CurrentSiteHandle().store, 9);
    // 16 and -1 lie just outside the camera numbers 0..15 that a 16-bit mask can hold; they must
    // change neither mask.
    control.RemoveCamera(CurrentSiteHandle().store, 16);
    control.RemoveCamera(CurrentSiteHandle().store, -1);
    EXPECT_EQ(Store(0).m_wCameraMask1, 0x0010);
    EXPECT_EQ(Store(0).m_wCameraMask2, 0x0002);
    EXPECT_EQ(g_wCurrentScreenMask, 0x0006);
    // The next camera takes the freed cell.
    Add(1, {2});
    // Bit 2 is the cell camera 7 already had, bit 0 the one site A gave back: 0x0004 + 0x0001 =
    // 0x0005.
    EXPECT_EQ(Store(1).m_wCameraMask2, 0x0005);
    EXPECT_TRUE(owner.Posted().empty()) << "not running: no message";
}

TEST_F(MosaicControl, RemovingTheLastCameraOfARunningMosaicTellsTheMainWindow) {
    Add(0, {3, 6});
    control.Start(control.GetMask());
    // Drops the calls made by the presses and the start, so that the exact list below holds the
    // removal alone.
    owner.viewerCalls.clear();
    control.RemoveCamera(CurrentSiteHandle().store, 6);
    // Cameras 3 and 6 had cells 0 and 1. With 6 gone only cell 0 is left, so the mosaic is shown
    // again with mask 1 and its one cell is centred.
    EXPECT_EQ((std::vector<std::string>{"RemoveCamera 6", "SetCameras 1", "ShowOneCamera 0 340,230,660,470"}),
              owner.viewerCalls);
    EXPECT_TRUE(owner.Posted().empty());
    control.RemoveCamera(CurrentSiteHandle().store, 3);
    EXPECT_EQ(owner.viewerCalls.back(), "RemoveCamera 3") << "no empty mosaic is shown";
    const auto posted = owner.Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_NOW_SCREEN_PICTURE);
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].lParam, kNowScreenMosaicEmpty);
}

// The viewers get the cell mask in each case. The extra call for a single cell comes only when
// exactly one bit is set and the popup viewers are not in use.
TEST_F(MosaicControl, OneCellAloneIsCentredInTheVideoAreaOfTheSingleWindow) {
    struct Case {
        bool popup;
        uint16_t mask;
        std::vector<std::string> calls;
    };
    // The area is 800 x 600, so the margins are (800 - 320) / 2 = 240 and (600 - 240) / 2 = 180:
    // left 100 + 240 = 340, top 50 + 180 = 230. Mask 0x0010 is bit 4, hence cell 4.
    const Case cases[] = {
        // The area (100, 50)-(900, 650): 320 x 240 centred.
        {false, 0x0010, {"SetCameras 16", "ShowOneCamera 4 340,230,660,470"}},
        {false, 0x0011, {"SetCameras 17"}},
        {false, 0x0000, {"SetCameras 0"}},
        {true, 0x0010, {"SetCameras 16"}},
    };
    for (const Case& c : cases) {
        owner.popupMode = c.popup;
        owner.viewerCalls.clear();
        control.ShowMosaic(c.mask);
        EXPECT_EQ(owner.viewerCalls, c.calls) << "mask " << c.mask << " popup " << c.popup;
    }
}

// 77 stands for the caller's own speed. It comes back for commands 9 and 15, while the lower
// commands listed here replace it with a fixed 30 or 5.
TEST(MultiSitePtz, PanAndTiltGoAt30ZoomAndFocusAt5) {
    const std::pair<int, int> cases[] = {{0, 30}, {1, 30}, {3, 30}, {4, 30}, {5, 5},
                                         {7, 5},  {8, 5},  {9, 77}, {15, 77}};
    for (const auto& [command, speed] : cases)
        EXPECT_EQ(CMultiSiteControl::PtzSpeedFor(command, 77), speed) << "command " << command;
}

// The two sites connected to fake sites of their own.
class LiveSites : public MosaicControl {
protected:
    void SetUp() override {
        SetSessionWaitsForTests(kWaitMs);
        for (int slot = 0; slot < 2; ++slot) {
            fakesite::FakeSite& site = fake[slot];
            site.UpdateState([](fakesite::SiteState& s) { s.liveFrameRate = 1; });
            ASSERT_TRUE(site.Start());
            // Both sites use the same two settings, so each site's ports are written right before
            // its own Connect; writing both pairs up front would leave only the second site's
            // ports.
            plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                      std::to_string(site.ControlPort()));
            plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                      std::to_string(site.VideoPort()));
            CServiceManager& session = *g_apSiteSession[slot];
            ASSERT_EQ(session.Connect("127.0.0.1", slot == 0 ? "SiteA" : "SiteB", &queue), 0);
            ASSERT_TRUE(session.Login("code", "pw"));
            // Forgets the frames of connecting and logging in, so that the code lists start with
            // the test's own requests.
            site.ClearReceived();
        }
    }
    // The control stops while the sessions are still open, and the sessions close before their
    // sites go. This cannot be left to the destructors: the fake sites belong to the derived
    // fixture and would be destroyed before the base's control and contexts.
    void TearDown() override {
        control.Stop();
        for (int slot = 0; slot < 2; ++slot)
            g_apSiteSession[slot]->CloseConnect();
        for (auto& site : fake)
            site.Stop();
        SetSessionWaitsForTests(0);
    }
    // The codes the site received since its last clear, in order.
    std::vector<int32_t> Codes(int slot) {
        std::vector<int32_t> codes;
        for (const auto& f : fake[slot].Received())
            if (!f.video)
                codes.push_back(f.code);
        return codes;
    }
    // Sends a request the site must answer and waits until it has come: every request the session
    // sent before it has come too.
    void Flush(int slot) {
        // The request itself stays in the site's record, which is why the expected code lists end
        // with SVC_PTZ_OUTPUT_STATE_REQ.
        g_apSiteSession[slot]->RequestOutputState();
        ASSERT_TRUE(fake[slot].WaitForFrame(SVC_PTZ_OUTPUT_STATE_REQ, kWaitMs));
    }

    fakesite::FakeSite fake[2];
};

TEST_F(LiveSites, EachSiteIsAskedForItsOwnCameras) {
    // The masks sent carry each site's camera numbers, not cells: 0..2 give 0x0007 and 0..5 give
    // 0x003F, although the nine cells are interleaved between the sites.
    Add(0, {0, 1});
    Add(1, {0, 1, 2});
    Add(0, {2});
    Add(1, {3, 4, 5});
    EXPECT_TRUE(control.Start(control.GetMask()));
    EXPECT_TRUE(fake[0].WaitForLiveMask(0x0007, kWaitMs));
    EXPECT_TRUE(fake[1].WaitForLiveMask(0x003F, kWaitMs));
    EXPECT_FALSE(control.IsPaused());
    EXPECT_EQ(control.GetMask(), 0x01FF);
}

TEST_F(LiveSites, PausingTwiceStopsTheSitesOnce) {
    Add(0, {1});
    Add(1, {2});
    control.Start(control.GetMask());
    for (int slot = 0; slot < 2; ++slot) {
        // Flushing before clearing makes sure the start request has arrived and is dropped;
        // otherwise it could turn up late in the list checked at the end.
        Flush(slot);
        fake[slot].ClearReceived();
    }
    // The decode thread and the session threads pause at once.
    std::vector<std::thread> pausers;
    // Eight pauses race, yet the list below allows a single SVC_LIVE_STOP for each site, so only
    // one of them may send the stops.
    for (int i = 0; i < 8; ++i)
        pausers.emplace_back([&] { control.Pause(0); });
    for (auto& t : pausers)
        t.join();
    EXPECT_TRUE(control.IsPaused());
    EXPECT_TRUE(queue.IsEnabled()) << "a pause keeps the frames queued";
    EXPECT_TRUE(control.Resume());
    EXPECT_FALSE(control.IsPaused());
    for (int slot = 0; slot < 2; ++slot) {
        Flush(slot);
        EXPECT_EQ(Codes(slot),
                  (std::vector<int32_t>{SVC_LIVE_STOP, SVC_LIVE_START, SVC_PTZ_OUTPUT_STATE_REQ}))
            << "slot " << slot;
    }
    EXPECT_TRUE(fake[1].WaitForLiveMask(0x0004, kWaitMs)) << "resumed with the mask it kept";
}

TEST_F(LiveSites, StopEmptiesTheQueueAndResumeRestartsTheRequestedSites) {
    Add(0, {0, 5});
    Add(1, {2});
    control.Start(control.GetMask());
    // Cameras 0 and 5 give 0x0021. Seeing this mask first gives the later wait for 0 its meaning:
    // it then shows a stop, not a site that was never started.
    ASSERT_TRUE(fake[0].WaitForLiveMask(0x0021, kWaitMs));
    control.Stop();
    // Stop clears the control's cell mask, but the camera selections outlive it: Resume takes no
    // mask and still brings back 0x0021 and 0x0004.
    EXPECT_EQ(control.GetMask(), 0);
    EXPECT_TRUE(control.IsPaused());
    EXPECT_FALSE(queue.IsEnabled());
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_TRUE(fake[0].WaitForLiveMask(0, kWaitMs));
    control.Resume();
    EXPECT_TRUE(fake[0].WaitForLiveMask(0x0021, kWaitMs));
    EXPECT_TRUE(fake[1].WaitForLiveMask(0x0004, kWaitMs));
}

// The decode thread lifts a pause for a backlog once the queue has drained, never a stop.
TEST_F(LiveSites, APauseIsForTheBacklogAndAStopIsNot) {
    Add(0, {1});
    EXPECT_FALSE(control.IsPausedForBacklog()) << "stopped from the start";
    control.Start(control.GetMask());
    EXPECT_FALSE(control.IsPausedForBacklog());
    control.Pause(0);
    EXPECT_TRUE(control.IsPausedForBacklog());
    control.Resume();
    EXPECT_FALSE(control.IsPausedForBacklog());
    control.Pause(0);
    // A stop on top of a backlog pause takes precedence: the control remains paused, but no longer
    // in the way the decode thread may lift.
    control.Stop();
    EXPECT_TRUE(control.IsPaused());
    EXPECT_FALSE(control.IsPausedForBacklog());
    control.Start(control.GetMask());
    // This time no Resume comes between, so the second start alone has to end the backlog pause.
    control.Pause(0);
    control.Start(control.GetMask());
    EXPECT_FALSE(control.IsPausedForBacklog()) << "a new start";
}

TEST_F(LiveSites, ASiteWithoutSelectedCamerasIsLeftAlone) {
    Add(0, {3});
    owner.requested.Set(1, 0x0003); // asked once, but the site's selection is empty now
    control.Start(control.GetMask());
    control.Pause(0);
    control.Resume();
    control.Stop();
    // Once both flushes are answered, a code absent from site 1's list was really not sent, rather
    // than still on its way.
    Flush(0);
    Flush(1);
    EXPECT_EQ(Codes(0), (std::vector<int32_t>{SVC_LIVE_START, SVC_LIVE_STOP, SVC_LIVE_START, SVC_LIVE_STOP,
                                              SVC_PTZ_OUTPUT_STATE_REQ}));
    EXPECT_EQ(Codes(1), (std::vector<int32_t>{SVC_PTZ_OUTPUT_STATE_REQ}));
}

TEST_F(LiveSites, PtzRequestsGoToTheCurrentSiteWithTheirSpeeds) {
    SiteStack::MakeCurrent(1);
    // channel, command, the caller's speed; only the channels 1..16 are sent.
    const int moves[][3] = {{1, 3, 99}, {16, 7, 99}, {2, 12, -5}, {0, 3, 1}, {17, 3, 1}};
    for (const auto& m : moves)
        control.SendPtz(m[0], m[1], m[2]);
    // Presets: code 9 sends nothing.
    const int presets[][3] = {{4, 15, 3}, {4, 9, 3}, {5, 2, 3}, {6, 6, 3}, {0, 15, 3}};
    for (const auto& p : presets)
        control.SendPreset(p[0], p[1], p[2]);
    Flush(1);
    struct Sent {
        int32_t code;
        uint32_t value;
        uint16_t channel;
        uint32_t command;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;
    // Unpacks the two bodies by size. A move has 8 bytes: 16-bit speed, 16-bit channel, 32-bit
    // command. A preset has 10: 32-bit value, 16-bit channel, 32-bit command. The fields are
    // copied out because the preset's command, at offset 6, is not aligned for a direct read.
    for (const auto& f : fake[1].Received()) {
        Sent s{f.code, 0, 0, 0};
        if (f.code == SVC_PTZ_MOVE && f.binary.size() == 8) {
            uint16_t speed = 0;
            std::memcpy(&speed, f.binary.data(), 2);
            s.value = speed;
            std::memcpy(&s.channel, f.binary.data() + 2, 2);
            std::memcpy(&s.command, f.binary.data() + 4, 4);
        } else if (f.code == SVC_PTZ_PRESET && f.binary.size() == 10) {
            std::memcpy(&s.value, f.binary.data(), 4);
            std::memcpy(&s.channel, f.binary.data() + 4, 2);
            std::memcpy(&s.command, f.binary.data() + 6, 4);
        } else if (f.code != SVC_PTZ_OUTPUT_STATE_REQ) {
            ADD_FAILURE() << "code " << f.code << " with " << f.binary.size() << " bytes";
        }
        sent.push_back(s);
    }
    // Commands 3 and 2 go at 30, commands 7 and 6 at 5, whatever the caller gave; 12 and 15 keep
    // the caller's value. The -5 travels in 16 bits as 65536 - 5 = 0xFFFB. Channels 0 and 17 and
    // preset code 9 leave no entry.
    const std::vector<Sent> expected = {
        {SVC_PTZ_MOVE, 30, 1, 3},
        {SVC_PTZ_MOVE, 5, 16, 7},
        {SVC_PTZ_MOVE, 0xFFFB, 2, 12},
        {SVC_PTZ_PRESET, 3, 4, 15},
        {SVC_PTZ_PRESET, 30, 5, 2},
        {SVC_PTZ_PRESET, 5, 6, 6},
        {SVC_PTZ_OUTPUT_STATE_REQ, 0, 0, 0},
    };
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(Codes(0).empty()) << "the other site hears nothing";
}

} // namespace
