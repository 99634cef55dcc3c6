// The main window's search alone, over a recording playback thread that is never started, with a
// small window that carries the search's commands and records what it is asked: the playback
// buttons' statuses and latches, the camera check, the search cameras' room on the overlay, the
// date and time buttons, the date list, the speed and delay steps, the calendar and its day click,
// the threads' calls from another thread, and the time jump.
#include "source/center/playback/windows/MainSearch.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/base/Settings.h"
#include "platform/ui/ListBox.h"
#include "platform/videodb/VUtil.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/windows/MainWindowIds.h"
#include "source/center/common/windows/MainWindowNotices.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/MainLiveCalls.h"
#include "source/center/liveview/windows/PictureAdjust.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/liveview/windows/WaveOut.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/DateListDlg.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/SearchPlayRules.h"
#include "source/center/playback/windows/DizudePlaybackLink.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/playback/windows/SearchSliderState.h"
#include "source/center/playback/windows/tests/FakeSearchWindow.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/IdlePlayThread.h"
#include "testing/LocalNow.h"
#include "testing/TempStation.h"
#include "testing/liveview/ScopedMosaicState.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace search_test {
namespace {

using testing_support::RecordingPlayThread;

SYSTEMTIME Local(const CVTime& t) {
    SYSTEMTIME st{};
    EXPECT_TRUE(t.GetLocalSystemTime(nullptr, &st, nullptr));
    return st;
}

CVTime LocalAt(int y, int mo, int d, int h, int mi, int s = 0) {
    CVTime t;
    EXPECT_TRUE(t.SetLocalTime(y, mo, d, h, mi, s, 0, nullptr, 1));
    return t;
}

class MainSearchTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_pSkinInfo = &skin;
        contexts.Empty();
        // The station's clock at noon, 6 May 2024 (TZ is UTC in these tests).
        testing_support::SetLocalNowUtc(2024, 5, 6, 12, 0, 0);
        ASSERT_TRUE(
            frame.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0));
        owners.videoParent = &frame;
        live.emplace(owners.Owners(), notices);
        owners.part = &*live;
        liveCalls = std::make_unique<CMainLiveCalls>(*live);
        window = std::make_unique<FakeSearchWindow>(frame, *liveCalls);
        // The window's playback and search camera buttons, of the kinds its skin gives them: the
        // two play directions blink while they play, the cameras latch.
        for (int id = IDC_PLAY_FIRST; id <= IDC_PLAY_FIRST + 6; ++id) {
            const bool play = id == CMainSearch::IDC_PLAY || id == CMainSearch::IDC_BPLAY;
            window->AddButton(id, play ? SKIN_BUTTON_TOGGLE : SKIN_BUTTON_PLAIN, play ? 500 : 0);
        }
        for (int n = 0; n < 16; ++n)
            window->AddButton(IDC_SEARCH_CAMERA_FIRST + n, SKIN_BUTTON_LATCH);
        window->AddButton(IDC_ALL_SEARCH_CAMERAS, SKIN_BUTTON_LATCH);
        search = std::make_unique<CMainSearch>(
            *window, *window,
            CMainSearch::Parts{playback, *live, sliders, config, audioPlaySwitch, audioOut, searchPanel,
                               recordCameras, link, mosaicBeforeSearch, siteSearchStep});
        frame.playbackState = [this](WPARAM kind, LPARAM value) {
            return search->OnPlaybackState(kind, value);
        };
        auto owned = std::make_unique<RecordingPlayThread>();
        thread = owned.get();
        playback.Take(std::move(owned)); // the playback part ends it
        // The window shows its search layout and tells its notices.
        notices.Tell(CMainWindowNotices::LayoutChanged{true});
    }
    void TearDown() override {
        search->EndSearchPlayback();
        search.reset();
        playbackOwned.reset();
        window.reset();
        liveCalls.reset();
        live->End();
        live.reset();
        if (frame.m_hWnd)
            frame.DestroyWindow();
        g_pSkinInfo = nullptr;
        UiTest::TearDown();
    }

    // The window's command, as its button sends it.
    void Command(int id) { frame.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }
    bool Latched(int id) {
        CSkinButton* b = window->GetSkinButton(id);
        return b && b->IsLatched();
    }
    void SetPlayTime(const CVTime& t) {
        playback.SetPlayTime(t);
        thread->SetPlayStartTime(t);
    }
    // The search panel open, as the Search command opens it in single-window mode, over the live
    // view's display window; the search ends it with the search.
    CSearchPanelDlg* OpenPanel() {
        live->CreateViewers();
        auto* panel = new CSearchPanelDlg(*link, playback, *link, *link, &frame);
        searchPanel = panel;
        playback.SetPanelExists(true);
        panel->ShowWindow(SW_SHOW);
        return panel;
    }
    CVideoDisplayDlg* Display() {
        CVideoDisplayDlg* display = live->DisplayWindow();
        return display && display->m_hWnd ? display : nullptr;
    }

    testing_support::TempStation station;
    session_test::ScopedSiteContexts contexts;
    testing_liveview::ScopedMosaicState mosaic;
    CSkinInfoDefault skin;
    SearchFrame frame;
    CMainWindowNotices notices;
    SearchLiveOwners owners;
    std::optional<CLiveViewPart> live;
    std::unique_ptr<CMainLiveCalls> liveCalls;
    std::unique_ptr<FakeSearchWindow> window;
    // What the window keeps for the search: the link outlives the playback part's thread.
    std::unique_ptr<CDizudePlaybackLink> link;
    std::unique_ptr<liveview::CWaveOut> audioOut;
    CWnd* searchPanel = nullptr;
    std::string recordCameras;
    SearchSliderState sliders;
    CClientConfig config;
    std::atomic<int> audioPlaySwitch{0};
    bool mosaicBeforeSearch = false;
    uint8_t siteSearchStep = 0;
    std::unique_ptr<CPlaybackPart> playbackOwned = std::make_unique<CPlaybackPart>(
        [](const std::function<void()>& fn) { testing_ui::RunOffUiThread(fn); });
    CPlaybackPart& playback = *playbackOwned;
    std::unique_ptr<CMainSearch> search;
    RecordingPlayThread* thread = nullptr;
};

} // namespace

