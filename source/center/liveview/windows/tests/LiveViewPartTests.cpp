// The main window's live view part alone, without the window: the order it ends its objects in,
// the Current screen button's debounce, the cameras it asks of each site for the mosaic's cells, and
// the mosaic state following the layout and the closes of sites the window's notices tell.
#include "source/center/liveview/windows/LiveViewPart.h"

#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/liveview/windows/CameraDropOwner.h"
#include "source/center/liveview/windows/CameraDropTarget.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/liveview/LiveViewPartOwners.h"
#include "testing/liveview/ScopedMosaicState.h"
#include "testing/ui/UiTest.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The window as the part and its objects reach it: each pumped call is recorded with what was still
// running when it came, then run off the user-interface thread as the window runs it.
class PartWindow : public testing_liveview::LiveViewPartOwners {
public:
    struct PumpedCall {
        bool decoding;       // the decode thread ran
        bool sitesActive;    // the multi-site control ran the sites' live video
        bool viewersLaidOut; // the display window existed
    };
    std::vector<PumpedCall> pumped;

    void RunPumping(const std::function<void()>& fn) override {
        if (part)
            pumped.push_back({part->DecodeThread().IsThreadRunning(), part->MultiSite().IsActive(),
                              part->Viewers().GetDisplay() != nullptr});
        LiveViewPartOwners::RunPumping(fn);
    }
};

class LiveViewPartTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_MosaicState.SetCurrentScreen(true);
        part.emplace(window.Owners(), notices);
        window.part = &*part;
    }
    void TearDown() override {
        part->End();
        part.reset();
        UiTest::TearDown();
    }

    testing_liveview::ScopedMosaicState mosaic;
    PartWindow window;
    CMainWindowNotices notices;
    std::optional<CLiveViewPart> part;
};

TEST_F(LiveViewPartTest, TheMosaicStateFollowsTheLayoutTheWindowsNoticesTell) {
    ASSERT_FALSE(g_MosaicState.IsSearchLayout());
    notices.Tell(CMainWindowNotices::LayoutChanged{true});
    EXPECT_TRUE(g_MosaicState.IsSearchLayout());
    notices.Tell(CMainWindowNotices::LayoutChanged{false});
    EXPECT_FALSE(g_MosaicState.IsSearchLayout());
}

TEST_F(LiveViewPartTest, TheThreadEndsFirstThenTheSitesLiveVideoThenTheViewers) {
    CWnd main;
    ASSERT_TRUE(main.Create(nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 920, 720), nullptr, 0));
    ASSERT_TRUE(part->RegisterDropTarget(&main));
    CCameraDropTarget other;
    EXPECT_EQ(other.Register(&main, CF_TEXT), 0) << "the part's target holds the window";
    part->CreateViewers();
    ASSERT_NE(part->DisplayWindow(), nullptr);
    part->StartMosaicVideo(0x0001);
    part->StartDecodeThread(0);
    ASSERT_TRUE(part->DecodeThread().IsThreadRunning());
    ASSERT_TRUE(part->MultiSite().IsActive());

    window.pumped.clear();
    part->End();
    // The thread's end is awaited with the control and the viewers still there, then the control's
    // stop with the thread gone and the viewers still there.
    ASSERT_EQ(window.pumped.size(), 2u);
    EXPECT_TRUE(window.pumped[0].decoding && window.pumped[0].sitesActive && window.pumped[0].viewersLaidOut);
    EXPECT_FALSE(window.pumped[1].decoding);
    EXPECT_TRUE(window.pumped[1].sitesActive && window.pumped[1].viewersLaidOut);
    EXPECT_FALSE(part->MultiSite().IsActive());
    EXPECT_EQ(part->Viewers().GetDisplay(), nullptr);
    EXPECT_EQ(part->DisplayWindow(), nullptr);
    EXPECT_EQ(other.Register(&main, CF_TEXT), 1) << "the part's target has left the window";
    other.Revoke();

    // Ending again finds nothing running and waits for nothing.
    window.pumped.clear();
    part->End();
    EXPECT_TRUE(window.pumped.empty());
    main.DestroyWindow();
}

TEST_F(LiveViewPartTest, PressesOfCurrentScreenWithinTheDebounceAreOnePress) {
    struct Step {
        bool press;
        uint32_t now;
        bool taken;
    };
    constexpr uint32_t kDebounce = CLiveViewPart::kCurrentScreenDebounceMs;
    const Step steps[] = {
        {true, 1000, true},                  // the first press
        {true, 1000 + kDebounce - 1, false}, // too soon after it
        {false, 1900, true},                 // the window's own command is never a second press...
        {true, 1900 + kDebounce - 1, false}, // ...and presses count from it
        {true, 1900 + kDebounce, true},
        {false, 1900 + kDebounce + 1, true},
    };
    for (const Step& step : steps)
        EXPECT_EQ(part->TakeCurrentScreenCommand(step.press, step.now), step.taken)
            << (step.press ? "press" : "command") << " at " << step.now;
}

