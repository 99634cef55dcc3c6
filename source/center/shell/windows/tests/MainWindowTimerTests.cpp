// The main window's timers on the manual clock: the clock's date at midnight, the control outputs
// until the return to the mosaic, the end of an emergency display, the deferred activation, the
// flashed sensors, the held PTZ speed buttons and the users' validity check.
#include "MainWindowHandlersFixture.h"

#include <thread>

namespace skin_test {
namespace {

class MainWindowTimerTest : public MainWindowTest {};

// The date's box of the live layout, as a person sees it.
QImage DateArea(const QImage& shot, const tagSKIN_INFO& s) {
    return shot.copy(s.m_ptDate.x, s.m_ptDate.y, 100, 15);
}

TEST_F(MainWindowTimerTest, TheClockAtMidnightWipesYesterdaysDateBeforeItWritesTheNewOne) {
    CreateHooked();
    hooked->SetTimer(mainwnd::kClockTimer, 1000);

    // One second before midnight, then midnight.
    SetLocalNow(2024, 3, 9, 23, 59, 58);
    testing_ui::AdvanceTime(1000);
    testing_ui::ProcessEvents();
    const QImage before = DateArea(GrabHooked(), *skin);
    testing_ui::AdvanceTime(1000);
    testing_ui::ProcessEvents();
    const QImage atMidnight = DateArea(GrabHooked(), *skin);
    ASSERT_NE(before, atMidnight) << "the date changed";

    // A window that only ever wrote the new date shows the same box: nothing of the old is left.
    hooked->DestroyWindow();
    CreateHooked();
    hooked->SetTimer(mainwnd::kClockTimer, 1000);
    SetLocalNow(2024, 3, 10, 0, 0, 1);
    testing_ui::AdvanceTime(1000);
    testing_ui::ProcessEvents();
    EXPECT_EQ(DateArea(GrabHooked(), *skin), atMidnight);
}

// The clock is part of the window's face: a layout switched (or any repaint) shows the time at
// once, before the clock's next tick; two repaints at different times show different clocks.
TEST_F(MainWindowTimerTest, EveryRepaintShowsTheClockWithoutWaitingForItsTick) {
    CreateHooked();
    for (const bool search : {false, true}) {
        SCOPED_TRACE(search ? "search layout" : "live layout");
        const POINT at = search ? skin->m_ptClockSearch : skin->m_ptClock;
        const auto clockArea = [&] {
            return GrabHooked().copy(at.x, at.y, 8 * skin->m_szClockDigit.cx, skin->m_szClockDigit.cy);
        };
        SetLocalNow(2024, 3, 9, 12, 0, 0);
        hooked->ShowSearchLayout(search ? TRUE : FALSE);
        hooked->Invalidate(TRUE);
        testing_ui::ProcessEvents();
        const QImage noon = clockArea();
        SetLocalNow(2024, 3, 9, 17, 48, 39);
        hooked->Invalidate(TRUE);
        testing_ui::ProcessEvents();
        EXPECT_NE(clockArea(), noon) << "the repaint drew the time it is";
    }
}

TEST_F(MainWindowTimerTest, AChangedDateFormatTakesEffectOnTheNextTick) {
    CreateHooked();
    hooked->SetTimer(mainwnd::kClockTimer, 1000);
    SetLocalNow(2024, 3, 9, 12, 0, 0);
    testing_ui::AdvanceTime(1000);
    testing_ui::ProcessEvents();
    const QImage yearFirst = DateArea(GrabHooked(), *skin);
    EXPECT_EQ(hooked->m_bClockFormatChanged, 0);

    hooked->m_nClockFormat = 1; // month first
    hooked->m_bClockFormatChanged = 1;
    testing_ui::AdvanceTime(1000);
    testing_ui::ProcessEvents();
    EXPECT_NE(DateArea(GrabHooked(), *skin), yearFirst);
    EXPECT_EQ(hooked->m_bClockFormatChanged, 0);
}

TEST_F(MainWindowTimerTest, OutputsFollowTheSiteWordUntilTheReturnToTheMosaicKillsTheirTimer) {
    CreateHooked();
    store.m_nState = 0x05; // outputs 1 and 3
    store.m_nCcValue = 0;
    g_MosaicState.SetCurrentScreenMask(0x000F);
    hooked->SetTimer(mainwnd::kOutputStateTimer, 1);
    hooked->SetTimer(mainwnd::kMosaicReturnTimer, 1000);

    testing_ui::AdvanceTime(20);
    EXPECT_TRUE(Latched(IDC_OUTPUT_FIRST));
    EXPECT_FALSE(Latched(IDC_OUTPUT_FIRST + 1));
    EXPECT_TRUE(Latched(IDC_OUTPUT_FIRST + 2));
    store.m_nState = 0x02;
    testing_ui::AdvanceTime(20);
    EXPECT_FALSE(Latched(IDC_OUTPUT_FIRST));
    EXPECT_TRUE(Latched(IDC_OUTPUT_FIRST + 1));

    testing_ui::AdvanceTime(1000);
    EXPECT_FALSE(TimerSet(mainwnd::kOutputStateTimer)) << "512 kills 400";
    EXPECT_FALSE(TimerSet(mainwnd::kMosaicReturnTimer));
    EXPECT_EQ(hooked->commands[IDC_CURRENT_SCREEN], 1) << "back to the mosaic";

    // The word no longer reaches the buttons.
    store.m_nState = 0x01;
    testing_ui::AdvanceTime(50);
    EXPECT_FALSE(Latched(IDC_OUTPUT_FIRST));
}

TEST_F(MainWindowTimerTest, AWordTheSitePostsReachesTheStoreAndTheButtonsOnTheOutputTimer) {
    CreateHooked();
    store.m_nState = 0;
    store.m_nCcValue = 0;
    store.m_bAcLoaded = 1;
    // From the site session's thread: the word is only stored and the timer armed on the window's.
    std::thread([&] { hooked->PostOutputState(0x06); }).join();
    testing_ui::ProcessEvents();
    ASSERT_TRUE(TimerSet(mainwnd::kOutputStateTimer));
    EXPECT_EQ(store.m_nState, 0) << "the session does not touch the store";
    testing_ui::AdvanceTime(mainwnd::kOutputStateTimerMs);
    EXPECT_EQ(store.m_nState, 0x06);
    EXPECT_FALSE(Latched(IDC_OUTPUT_FIRST));
    EXPECT_TRUE(Latched(IDC_OUTPUT_FIRST + 1));
    EXPECT_TRUE(Latched(IDC_OUTPUT_FIRST + 2));
    // A later change of the store's word (an output button pressed) is not undone by the old report.
    store.m_nState = 0x01;
    testing_ui::AdvanceTime(mainwnd::kOutputStateTimerMs);
    EXPECT_TRUE(Latched(IDC_OUTPUT_FIRST));
    EXPECT_FALSE(Latched(IDC_OUTPUT_FIRST + 1));
}

TEST_F(MainWindowTimerTest, WithoutALoadedControlSetupTheSitesWordIsDropped) {
    CreateHooked();
    store.m_nState = 0x01;
    store.m_nCcValue = 0;
    store.m_bAcLoaded = 0;
    std::thread([&] { hooked->PostOutputState(0x06); }).join();
    testing_ui::ProcessEvents();
    EXPECT_FALSE(TimerSet(mainwnd::kOutputStateTimer)) << "no timer for a site without outputs";
    testing_ui::AdvanceTime(mainwnd::kOutputStateTimerMs);
    EXPECT_EQ(store.m_nState, 0x01) << "the store keeps its word";
    EXPECT_FALSE(Latched(IDC_OUTPUT_FIRST + 1));
    // A word posted while the timer already runs is dropped on its tick the same way, and does not
    // come back once the control setup is loaded.
    hooked->SetTimer(mainwnd::kOutputStateTimer, mainwnd::kOutputStateTimerMs);
    std::thread([&] { hooked->PostOutputState(0x06); }).join();
    testing_ui::AdvanceTime(mainwnd::kOutputStateTimerMs);
    EXPECT_EQ(store.m_nState, 0x01);
    store.m_bAcLoaded = 1;
    testing_ui::AdvanceTime(mainwnd::kOutputStateTimerMs);
    EXPECT_EQ(store.m_nState, 0x01);
    EXPECT_TRUE(Latched(IDC_OUTPUT_FIRST));
    EXPECT_FALSE(Latched(IDC_OUTPUT_FIRST + 1));
}

TEST_F(MainWindowTimerTest, TheEndOfAnEmergencyDisplayClosesWhatIsOpenAndDisconnects) {
    struct Case {
        bool search, ptz;
        int closes;
    };
    for (const Case& c :
         {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 2}}) {
        CreateHooked();
        // The search layout as the window keeps it: its own flag and the global.
        if (c.search)
            g_MosaicState.EnterSearchLayout();
        else
            g_MosaicState.LeaveSearchLayout();
        hooked->m_bSearchLayout = c.search;
        hooked->m_bPtzPanel = c.ptz;
        hooked->m_Emergency.ArmDisplayEnd(5, true);
        hooked->SetTimer(mainwnd::kEmergencyEndTimer, 5000);
        testing_ui::AdvanceTime(5000);
        testing_ui::ProcessEvents();
        EXPECT_EQ(hooked->commands[IDC_MAIN_CLOSE], c.closes) << c.search << c.ptz;
        EXPECT_EQ(hooked->commands[IDC_PLAY_STOP], c.search ? 1 : 0);
        EXPECT_EQ(hooked->commands[IDC_DISCONNECT], 1);
        EXPECT_FALSE(hooked->m_Emergency.IsAlarmConnected());
        EXPECT_FALSE(TimerSet(mainwnd::kEmergencyEndTimer));
        hooked->DestroyWindow();
        g_MosaicState.LeaveSearchLayout();
    }
}

TEST_F(MainWindowTimerTest, TheDeferredActivationPostsItsMessageOnce) {
    CreateHooked();
    hooked->SetTimer(mainwnd::kCenterConnectTimer, 2000);
    testing_ui::AdvanceTime(1999);
    testing_ui::ProcessEvents();
    EXPECT_TRUE(hooked->activations.empty());
    testing_ui::AdvanceTime(5000);
    testing_ui::ProcessEvents();
    ASSERT_EQ(hooked->activations.size(), 1u);
    EXPECT_EQ(hooked->activations[0], std::make_pair(0, 0));
}

TEST_F(MainWindowTimerTest, AFlashedSensorGoesBackAfterItsSecond) {
    CreateHooked();
    for (int sensor : {1, 16}) {
        Latch(IDC_SENSOR_FIRST + sensor - 1, true);
        hooked->SetTimer(mainwnd::kSensorTimerFirst + sensor - 1, 1000);
    }
    testing_ui::AdvanceTime(1000);
    EXPECT_FALSE(Latched(IDC_SENSOR_FIRST));
    EXPECT_FALSE(Latched(IDC_SENSOR_FIRST + 15));
    EXPECT_FALSE(TimerSet(mainwnd::kSensorTimerFirst));
}

TEST_F(MainWindowTimerTest, AHeldSpeedButtonStepsUntilReleasedAndStopsWithoutAFurtherStep) {
    struct Case {
        int button;
        bool zoomFocus;
        int first, second;
    };
    for (const Case& c :
         {Case{IDC_PTZ_SPEED_FIRST, false, 3, 4}, Case{IDC_PTZ_SPEED_FIRST + 1, false, 1, 0},
          Case{IDC_PTZ_SPEED_FIRST + 2, true, 3, 4}, Case{IDC_PTZ_SPEED_FIRST + 3, true, 1, 0}}) {
        CreateHooked();
        std::strcpy(hooked->m_szPtzCamera, "01");
        const UINT_PTR timer = mainwnd::kPtSpeedUpTimer + (c.button - IDC_PTZ_SPEED_FIRST);
        auto speed = [&] { return hooked->m_PtzPanel.Speed(c.zoomFocus); };
        // The button reports itself held while it is down.
        hooked->GetSkinButton(c.button)->SetKind(SKIN_BUTTON_LATCH, 0);
        Latch(c.button, true);
        hooked->SetTimer(timer, 10);
        testing_ui::AdvanceTime(10);
        EXPECT_EQ(speed(), c.first) << c.button;
        testing_ui::AdvanceTime(300);
        EXPECT_EQ(speed(), c.second) << c.button;
        Latch(c.button, false);
        testing_ui::AdvanceTime(300);
        EXPECT_EQ(speed(), c.second) << "no step after the release";
        EXPECT_FALSE(TimerSet(timer));
        hooked->DestroyWindow();
    }
}

TEST_F(MainWindowTimerTest, TheValidityCheckEndsAnExpiredUsersSessionButNotAnAlarmsOrOneWithoutUser) {
    struct Case {
        const char* name;
        bool emergency;
        const char* user;
        int reason;
        bool stillConnected;
    };
    for (const Case& c :
         {Case{"expired user", false, "op", -2, false}, Case{"alarm site", true, "op", -2, true},
          Case{"no auto-login user", false, "", -2, true}, Case{"valid user", false, "op", 0, true}}) {
        // The site serves its users' expiry list.
        station.WriteFile("site/UExpired.Dat", std::string(16, '\0'));
        site.UpdateState([&](fakesite::SiteState& state) { state.filesFolder = station.Root() / "site"; });
        ConnectSession();
        ASSERT_TRUE(
            testing_ui::OffUiThread([&] { return session->Login("SiteA", fakesite::kSitePassword); }));
        OpenSlot0();
        contexts.SetExpiryState(0, 1);
        contexts.SetAlarmSlot(0, c.emergency);
        CreateHooked();
        hooked->autoLoginUser = c.user;
        hooked->expiryReason = c.reason;
        hooked->SetTimer(mainwnd::kUserValidityTimer, mainwnd::kUserValidityTimerMs);
        testing_ui::AdvanceTime(mainwnd::kUserValidityTimerMs);
        testing_ui::ProcessEvents();
        EXPECT_EQ(session->IsConnected(), c.stillConnected) << c.name;
        EXPECT_TRUE(TimerSet(mainwnd::kUserValidityTimer)) << "armed again";
        hooked->DestroyWindow();
        testing_ui::RunOffUiThread([&] {
            session->CloseConnect();
            session.reset();
        });
        site.Stop();
        contexts.SetSession(0, nullptr).SetCurrentSession(nullptr);
    }
}

TEST_F(MainWindowTimerTest, TheValidityCheckWaitsWhileItsGateIsShut) {
    CreateHooked();
    hooked->SendMessage(WM_SET_USER_CHECK, 0, 0);
    EXPECT_EQ(hooked->m_bCheckUserExpiry, 0);
    hooked->SetTimer(mainwnd::kUserValidityTimer, 1000);
    testing_ui::AdvanceTime(3000);
    EXPECT_TRUE(TimerSet(mainwnd::kUserValidityTimer)) << "it keeps firing and does nothing";
    EXPECT_EQ(ui::TimerService::Period(hooked->m_hWnd, mainwnd::kUserValidityTimer), 1000u);
    hooked->SendMessage(WM_SET_USER_CHECK, 1, 0);
    testing_ui::AdvanceTime(1000);
    EXPECT_EQ(ui::TimerService::Period(hooked->m_hWnd, mainwnd::kUserValidityTimer),
              mainwnd::kUserValidityTimerMs);
}

} // namespace
} // namespace skin_test