TEST_F(MainSearchTest, EachPlaybackButtonHandsTheThreadItsStatus) {
    struct Row {
        int id;
        int status;
        bool play;  // Play latched afterwards
        bool bplay; // BPlay latched afterwards
    };
    const Row rows[] = {
        {1215, PLAY_FORWARD, true, false},       {1213, PLAY_BACKWARD, false, true},
        {1216, PLAY_MOVE_FIRST, false, false},   {1217, PLAY_STEP_BACKWARD, false, false},
        {1218, PLAY_STEP_FORWARD, false, false}, {1219, PLAY_MOVE_LAST, false, false},
        {1214, PLAY_PAUSED, false, false},
    };
    playback.SetSearchCameras(0x0001);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // Both directions latched before each press (the pressed one not).
        window->GetSkinButton(CMainSearch::IDC_PLAY)->SetLatched(r.id != CMainSearch::IDC_PLAY);
        window->GetSkinButton(CMainSearch::IDC_BPLAY)->SetLatched(r.id != CMainSearch::IDC_BPLAY);
        thread->statuses.clear();
        Command(static_cast<WPARAM>(r.id));
        ASSERT_EQ(thread->statuses.size(), 1u);
        EXPECT_EQ(thread->statuses[0], r.status);
        EXPECT_EQ(Latched(CMainSearch::IDC_PLAY), r.play);
        EXPECT_EQ(Latched(CMainSearch::IDC_BPLAY), r.bplay);
    }
    EXPECT_TRUE(prompter.Boxes().empty());

    // Play while playing forward only latches Play again: no new status.
    thread->SetCurrent(PLAY_FORWARD);
    window->GetSkinButton(CMainSearch::IDC_PLAY)->SetLatched(false);
    thread->statuses.clear();
    Command(CMainSearch::IDC_PLAY);
    EXPECT_TRUE(thread->statuses.empty());
    EXPECT_TRUE(Latched(CMainSearch::IDC_PLAY));
}

