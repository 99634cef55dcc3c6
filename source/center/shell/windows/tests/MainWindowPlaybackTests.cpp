// The main window's playback commands over a recording playback thread that is never started:
// the buttons' statuses and latches, the camera check, the search cameras' room on the overlay and
// one-camera playback, the picture adjustment taken back by Play, the date and time buttons, the
// calendar and its day click, the threads' calls from another thread, and the time jump.
#include "MainWindowHandlersFixture.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/ui/ListBox.h"
#include "platform/videodb/VUtil.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/PictureAdjust.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/look/windows/DateListDlg.h"
#include "source/center/playback/windows/DizudePlaybackLink.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "testing/IdlePlayThread.h"

#include <algorithm>
#include <thread>

namespace skin_test {
namespace {

using testing_support::RecordingPlayThread;

class PlaybackDlg : public HookedDlg {
public:
    using CDizudeDlg::m_pPlaybackLink;
};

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

class MainWindowPlaybackTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SetLocalNow(2024, 5, 6, 12, 0, 0);
        dlg2 = std::make_unique<PlaybackDlg>();
        ASSERT_TRUE(dlg2->Create());
        dlg2->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        auto owned = std::make_unique<RecordingPlayThread>();
        thread = owned.get();
        dlg2->Playback().Take(std::move(owned)); // the window's part ends it when the window ends
        dlg2->ShowSearchLayout(TRUE);
    }
    void TearDown() override {
        if (dlg2 && dlg2->m_hWnd)
            dlg2->DestroyWindow();
        dlg2.reset();
        MainWindowTest::TearDown();
    }
    bool Latched2(int id) {
        CSkinButton* b = dlg2->GetSkinButton(id);
        return b && b->IsLatched();
    }
    void SetPlayTime(const CVTime& t) {
        dlg2->Playback().SetPlayTime(t);
        thread->SetPlayStartTime(t);
    }

    // The search panel open, as the Search command opens it in single-window mode; the window ends
    // it with the search.
    CSearchPanelDlg* OpenPanel() {
        CDizudePlaybackLink& link = *dlg2->m_pPlaybackLink;
        auto* panel = new CSearchPanelDlg(link, dlg2->Playback(), link, link, dlg2.get());
        dlg2->m_pSearchPanel = panel;
        dlg2->Playback().SetPanelExists(true);
        panel->ShowWindow(SW_SHOW);
        return panel;
    }
    CVideoDisplayDlg* Display() {
        CVideoDisplayDlg* display = dlg2->GetLiveView().DisplayWindow();
        return display && display->m_hWnd ? display : nullptr;
    }

    std::unique_ptr<PlaybackDlg> dlg2;
    RecordingPlayThread* thread = nullptr;
};

} // namespace

TEST_F(MainWindowPlaybackTest, EachPlaybackButtonHandsTheThreadItsStatus) {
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
    dlg2->Playback().SetSearchCameras(0x0001);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // Both directions latched before each press (the pressed one not).
        dlg2->GetSkinButton(CMainSearch::IDC_PLAY)->SetLatched(r.id != CMainSearch::IDC_PLAY);
        dlg2->GetSkinButton(CMainSearch::IDC_BPLAY)->SetLatched(r.id != CMainSearch::IDC_BPLAY);
        thread->statuses.clear();
        dlg2->SendMessage(WM_COMMAND, static_cast<WPARAM>(r.id), 0);
        ASSERT_EQ(thread->statuses.size(), 1u);
        EXPECT_EQ(thread->statuses[0], r.status);
        EXPECT_EQ(Latched2(CMainSearch::IDC_PLAY), r.play);
        EXPECT_EQ(Latched2(CMainSearch::IDC_BPLAY), r.bplay);
    }
    EXPECT_TRUE(prompter.Boxes().empty());

    // Play while playing forward only latches Play again: no new status.
    thread->SetCurrent(PLAY_FORWARD);
    dlg2->GetSkinButton(CMainSearch::IDC_PLAY)->SetLatched(false);
    thread->statuses.clear();
    dlg2->SendMessage(WM_COMMAND, CMainSearch::IDC_PLAY, 0);
    EXPECT_TRUE(thread->statuses.empty());
    EXPECT_TRUE(Latched2(CMainSearch::IDC_PLAY));
}

