// The second half of the main road, headless: a fake site with a recorded store of 16 cameras
// (each recording its own picture) and a version that opens the search panel. Connect, Search,
// the calendar marks the day, a click on a recorded minute shows its picture, Play advances the
// time within the minute, Stop, +1 steps one frame; then without the site the same minute plays
// from the search cache with the same picture. And the site's faults: playback stops, the window
// stays served, Close returns to live view, nothing hangs at the end.
#include "MainWindowHandlersFixture.h"
#include "source/center/tools/backup/windows/MainBackup.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/base/DriveMap.h"
#include "platform/base/Event.h"
#include "platform/base/LocalMessage.h"
#include "platform/base/PortTable.h"
#include "platform/net/TcpSocket.h"
#include "platform/ui/EventLoop.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbFile.h"
#include "source/center/common/EmergencyRecord.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/liveview/windows/VideoDisplayGeometry.h"
#include "source/center/playback/PlaybackTime.h"
#include "source/center/playback/ThreadPlayBoxUnit.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/playback/ThreadPlayCenterLocal.h"
#include "source/center/playback/windows/SearchModeSelectDlg.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/shell/windows/DizudeLiveLink.h"
#include "source/center/tools/backup/windows/BackupDlg.h"
#include "testing/fakesite/AlarmPush.h"
#include "testing/fakesite/LivePictures.h"
#include "testing/fakesite/RecordedStore.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace skin_test {
namespace {

constexpr int kPlayedCamera = 3;
constexpr int kRecordedHour = 10;

class SearchDlg : public HookedDlg {
public:
    using CDizudeDlg::m_ClientConfig;
    CPoint& m_ptPicture = Sliders().m_ptPicture;

    // What the window did to its viewers, and the hidden "Time" command, in order.
    std::vector<std::string> viewerSteps;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDC_PLAY_TIME)
            viewerSteps.push_back("time");
        if (LOWORD(wParam) == IDC_PLAY_STOP)
            ++stops;
        return HookedDlg::OnCommand(wParam, lParam);
    }

public:
    // The Stop commands the window ran.
    int stops = 0;

protected:
    void ViewerSetCameras(uint16_t mask) override {
        viewerSteps.push_back("cameras");
        HookedDlg::ViewerSetCameras(mask);
    }
    void ViewersShow(bool show) override {
        viewerSteps.push_back(show ? "show" : "hide");
        HookedDlg::ViewersShow(show);
    }
    void ViewersCloseAll() override {
        viewerSteps.push_back("close");
        HookedDlg::ViewersCloseAll();
    }
};

// The mean colour of a rectangle of an image.
struct Mean {
    double r = 0, g = 0, b = 0;
};
Mean MeanOf(const QImage& image, const QRect& area) {
    Mean m;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            m.r += qRed(p);
            m.g += qGreen(p);
            m.b += qBlue(p);
        }
    const double n = double(area.width()) * area.height();
    return {m.r / n, m.g / n, m.b / n};
}

// A cell shows the camera's recorded picture: its field (below the mark) has the camera's colour
// within a few steps of the decoder and the scaling.
bool ShowsCamera(const QImage& image, const CRect& cell, int camera) {
    const QRect area = QRect(cell.left, cell.top, cell.Width(), cell.Height()).intersected(image.rect());
    if (area.width() < 16 || area.height() < 16)
        return false;
    const QRect field(area.left() + area.width() / 8, area.top() + area.height() / 2, area.width() * 3 / 4,
                      area.height() / 3);
    const Mean got = MeanOf(image, field);
    const fakesite::CameraColour want = fakesite::CameraPictureColour(camera);
    return (std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b)) / 3.0 < 24.0;
}

class SearchEndToEndTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SetLanConnection();
        SetLocalNow(2024, 5, 6, 12, 0, 0);
        // The search cache lies on drive C of the station.
        plat::SetDriveFolder('C', station.Root() / "drives" / "c");
        std::filesystem::create_directories(station.Root() / "drives" / "c");

        fakesite::RecordedStore::Plan plan;
        plan.folder = station.Root() / "site-record";
        plan.start = CVTime(2024, 5, 6, kRecordedHour, 0, 0, 0);
        plan.minutes = 2;
        plan.cameras = 0xFFFF;
        plan.framesPerMinute = 6;
        plan.fixedCameraPictures = true;
        // Camera 1's recording carries its watermark, camera 2's a mark that no longer matches.
        plan.markedCameras = 0x0003;
        plan.brokenMarkCameras = 0x0002;
        auto recorded = std::make_shared<fakesite::RecordedStore>();
        ASSERT_TRUE(recorded->Build(plan));
        recorded_ = recorded;
        site.UpdateState([&](fakesite::SiteState& s) { s.store = recorded; });

        window = std::make_unique<SearchDlg>();
        // The site's auto-login user sees every camera and may search.
        window->rights = AUTOLINK_RIGHTS{0xFFFF, 0xFFFF, 0xFFFF};
        window->hasRights = true;
        ASSERT_TRUE(window->Create());
        window->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        // The searched data goes into the cache.
        window->m_ClientConfig.SetSaveSearchData(1);
    }
    void TearDown() override {
        const auto start = std::chrono::steady_clock::now();
        if (window && window->m_hWnd)
            window->DestroyWindow(); // ends the playback thread, the live view and the sites
        window.reset();
        // Nothing hangs at the end: the thread and its site requests end within their bounds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        MainWindowTest::TearDown();
    }

    void ConnectAndLogin() {
        ConnectSession("E2E");
        ASSERT_TRUE(testing_ui::OffUiThread([&] { return session->Login("E2E", fakesite::kSitePassword); }));
        OpenSlot0();
        std::memcpy(store.m_pSiteInfo->szSiteID, "E2E", 3);
        for (int n = 0; n < 16; ++n)
            store.m_abHwSetup[n] = 0x01;
        store.m_bHwLoaded = 1;
    }
    void Disconnect() {
        testing_ui::RunOffUiThread([&] { session->CloseConnect(); });
        contexts.SetSession(0, nullptr).SetCurrentSession(nullptr);
        session.reset();
    }

    // Lets the threads and the site work in real time, the window's loop turning, until done
    // holds, for at most 20 s of real time. The bound is the steady clock's, not a count of
    // pumping waits: with the manual clock on, those waits pass in a few real milliseconds,
    // too short for the threads of a loaded machine.
    template <class Fn> bool Until(Fn done) {
        plat::Event never(true, false);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            testing_ui::ProcessEvents();
            if (done())
                return true;
            ui::WaitPumping(never, 50);
        }
        testing_ui::ProcessEvents();
        return done();
    }
    CVideoDisplayDlg* Display() { return window->GetLiveView().DisplayWindow(); }
    bool DisplayShowsCamera(int camera) {
        CVideoDisplayDlg* display = Display();
        if (!display || !display->IsShownState())
            return false;
        const QImage image = testing_ui::Grab(*display).convertToFormat(QImage::Format_RGB32);
        return ShowsCamera(image, display->GetCellRect(0), camera);
    }
    int Status() {
        CVThreadPlay* thread = window->Playback().Thread();
        return thread ? thread->GetCurrPlayStatus() : -1;
    }
    SYSTEMTIME PlayTime() {
        SYSTEMTIME st{};
        window->Playback().PlayTime().GetLocalSystemTime(window->Playback().TimeZone(), &st, nullptr);
        return st;
    }
    // Clicks the camera, the recorded hour and a minute of it on the panel's time line.
    void ClickRecordedMinute(CSearchPanelDlg& panel, int minute) {
        CQuillaSearchCtrl& ctrl = panel.GetSearchCtrl();
        if (!(ctrl.GetSelectedCamera() & (1u << kPlayedCamera)))
            testing_ui::Click(ctrl, ctrl.CameraRect(kPlayedCamera).CenterPoint());
        testing_ui::Click(ctrl, ctrl.HourRect(kRecordedHour).CenterPoint());
        testing_ui::Click(ctrl, ctrl.MinuteRect(kPlayedCamera, minute).CenterPoint());
    }

    // The recorded pace runs on a clock of the test's: the minutes play at once, or, while the
    // returned flag is held, the playback waits on its first frame until it is stopped.
    std::shared_ptr<std::atomic<bool>> PaceOnTestClock() {
        auto held = std::make_shared<std::atomic<bool>>(false);
        auto* remote = dynamic_cast<CThreadPlayCenterDizude*>(window->Playback().Thread());
        EXPECT_NE(remote, nullptr);
        if (!remote)
            return held;
        auto ticks = std::make_shared<std::atomic<uint32_t>>(0);
        remote->SetPaceClock({[ticks] { return ticks->load(); },
                              [ticks, held](uint32_t ms) {
                                  if (*held)
                                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                  else
                                      *ticks += ms;
                              }});
        return held;
    }
    static void Press(CSearchPanelDlg& panel, int button) {
        CExtButton& b = panel.GetButton(button);
        ASSERT_NE(b.m_hWnd, nullptr) << button;
        testing_ui::Click(b, CPoint(3, 3));
    }
    // Plays from the minute's start until the pictures of every camera of the grid came, and
    // pauses again: once the time is set only the play's own frames move the play time (a frame
    // that the searched-frame step still shows for the time before does not), so a play time past
    // second 30 means every camera's frames up to then were shown.
    void PlayAWhile() {
        window->Search().SetPlaybackTime(SYSTEMTIME{2024, 5, 0, 6, kRecordedHour, 0, 0, 0});
        window->SendMessage(WM_COMMAND, CMainSearch::IDC_PLAY, 0);
        ASSERT_TRUE(Until([&] { return PlayTime().wSecond >= 30 || PlayTime().wMinute > 0; }));
        window->SendMessage(WM_COMMAND, IDC_PLAY_STOP, 0);
        ASSERT_TRUE(Until([&] { return Status() == PLAY_PAUSED || Status() == PLAY_STOPPED; }));
    }

    // Opens the search layout, shows the recorded minute in the grid of four and plays it a while:
    // the state both zoom tests start from. The panel is handed back.
    // Opens the search layout and shows the recorded minute of the played camera, paused, the
    // pace on the test's clock (held: its flag). The panel is handed back.
    void ShowTheRecordedMinute(CSearchPanelDlg*& panel, std::shared_ptr<std::atomic<bool>>* held = nullptr) {
        window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
        panel = window->GetSearchPanelDlg();
        ASSERT_NE(panel, nullptr);
        const auto pace = PaceOnTestClock();
        if (held)
            *held = pace;
        ClickRecordedMinute(*panel, 0);
        ASSERT_TRUE(Until([&] { return Status() == PLAY_PAUSED && Display() && Display()->IsShownState(); }));
    }
    void PlayTheMinuteInFourCells(CSearchPanelDlg*& panel) {
        ASSERT_NO_FATAL_FAILURE(ShowTheRecordedMinute(panel));
        Press(*panel, QSB_DIV4);
        PlayAWhile();
    }

    std::unique_ptr<SearchDlg> window;
    std::shared_ptr<fakesite::RecordedStore> recorded_;
};