TEST_F(MainSearchTest, WithoutCamerasMotionAsksForOneAndStopNeverDoes) {
    // No search camera latched and none applied.
    for (int id : {CMainSearch::IDC_PLAY, CMainSearch::IDC_STEP_FORWARD}) {
        SCOPED_TRACE(id);
        prompter.AnswerMessageBox(IDOK);
        Command(static_cast<WPARAM>(id));
        EXPECT_TRUE(thread->statuses.empty());
        EXPECT_FALSE(Latched(id));
    }
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Select the camera for search.");
    Command(IDC_PLAY_STOP);
    EXPECT_EQ(thread->statuses, std::vector<int>{PLAY_PAUSED});
    EXPECT_EQ(prompter.Boxes().size(), 2u);

    // A latched search camera button is the selection: it goes to the thread, then Play runs.
    window->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + 2)->SetLatched(true);
    Command(CMainSearch::IDC_PLAY);
    EXPECT_EQ(playback.SearchCameras(), 0x0004);
    EXPECT_EQ(thread->cameraMasks.back(), 0x0004u);
    EXPECT_EQ(thread->statuses.back(), PLAY_FORWARD);
}

TEST_F(MainSearchTest, SearchCameraButtonsFollowTheThreadAndTheSelection) {
    window->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + 1)->SetLatched(true);
    Command(IDC_SEARCH_CAMERA_FIRST + 1);
    EXPECT_EQ(playback.SearchCameras(), 0x0002);
    // While the thread plays, a press snaps the buttons back to the applied selection.
    thread->SetCurrent(PLAY_FORWARD);
    window->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + 5)->SetLatched(true);
    Command(IDC_SEARCH_CAMERA_FIRST + 5);
    EXPECT_FALSE(Latched(IDC_SEARCH_CAMERA_FIRST + 5));
    EXPECT_TRUE(Latched(IDC_SEARCH_CAMERA_FIRST + 1));
    EXPECT_EQ(playback.SearchCameras(), 0x0002);
    // SetSearchCameras latches exactly the mask's buttons, and "All" at 0xFFFF.
    thread->SetCurrent(PLAY_PAUSED);
    playback.SetSearchCameras(0);
    EXPECT_TRUE(search->SetSearchCameras(static_cast<int16_t>(0xFFFF)));
    EXPECT_TRUE(Latched(IDC_ALL_SEARCH_CAMERAS));
    EXPECT_TRUE(Latched(IDC_SEARCH_CAMERA_FIRST + 15));
    playback.SetSearchCameras(0);
    EXPECT_FALSE(search->SetSearchCameras(0));
    EXPECT_FALSE(Latched(IDC_ALL_SEARCH_CAMERAS));
    EXPECT_FALSE(Latched(IDC_SEARCH_CAMERA_FIRST + 1));
}

TEST_F(MainSearchTest, ASearchCameraThatFindsNoRoomOnTheOverlayIsRefusedAndSaysWhy) {
    // Video memory for a surface of 768 x 576: four cells of 384 x 288, not five. The overlay's
    // probe is kept for the process: it is forgotten before and after.
    ResetOverlayForTests();
    struct ForgetProbe {
        ~ForgetProbe() { ResetOverlayForTests(); }
    } forget;
    plat::Settings::SetDword(plat::Hive::LocalMachine, kOverlaySettingsKey, kOverlayVideoMemoryValue,
                             768u * 576u * 2u);
    for (int n = 0; n < 4; ++n) {
        window->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n)->SetLatched(true);
        Command(static_cast<WPARAM>(IDC_SEARCH_CAMERA_FIRST + n));
    }
    ASSERT_EQ(playback.SearchCameras(), 0x000F);
    EXPECT_TRUE(prompter.Boxes().empty());
    prompter.AnswerMessageBox(IDOK);
    window->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + 4)->SetLatched(true);
    Command(static_cast<WPARAM>(IDC_SEARCH_CAMERA_FIRST + 4));
    EXPECT_FALSE(Latched(IDC_SEARCH_CAMERA_FIRST + 4));
    EXPECT_EQ(playback.SearchCameras(), 0x000F) << "the applied cameras stay";
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text,
              "There is not enough video memory. \n Division '5' is not available.");
    // Releasing a camera asks for no room.
    window->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + 3)->SetLatched(false);
    Command(static_cast<WPARAM>(IDC_SEARCH_CAMERA_FIRST + 3));
    EXPECT_EQ(playback.SearchCameras(), 0x0007);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