TEST_F(LiveViewPartTest, TheZoomedCellAsksItsCameraOfTheCurrentSiteAloneAndTheMosaicEachSitesShare) {
    // Site A (slot 0) holds cells 0, 1 and 5, site B (slot 1, the current one) cells 2-4 and 6-8.
    std::array<CServiceManager, 2> sessions;
    std::array<CSiteSetupStore, 2> stores;
    stores[0].m_wCameraMask1 = 0x0E01; // cameras 0, 9, 10, 11
    stores[0].m_wCameraMask2 = 0x0023;
    stores[1].m_wCameraMask1 = 0x00FF;
    stores[1].m_wCameraMask2 = 0x01DC;
    session_test::ScopedSiteContexts contexts;
    contexts.Put(0, &sessions[0], &stores[0]).Put(1, &sessions[1], &stores[1]).SetTop(1).MakeCurrent(1);
    g_MosaicState.SetCurrentScreenMask(0x01FF);
    struct Case {
        int count;
        int zoomedCamera;
        uint16_t a, b;
    };
    const Case cases[] = {
        {16, -1, 0x0601, 0x003F}, // every used cell: A's three lowest cameras, B's six
        {1, 3, 0, 0x0008},        // the zoomed cell: its camera of the current site alone
        {1, -1, 0, 0},            // a zoomed cell without a camera asks nothing
        {1, 16, 0, 0},            // nor one with a number beyond the cameras
    };
    for (const Case& c : cases) {
        // Both sites were asked for everything before: they stop and forget it first.
        for (int slot = 0; slot < 2; ++slot) {
            part->RequestedLive().Set(slot, 0xFFFF);
            sessions[size_t(slot)].StartLive(0xFFFF);
        }
        part->RequestCurrentScreen(c.count, c.zoomedCamera);
        EXPECT_EQ(part->RequestedLive().Get(0), c.a) << c.count << " cells, camera " << c.zoomedCamera;
        EXPECT_EQ(part->RequestedLive().Get(1), c.b) << c.count << " cells, camera " << c.zoomedCamera;
        EXPECT_EQ(sessions[0].GetLiveMask(), c.a) << c.count << " cells, camera " << c.zoomedCamera;
        EXPECT_EQ(sessions[1].GetLiveMask(), c.b) << c.count << " cells, camera " << c.zoomedCamera;
    }
}

TEST_F(LiveViewPartTest, AClosedSlotsFactsDecideWhetherTheLiveViewEndsTheMosaicEndsOrGoesOn) {
    // Two sites stay open for the rows that leave one connected: slot 0 holds cameras 0 and 1 in
    // cells 0 and 1, slot 1 (current) camera 2 in cell 2.
    std::array<CServiceManager, 2> sessions;
    std::array<CSiteSetupStore, 2> stores;
    stores[0].m_wCameraMask1 = 0x0003;
    stores[0].m_wCameraMask2 = 0x0003;
    stores[1].m_wCameraMask1 = 0x0004;
    stores[1].m_wCameraMask2 = 0x0004;
    session_test::ScopedSiteContexts contexts;
    contexts.Put(0, &sessions[0], &stores[0]).Put(1, &sessions[1], &stores[1]).SetTop(1).MakeCurrent(1);
    struct Row {
        const char* what;
        CMainWindowNotices::SiteClosed facts;
        bool mosaicAfter;      // the current screen still runs
        uint16_t maskAfter;    // the mosaic's cameras kept
        bool threadAfter;      // the decode thread still runs
        uint16_t controlMask;  // what the multi-site control was given
        uint16_t askedOfSlot1; // what the current-screen request asked of the current site
    };
    const auto facts = [](int slot, bool connected, bool cameras, bool lan, bool on, bool liveEnds,
                          bool mosaicEnds) {
        CMainWindowNotices::SiteClosed closed;
        closed.current = {slot, nullptr, nullptr};
        closed.connected = connected;
        closed.mosaicCameras = cameras;
        closed.lanMode = lan;
        closed.mosaicOn = on;
        closed.liveEnds = liveEnds;
        closed.mosaicEnds = mosaicEnds;
        return closed;
    };
    const Row rows[] = {
        {"the last site went with the mosaic on", facts(0, false, false, true, true, true, true), false, 0,
         false, 0, 0},
        {"the last site went with the mosaic off", facts(0, false, false, true, false, true, false), false, 0,
         false, 0, 0},
        {"a site stays but no open site has cameras in the mosaic",
         facts(1, true, false, true, true, false, true), false, 0x0007, false, 0, 0x0004},
        {"a site stays with cameras in the running mosaic", facts(1, true, true, true, true, false, false),
         true, 0x0007, true, 0x0007, 0x0004},
        {"a site stays with the mosaic off", facts(1, true, true, true, false, false, false), false, 0x0007,
         true, 0, 0},
        {"the dial-up line closed with the slot", facts(1, true, true, false, false, false, false), false, 0,
         true, 0, 0},
    };
    for (const Row& row : rows) {
        g_MosaicState.SetCurrentScreenMask(0x0007);
        g_MosaicState.SetCurrentScreen(row.facts.mosaicOn);
        g_MosaicState.SetEnlargedCell(2);
        part->MultiSite().SetMask(0);
        part->RequestedLive().Set(1, 0);
        sessions[1].ClearLiveMask();
        part->StartDecodeThread(0);
        ASSERT_TRUE(part->DecodeThread().IsThreadRunning()) << row.what;

        notices.Tell(row.facts);

        EXPECT_EQ(g_MosaicState.IsCurrentScreen(), row.mosaicAfter) << row.what;
        EXPECT_EQ(g_wCurrentScreenMask.load(), row.maskAfter) << row.what;
        EXPECT_EQ(part->DecodeThread().IsThreadRunning(), row.threadAfter) << row.what;
        EXPECT_EQ(part->MultiSite().GetMask(), row.controlMask) << row.what;
        EXPECT_EQ(part->RequestedLive().Get(1), row.askedOfSlot1) << row.what;
        if (row.facts.connected) {
            EXPECT_EQ(g_nCurrentScreenCell.load(), CMosaicState::kNoCell)
                << row.what << ": no cell stays enlarged";
        }
        part->ExitDecodeThread();
    }
}

} // namespace