// The pixels of a rectangle of the image that have the text colour.
int TextPixels(const QImage& image, const QRect& area, QRgb colour) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 48 && std::abs(qGreen(p) - qGreen(colour)) < 48 &&
                std::abs(qBlue(p) - qBlue(colour)) < 48)
                ++count;
        }
    return count;
}

} // namespace

TEST_F(SearchEndToEndTest, ARecordedMinutePlaysFromTheSiteAndThenFromTheCache) {
    ConnectAndLogin();
    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    ASSERT_NE(dynamic_cast<CThreadPlayCenterDizude*>(window->Playback().Thread()), nullptr);
    CSearchPanelDlg* panel = window->GetSearchPanelDlg();
    ASSERT_NE(panel, nullptr) << "the site's version opens the panel";
    EXPECT_TRUE(window->IsSearchPanelShown());
    EXPECT_NE(window->Playback().SearchSite(), nullptr) << "the site's information is kept for the panel";

    // The calendar marks the recorded day, in the window and on the panel.
    EXPECT_TRUE(window->Playback().MonthDays() & (1u << 5));
    const int dayCell = window->Playback().CalendarCell();
    ASSERT_GE(dayCell, 0);
    EXPECT_EQ(window->Playback().CalendarDays()[static_cast<size_t>(dayCell)].day, 6);
    EXPECT_TRUE(window->Playback().CalendarDays()[static_cast<size_t>(dayCell)].hasRecordings);
    EXPECT_TRUE(panel->GetSearchCtrl().IsDateMarked(2024, 5, 6));
    EXPECT_NE(panel->GetSearchCtrl().GetMinuteKinds(kPlayedCamera, kRecordedHour * 60), 0);

    // A click on the recorded minute moves the thread there and pauses it.
    ClickRecordedMinute(*panel, 0);
    EXPECT_EQ(window->Playback().SearchCameras(), 1 << kPlayedCamera);
    ASSERT_TRUE(Until([&] { return Status() == PLAY_PAUSED && Display() && Display()->IsShownState(); }));
    EXPECT_EQ(PlayTime().wHour, kRecordedHour);
    EXPECT_EQ(PlayTime().wMinute, 0);

    // Play advances the time within the recording, paced by the longest delay (a second a
    // frame); Stop pauses inside it.
    window->SendMessage(WM_COMMAND, IDC_SPEED_FIRST + 3, 0); // delay down: 0 wraps to 50
    ASSERT_EQ(window->Playback().DelayMs(), 1000u);
    window->SendMessage(WM_COMMAND, CMainSearch::IDC_PLAY, 0);
    EXPECT_TRUE(Until([&] { return PlayTime().wSecond != 0 || PlayTime().wMinute != 0; }));
    window->SendMessage(WM_COMMAND, IDC_PLAY_STOP, 0);
    ASSERT_TRUE(Until([&] { return Status() == PLAY_PAUSED; }));
    window->SendMessage(WM_COMMAND, IDC_SPEED_FIRST + 2, 0); // delay up: back to 0
    EXPECT_EQ(PlayTime().wHour, kRecordedHour);
    EXPECT_EQ(PlayTime().wMinute, 0);
    EXPECT_TRUE(DisplayShowsCamera(kPlayedCamera)) << "the played pictures";

    // -1 and +1 step one frame of the camera each: its frames lie 10 s apart.
    const CVTime stopped = window->Playback().PlayTime();
    window->SendMessage(WM_COMMAND, CMainSearch::IDC_STEP_BACK, 0);
    ASSERT_TRUE(Until([&] { return window->Playback().PlayTime() != stopped && Status() == PLAY_PAUSED; }));
    EXPECT_EQ(CVTime::GetDiffCSec(stopped, window->Playback().PlayTime()), 1000);
    const CVTime before = window->Playback().PlayTime();
    window->SendMessage(WM_COMMAND, CMainSearch::IDC_STEP_FORWARD, 0);
    ASSERT_TRUE(Until([&] { return window->Playback().PlayTime() != before && Status() == PLAY_PAUSED; }));
    EXPECT_EQ(CVTime::GetDiffCSec(window->Playback().PlayTime(), before), 1000);
    EXPECT_TRUE(DisplayShowsCamera(kPlayedCamera));

    // A click on the picture chooses its cell, enlarged in the video area; Print then prints it.
    {
        CVideoDisplayDlg* display = Display();
        ASSERT_NE(display, nullptr);
        testing_ui::Click(*display, display->GetCellRect(0).CenterPoint());
        ASSERT_TRUE(Until([&] { return g_nPlaybackCell != -1; })) << "the clicked cell is chosen";
        EXPECT_EQ(g_nPlaybackCell, kPlayedCamera);
        ASSERT_TRUE(Until([&] { return DisplayShowsCamera(kPlayedCamera); })) << "the enlarged picture";
        const std::string pdf = (station.Root() / "still.pdf").string();
        prompter.AnswerPrint(IDOK, pdf);
        prompter.AnswerMessageBox(IDOK); // where the page went
        window->SendMessage(WM_COMMAND, IDC_PRINT_STILL, 0);
        EXPECT_TRUE(std::filesystem::exists(pdf)) << "the chosen picture is printed";
        // A second click puts the cell back into the grid.
        testing_ui::Click(*display, display->GetCellRect(0).CenterPoint());
        ASSERT_TRUE(Until([&] { return g_nPlaybackCell == -1; }));
    }

    // A click on the next recorded minute shows its picture at once.
    ClickRecordedMinute(*panel, 1);
    ASSERT_TRUE(Until([&] { return Status() == PLAY_PAUSED && PlayTime().wMinute == 1; }))
        << "status " << Status() << " at " << PlayTime().wHour << ":" << PlayTime().wMinute << ":"
        << PlayTime().wSecond;
    ASSERT_TRUE(Until([&] { return DisplayShowsCamera(kPlayedCamera); })) << "the recorded picture";
    EXPECT_EQ(PlayTime().wSecond, 0);

    // Close returns to live view; the site goes.
    window->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
    EXPECT_FALSE(window->IsSearchPanelShown());
    EXPECT_EQ(window->Playback().Thread(), nullptr);
    EXPECT_EQ(window->Playback().SearchSite(), nullptr);
    Disconnect();

    // Without the site: Search asks for the source; "Server search data" lists the site's cache.
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        testing_ui::ClickControl(w, CSearchModeSelectDlg::IDC_SEARCH_CACHE);
        auto* sites = dynamic_cast<CListBox*>(w.GetDlgItem(CSearchModeSelectDlg::IDC_SITE_LIST));
        ASSERT_NE(sites, nullptr);
        ASSERT_EQ(sites->GetCount(), 1);
        CRect row;
        ASSERT_NE(sites->GetItemRect(0, &row), LB_ERR);
        testing_ui::Click(*sites, row.CenterPoint());
        testing_ui::ClickControl(w, IDOK);
    });
    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    ASSERT_NE(dynamic_cast<CThreadPlayCenterLocal*>(window->Playback().Thread()), nullptr);
    EXPECT_EQ(window->GetSearchPanelDlg(), nullptr);

    // The same minute from the cache: the camera's button, the time, one step.
    window->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + kPlayedCamera)->SetLatched(true);
    window->SendMessage(WM_COMMAND, IDC_SEARCH_CAMERA_FIRST + kPlayedCamera, 0);
    SYSTEMTIME minute{};
    minute.wYear = 2024;
    minute.wMonth = 5;
    minute.wDay = 6;
    minute.wHour = kRecordedHour;
    minute.wSecond = 5;
    window->Search().SetPlaybackTime(minute);
    // The frame at or after 10:00:05 is the one of 10:00:10, cached while it played: its time
    // proves it was read.
    window->SendMessage(WM_COMMAND, CMainSearch::IDC_STEP_FORWARD, 0);
    ASSERT_TRUE(Until([&] { return PlayTime().wSecond == 10 && Status() == PLAY_PAUSED; }));
    EXPECT_EQ(PlayTime().wMinute, 0);
    EXPECT_TRUE(DisplayShowsCamera(kPlayedCamera)) << "the cached picture";
}