TEST_F(MainSearchTest, DateAndTimeButtonsMoveTheThreadOnlyWhileItMayChange) {
    SetPlayTime(LocalAt(2030, 1, 31, 23, 10, 42));
    thread->monthDays = 1u << 27; // 28 February 1995 holds recordings
    Command(1201);                // year up: 2030 wraps to 1995
    Command(1203);                // month up: 31 January becomes 28 February
    Command(1207);                // hour up at 23 stays on the date
    SYSTEMTIME st = Local(playback.PlayTime());
    EXPECT_EQ(st.wYear, 1995);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 28);
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(st.wMinute, 10);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_EQ(thread->GetPlayStartTime(), playback.PlayTime());
    EXPECT_TRUE(thread->IsPlayFirst());
    EXPECT_EQ(thread->monthAsks, 2) << "year and month ask for the month's days, the hour does not";
    // The calendar shows February 1995 (a Wednesday start) with the 28th recorded and selected.
    EXPECT_EQ(playback.CalendarCell(), 30);
    EXPECT_EQ(playback.SelectedDayCell(), 30);
    EXPECT_TRUE(playback.CalendarDays()[30].hasRecordings);

    // A playing thread refuses: nothing moves.
    thread->SetCurrent(PLAY_FORWARD);
    const CVTime before = playback.PlayTime();
    Command(1205);
    Command(1209);
    EXPECT_EQ(playback.PlayTime(), before);
}

TEST_F(MainSearchTest, TheDateListMovesToTheChosenDayAtTheSameMinute) {
    // 7 March 2005 12:34:56; the 1st and the 31st hold recordings. The list chooses its last day.
    SetPlayTime(LocalAt(2005, 3, 7, 12, 34, 56));
    thread->monthDays = (1u << 0) | (1u << 30);
    search->SetPlaybackTime(Local(LocalAt(2005, 3, 7, 12, 34, 56)));
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        auto* list = static_cast<CListBox*>(w.GetDlgItem(CDateListDlg::IDC_DAYS));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), 2);
        testing_ui::ClickControl(w, IDOK);
    });
    Command(IDC_DATE_LIST);
    const SYSTEMTIME st = Local(playback.PlayTime());
    EXPECT_EQ(st.wDay, 31);
    EXPECT_EQ(st.wHour, 12);
    EXPECT_EQ(st.wMinute, 34);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_EQ(thread->GetPlayStartTime(), playback.PlayTime());
    EXPECT_EQ(playback.CalendarCell(), 32) << "March 2005 starts on a Tuesday: the 1st is cell 2";

    // Cancel changes nothing; a playing thread opens no list.
    prompter.AnswerModal(IDCANCEL);
    Command(IDC_DATE_LIST);
    EXPECT_EQ(Local(playback.PlayTime()).wDay, 31);
    thread->SetCurrent(PLAY_FORWARD);
    Command(IDC_DATE_LIST);
    EXPECT_EQ(prompter.ModalRuns(), 2);
}

TEST_F(MainSearchTest, SpeedAndDelayStepsReachTheThreadAndTheThreads) {
    // A local source: 0, 1, 2, 3, 0.
    const int speeds[] = {1, 2, 3, 0};
    for (int expected : speeds) {
        Command(IDC_SPEED_FIRST);
        EXPECT_EQ(playback.Speed(), expected);
        EXPECT_EQ(link->GetFrameSkipSelection(), expected);
    }
    Command(IDC_SPEED_FIRST + 1);
    EXPECT_EQ(playback.Speed(), 3);
    // Delay down from 0 wraps to 50; the pause is the delay table's.
    Command(IDC_SPEED_FIRST + 3);
    EXPECT_EQ(playback.DelayIndex(), 50);
    // The threads read the pause from the playback part.
    EXPECT_EQ(playback.Outlets().timing->DelayMs(), static_cast<uint32_t>(CVUtil::GetDelay(50)));
    Command(IDC_SPEED_FIRST + 2);
    EXPECT_EQ(playback.DelayIndex(), 0);
}