TEST_F(MainWindowPlaybackTest, WithoutCamerasMotionAsksForOneAndStopNeverDoes) {
    // No search camera latched and none applied.
    for (int id : {CMainSearch::IDC_PLAY, CMainSearch::IDC_STEP_FORWARD}) {
        SCOPED_TRACE(id);
        prompter.AnswerMessageBox(IDOK);
        dlg2->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
        EXPECT_TRUE(thread->statuses.empty());
        EXPECT_FALSE(Latched2(id));
    }
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Select the camera for search.");
    dlg2->SendMessage(WM_COMMAND, IDC_PLAY_STOP, 0);
    EXPECT_EQ(thread->statuses, std::vector<int>{PLAY_PAUSED});
    EXPECT_EQ(prompter.Boxes().size(), 2u);

    // A latched search camera button is the selection: it goes to the thread, then Play runs.
    dlg2->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + 2)->SetLatched(true);
    dlg2->SendMessage(WM_COMMAND, CMainSearch::IDC_PLAY, 0);
    EXPECT_EQ(dlg2->Playback().SearchCameras(), 0x0004);
    EXPECT_EQ(thread->cameraMasks.back(), 0x0004u);
    EXPECT_EQ(thread->statuses.back(), PLAY_FORWARD);
}

TEST_F(MainWindowPlaybackTest, SearchCameraButtonsFollowTheThreadAndTheSelection) {
    dlg2->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + 1)->SetLatched(true);
    dlg2->SendMessage(WM_COMMAND, IDC_SEARCH_CAMERA_FIRST + 1, 0);
    EXPECT_EQ(dlg2->Playback().SearchCameras(), 0x0002);
    // While the thread plays, a press snaps the buttons back to the applied selection.
    thread->SetCurrent(PLAY_FORWARD);
    dlg2->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + 5)->SetLatched(true);
    dlg2->SendMessage(WM_COMMAND, IDC_SEARCH_CAMERA_FIRST + 5, 0);
    EXPECT_FALSE(Latched2(IDC_SEARCH_CAMERA_FIRST + 5));
    EXPECT_TRUE(Latched2(IDC_SEARCH_CAMERA_FIRST + 1));
    EXPECT_EQ(dlg2->Playback().SearchCameras(), 0x0002);
    // SetSearchCameras latches exactly the mask's buttons, and "All" at 0xFFFF.
    thread->SetCurrent(PLAY_PAUSED);
    dlg2->Playback().SetSearchCameras(0);
    EXPECT_TRUE(dlg2->Search().SetSearchCameras(static_cast<int16_t>(0xFFFF)));
    EXPECT_TRUE(Latched2(IDC_ALL_SEARCH_CAMERAS));
    EXPECT_TRUE(Latched2(IDC_SEARCH_CAMERA_FIRST + 15));
    dlg2->Playback().SetSearchCameras(0);
    EXPECT_FALSE(dlg2->Search().SetSearchCameras(0));
    EXPECT_FALSE(Latched2(IDC_ALL_SEARCH_CAMERAS));
    EXPECT_FALSE(Latched2(IDC_SEARCH_CAMERA_FIRST + 1));
}

TEST_F(MainWindowPlaybackTest, ASearchCameraThatFindsNoRoomOnTheOverlayIsRefusedAndSaysWhy) {
    // Video memory for a surface of 768 x 576: four cells of 384 x 288, not five. The overlay's
    // probe is kept for the process: it is forgotten before and after.
    ResetOverlayForTests();
    struct ForgetProbe {
        ~ForgetProbe() { ResetOverlayForTests(); }
    } forget;
    plat::Settings::SetDword(plat::Hive::LocalMachine, kOverlaySettingsKey, kOverlayVideoMemoryValue,
                             768u * 576u * 2u);
    for (int n = 0; n < 4; ++n) {
        dlg2->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n)->SetLatched(true);
        dlg2->SendMessage(WM_COMMAND, static_cast<WPARAM>(IDC_SEARCH_CAMERA_FIRST + n), 0);
    }
    ASSERT_EQ(dlg2->Playback().SearchCameras(), 0x000F);
    EXPECT_TRUE(prompter.Boxes().empty());
    prompter.AnswerMessageBox(IDOK);
    dlg2->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + 4)->SetLatched(true);
    dlg2->SendMessage(WM_COMMAND, static_cast<WPARAM>(IDC_SEARCH_CAMERA_FIRST + 4), 0);
    EXPECT_FALSE(Latched2(IDC_SEARCH_CAMERA_FIRST + 4));
    EXPECT_EQ(dlg2->Playback().SearchCameras(), 0x000F) << "the applied cameras stay";
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text,
              "There is not enough video memory. \n Division '5' is not available.");
    // Releasing a camera asks for no room.
    dlg2->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + 3)->SetLatched(false);
    dlg2->SendMessage(WM_COMMAND, static_cast<WPARAM>(IDC_SEARCH_CAMERA_FIRST + 3), 0);
    EXPECT_EQ(dlg2->Playback().SearchCameras(), 0x0007);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