// A backup a site announced names no camera in its description. Chosen under "Backup data", the
// first source the dialog offers, it plays at once from its start with the cameras it holds: the
// search camera row shows those alone, both chosen, and nothing asks for a camera.
TEST_F(SearchEndToEndTest, ABackupThatNamesNoCameraPlaysTheCamerasItHolds) {
    constexpr uint16_t kHeld = 0x000A; // cameras 2 and 4
    const GUID suid{0x0B5E7A11, 0x57, 0x57, {1, 2, 3, 4, 5, 6, 7, 8}};
    const std::string set = CVUtil::SUIDToString(&suid);
    fakesite::RecordedStore::Plan plan;
    plan.folder = vdb::LocalPath("C:\\vdb\\backup\\" + set);
    plan.start = CVTime(2024, 5, 6, kRecordedHour, 0, 0, 0);
    plan.minutes = 1;
    plan.cameras = kHeld;
    plan.framesPerMinute = 60;
    fakesite::RecordedStore backup;
    ASSERT_TRUE(backup.Build(plan));
    // The description the station writes when the site announces the set.
    const EMERGENCY_RECORD notice = fakesite::MakeBackupNotice("127.0.0.1", "C:", set, "E2E", "127.0.0.1",
                                                               "gate", plan.start, plan.start + 6000);
    ASSERT_EQ(WriteBackupNotice(notice, {"127.0.0.1"}), BackupNoticeResult::Written);

    prompter.AnswerModal(IDOK, [](CWnd& w) { testing_ui::ClickControl(w, IDOK); });
    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    ASSERT_NE(dynamic_cast<CThreadPlayBoxUnit*>(window->Playback().Thread()), nullptr);
    EXPECT_EQ(prompter.Boxes().size(), 0u) << "nothing is asked of the person";
    EXPECT_EQ(window->Playback().SearchCameras(), kHeld);
    for (int n = 0; n < 16; ++n) {
        CSkinButton* button = window->GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n);
        ASSERT_NE(button, nullptr) << n;
        const bool held = (kHeld >> n & 1) != 0;
        EXPECT_EQ(button->IsWindowVisible() != 0, held) << "search camera button " << n + 1;
        EXPECT_EQ(button->IsLatched(), held) << "search camera button " << n + 1;
    }
    // It plays from the set's start on, at the recorded pace.
    ASSERT_TRUE(Until([&] { return PlayTime().wSecond >= 3; }))
        << "status " << Status() << " at " << PlayTime().wHour << ":" << PlayTime().wMinute << ":"
        << PlayTime().wSecond;
    EXPECT_EQ(Status(), PLAY_FORWARD);
    EXPECT_EQ(PlayTime().wHour, kRecordedHour);
    EXPECT_EQ(PlayTime().wMinute, 0);
}