TEST_F(MainSearchTest, ACalendarClickMovesToTheDayAtTheSameMinute) {
    // 3 March 2023 10:42:37; the 15th holds recordings (March 2023 starts on a Wednesday).
    SetPlayTime(LocalAt(2023, 3, 3, 10, 42, 37));
    thread->monthDays = 1u << 14;
    search->SetPlaybackTime(Local(LocalAt(2023, 3, 3, 10, 42, 37)));
    ASSERT_EQ(playback.CalendarCell(), 5);
    // A day without recordings is ignored, so is a day of February.
    Command(static_cast<WPARAM>(searchplay::CalendarIdOfCell(16)));
    Command(1112);
    EXPECT_EQ(Local(playback.PlayTime()).wDay, 3);
    Command(static_cast<WPARAM>(searchplay::CalendarIdOfCell(17)));
    const SYSTEMTIME st = Local(playback.PlayTime());
    EXPECT_EQ(st.wDay, 15);
    EXPECT_EQ(st.wHour, 10);
    EXPECT_EQ(st.wMinute, 42);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_EQ(thread->GetPlayStartTime(), playback.PlayTime());
    EXPECT_EQ(playback.SelectedDayCell(), 17);
    EXPECT_TRUE(playback.CalendarDays()[17].selected);
}

TEST_F(MainSearchTest, TheThreadsCallsKeepThePlayTimeAndPostTheWindowWork) {
    SetPlayTime(LocalAt(2024, 5, 6, 10, 0, 0));
    int sameDay = -1, otherDay = -1, edge = -1;
    std::thread worker([&] {
        // The time goes to the playback part, the button to the window, as a thread reaches them.
        const PlayOutlets outlets = playback.Outlets();
        sameDay = outlets.timing->ReportFrameTime(LocalAt(2024, 5, 6, 10, 0, 25), 0);
        otherDay = outlets.timing->ReportFrameTime(LocalAt(2024, 5, 7, 0, 0, 5), 0);
        edge = outlets.timing->ReportFrameTime(LocalAt(2024, 5, 6, 23, 59, 59), 1);
        outlets.window->SetPlayButtonState(1, 1);
    });
    worker.join();
    // The pictures go from the threads to the live view's cells, not through the window.
    EXPECT_EQ(playback.Outlets().pictures, static_cast<ILivePictureSink*>(&live->Viewers()));
    EXPECT_EQ(sameDay, 1);
    EXPECT_EQ(otherDay, 0);
    EXPECT_EQ(edge, 1);
    const SYSTEMTIME st = Local(playback.PlayTime());
    EXPECT_EQ(st.wDay, 6);
    EXPECT_EQ(st.wHour, 23);
    EXPECT_EQ(st.wMinute, 59);
    // The button is the window's: latched once the posted work has run.
    EXPECT_FALSE(Latched(CMainSearch::IDC_PLAY));
    testing_ui::ProcessEvents();
    EXPECT_TRUE(Latched(CMainSearch::IDC_PLAY));
}

TEST_F(MainSearchTest, TimeJumpPositionsOnTheThousandthsOfTheNamedSecond) {
    thread->SetCurrent(PLAY_FORWARD);
    search->JumpTo("history,2024-05-06-10-01-09-05", 999);
    // The playback stopped, camera 5 chosen, the start time 9.99 s into 10:01, one step shown.
    ASSERT_GE(thread->statuses.size(), 2u);
    EXPECT_EQ(thread->statuses.front(), PLAY_PAUSED);
    EXPECT_EQ(thread->statuses.back(), PLAY_STEP_FORWARD);
    EXPECT_EQ(playback.SearchCameras(), 0x0010);
    const CVTime expected = LocalAt(2024, 5, 6, 10, 1, 9) + 99;
    EXPECT_EQ(thread->GetPlayStartTime(), expected);
    EXPECT_EQ(playback.PlayTime(), expected);

    // A text shorter than the 30 characters read changes nothing more than the stop.
    thread->statuses.clear();
    thread->SetCurrent(PLAY_FORWARD);
    search->JumpTo("history,2024-05-06-10-01-09-", 5);
    EXPECT_EQ(thread->statuses, std::vector<int>{PLAY_PAUSED});
    EXPECT_EQ(thread->GetPlayStartTime(), expected);
}