TEST_F(MainWindowPlaybackTest, InOneCameraPlaybackThePressedCameraAloneStaysAndTheViewersKeepTheirDivision) {
    CSearchPanelDlg* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    CVideoDisplayDlg* display = Display();
    ASSERT_NE(display, nullptr);
    // The panel's time line chooses camera 2; the fixed division shows cameras 1 and 3.
    panel->GetSearchCtrl().EnableSelectedCamera(0xFFFF, 1);
    panel->GetSearchCtrl().SetSelectedCamera(0x0002, TRUE);
    dlg2->Playback().SetFixedDivisionCameras(0x0005);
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
            dlg2->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n)->SetLatched(true);
        dlg2->SendMessage(WM_COMMAND, static_cast<WPARAM>(IDC_SEARCH_CAMERA_FIRST + 5), 0);
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(Latched2(IDC_SEARCH_CAMERA_FIRST + n),
                      std::find(c.latchedAfter.begin(), c.latchedAfter.end(), n) != c.latchedAfter.end())
                << "camera button " << n + 1;
        EXPECT_EQ(dlg2->GetLiveView().Viewers().GetCameraMask(), c.viewers);
        for (int n = 0; n < 16; ++n)
            dlg2->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n)->SetLatched(false);
    }
}

TEST_F(MainWindowPlaybackTest, PlayTakesBackTheZoomedCellsAdjustment) {
    ASSERT_NE(OpenPanel(), nullptr);
    CVideoDisplayDlg* display = Display();
    ASSERT_NE(display, nullptr);
    dlg2->GetLiveView().Viewers().PrepareDisplay(0);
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

    dlg2->Playback().SetSearchCameras(0x0001);
    dlg2->SendMessage(WM_COMMAND, CMainSearch::IDC_PLAY, 0);
    EXPECT_EQ(thread->statuses.back(), PLAY_FORWARD);
    EXPECT_EQ(display->GetCellPicture(0), original) << "the adjusted picture stayed";
    EXPECT_FALSE(display->IsImageAdjusted());
}

TEST_F(MainWindowPlaybackTest, DateAndTimeButtonsMoveTheThreadOnlyWhileItMayChange) {
    SetPlayTime(LocalAt(2030, 1, 31, 23, 10, 42));
    thread->monthDays = 1u << 27;           // 28 February 1995 holds recordings
    dlg2->SendMessage(WM_COMMAND, 1201, 0); // year up: 2030 wraps to 1995
    dlg2->SendMessage(WM_COMMAND, 1203, 0); // month up: 31 January becomes 28 February
    dlg2->SendMessage(WM_COMMAND, 1207, 0); // hour up at 23 stays on the date
    SYSTEMTIME st = Local(dlg2->Playback().PlayTime());
    EXPECT_EQ(st.wYear, 1995);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 28);
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(st.wMinute, 10);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_EQ(thread->GetPlayStartTime(), dlg2->Playback().PlayTime());
    EXPECT_TRUE(thread->IsPlayFirst());
    EXPECT_EQ(thread->monthAsks, 2) << "year and month ask for the month's days, the hour does not";
    // The calendar shows February 1995 (a Wednesday start) with the 28th recorded and selected.
    EXPECT_EQ(dlg2->Playback().CalendarCell(), 30);
    EXPECT_EQ(dlg2->Playback().SelectedDayCell(), 30);
    EXPECT_TRUE(dlg2->Playback().CalendarDays()[30].hasRecordings);

    // A playing thread refuses: nothing moves.
    thread->SetCurrent(PLAY_FORWARD);
    const CVTime before = dlg2->Playback().PlayTime();
    dlg2->SendMessage(WM_COMMAND, 1205, 0);
    dlg2->SendMessage(WM_COMMAND, 1209, 0);
    EXPECT_EQ(dlg2->Playback().PlayTime(), before);
}