// The time line's camera column carries the site's own camera titles, from the hardware file the
// site sends at connection; a camera the site left untitled keeps its number.
TEST_F(SearchEndToEndTest, TheTimeLineNamesTheCamerasAsTheSiteDoes) {
    const std::filesystem::path files = station.Root() / "site-files";
    std::filesystem::create_directories(files);
    std::string hardware(sizeof(CSiteSetupStore::m_abHwSetup), '\0');
    for (int n = 0; n < 16; ++n)
        hardware[static_cast<size_t>(n)] = 0x01;
    hardware.replace(16, 4, "Gate");
    hardware.replace(16 + 14 * 3, 14, "Loading bay 4 "); // all 14 bytes, no end mark
    std::ofstream(files / "HWSetup.dat", std::ios::binary) << hardware;
    site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = files; });
    ConnectAndLogin();
    // The hardware file as the connection fetches and loads it.
    store.m_bHwLoaded = 0;
    ASSERT_TRUE(testing_ui::OffUiThread([&] { return session->DownloadSetupFile("HWSetup.dat", 4096); }));
    ASSERT_TRUE(store.LoadHwSetup(session->GetSiteFolder() + "HWSetup.dat"));

    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    CSearchPanelDlg* panel = window->GetSearchPanelDlg();
    ASSERT_NE(panel, nullptr);
    CQuillaSearchCtrl& ctrl = panel->GetSearchCtrl();
    EXPECT_EQ(ctrl.GetCameraTitle(0), "Gate");
    EXPECT_EQ(ctrl.GetCameraTitle(3), "Loading bay 4");
    EXPECT_EQ(ctrl.GetCameraTitle(1), "Camera 2");
    // A camera's number in the column tells its title on hover.
    EXPECT_EQ(ctrl.GetTitleTips().GetText(&ctrl, 1), "Gate");
    EXPECT_EQ(ctrl.GetTitleTips().GetText(&ctrl, 4), "Loading bay 4");
    // The backup dialog's camera boxes get the same names while the site's video plays.
    ASSERT_NE(window->Playback().Thread(), nullptr);
    const std::array<std::string, 16> names = window->Backup().PlayedCameraNames();
    EXPECT_EQ(names[0], "Gate");
    EXPECT_EQ(names[3], "Loading bay 4");
}

TEST_F(SearchEndToEndTest, TheSitesFaultsStopPlaybackAndCloseStillReturnsToLiveView) {
    // A stalled site's request ends at its bound (shortened here) or at a stop.
    SetSessionWaitForTests(SessionWait::IndexRequest, 1500);
    enum class Kind { NoStore, Stall, Close };
    for (Kind kind : {Kind::NoStore, Kind::Stall, Kind::Close}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ConnectAndLogin();
        window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
        CSearchPanelDlg* panel = window->GetSearchPanelDlg();
        ASSERT_NE(panel, nullptr);
        // The fault comes after the day was loaded: the next requests meet it.
        switch (kind) {
        case Kind::NoStore:
            site.UpdateState([](fakesite::SiteState& s) { s.store = nullptr; }); // answered 304
            break;
        case Kind::Stall:
            site.SetFault(fakesite::Fault::Stall);
            break;
        case Kind::Close:
            site.CloseConnections();
            break;
        }
        // The frames the cache still holds play at once: the fault, not the recorded pace, is
        // what this play meets.
        auto* remote = dynamic_cast<CThreadPlayCenterDizude*>(window->Playback().Thread());
        ASSERT_NE(remote, nullptr);
        auto ticks = std::make_shared<std::atomic<uint32_t>>(0);
        remote->SetPaceClock({[ticks] { return ticks->load(); }, [ticks](uint32_t ms) { *ticks += ms; }});
        window->Search().SetSearchCameras(static_cast<int16_t>(1 << kPlayedCamera));
        window->Search().SetPlaybackTime(SYSTEMTIME{2024, 5, 0, 6, kRecordedHour, 0, 30, 0});
        window->SendMessage(WM_COMMAND, CMainSearch::IDC_PLAY, 0);
        // Playback stops by itself after its forward step failed; the window keeps being served
        // meanwhile, its Play button released.
        EXPECT_TRUE(Until([&] {
            CVThreadPlay* thread = window->Playback().Thread();
            return thread && thread->GetCurrPlayStatus() == PLAY_STOPPED &&
                   thread->GetPrevPlayStatus() == PLAY_FORWARD;
        }));
        EXPECT_TRUE(Until([&] { return !window->GetSkinButton(CMainSearch::IDC_PLAY)->IsLatched(); }));

        // Stop and Close return to live view within a bound.
        const auto start = std::chrono::steady_clock::now();
        window->SendMessage(WM_COMMAND, IDC_PLAY_STOP, 0);
        window->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(window->Playback().Thread(), nullptr);
        EXPECT_FALSE(window->IsSearchPanelShown());

        site.SetFault(fakesite::Fault::None);
        site.UpdateState([&](fakesite::SiteState& s) { s.store = recorded_; });
        Disconnect();
        site.Stop();
    }
    SetSessionWaitsForTests(0);
}

} // namespace skin_test