TEST_F(MainSearchTest, InOneCameraPlaybackThePressedCameraAloneStaysAndTheViewersKeepTheirDivision) {
    CSearchPanelDlg* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    CVideoDisplayDlg* display = Display();
    ASSERT_NE(display, nullptr);
    // The panel's time line chooses camera 2; the fixed division shows cameras 1 and 3.
    panel->GetSearchCtrl().EnableSelectedCamera(0xFFFF, 1);
    panel->GetSearchCtrl().SetSelectedCamera(0x0002, TRUE);
    playback.SetFixedDivisionCameras(0x0005);
    struct Case {
        bool oneCamera;
        std::vector<int> latchedAfter; // search camera buttons latched after pressing camera 6
        uint16_t viewers;              // the cameras the viewers are given
    };
    const Case cases[] = {{false, {1, 3, 5}, 0x0002}, {true, {5}, 0x0005}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oneCamera);
        display->SetPackedMode(c.oneCamera);
        for (int n : {1, 3, 5})
            window->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n)->SetLatched(true);
        Command(static_cast<WPARAM>(IDC_SEARCH_CAMERA_FIRST + 5));
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(Latched(IDC_SEARCH_CAMERA_FIRST + n),
                      std::find(c.latchedAfter.begin(), c.latchedAfter.end(), n) != c.latchedAfter.end())
                << "camera button " << n + 1;
        EXPECT_EQ(live->Viewers().GetCameraMask(), c.viewers);
        for (int n = 0; n < 16; ++n)
            window->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n)->SetLatched(false);
    }
}

TEST_F(MainSearchTest, PlayTakesBackTheZoomedCellsAdjustment) {
    ASSERT_NE(OpenPanel(), nullptr);
    CVideoDisplayDlg* display = Display();
    ASSERT_NE(display, nullptr);
    live->Viewers().PrepareDisplay(0);
    // A grey picture of camera 1, handed over as the playback thread does, zoomed and brightened.
    std::vector<BYTE> grey(320 * 240 * 2);
    for (size_t i = 0; i < grey.size(); i += 2) {
        grey[i] = 100;
        grey[i + 1] = 128;
    }
    const SYSTEMTIME noon{2024, 5, 1, 6, 12, 0, 0, 0};
    std::thread player([&] { display->ShowPicture(grey.data(), 320, 240, nullptr, 0, 0x0001, noon); });
    player.join();
    testing_ui::ProcessEvents();
    display->ConfigureOverlay(1);
    ASSERT_EQ(display->GetSelectedCell(), 1);
    const std::vector<BYTE> original = display->GetCellPicture(0);
    ASSERT_EQ(original, grey);
    ASSERT_TRUE(display->ApplyImageAdjust(kAdjustBrightUp));
    ASSERT_NE(display->GetCellPicture(0), original);

    playback.SetSearchCameras(0x0001);
    Command(CMainSearch::IDC_PLAY);
    EXPECT_EQ(thread->statuses.back(), PLAY_FORWARD);
    EXPECT_EQ(display->GetCellPicture(0), original) << "the adjusted picture stayed";
    EXPECT_FALSE(display->IsImageAdjusted());
}

} // namespace search_test

namespace search_test {

// Resetting the zoom centres the picture at actual size and takes the zoomed playback cell's
// brightness back to neutral; the smooth/sharp level the slider set stays. Without a zoomed cell
// the display window is left alone.
TEST_F(MainSearchTest, ResettingTheZoomTakesTheBrightnessBackAndKeepsTheSmoothSharpLevel) {
    ASSERT_NE(OpenPanel(), nullptr);
    CVideoDisplayDlg* display = Display();
    ASSERT_NE(display, nullptr);
    const struct {
        int enlargedCell;
        int brightness; // the display window's level afterwards
    } cases[] = {{-1, 2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enlargedCell);
        display->SetBrightnessLevel(110);
        display->SetSmoothSharp(90);
        window->enlargedCell = c.enlargedCell;
        search->ResetPictureZoom();
        EXPECT_EQ(display->GetBrightnessLevel(), c.brightness);
        EXPECT_EQ(display->GetSmoothSharpLevel(), -2);
    }
}

} // namespace search_test