TEST_F(MainWindowPlaybackTest, TheDateListMovesToTheChosenDayAtTheSameMinute) {
    // 7 March 2005 12:34:56; the 1st and the 31st hold recordings. The list chooses its last day.
    SetPlayTime(LocalAt(2005, 3, 7, 12, 34, 56));
    thread->monthDays = (1u << 0) | (1u << 30);
    dlg2->Search().SetPlaybackTime(Local(LocalAt(2005, 3, 7, 12, 34, 56)));
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        auto* list = static_cast<CListBox*>(w.GetDlgItem(CDateListDlg::IDC_DAYS));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), 2);
        testing_ui::ClickControl(w, IDOK);
    });
    dlg2->SendMessage(WM_COMMAND, IDC_DATE_LIST, 0);
    const SYSTEMTIME st = Local(dlg2->Playback().PlayTime());
    EXPECT_EQ(st.wDay, 31);
    EXPECT_EQ(st.wHour, 12);
    EXPECT_EQ(st.wMinute, 34);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_EQ(thread->GetPlayStartTime(), dlg2->Playback().PlayTime());
    EXPECT_EQ(dlg2->Playback().CalendarCell(), 32) << "March 2005 starts on a Tuesday: the 1st is cell 2";

    // Cancel changes nothing; a playing thread opens no list.
    prompter.AnswerModal(IDCANCEL);
    dlg2->SendMessage(WM_COMMAND, IDC_DATE_LIST, 0);
    EXPECT_EQ(Local(dlg2->Playback().PlayTime()).wDay, 31);
    thread->SetCurrent(PLAY_FORWARD);
    dlg2->SendMessage(WM_COMMAND, IDC_DATE_LIST, 0);
    EXPECT_EQ(prompter.ModalRuns(), 2);
}

TEST_F(MainWindowPlaybackTest, SpeedAndDelayStepsReachTheThreadAndTheThreads) {
    // A local source: 0, 1, 2, 3, 0.
    const int speeds[] = {1, 2, 3, 0};
    for (int expected : speeds) {
        dlg2->SendMessage(WM_COMMAND, IDC_SPEED_FIRST, 0);
        EXPECT_EQ(dlg2->Playback().Speed(), expected);
        EXPECT_EQ(dlg2->m_pPlaybackLink->GetFrameSkipSelection(), expected);
    }
    dlg2->SendMessage(WM_COMMAND, IDC_SPEED_FIRST + 1, 0);
    EXPECT_EQ(dlg2->Playback().Speed(), 3);
    // Delay down from 0 wraps to 50; the pause is the delay table's.
    dlg2->SendMessage(WM_COMMAND, IDC_SPEED_FIRST + 3, 0);
    EXPECT_EQ(dlg2->Playback().DelayIndex(), 50);
    // The threads read the pause from the playback part.
    EXPECT_EQ(dlg2->Playback().Outlets().timing->DelayMs(), static_cast<uint32_t>(CVUtil::GetDelay(50)));
    dlg2->SendMessage(WM_COMMAND, IDC_SPEED_FIRST + 2, 0);
    EXPECT_EQ(dlg2->Playback().DelayIndex(), 0);
}