namespace skin_test {
namespace {

// Another program asks for a recorded moment of a day other than the station's today: the
// search layout opens on that day and the moment's picture shows and plays.
TEST_F(SearchEndToEndTest, AMomentHandedOverOnAnotherDayShowsAndPlays) {
    SetLocalNow(2024, 5, 9, 12, 0, 0);
    ConnectAndLogin();
    std::strncpy(store.m_pSiteInfo->szAddress, "127.0.0.1", sizeof store.m_pSiteInfo->szAddress - 1);

    CSiteInfo handed{};
    std::strncpy(handed.szSiteID, "E2E", sizeof handed.szSiteID - 1);
    std::strncpy(handed.szAddress, "127.0.0.1", sizeof handed.szAddress - 1);
    station.WriteFile("CenterDConnect.dat",
                      std::string(reinterpret_cast<const char*>(&handed), sizeof handed));
    // rcam.dat: the moment in seconds since 1970, read back as the station's wall clock, and the
    // camera number.
    std::tm wanted{};
    wanted.tm_year = 2024 - 1900;
    wanted.tm_mon = 4;
    wanted.tm_mday = 6;
    wanted.tm_hour = kRecordedHour;
    wanted.tm_sec = 30;
    wanted.tm_isdst = -1;
    const int32_t rcam[2] = {static_cast<int32_t>(std::mktime(&wanted)), kPlayedCamera + 1};
    station.WriteFile("rcam.dat", std::string(reinterpret_cast<const char*>(rcam), sizeof rcam));
    ASSERT_TRUE(
        plat::PostLocalMessage(window->Title().ListeningTitle(), CDizudeDlg::WM_ACTIVATE_PROGRAM, 2, 0));

    ASSERT_TRUE(Until([&] { return window->Playback().Thread() && Status() == PLAY_FORWARD; }));
    ASSERT_TRUE(Until([&] { return PlayTime().wSecond >= 30 || PlayTime().wMinute > 0; }))
        << "played to " << PlayTime().wMonth << "/" << PlayTime().wDay << " " << PlayTime().wHour << ":"
        << PlayTime().wMinute << ":" << PlayTime().wSecond;
    EXPECT_EQ(PlayTime().wDay, 6);
    EXPECT_EQ(PlayTime().wHour, kRecordedHour);
    EXPECT_TRUE(Until([&] { return DisplayShowsCamera(kPlayedCamera); })) << "the recorded picture";
    EXPECT_TRUE(window->GetSearchPanelDlg()->GetSearchCtrl().IsDateMarked(2024, 5, 6));
}

// In index mode a click on the time line only positions playback; opening the index item asks
// for the index display, which shows the recorded picture of the chosen minute and pauses.
TEST_F(SearchEndToEndTest, OpeningAnIndexItemShowsThePictureOfTheChosenMinute) {
    ConnectAndLogin();
    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    CSearchPanelDlg* panel = window->GetSearchPanelDlg();
    ASSERT_NE(panel, nullptr);
    ClickRecordedMinute(*panel, 0);
    ASSERT_TRUE(Until([&] { return Status() == PLAY_PAUSED && Display() && Display()->IsShownState(); }));
    window->SendMessage(WM_COMMAND, CMainSearch::IDC_STEP_FORWARD, 0);
    ASSERT_TRUE(Until([&] { return Status() == PLAY_PAUSED && DisplayShowsCamera(kPlayedCamera); }));

    // The picture shown goes; in index mode the next minute's click shows none.
    CVideoDisplayDlg* display = Display();
    ASSERT_NE(display, nullptr);
    display->ForgetPictureSizes();
    panel->GetSearchCtrl().SetIndexMode(TRUE);
    ClickRecordedMinute(*panel, 1);
    ASSERT_TRUE(Until([&] { return Status() == PLAY_STOPPED && PlayTime().wMinute == 1; }));
    EXPECT_EQ(display->GetPictureSize(kPlayedCamera).cx, 0) << "a click in index mode shows nothing";

    panel->SendMessage(WM_QUILLASEARCH_EVENT, QSC_EVENT_INDEX_OPEN, 0);
    ASSERT_TRUE(Until([&] {
        return Status() == PLAY_PAUSED && display->GetPictureSize(kPlayedCamera).cx > 0;
    })) << "status "
        << Status();
    EXPECT_TRUE(DisplayShowsCamera(kPlayedCamera)) << "the index display's picture";
    EXPECT_EQ(PlayTime().wHour, kRecordedHour);
    EXPECT_EQ(PlayTime().wMinute, 1);
}

// Search starts at the site's clock as the site's time-zone data reads it: 01:30 of the night
// daylight time ends comes twice, and the data says the site's reading is standard time. It
// starts the display afresh (no picture size of live view, no panorama) and opens the status
// panel with the date list in place of the still tools.
TEST_F(SearchEndToEndTest, SearchStartsAtTheSitesClockWithTheDisplayAfresh) {
    fakesite::LoginScript login;
    login.timeZone = std::array<uint8_t, 16>{}; // byte 12, the daylight flag, 0
    site.SetLogin(login);
    SYSTEMTIME clock{};
    clock.wYear = 2024;
    clock.wMonth = 11;
    clock.wDay = 3;
    clock.wHour = 1;
    clock.wMinute = 30;
    // A site with nothing recorded: the search starts at its present time.
    site.UpdateState([&](fakesite::SiteState& s) {
        std::array<uint8_t, 16> time{};
        std::memcpy(time.data(), &clock, sizeof clock);
        s.dateTime = time;
        s.store = nullptr;
    });
    ConnectAndLogin();
    TIME_ZONE_INFORMATION& tz = *session->GetVIFManager()->GetTimeZoneInfo();
    tz = TIME_ZONE_INFORMATION{};
    tz.Bias = 300;
    tz.StandardDate = SYSTEMTIME{0, 11, 0, 1, 2, 0, 0, 0}; // first Sunday of November, 2:00
    tz.DaylightDate = SYSTEMTIME{0, 3, 0, 2, 2, 0, 0, 0};  // second Sunday of March, 2:00
    tz.DaylightBias = -60;
    // The site's answer to a time request is in before the Search reads it.
    session->RequestSiteTime();
    ASSERT_TRUE(Until([&] {
        uint8_t block[CServiceManager::kDateTimeSize] = {};
        session->GetSiteDateTime(block);
        return block[0] != 0;
    }));
    CVideoDisplayDlg* display = Display();
    ASSERT_NE(display, nullptr);
    std::vector<BYTE> live(320 * 240 * 2, 16);
    display->ShowPicture(live.data(), 320, 240, nullptr, 2, 0x0004, clock);
    ASSERT_EQ(display->GetPictureSize(2).cx, 320);
    display->SetPackedMode(true);

    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    CVTime standard, daylight;
    ASSERT_TRUE(standard.SetLocalTime(2024, 11, 3, 1, 30, 0, 0, &tz, 0));
    ASSERT_TRUE(daylight.SetLocalTime(2024, 11, 3, 1, 30, 0, 0, &tz, 1));
    ASSERT_NE(standard, daylight) << "the hour is one the flag decides";
    EXPECT_EQ(window->Playback().PlayTime(), standard)
        << CVTime::GetDiffCSec(window->Playback().PlayTime(), standard);
    EXPECT_EQ(display->GetPictureSize(2).cx, 0);
    EXPECT_FALSE(display->IsPackedMode());
    CWnd* dates = window->GetDlgItem(IDC_DATE_LIST);
    CWnd* save = window->GetDlgItem(IDC_SAVE_STILL);
    ASSERT_TRUE(dates && save);
    EXPECT_TRUE(dates->GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(save->GetStyle() & WS_VISIBLE);
    CWnd* slideClose = window->GetDlgItem(IDC_SLIDE_CLOSE);
    ASSERT_NE(slideClose, nullptr);
    EXPECT_TRUE(slideClose->IsWindowEnabled()) << "the status panel is on its way down";
}

// The search opens at the site's last recorded minute, not its present one, which holds nothing
// yet: the backup the layout offers first is that minute, and the site takes it. A period with
// nothing recorded is refused, and the person is told why in the site's clock, with the nearest
// recording, in a box under the words "You cannot back up." and in the top bar.
TEST_F(SearchEndToEndTest, TheFirstOfferedPeriodHoldsVideoAndAnEmptyOneSaysWhy) {
    const std::filesystem::path drive = station.Root() / "drive-e";
    std::filesystem::create_directories(drive);
    ASSERT_TRUE(plat::SetDriveFolder('E', drive));
    // This station's backup server runs and has its password; the site's job finds nothing
    // listening on its port and ends at once.
    const auto server = RunStationBackupServer("night42");
    ASSERT_NE(server, nullptr);
    uint16_t closed = 0;
    {
        plat::net::TcpListener probe;
        ASSERT_EQ(probe.Listen("127.0.0.1", 0), plat::net::kNetOk);
        closed = probe.Port();
    }
    ASSERT_TRUE(plat::WritePortText(plat::PortId::CenterBackupServer, std::to_string(closed)));
    ConnectAndLogin();
    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    ASSERT_NE(window->GetSearchPanelDlg(), nullptr);
    EXPECT_EQ(PlayTime().wHour, kRecordedHour);
    EXPECT_EQ(PlayTime().wMinute, 1) << "the last of the two recorded minutes";

    // Backup -> OK as a newcomer does it: the period offered is that minute.
    const auto backUp = [&](bool box) {
        prompter.AnswerModal(IDCANCEL, [](CWnd& w) {
            auto& dlg = static_cast<CBackupDlg&>(w);
            EXPECT_EQ(dlg.GetBackupType(), CBackupDlg::kCopy);
            testing_ui::ClickControl(dlg, IDOK);
        });
        if (box)
            prompter.AnswerMessageBox(IDOK);
        window->SendMessage(WM_COMMAND, IDC_SAVE_STILL, 0);
    };
    site.ClearReceived();
    backUp(false);
    fakesite::ReceivedFrame frame;
    ASSERT_TRUE(site.WaitForFrame(SVC_SITE_BACKUP_REQ, 5000, &frame));
    BACKUP_SCHEDULE3 sent{};
    std::memcpy(&sent, frame.binary.data(), std::min(frame.binary.size(), sizeof sent));
    const TIME_ZONE_INFORMATION* zone = window->Playback().TimeZone();
    const SYSTEMTIME from = playback::LocalTimeOf(CVTime(sent.lStartDay, sent.lStartCsec), zone);
    const SYSTEMTIME to = playback::LocalTimeOf(CVTime(sent.lEndDay, sent.lEndCsec), zone);
    EXPECT_EQ(std::make_pair(from.wHour, from.wMinute), std::make_pair(WORD(kRecordedHour), WORD(1)));
    EXPECT_EQ(std::make_pair(to.wHour, to.wMinute), std::make_pair(WORD(kRecordedHour), WORD(2)));
    EXPECT_EQ(window->Backup().SiteWatch().Current().line1, "Backup of E2E started") << "the site took it";

    // Noon of the same day holds nothing.
    window->Search().SetPlaybackTime(SYSTEMTIME{2024, 5, 0, 6, 12, 0, 0, 0});
    backUp(true);
    const std::string why = "Nothing was recorded on E2E between 2024/05/06 12:00 and 12:01.\n"
                            "The nearest recording runs from 2024/05/06 10:00 to 10:02.";
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.Boxes().back().text, "You cannot back up.\n" + why);
    EXPECT_EQ(window->Backup().SiteWatch().Current().line1, "Backup of E2E failed:");
    EXPECT_EQ(window->Backup().SiteWatch().Current().line2, why);

    // The top bar says it within its strip: the long reason wraps there, and nothing of it runs
    // on over the bar's buttons.
    testing_ui::ProcessEvents();
    const QImage shot = testing_ui::Grab(*window).convertToFormat(QImage::Format_RGB32);
    const RECT& strip = CMainBackup::kSiteBackupLineRect;
    const QRgb failedText = qRgb(255, 120, 110);
    const int height = strip.bottom - strip.top;
    EXPECT_GT(TextPixels(shot, QRect(strip.left, strip.top, strip.right - strip.left, height), failedText),
              0);
    EXPECT_EQ(TextPixels(shot, QRect(strip.right, strip.top, 300, height), failedText), 0);
}

// Min in the search layout: a playback that plays is stopped before the window goes down; one
// that stands (stopped or paused) is left as it is.
TEST_F(SearchEndToEndTest, MinStopsOnlyAPlaybackThatPlays) {
    ConnectAndLogin();
    CSearchPanelDlg* panel = nullptr;
    std::shared_ptr<std::atomic<bool>> held;
    ASSERT_NO_FATAL_FAILURE(ShowTheRecordedMinute(panel, &held));
    window->stops = 0;
    window->SendMessage(WM_COMMAND, IDC_MINIMIZE, 0);
    EXPECT_TRUE(window->IsIconic());
    EXPECT_EQ(window->stops, 0) << "nothing to stop";
    EXPECT_EQ(Status(), PLAY_PAUSED);
    window->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);

    *held = true;
    window->SendMessage(WM_COMMAND, CMainSearch::IDC_PLAY, 0);
    ASSERT_TRUE(Until([&] { return Status() == PLAY_FORWARD; }));
    window->SendMessage(WM_COMMAND, IDC_MINIMIZE, 0);
    EXPECT_TRUE(window->IsIconic());
    EXPECT_EQ(window->stops, 1);
    EXPECT_TRUE(Until([&] { return Status() == PLAY_PAUSED || Status() == PLAY_STOPPED; }));
    *held = false;
}

TEST_F(SearchEndToEndTest, SearchSendsTheTimeCommandAndPutsTheLiveViewersAway) {
    ConnectAndLogin();
    window->viewerSteps.clear();
    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    ASSERT_TRUE(window->IsSearchPanelShown());
    // The search's cameras go to the viewers, the hidden "Time" command runs, then the viewers
    // are hidden and their cells closed: each once, in that order.
    const std::vector<std::string> want = {"cameras", "time", "hide", "close"};
    const auto& steps = window->viewerSteps;
    const auto at = std::search(steps.begin(), steps.end(), want.begin(), want.end());
    ASSERT_NE(at, steps.end()) << ::testing::PrintToString(steps);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "time"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "close"), 1);
    CVideoDisplayDlg* display = Display();
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(display->IsWindowVisible()) << "no live picture stays over the search layout";
}

// The panel's division buttons choose the first 4, 9 or 16 cameras and lay the cells out in
// that grid; while the video plays they change nothing. Full Screen spreads the grid over the
// whole window and a right click on it gives the window its layout back.
TEST_F(SearchEndToEndTest, ThePanelsDivisionAndFullScreenButtonsShowTheGrid) {
    ConnectAndLogin();
    CSearchPanelDlg* panel = nullptr;
    std::shared_ptr<std::atomic<bool>> held;
    ASSERT_NO_FATAL_FAILURE(ShowTheRecordedMinute(panel, &held));
    CVideoDisplayDlg* display = Display();
    auto press = [&](int button) { Press(*panel, button); };
    auto cellsShowTheirCameras = [&](int cells) {
        const QImage image = testing_ui::Grab(*display).convertToFormat(QImage::Format_RGB32);
        for (int k = 0; k < cells; ++k)
            if (!ShowsCamera(image, display->GetCellRect(k), k))
                return false;
        return true;
    };

    struct Case {
        int button;
        int cells;
        uint16_t cameras;
    };
    for (const Case& c :
         {Case{QSB_DIV4, 4, 0x000F}, Case{QSB_DIV9, 9, 0x01FF}, Case{QSB_DIV16, 16, 0xFFFF}}) {
        SCOPED_TRACE(c.cells);
        press(c.button);
        EXPECT_EQ(window->Playback().SearchCameras(), c.cameras) << "the first cameras are chosen";
        EXPECT_EQ(panel->GetSearchCtrl().GetSelectedCamera() & 0xFFFF, c.cameras)
            << "and marked on the time line";
        EXPECT_EQ(display->GetDivision(), c.cells);
        EXPECT_EQ(display->GetCellRect(0).Width(),
                  display->GetDisplayRect().Width() / videodisplay::GridSide(c.cells));
        PlayAWhile();
        EXPECT_TRUE(Until([&] { return cellsShowTheirCameras(c.cells); })) << "each cell shows its camera";
    }

    // While the video plays a division button changes nothing.
    *held = true;
    window->Search().SetPlaybackTime(SYSTEMTIME{2024, 5, 0, 6, kRecordedHour, 0, 0, 0});
    window->SendMessage(WM_COMMAND, CMainSearch::IDC_PLAY, 0);
    ASSERT_TRUE(Until([&] { return Status() == PLAY_FORWARD; }));
    press(QSB_DIV4);
    EXPECT_EQ(window->Playback().SearchCameras(), 0xFFFF);
    EXPECT_EQ(display->GetDivision(), 16);
    window->SendMessage(WM_COMMAND, IDC_PLAY_STOP, 0);
    ASSERT_TRUE(Until([&] { return Status() == PLAY_PAUSED || Status() == PLAY_STOPPED; }));
    *held = false;

    // Full Screen: the grid covers the whole window, camera 8 at the right end of its second row,
    // beside the search area and above the panel.
    const CRect search = display->GetDisplayRect();
    constexpr int W = CDizudeDlg::kMainWidth, H = CDizudeDlg::kMainHeight;
    const CRect corner(W * 3 / 4, H / 4, W, H / 2);
    ASSERT_FALSE(search.PtInRect(corner.CenterPoint())) << "the search area lies elsewhere";
    auto cornerShowsCamera8 = [&] {
        const QImage image = testing_ui::Grab(*window).convertToFormat(QImage::Format_RGB32);
        return ShowsCamera(image, corner, 7);
    };
    EXPECT_FALSE(cornerShowsCamera8());
    press(QSB_FULLSCREEN);
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(display->GetDisplayRect(), CRect(0, 0, W, H));
    EXPECT_TRUE(Until(cornerShowsCamera8)) << "the grid over the whole window";

    // A right click on the picture leaves full screen: the grid is back in the search area.
    testing_ui::Click(*display, CPoint(100, 100), Qt::RightButton);
    EXPECT_TRUE(Until([&] { return !window->IsFullScreen(); }));
    EXPECT_EQ(display->GetDisplayRect(), search);
    EXPECT_TRUE(Until([&] { return !cornerShowsCamera8(); })) << "the window's layout is back";
    EXPECT_TRUE(cellsShowTheirCameras(16));

    // A click on a cell enlarges it: the recorded 176 x 144 picture, narrower than the overlay's
    // shown width, fills its rectangle, the right half as well as the left.
    testing_ui::Click(*display, display->GetCellRect(0).CenterPoint());
    ASSERT_TRUE(Until([&] { return g_nPlaybackCell == 0; }));
    EXPECT_TRUE(Until([&] {
        const QImage image = testing_ui::Grab(*display).convertToFormat(QImage::Format_RGB32);
        const int w = display->GetDisplayRect().Width(), h = display->GetDisplayRect().Height();
        return ShowsCamera(image, CRect(0, 0, w / 2, h), 0) && ShowsCamera(image, CRect(w / 2, 0, w, h), 0);
    })) << "the enlarged picture";
}