TEST_F(MainWindowPlaybackTest, ACalendarClickMovesToTheDayAtTheSameMinute) {
    // 3 March 2023 10:42:37; the 15th holds recordings (March 2023 starts on a Wednesday).
    SetPlayTime(LocalAt(2023, 3, 3, 10, 42, 37));
    thread->monthDays = 1u << 14;
    dlg2->Search().SetPlaybackTime(Local(LocalAt(2023, 3, 3, 10, 42, 37)));
    ASSERT_EQ(dlg2->Playback().CalendarCell(), 5);
    // A day without recordings is ignored, so is a day of February.
    dlg2->SendMessage(WM_COMMAND, static_cast<WPARAM>(searchplay::CalendarIdOfCell(16)), 0);
    dlg2->SendMessage(WM_COMMAND, 1112, 0);
    EXPECT_EQ(Local(dlg2->Playback().PlayTime()).wDay, 3);
    dlg2->SendMessage(WM_COMMAND, static_cast<WPARAM>(searchplay::CalendarIdOfCell(17)), 0);
    const SYSTEMTIME st = Local(dlg2->Playback().PlayTime());
    EXPECT_EQ(st.wDay, 15);
    EXPECT_EQ(st.wHour, 10);
    EXPECT_EQ(st.wMinute, 42);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_EQ(thread->GetPlayStartTime(), dlg2->Playback().PlayTime());
    EXPECT_EQ(dlg2->Playback().SelectedDayCell(), 17);
    EXPECT_TRUE(dlg2->Playback().CalendarDays()[17].selected);
}

TEST_F(MainWindowPlaybackTest, TheThreadsCallsKeepThePlayTimeAndPostTheWindowWork) {
    SetPlayTime(LocalAt(2024, 5, 6, 10, 0, 0));
    int sameDay = -1, otherDay = -1, edge = -1;
    std::thread worker([&] {
        // The time goes to the playback part, the button to the window, as a thread reaches them.
        const PlayOutlets outlets = dlg2->Playback().Outlets();
        sameDay = outlets.timing->ReportFrameTime(LocalAt(2024, 5, 6, 10, 0, 25), 0);
        otherDay = outlets.timing->ReportFrameTime(LocalAt(2024, 5, 7, 0, 0, 5), 0);
        edge = outlets.timing->ReportFrameTime(LocalAt(2024, 5, 6, 23, 59, 59), 1);
        outlets.window->SetPlayButtonState(1, 1);
    });
    worker.join();
    // The pictures go from the threads to the live view's cells, not through the window.
    EXPECT_EQ(dlg2->Playback().Outlets().pictures,
              static_cast<ILivePictureSink*>(&dlg2->GetLiveView().Viewers()));
    EXPECT_EQ(sameDay, 1);
    EXPECT_EQ(otherDay, 0);
    EXPECT_EQ(edge, 1);
    const SYSTEMTIME st = Local(dlg2->Playback().PlayTime());
    EXPECT_EQ(st.wDay, 6);
    EXPECT_EQ(st.wHour, 23);
    EXPECT_EQ(st.wMinute, 59);
    // The button is the window's: latched once the posted work has run.
    EXPECT_FALSE(Latched2(CMainSearch::IDC_PLAY));
    testing_ui::ProcessEvents();
    EXPECT_TRUE(Latched2(CMainSearch::IDC_PLAY));
}

TEST_F(MainWindowPlaybackTest, TimeJumpPositionsOnTheThousandthsOfTheNamedSecond) {
    thread->SetCurrent(PLAY_FORWARD);
    dlg2->JumpToTime("history,2024-05-06-10-01-09-05", 999);
    // The playback stopped, camera 5 chosen, the start time 9.99 s into 10:01, one step shown.
    ASSERT_GE(thread->statuses.size(), 2u);
    EXPECT_EQ(thread->statuses.front(), PLAY_PAUSED);
    EXPECT_EQ(thread->statuses.back(), PLAY_STEP_FORWARD);
    EXPECT_EQ(dlg2->Playback().SearchCameras(), 0x0010);
    const CVTime expected = LocalAt(2024, 5, 6, 10, 1, 9) + 99;
    EXPECT_EQ(thread->GetPlayStartTime(), expected);
    EXPECT_EQ(dlg2->Playback().PlayTime(), expected);

    // A text shorter than the 30 characters read changes nothing more than the stop.
    thread->statuses.clear();
    thread->SetCurrent(PLAY_FORWARD);
    dlg2->JumpToTime("history,2024-05-06-10-01-09-", 5);
    EXPECT_EQ(thread->statuses, std::vector<int>{PLAY_PAUSED});
    EXPECT_EQ(thread->GetPlayStartTime(), expected);
}

} // namespace skin_test