// Stopped, a division shows the cameras it holds at once: each cell its camera's picture of the
// minute shown, not only the one camera played before on black. The thread stays stopped there.
TEST_F(SearchEndToEndTest, ADivisionWhileStoppedShowsEachOfItsCameras) {
    ConnectAndLogin();
    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    CSearchPanelDlg* panel = window->GetSearchPanelDlg();
    ASSERT_NE(panel, nullptr);
    PaceOnTestClock();
    CVideoDisplayDlg* display = Display();
    ASSERT_NE(display, nullptr);
    // Straight after Search (nothing played yet, the last recorded minute chosen), then after one
    // camera was shown at the start of the recording.
    for (const auto& [button, cells, minute] : {std::tuple{QSB_DIV4, 4, 1}, std::tuple{QSB_DIV9, 9, 0}}) {
        SCOPED_TRACE(cells);
        if (minute == 0) {
            ClickRecordedMinute(*panel, 0);
            ASSERT_TRUE(Until([&] { return Status() == PLAY_PAUSED && display->IsShownState(); }));
        }
        Press(*panel, button);
        EXPECT_EQ(display->GetDivision(), cells);
        EXPECT_TRUE(Until([&] {
            const QImage image = testing_ui::Grab(*display).convertToFormat(QImage::Format_RGB32);
            for (int k = 0; k < cells; ++k)
                if (!ShowsCamera(image, display->GetCellRect(k), k))
                    return false;
            return true;
        })) << "each cell shows its camera";
        EXPECT_TRUE(Until([&] { return Status() == PLAY_PAUSED; })) << "and the playback stands";
        EXPECT_EQ(PlayTime().wHour, kRecordedHour);
        EXPECT_EQ(PlayTime().wMinute, minute);
    }
}

// A zoomed playback cell locks the search panel's playback controls to it. Going back to the grid
// from outside the panel (a lost site connected again, a division button of the window) frees
// them: the zoom tools go off with the zoom, and the texts are drawn at the grid's size again.
TEST_F(SearchEndToEndTest, LeavingTheZoomedCellFromTheWindowFreesThePanel) {
    ConnectAndLogin();
    CSearchPanelDlg* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayTheMinuteInFourCells(panel));
    CVideoDisplayDlg* display = Display();
    CWnd& zoomTool = panel->GetButton(QSB_ZOOMTOOL);
    testing_ui::Click(*display, display->GetCellRect(0).CenterPoint());
    ASSERT_TRUE(Until([&] { return display->GetSelectedCell() == 1; }));
    EXPECT_TRUE(zoomTool.IsWindowEnabled()) << "the zoom tools serve the zoomed cell";
    // Full screen draws the zoomed cell's texts large; they stay so after it.
    ASSERT_TRUE(window->SetFullScreen(true));
    ASSERT_TRUE(window->SetFullScreen(false));
    ASSERT_NE(display->GetTextHeight(), 10);

    window->RestoreCurrentScreenLayout();
    EXPECT_EQ(display->GetSelectedCell(), 0);
    EXPECT_FALSE(zoomTool.IsWindowEnabled()) << "the panel is free again";
    EXPECT_EQ(display->GetTextHeight(), 10);
}

// An attempt of the automatic connection list takes a zoomed cell back to the grid as the window
// does, before it looks at the site: the display leaves its zoom and the panel is free again.
TEST_F(SearchEndToEndTest, AnAutomaticConnectionAttemptLeavesTheZoomedCellAndFreesThePanel) {
    ConnectAndLogin();
    CSearchPanelDlg* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayTheMinuteInFourCells(panel));
    CVideoDisplayDlg* display = Display();
    CWnd& zoomTool = panel->GetButton(QSB_ZOOMTOOL);
    testing_ui::Click(*display, display->GetCellRect(0).CenterPoint());
    ASSERT_TRUE(Until([&] { return display->GetSelectedCell() == 1; }));
    ASSERT_TRUE(zoomTool.IsWindowEnabled());

    tagAUTO_CONNECT_ITEM item{};
    window->SiteLoss().AutoConnect().Reconnect(item);
    EXPECT_EQ(display->GetSelectedCell(), 0) << "the zoomed cell is left";
    EXPECT_FALSE(zoomTool.IsWindowEnabled()) << "the panel is free again";
    EXPECT_EQ(display->GetTextHeight(), 10);
}

// With the watermark option each played cell shows its recording's watermark: proven in green
// (camera 1), changed in red (camera 2), nothing for an unmarked one (camera 3). A click zooms a
// cell: the main window takes the picture's place and size, the mark follows the zoomed picture,
// and the search panel's mouse tool decides what a right click does there: zoom in, zoom out, or
// a drag that pans.
TEST_F(SearchEndToEndTest, PlaybackCellsShowTheirWatermarkAndAZoomedCellTakesThePanelsTools) {
    ConnectAndLogin();
    window->m_ClientConfig.SetWatermarkProof(1);
    window->GetLiveLink().TellClientOptions();
    CSearchPanelDlg* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayTheMinuteInFourCells(panel));
    CVideoDisplayDlg* display = Display();

    const QRgb green = qRgb(0, 255, 0), red = qRgb(255, 0, 0);
    const auto markArea = [&](int cell) {
        const CRect r = display->GetCellRect(cell);
        return QRect(r.right - 90, r.top + 2, 80, 14);
    };
    const auto grab = [&] { return testing_ui::Grab(*display).convertToFormat(QImage::Format_RGB32); };
    const auto marksShown = [&] {
        const QImage image = grab();
        return TextPixels(image, markArea(0), green) > 10 && TextPixels(image, markArea(0), red) == 0 &&
               TextPixels(image, markArea(1), red) > 10 && TextPixels(image, markArea(1), green) == 0 &&
               TextPixels(image, markArea(2), red) + TextPixels(image, markArea(2), green) == 0;
    };
    EXPECT_TRUE(Until(marksShown)) << "each cell's watermark";
    window->m_ClientConfig.SetWatermarkProof(0);
    window->GetLiveLink().TellClientOptions();
    display->Invalidate();
    EXPECT_TRUE(Until([&] {
        const QImage image = grab();
        return TextPixels(image, markArea(0), green) + TextPixels(image, markArea(1), red) == 0;
    })) << "no marks without the option";
    window->m_ClientConfig.SetWatermarkProof(1);
    window->GetLiveLink().TellClientOptions();

    // The zoom: the recorded 176 x 144 picture at its size, centred in the search area; the main
    // window keeps the zoom size.
    testing_ui::Click(*display, display->GetCellRect(0).CenterPoint());
    ASSERT_TRUE(Until([&] { return display->GetSelectedCell() == 1; }));
    EXPECT_EQ(window->GetLiveLink().GetZoomSize(), CSize(176, 144));
    EXPECT_EQ(display->GetDisplayRect().Size(), CSize(176, 144));
    const int w = display->GetDisplayRect().Width();
    EXPECT_TRUE(Until([&] { return TextPixels(grab(), QRect(w - 110, 5, 100, 20), green) > 10; }))
        << "the zoomed picture's watermark";

    // A picture drawn into the zoomed cell sets the panel's image spinners back.
    CVSpinCtrl& brightness = panel->GetSpin(QSS_BRIGHTNESS);
    ASSERT_TRUE(brightness.IsInitialized());
    brightness.SetValue(brightness.GetDefault() + 10);
    ASSERT_NE(brightness.GetValue(), brightness.GetDefault());
    // The frame at or after 10:00:05 is the one of 10:00:10.
    window->Search().SetPlaybackTime(SYSTEMTIME{2024, 5, 0, 6, kRecordedHour, 0, 5, 0});
    window->SendMessage(WM_COMMAND, CMainSearch::IDC_STEP_FORWARD, 0);
    ASSERT_TRUE(Until([&] { return PlayTime().wSecond == 10 && Status() == PLAY_PAUSED; }));
    EXPECT_TRUE(Until([&] { return brightness.GetValue() == brightness.GetDefault(); }));

    // The mouse tools, each chosen on the panel's Zoom tool button.
    const CPoint middle(display->GetDisplayRect().Width() / 2, display->GetDisplayRect().Height() / 2);
    const auto source = [&] { return CRect(display->GetSourceRect()); };
    const CRect whole = source();
    ASSERT_EQ(panel->GetZoomToolMode(), 0);
    testing_ui::Click(*display, middle, Qt::RightButton);
    testing_ui::Click(*display, middle, Qt::RightButton);
    const CRect zoomedIn = source();
    EXPECT_LT(zoomedIn.Width(), whole.Width()) << "zoom in";
    EXPECT_LT(zoomedIn.Height(), whole.Height());

    Press(*panel, QSB_ZOOMTOOL);
    ASSERT_EQ(panel->GetZoomToolMode(), 1);
    testing_ui::Click(*display, middle, Qt::RightButton);
    const CRect zoomedOut = source();
    EXPECT_GT(zoomedOut.Width(), zoomedIn.Width()) << "zoom out";
    EXPECT_GT(zoomedOut.Height(), zoomedIn.Height());

    Press(*panel, QSB_ZOOMTOOL);
    ASSERT_EQ(panel->GetZoomToolMode(), 2);
    testing_ui::PressMouse(*display, middle, Qt::RightButton);
    const CPoint dragTo(middle.x + 30, middle.y + 20);
    testing_ui::MoveMouse(*display, dragTo);
    testing_ui::ReleaseMouse(*display, dragTo, Qt::RightButton);
    const CRect panned = source();
    EXPECT_EQ(panned.Size(), zoomedOut.Size()) << "a pan keeps the zoom";
    EXPECT_LT(panned.left, zoomedOut.left) << "the picture follows the drag";
    EXPECT_LT(panned.top, zoomedOut.top);
}

} // namespace
} // namespace skin_test

namespace skin_test {
namespace {

// The search layout's lower part as a person meets it: every shown button of the main window lies
// wholly under the search panel or wholly beside it, and none beside it is overlapped by a shown
// control of the panel; expanded, folded to its strip, and folded with the still tools of the
// main window's Backup open. The panel's own Close leaves the layout and gives the main window
// its Close back.
TEST_F(SearchEndToEndTest, TheMainWindowsButtonsAndTheSearchPanelsStandApart) {
    ConnectAndLogin();
    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    CSearchPanelDlg* panel = window->GetSearchPanelDlg();
    ASSERT_NE(panel, nullptr);
    const auto placeOf = [&](CWnd& control) {
        CRect r;
        control.GetWindowRect(&r);
        window->ScreenToClient(&r);
        return QRect(r.left, r.top, r.Width(), r.Height());
    };
    const auto check = [&](const char* state) {
        testing_ui::ProcessEvents();
        // The panel covers the main window from its top left corner: its mask is in the
        // main window's coordinates.
        const QRegion mask = panel->GetWidget()->mask();
        ASSERT_FALSE(mask.isEmpty()) << state;
        std::vector<std::pair<int, QRect>> own;
        for (int b = 0; b < CSearchPanelDlg::BTN_TOTAL; ++b)
            if (CExtButton& button = panel->GetButton(b); button.m_hWnd && button.IsWindowVisible())
                own.emplace_back(b, placeOf(button));
        own.emplace_back(-1, placeOf(panel->GetSearchCtrl()));
        for (int id : MainSkinButtonIds()) {
            CWnd* control = window->GetDlgItem(id);
            if (!control || !control->IsWindowVisible())
                continue;
            const QRect r = placeOf(*control);
            if (r.isEmpty())
                continue;
            const QRegion under = mask.intersected(r);
            EXPECT_TRUE(under.isEmpty() || under == QRegion(r))
                << state << ": the main window's button " << id << " at (" << r.x() << "," << r.y() << " "
                << r.width() << "x" << r.height() << ") stands half under the panel";
            if (!under.isEmpty())
                continue;
            for (const auto& [button, place] : own)
                EXPECT_FALSE(place.intersects(r))
                    << state << ": the main window's button " << id << " and the panel's control " << button
                    << " at (" << place.x() << "," << place.y() << ") overlap";
        }
    };
    check("expanded");
    Press(*panel, CSearchPanelDlg::BTN_EXPAND);
    ASSERT_EQ(panel->IsExpanded(), 0);
    check("folded");
    window->SendMessage(WM_COMMAND, IDC_BACKUP, 0);
    ASSERT_TRUE(window->GetDlgItem(IDC_SAVE_STILL)->IsWindowVisible());
    check("folded with the still tools");

    Press(*panel, QSB_CLOSE);
    EXPECT_FALSE(window->IsSearchPanelShown());
    EXPECT_EQ(window->GetSearchPanelDlg(), nullptr);
    EXPECT_TRUE(window->GetDlgItem(IDC_MAIN_CLOSE)->IsWindowVisible()) << "the main window's Close is back";
}

} // namespace
} // namespace skin_test
