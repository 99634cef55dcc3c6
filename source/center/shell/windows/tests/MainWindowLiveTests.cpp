// The main window's live view end to end, headless: sites connected to fake sites on 127.0.0.1,
// camera buttons latched, the Current screen command, and what the video area then shows: each
// cell the picture of its own camera (the fake sites send one fixed picture per camera, its colour
// under a mark of its camera), a zoomed cell, pictures that keep moving, a video link that breaks
// mid-frame. Then the window's live commands without pictures: the request masks of the visible
// cells, the site steps and the tiles a drop lands on.
#include "SkinWindowFixture.h"
#include "source/center/tools/backup/windows/MainBackup.h"

#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "platform/base/DriveMap.h"
#include "platform/base/Event.h"
#include "platform/base/FileWrite.h"
#include "platform/base/LocalMessage.h"
#include "platform/disc/DiscDrive.h"
#include "platform/imaging/WaterMark.h"
#include "platform/strings/ResString.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/UiThread.h"
#include "platform/videodb/VUtil.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/shell/windows/DizudeLiveLink.h"
#include "source/center/tools/StillSave.h"
#include "source/center/tools/backup/SiteBackupThread.h"
#include "source/center/tools/backup/windows/BackupDlg.h"
#include "testing/ScopedEnv.h"
#include "testing/fakesite/LivePictures.h"
#include "testing/sitesetup/SiteSetupFixture.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>

namespace skin_test {
namespace {

using namespace std::chrono_literals;

CSiteInfo Site(const char* id, const char* name) {
    CSiteInfo site{};
    std::strncpy(site.szSiteID, id, sizeof site.szSiteID - 1);
    std::strncpy(site.szAddress, "127.0.0.1", sizeof site.szAddress - 1);
    std::strncpy(site.szSiteName, name, sizeof site.szSiteName - 1);
    return site;
}

// The mean colour of a part of a grabbed picture.
struct Mean {
    double r = 0, g = 0, b = 0;
};
Mean MeanOf(const QImage& image, const QRect& area) {
    Mean m;
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return m;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            m.r += qRed(p);
            m.g += qGreen(p);
            m.b += qBlue(p);
        }
    const double n = double(r.width()) * r.height();
    return {m.r / n, m.g / n, m.b / n};
}

// How far a cell of the grab is from the camera's fixed picture. The cell shows the picture
// scaled to the cell's width, where the window puts it (a tile's shift moves it along, the cell's
// edge may cut it): the field below the mark must have the camera's colour, a mean difference per
// channel under the threshold (the decoder and the scaling keep a flat colour within a few steps;
// the caption over the field moves the mean by little), and the white of the mark must stand in
// the camera's sixteenth of the picture, counted from where the picture's field starts.
constexpr double kFieldThreshold = 24.0;

bool IsColour(QRgb p, fakesite::CameraColour c) {
    return std::abs(qRed(p) - c.r) + std::abs(qGreen(p) - c.g) + std::abs(qBlue(p) - c.b) < 90;
}
bool IsWhite(QRgb p) {
    return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) > 180;
}

::testing::AssertionResult ShowsCamera(const QImage& image, const QRect& cell, int camera) {
    const QRect area = cell.intersected(image.rect());
    if (area.width() < 32 || area.height() < 32)
        return ::testing::AssertionFailure() << "no cell at " << cell.x() << "," << cell.y();
    const QRect field(area.left() + area.width() / 8, area.top() + area.height() / 2, area.width() * 3 / 4,
                      area.height() / 3);
    const Mean got = MeanOf(image, field);
    const fakesite::CameraColour want = fakesite::CameraPictureColour(camera);
    const double difference =
        (std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b)) / 3.0;
    // Where the picture's field starts on a row of the field, and the white run on a row of the mark.
    const int fieldRow = area.top() + area.height() * 2 / 3;
    const int markRow = area.top() + area.height() / (2 * fakesite::kCameraMarkRows);
    int left = -1, white0 = -1, white1 = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        if (left < 0 && IsColour(image.pixel(x, fieldRow), want))
            left = x;
        if (IsWhite(image.pixel(x, markRow))) {
            white0 = white0 < 0 ? x : white0;
            white1 = x;
        }
    }
    int column = -1;
    if (left >= 0 && white1 >= left)
        column = std::max(0, (white0 + white1) / 2 - left) * fakesite::kCameraMarkColumns / area.width();
    if (difference <= kFieldThreshold && column == camera)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "camera " << camera << ": field " << got.r << "," << got.g << "," << got.b << " (difference "
           << difference << "), mark in column " << column;
}

// The window with the connection procedures replaced: each connects the current slot's session to
// the fake site of the site ID, through the window's live frame queue, and adopts the site with
// its four cameras as the procedures do.
// The test window stands in for what connects a site with its own connect calls.
class LiveDlg : public TestSkinDlg, public CMainConnectCalls {
public:
    // The window is handed the test's calls, made over its own procedures once the window is.
    LiveDlg()
        : TestSkinDlg(this), CMainConnectCalls(m_ConnectProcedure, SiteList().Sites(), AutoLink().List()) {}
    using CDizudeDlg::m_bConnecting;
    using CDizudeDlg::m_Emergency;

    CSiteInfo picked{};
    std::map<std::string, fakesite::FakeSite*> sites;
    // The hardware byte each of the four cameras gets (0x11: a PTZ camera in use).
    uint8_t cameraKind = 0x01;
    // The backup dialog the Save command opens (none when not set).
    std::function<std::unique_ptr<CBackupDialogLink>()> backupDialog;

protected:
    bool Adopt(const CSiteInfo& site) {
        const std::string id(site.szSiteID, strnlen(site.szSiteID, sizeof site.szSiteID));
        CServiceManager* session = g_pCurSession;
        CSiteSetupStore* store = g_pCurSiteStore;
        const auto it = sites.find(id);
        if (!session || !store || it == sites.end())
            return false;
        // The port table names one site's ports: the test points it at this site's.
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(it->second->ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(it->second->VideoPort()));
        *store->m_pSiteInfo = site;
        CFrameQueue* queue = &GetLiveView().FrameQueue();
        if (testing_ui::OffUiThread([&] { return session->Connect("127.0.0.1", id.c_str(), queue); }) != 0)
            return false;
        if (!testing_ui::OffUiThread([&] { return session->Login(id.c_str(), fakesite::kSitePassword); }))
            return false;
        for (int n = 0; n < 4; ++n) {
            store->m_abHwSetup[n] = cameraKind;
            const std::string name = "Cam " + std::to_string(n + 1);
            std::memcpy(store->m_abHwSetup + 16 + 14 * n, name.c_str(), name.size());
        }
        store->m_bHwLoaded = 1;
        return true;
    }
    std::unique_ptr<CBackupDialogLink> MakeBackupDialog() override {
        return backupDialog ? backupDialog() : nullptr;
    }

public:
    // The window's own backup dialog.
    std::unique_ptr<CBackupDialogLink> RealBackupDialog() { return CDizudeDlg::MakeBackupDialog(); }

protected:
    bool RunConnectLanInteractive(bool) override { return Adopt(picked); }
    bool RunConnectLanSite(const CSiteInfo& site) override { return Adopt(site); }
    int RunConnectToSite(const CSiteInfo& site) override { return Adopt(site) ? 0 : -2; }
};

class MainWindowLiveTest : public SkinWindowTest {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        InstallWindowMessagePump();
        WriteSkinFiles();
        SetLanConnection();
        contexts.SetCurrentPointers(nullptr, nullptr).SetTop(-1).SetCurrentIndex(-1);
        g_bConnectDlgClosed = 1;
        for (fakesite::FakeSite* s : {&site, &siteB}) {
            s->UpdateState([](fakesite::SiteState& state) {
                state.fixedCameraPictures = true;
                state.liveFrameRate = 10;
            });
            ASSERT_TRUE(s->Start());
        }
        window = std::make_unique<LiveDlg>();
        window->sites = {{"SA", &site}, {"SB", &siteB}};
        ASSERT_TRUE(window->Create());
        window->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        ASSERT_EQ(g_nSiteTop, 0);
    }
    void TearDown() override {
        if (window && window->m_hWnd)
            window->DestroyWindow(); // ends the live view, then closes every site, joined
        window.reset();
        siteB.Stop();
        contexts.SetTop(-1).SetCurrentIndex(-1);
        SetMessagePumpHook({});
        SkinWindowTest::TearDown();
    }

    void Connect(const char* id, bool besideTheOpenOnes) {
        window->picked = Site(id, id);
        window->Connect().m_bBatchConnect = besideTheOpenOnes ? 1 : 0;
        window->SendMessage(WM_COMMAND, IDC_CONNECT, 0);
        window->Connect().m_bBatchConnect = 0;
    }
    void LatchCameras(std::initializer_list<int> cameras) {
        for (int camera : cameras)
            window->SetCameraButton(true, camera);
    }
    // Presses Current screen as a person does: the skin button, past the debounce of the last press.
    void PressCurrentScreen() {
        testing_ui::AdvanceTime(CLiveViewPart::kCurrentScreenDebounceMs);
        window->SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
        testing_ui::ProcessEvents();
    }
    CVideoDisplayDlg* Display() {
        auto* display = dynamic_cast<CSingleWindowDisplay*>(window->GetLiveView().Viewers().GetDisplay());
        return display ? &display->Window() : nullptr;
    }
    // Lets the sites' pictures come in real time, the window's loop turning, until done holds: a
    // bounded number of short pumping waits (at most about 20 s in all).
    template <class Fn> bool Until(Fn done) {
        plat::Event never(true, false);
        for (int round = 0; round < 400; ++round) {
            testing_ui::ProcessEvents();
            if (done())
                return true;
            ui::WaitPumping(never, 50);
        }
        testing_ui::ProcessEvents();
        return done();
    }
    QImage GrabDisplay() { return testing_ui::Grab(*Display()).convertToFormat(QImage::Format_RGB32); }
    // Every cell of positions shows its camera's picture.
    bool CellsShow(const std::vector<std::pair<int, int>>& positionsAndCameras) {
        CVideoDisplayDlg* display = Display();
        if (!display || !display->IsShownState())
            return false;
        const QImage image = GrabDisplay();
        for (const auto& [position, camera] : positionsAndCameras) {
            const CRect r = display->GetCellRect(position);
            if (!ShowsCamera(image, QRect(r.left, r.top, r.Width(), r.Height()), camera))
                return false;
        }
        return true;
    }
    void ExpectCellsShow(const std::vector<std::pair<int, int>>& positionsAndCameras) {
        const QImage image = GrabDisplay();
        for (const auto& [position, camera] : positionsAndCameras) {
            const CRect r = Display()->GetCellRect(position);
            EXPECT_TRUE(ShowsCamera(image, QRect(r.left, r.top, r.Width(), r.Height()), camera))
                << "cell " << position;
        }
    }

    fakesite::FakeSite siteB;
    std::unique_ptr<LiveDlg> window;
};

TEST_F(MainWindowLiveTest, TwoSitesShareTheMosaicAndEachCellShowsItsOwnCamerasPicture) {
    Connect("SA", false);
    ASSERT_TRUE(g_pCurSession && g_pCurSession->IsConnected());
    LatchCameras({0, 1});
    Connect("SB", true);
    ASSERT_EQ(g_nSiteTop, 1);
    ASSERT_TRUE(g_apSiteSession[1]->IsConnected());
    LatchCameras({2, 3});
    EXPECT_EQ(g_wCurrentScreenMask, 0x000F);
    EXPECT_EQ(g_apSiteStore[0]->m_wCameraMask2, 0x0003) << "site A's cameras took the first cells";
    EXPECT_EQ(g_apSiteStore[1]->m_wCameraMask2, 0x000C);

    PressCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreen);
    EXPECT_TRUE(site.WaitForLiveMask(0x0003, 5000)) << "site A is asked for its two cameras";
    EXPECT_TRUE(siteB.WaitForLiveMask(0x000C, 5000)) << "site B for its two";
    EXPECT_EQ(window->GetLiveView().RequestedLive().Get(0), 0x0003);
    EXPECT_EQ(window->GetLiveView().RequestedLive().Get(1), 0x000C);

    // Within the bound every cell shows the fixed picture of its own camera.
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    const bool shown = Until([&] { return CellsShow(cells); });
    ExpectCellsShow(cells);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Display()->GetCellSite(0), 0);
    EXPECT_EQ(Display()->GetCellSite(3), 1);

    // Current screen again: the mosaic goes off, the sites stop and the decode thread ends.
    PressCurrentScreen();
    EXPECT_FALSE(g_bCurrentScreen);
    EXPECT_TRUE(site.WaitForLiveMask(0, 5000));
    EXPECT_TRUE(siteB.WaitForLiveMask(0, 5000));
    EXPECT_FALSE(window->GetLiveView().DecodeThread().IsThreadRunning());
    EXPECT_FALSE(Display()->IsShownState());
}

TEST_F(MainWindowLiveTest, TheMosaicsCellsGoBlackBeforeTheSitesAreAskedAgain) {
    Connect("SA", false);
    LatchCameras({0, 1, 2});
    PressCurrentScreen();
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 1}, {2, 2}};
    ASSERT_TRUE(Until([&] { return CellsShow(cells); }));
    // The site stops sending: the cells keep their last pictures.
    testing_ui::RunOffUiThread([&] { g_pCurSession->StopLive(true); });
    ASSERT_TRUE(site.WaitForLiveMask(0, 5000));
    testing_ui::ProcessEvents();
    ExpectCellsShow(cells);

    // "4 Division" asks the sites again; while the received video is kept in the now-screen store
    // no new request leaves, and the cells are cleared to black all the same.
    window->m_ClientConfig.SetSaveNowScreen(1);
    window->SendMessage(WM_COMMAND, IDC_DIVISION_4, 0);
    window->m_ClientConfig.SetSaveNowScreen(0);
    EXPECT_EQ(site.LiveMask(), 0) << "no request left";
    const QImage image = GrabDisplay();
    for (const auto& [position, camera] : cells) {
        const CRect r = Display()->GetCellRect(position);
        const Mean m =
            MeanOf(image, QRect(r.left + 8, r.top + r.Height() / 2, r.Width() - 16, r.Height() / 3));
        EXPECT_LT(m.r + m.g + m.b, 30.0) << "cell " << position << " still shows camera " << camera;
    }
}

TEST_F(MainWindowLiveTest, ADoubleClickZoomsOneCellAndOnlyItsCameraIsAskedAndFullScreenDrawsItsTextsLarge) {
    Connect("SA", false);
    LatchCameras({0, 1, 2});
    PressCurrentScreen();
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 1}, {2, 2}};
    ASSERT_TRUE(Until([&] { return CellsShow(cells); }));

    // A double click on the second cell zooms it: the window asks the site for that camera alone
    // and the cell fills the video area.
    CVideoDisplayDlg& display = *Display();
    const CPoint centre = display.GetCellRect(1).CenterPoint();
    display.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(centre.x, centre.y));
    testing_ui::ProcessEvents();
    EXPECT_EQ(display.GetSelectedCell(), 2);
    EXPECT_TRUE(site.WaitForLiveMask(0x0002, 5000));
    EXPECT_EQ(window->GetLiveView().RequestedLive().Get(0), 0x0002);
    ASSERT_TRUE(Until([&] {
        const QImage image = GrabDisplay();
        return ShowsCamera(image, image.rect().adjusted(4, 4, -4, -4), 1);
    }));

    // A right click steps the zoomed cell's size and its texts' height; full screen draws the
    // texts large again.
    display.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(centre.x, centre.y));
    display.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
    testing_ui::ProcessEvents();
    ASSERT_NE(display.GetTextHeight(), 18);
    ASSERT_TRUE(window->SetFullScreen(true));
    EXPECT_EQ(display.GetTextHeight(), 18);
    EXPECT_EQ(display.GetDisplayRect(), CRect(0, 0, CDizudeDlg::kMainWidth, CDizudeDlg::kMainHeight));
    EXPECT_TRUE(window->SetFullScreen(false));
}

TEST_F(MainWindowLiveTest, MovingPicturesKeepChangingAndABrokenVideoLinkEndsTheLiveViewOfTheOnlySite) {
    site.UpdateState([](fakesite::SiteState& state) { state.fixedCameraPictures = false; });
    Connect("SA", false);
    LatchCameras({0, 1});
    PressCurrentScreen();
    CVideoDisplayDlg* display = nullptr;
    ASSERT_TRUE(Until([&] {
        display = Display();
        return display && display->IsShownState() && !display->GetCellPicture(0).empty() &&
               !display->GetCellPicture(1).empty();
    }));
    const QImage first = GrabDisplay();
    const CRect cell = display->GetCellRect(0);
    const QRect area(cell.left, cell.top, cell.Width(), cell.Height());
    EXPECT_TRUE(Until([&] { return GrabDisplay().copy(area) != first.copy(area); }))
        << "the moving pattern shows in the cell";

    // The site closes its video link in the middle of a frame: the site is lost, and with the only
    // site gone the client ends its live view (the display hidden, no picture left changing) while
    // the window lives on.
    site.UpdateState([](fakesite::SiteState& state) { state.fixedCameraPictures = true; });
    site.SetFault(fakesite::Fault::CloseMidFrame, true);
    ASSERT_TRUE(Until([&] { return site.LiveFramesSent() > 0 && site.OpenControlLinks() <= 1; }));
    EXPECT_TRUE(Until([&] { return !display->IsShownState(); })) << "the live view of the lost site ends";
    EXPECT_TRUE(window->m_hWnd && ::IsWindow(window->m_hWnd));
}

TEST_F(MainWindowLiveTest, TheMainWindowsOwnPictureShowsTheCellsInItsVideoArea) {
    Connect("SA", false);
    LatchCameras({0, 1, 2, 3});
    PressCurrentScreen();
    CVideoDisplayDlg* display = nullptr;
    ASSERT_TRUE(Until([&] { return (display = Display()) != nullptr && display->IsShownState(); }));
    // The display window lies inside the main window, where no stacking of windows of their own
    // can hide it.
    EXPECT_TRUE(display->IsInsideMainWindow());
    EXPECT_EQ(display->GetParent(), window.get());
    const SKIN_PLACE& live = g_pSkinInfo->m_rcLiveVideo;
    CRect place;
    display->GetWindowRect(&place);
    window->ScreenToClient(&place);
    EXPECT_EQ(place, CRect(live.x, live.y, live.x + live.cx, live.y + live.cy));

    // What the main window shows at its video area is each camera's picture in its cell, the
    // window's controls there beneath them.
    const auto cellsShowInMainWindow = [&] {
        const QImage image = testing_ui::Grab(*window).convertToFormat(QImage::Format_RGB32);
        for (int n = 0; n < 4; ++n) {
            const CRect r = display->GetCellRect(n);
            if (!ShowsCamera(image, QRect(live.x + r.left, live.y + r.top, r.Width(), r.Height()), n))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(Until(cellsShowInMainWindow));

    // The main window brought to the top (a restore after an alarm) still shows them, and so does
    // the display window moved with the full-screen area.
    window->RestoreMainWindow();
    testing_ui::ProcessEvents();
    EXPECT_TRUE(cellsShowInMainWindow());
    ASSERT_TRUE(window->SetFullScreen(true));
    testing_ui::ProcessEvents();
    display->GetWindowRect(&place);
    window->ScreenToClient(&place);
    EXPECT_EQ(place.TopLeft(), CPoint(0, 0)) << "the full-screen area counts from the window's client origin";
    // The clock ticks on; in full screen the window shows the picture where the clock stands.
    testing_ui::AdvanceTime(1000);
    testing_ui::ProcessEvents();
    // The cells take their new size off the UI thread: the two grabs are compared once the
    // pictures have settled, and a clock drawn over the cells never lets them agree.
    const POINT clock = g_pSkinInfo->m_ptClock;
    int covered = 0;
    const auto clockAreaShowsThePicture = [&] {
        const QImage whole = testing_ui::Grab(*window).convertToFormat(QImage::Format_RGB32);
        const QImage video = testing_ui::Grab(*display).convertToFormat(QImage::Format_RGB32);
        covered = 0;
        for (int y = clock.y; y < clock.y + 16 && y < video.height(); ++y)
            for (int x = clock.x; x < clock.x + 90 && x < video.width(); ++x)
                covered += whole.pixel(x, y) != video.pixel(x, y) ? 1 : 0;
        return covered == 0;
    };
    EXPECT_TRUE(Until(clockAreaShowsThePicture))
        << "the clock is drawn over the cells (" << covered << " pixels)";
    window->SetFullScreen(false);
}

// Whether the popup frame's grab shows camera n in its cell n, for the first count cells.
bool FrameCellsShow(CPopupViewerFrame& frame, int count) {
    const QImage image = testing_ui::Grab(frame).convertToFormat(QImage::Format_RGB32);
    for (int n = 0; n < count; ++n) {
        const RECT r = frame.GetCellRectangle(n);
        if (!ShowsCamera(image, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), n))
            return false;
    }
    return true;
}

TEST_F(MainWindowLiveTest, PopupModeShowsTheCamerasInTheFrameOverTheMainWindow) {
    window->GetLiveView().Viewers().DestroyViewers();
    window->m_ClientConfig.SetRenderMode(1);
    window->GetLiveView().CreateViewers();
    ASSERT_NE(g_pPopupFrame, nullptr);
    Connect("SA", false);
    LatchCameras({0, 1, 2, 3});
    PressCurrentScreen();
    CPopupViewerFrame& frame = *g_pPopupFrame;
    EXPECT_EQ(frame.GetVisibleMask(), 0x000Fu);
    // The frame is a window of its own over the main window's video area: its grab shows each cell.
    CRect place;
    frame.GetWindowRect(&place);
    window->ScreenToClient(&place);
    const SKIN_PLACE& live = g_pSkinInfo->m_rcLiveVideo;
    EXPECT_EQ(place, CRect(live.x, live.y, live.x + live.cx, live.y + live.cy));
    EXPECT_TRUE(Until([&] { return FrameCellsShow(frame, 4); }));
}

TEST_F(MainWindowLiveTest, PopupModeFullScreenCoversTheScreenWithTheFrameUntilTheRightButton) {
    window->GetLiveView().Viewers().DestroyViewers();
    window->m_ClientConfig.SetRenderMode(1);
    window->GetLiveView().CreateViewers();
    ASSERT_NE(g_pPopupFrame, nullptr);
    Connect("SA", false);
    LatchCameras({0, 1});
    PressCurrentScreen();
    CPopupViewerFrame& frame = *g_pPopupFrame;
    CRect normal;
    frame.GetWindowRect(&normal);
    const auto cellsShow = [&] { return FrameCellsShow(frame, 2); };
    ASSERT_TRUE(Until(cellsShow));

    // Full Screen: the frame itself covers the screen's 1024 x 768 over everything, its cells with it.
    window->SendMessage(WM_COMMAND, IDC_FULL_SCREEN, 0);
    testing_ui::ProcessEvents();
    ASSERT_TRUE(frame.IsFullScreen());
    EXPECT_FALSE(window->IsFullScreen()) << "the main window's own video area is not switched";
    CRect place;
    frame.GetWindowRect(&place);
    EXPECT_EQ(place, CRect(0, 0, CDizudeDlg::kMainWidth, CDizudeDlg::kMainHeight));
    EXPECT_EQ(CRect(frame.GetCellRectangle(1)), CRect(512, 0, 1024, 384));
    EXPECT_TRUE(Until(cellsShow));
    EXPECT_EQ(testing_ui::Grab(frame).size(), QSize(CDizudeDlg::kMainWidth, CDizudeDlg::kMainHeight));

    // The right button on it returns the frame to the main window's video area.
    CWnd& surface = *frame.GetDlgItem(CPopupViewerFrame::IDC_POPUP_VIEW);
    testing_ui::Click(surface, CPoint(300, 300), Qt::RightButton);
    testing_ui::ProcessEvents();
    EXPECT_FALSE(frame.IsFullScreen());
    frame.GetWindowRect(&place);
    EXPECT_EQ(place, normal);
    EXPECT_TRUE(Until(cellsShow));
}

TEST_F(MainWindowLiveTest, PopupModeZoomsTheRequestedCameraOnceItsCellShowsAPicture) {
    window->GetLiveView().Viewers().DestroyViewers();
    window->m_ClientConfig.SetRenderMode(1);
    window->GetLiveView().CreateViewers();
    ASSERT_NE(g_pPopupFrame, nullptr);
    Connect("SA", false);
    g_MosaicState.SetPendingZoom(g_nCurSite, 1);
    EXPECT_EQ(g_MosaicState.PendingZoom().load(), g_nCurSite << 4 | 1);
    LatchCameras({0, 1});
    PressCurrentScreen();
    CPopupViewerFrame& frame = *g_pPopupFrame;
    ASSERT_TRUE(Until([&] { return frame.GetSelectedCell() == 1; }));
    EXPECT_EQ(g_MosaicState.PendingZoom().load(), -1) << "a request is carried out once";
    const QImage image = testing_ui::Grab(frame).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(ShowsCamera(image, image.rect().adjusted(4, 4, -4, -4), 1)) << "camera 2 fills the frame";
}

TEST_F(MainWindowLiveTest, MinimiseSwitchesTheMosaicOffAndClosesTheSingleCameraView) {
    Connect("SA", false);
    LatchCameras({0});
    PressCurrentScreen();
    ASSERT_TRUE(Until([&] { return Display() != nullptr && Display()->IsShownState(); }));
    window->m_bPtzPanel = 1; // the single-camera view is open beside the mosaic
    window->SendMessage(WM_COMMAND, IDC_MINIMIZE, 0);
    testing_ui::ProcessEvents();
    EXPECT_FALSE(g_bCurrentScreen);
    EXPECT_FALSE(window->m_bPtzPanel);
    EXPECT_TRUE(window->IsIconic());
}

// --- full screen, the division buttons and the Current screen and Close buttons ---

CRect LiveArea() {
    const SKIN_PLACE& a = g_pSkinInfo->m_rcLiveVideo;
    return CRect(a.x, a.y, a.x + a.cx, a.y + a.cy);
}

// A press of a skinned button of the window as a person gives it: down and up on the button.
void Click(CWnd& window, int id) {
    CWnd* button = window.GetDlgItem(id);
    ASSERT_NE(button, nullptr) << id;
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    testing_ui::ProcessEvents();
}

// Close given again while the window has not taken it (taken() answers false): a Close that comes
// while a frame of a site is being read, a live picture's too, is not acted on. The next one comes
// once the frame is in, for at most about 20 s in all.
bool CloseUntilTaken(const std::function<void()>& close, const std::function<bool()>& taken) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    plat::Event never(true, false);
    for (;;) {
        close();
        if (taken())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        while (!CReceiveProgress::IsFrameComplete() && std::chrono::steady_clock::now() < deadline)
            ui::WaitPumping(never, 1);
    }
}

// Close pressed as a person presses it.
bool PressClose(CWnd& window, const std::function<bool()>& taken) {
    return CloseUntilTaken([&] { Click(window, IDC_MAIN_CLOSE); }, taken);
}

// The window's own use of Close (the command port's, an emergency's end): the command without its
// button.
bool OwnClose(CWnd& window, const std::function<bool()>& taken) {
    return CloseUntilTaken(
        [&] {
            window.SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
            testing_ui::ProcessEvents();
        },
        taken);
}

// Whether the window's grab shows the control itself where it stands (nothing covers it).
bool ShowsControl(CWnd& window, int id) {
    CWnd* control = window.GetDlgItem(id);
    if (!control || !control->IsWindowVisible())
        return false;
    CRect place;
    control->GetWindowRect(&place);
    window.ScreenToClient(&place);
    const QImage whole = testing_ui::Grab(window).convertToFormat(QImage::Format_RGB32);
    const QImage own = testing_ui::Grab(*control).convertToFormat(QImage::Format_RGB32);
    return whole.copy(QRect(place.left, place.top, place.Width(), place.Height())) == own;
}

TEST_F(MainWindowLiveTest, TheRightButtonLeavesFullScreenForTheLiveAreaAlsoAfterTheMosaicWentOffAndOn) {
    Connect("SA", false);
    LatchCameras({0, 1});
    PressCurrentScreen();
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 1}};
    ASSERT_TRUE(Until([&] { return CellsShow(cells); }));
    CVideoDisplayDlg& display = *Display();
    const CRect live = LiveArea();
    const CRect full(0, 0, CDizudeDlg::kMainWidth, CDizudeDlg::kMainHeight);
    const auto cellsShowInLiveArea = [&] {
        const QImage image = testing_ui::Grab(*window).convertToFormat(QImage::Format_RGB32);
        for (const auto& [position, camera] : cells) {
            const CRect r = display.GetCellRect(position);
            if (!ShowsCamera(image, QRect(live.left + r.left, live.top + r.top, r.Width(), r.Height()),
                             camera))
                return false;
        }
        return true;
    };

    for (const bool mosaicOffAndOn : {false, true}) {
        SCOPED_TRACE(mosaicOffAndOn ? "the mosaic went off and on in full screen" : "nothing between");
        window->SendMessage(WM_COMMAND, IDC_FULL_SCREEN, 0);
        testing_ui::ProcessEvents();
        ASSERT_TRUE(window->IsFullScreen());
        EXPECT_EQ(display.GetDisplayRect(), full);
        EXPECT_FALSE(ShowsControl(*window, IDC_MAIN_CLOSE)) << "the pictures cover the whole window";
        if (mosaicOffAndOn) {
            PressCurrentScreen();
            PressCurrentScreen();
            ASSERT_TRUE(Until([&] { return CellsShow(cells); }));
            EXPECT_EQ(display.GetDisplayRect(), full) << "full screen lasts until the right button";
        }

        const CPoint at = display.GetCellRect(0).CenterPoint();
        display.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        display.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        testing_ui::ProcessEvents();
        EXPECT_FALSE(window->IsFullScreen());
        EXPECT_EQ(display.GetDisplayRect(), live);
        EXPECT_EQ(LiveArea(), live) << "the skin's live area is kept";
        EXPECT_TRUE(Until(cellsShowInLiveArea));
        EXPECT_TRUE(ShowsControl(*window, IDC_MAIN_CLOSE));
        EXPECT_TRUE(ShowsControl(*window, IDC_CURRENT_SCREEN));
    }
}

TEST_F(MainWindowLiveTest, TheDivisionButtonsLayTheRunningMosaicOutInTheirGrids) {
    Connect("SA", false);
    LatchCameras({0, 1});
    PressCurrentScreen();
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 1}};
    ASSERT_TRUE(Until([&] { return CellsShow(cells); }));
    CVideoDisplayDlg& display = *Display();
    const int width = LiveArea().Width();
    for (const auto& [id, side] : {std::pair{IDC_DIVISION_9, 3}, {IDC_DIVISION_16, 4}, {IDC_DIVISION_4, 2}}) {
        Click(*window, id);
        EXPECT_TRUE(Until([&, side = side] { return display.GetGridSide() == side && CellsShow(cells); }))
            << "division button " << id;
        EXPECT_EQ(display.GetCellRect(1).Width(), width / side);
        EXPECT_TRUE(g_bCurrentScreen);
    }
}

TEST_F(MainWindowLiveTest, OnlyTheButtonsOwnPressesAreDebouncedTheWindowsOwnSwitchIsAlwaysTaken) {
    Connect("SA", false);
    LatchCameras({0, 1});
    CWnd* button = window->GetDlgItem(IDC_CURRENT_SCREEN);
    ASSERT_NE(button, nullptr);
    const auto face = [&] { return testing_ui::Grab(*button).convertToFormat(QImage::Format_RGB32); };
    const QImage off = face();

    testing_ui::AdvanceTime(CLiveViewPart::kCurrentScreenDebounceMs);
    Click(*window, IDC_CURRENT_SCREEN);
    ASSERT_TRUE(g_bCurrentScreen);
    EXPECT_TRUE(site.WaitForLiveMask(0x0003, 5000));
    Click(*window, IDC_CURRENT_SCREEN);
    EXPECT_TRUE(g_bCurrentScreen) << "a second press at once is the same press";

    // The window leaves the mosaic on its own (Search, the command port, a dropped camera) at once
    // after the press: the mosaic goes off for real, the site stops and the button shows it.
    window->LeaveCurrentScreen();
    testing_ui::ProcessEvents();
    EXPECT_FALSE(g_bCurrentScreen);
    EXPECT_TRUE(site.WaitForLiveMask(0, 5000));
    EXPECT_FALSE(Display()->IsShownState());
    window->GetSkinButton(IDC_CURRENT_SCREEN)->ResetPress(); // the pointer moved away
    EXPECT_EQ(face(), off);
}

TEST_F(MainWindowLiveTest, CloseWhileTheMosaicRunsSaysWhyTheProgramStays) {
    Connect("SA", false);
    LatchCameras({0});
    PressCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreen);
    prompter.AnswerMessageBox(IDOK);
    ASSERT_TRUE(PressClose(*window, [&] { return !prompter.Boxes().empty(); }));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Switch the current screen off before closing the program.");
    EXPECT_EQ(prompter.Boxes()[0].caption, g_pSkinInfo->GetProductTitle());
    EXPECT_TRUE(g_bCurrentScreen);
    EXPECT_TRUE(window->m_hWnd && ::IsWindow(window->m_hWnd));

    // With the mosaic off, Close asks whether to end the program.
    PressCurrentScreen();
    prompter.AnswerMessageBox(IDNO);
    ASSERT_TRUE(PressClose(*window, [&] { return prompter.Boxes().size() > 1; }));
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[1].text, "Do you want to exit the program?");
}

// The window's words while the mosaic runs come from the string table of the person's language:
// each press that changes nothing says why in that language, not in English.
TEST_F(MainWindowLiveTest, TheMosaicsRefusalsAreSaidInThePersonsLanguage) {
    std::filesystem::create_directories(station.Root() / "strings");
    std::filesystem::copy_file(GetStringTableFolder() / "en.txt", station.Root() / "strings" / "en.txt");
    struct Refusal {
        const char* what;
        uint32_t id;
        std::function<void()> press;
    };
    const std::vector<Refusal> refusals = {
        {"a camera button", 27620, [&] { Click(*window, IDC_CAMERA_FIRST + 1); }},
        {"All", 27620, [&] { Click(*window, IDC_ALL_CAMERAS); }},
        {"Disconnect", 27621, [&] { Click(*window, IDC_DISCONNECT); }},
        {"Favorites", 27622, [&] { window->SendMessage(WM_COMMAND, IDC_FAVORITES, 0); }},
        {"Close", 27623,
         [&] {
             const size_t boxes = prompter.Boxes().size();
             PressClose(*window, [&] { return prompter.Boxes().size() > boxes; });
         }},
    };
    std::string french;
    for (const Refusal& r : refusals)
        french += std::to_string(r.id) + "\tTexte " + std::to_string(r.id) + "\n";
    station.WriteFile("strings/fr.txt", french);
    testing_support::ScopedEnv all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt),
        lang("LANG", "fr_FR.UTF-8");
    SetStringTableFolder(station.Root() / "strings");
    struct Reset {
        ~Reset() { SetStringTableFolder({}); }
    } reset;

    Connect("SA", false);
    LatchCameras({0});
    PressCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreen);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        const size_t boxes = prompter.Boxes().size();
        prompter.AnswerMessageBox(IDOK);
        r.press();
        ASSERT_EQ(prompter.Boxes().size(), boxes + 1);
        EXPECT_EQ(prompter.Boxes().back().text, "Texte " + std::to_string(r.id));
        EXPECT_TRUE(g_bCurrentScreen);
    }
}

// A view of the window's own that took the running mosaic down brings it back when it closes: the
// search layout left with its Close button, the remote setup sheet closed, the site tree closed
// without a new site. The window's own use of Close (an emergency's end, the command port) leaves
// the live view to the work that follows it.
TEST_F(MainWindowLiveTest, TheLiveViewComesBackWhenTheViewThatTookItDownCloses) {
    Connect("SA", false);
    LatchCameras({0, 1});
    PressCurrentScreen();
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 1}};
    ASSERT_TRUE(Until([&] { return CellsShow(cells); }));
    // The site serves its setup files, which the setup sheet reads.
    const sitesetup::SiteSetupFixture files(0x000F);
    std::string error;
    ASSERT_TRUE(files.Write(station.Root() / "site-files", error)) << error;
    site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = station.Root() / "site-files"; });
    const struct {
        const char* road;
        std::function<void()> run;
    } roads[] = {
        {"Search, then Close",
         [&] {
             Click(*window, IDC_SEARCH);
             ASSERT_TRUE(window->IsSearchPanelShown());
             EXPECT_FALSE(g_bCurrentScreen);
             EXPECT_TRUE(PressClose(*window, [&] { return !window->IsSearchPanelShown(); }));
         }},
        {"the remote setup sheet",
         [&] {
             const int runs = prompter.ModalRuns();
             prompter.AnswerModal(IDOK,
                                  [&](CWnd&) { EXPECT_FALSE(g_bCurrentScreen) << "off behind the sheet"; });
             Click(*window, IDC_SETUP);
             EXPECT_EQ(prompter.ModalRuns(), runs + 1);
         }},
        {"the site tree closed without a site",
         [&] {
             window->picked = Site("XX", "XX"); // no such site: the tree gives none
             Click(*window, IDC_CONNECT);
             EXPECT_EQ(g_nSiteTop, 0);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        road.run();
        EXPECT_TRUE(g_bCurrentScreen);
        EXPECT_TRUE(site.WaitForLiveMask(0x0003, 5000)) << "the site is asked for the cameras again";
        EXPECT_TRUE(Until([&] { return CellsShow(cells); })) << "and they show";
    }

    Click(*window, IDC_SEARCH);
    ASSERT_TRUE(window->IsSearchPanelShown());
    EXPECT_TRUE(OwnClose(*window, [&] { return !window->IsSearchPanelShown(); }));
    EXPECT_FALSE(g_bCurrentScreen);
}

// Disconnect right after connecting, with the site's cameras in the running mosaic: the site
// stays and the window says why; with the mosaic off the same press asks and disconnects.
TEST_F(MainWindowLiveTest, DisconnectWhileTheMosaicRunsSaysWhyTheSiteStays) {
    Connect("SA", false);
    LatchCameras({0});
    PressCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreen);
    prompter.AnswerMessageBox(IDOK);
    Click(*window, IDC_DISCONNECT);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Switch the current screen off before disconnecting the site.");
    EXPECT_EQ(prompter.Boxes()[0].caption, g_pSkinInfo->GetProductTitle());
    EXPECT_TRUE(g_bCurrentScreen);
    ASSERT_NE(g_pCurSession, nullptr);
    EXPECT_TRUE(g_pCurSession->IsConnected());
    EXPECT_FALSE(window->GetSkinButton(IDC_DISCONNECT)->IsLatched()) << "the button comes up again";

    PressCurrentScreen();
    ASSERT_FALSE(g_bCurrentScreen);
    prompter.AnswerMessageBox(IDYES);
    Click(*window, IDC_DISCONNECT);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[1].text, "Are you sure you want to disconnect ?");
    EXPECT_FALSE(g_pCurSession && g_pCurSession->IsConnected());
}

// The camera buttons, All and Favorites with the mosaic running, as it does after every connect:
// the mosaic keeps its cameras and its sites, each press is undone and the window says why; with
// the mosaic off a camera button switches its camera without a word.
TEST_F(MainWindowLiveTest, CameraButtonsAndFavoritesWhileTheMosaicRunsSayWhyNothingChanges) {
    Connect("SA", false);
    LatchCameras({0});
    PressCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreen);
    const std::string camerasKept = "Switch the current screen off before changing the cameras shown.";
    struct Press {
        const char* what;
        int id;
        bool latchedAfter;
    };
    for (const Press& press :
         {Press{"camera 2 on", IDC_CAMERA_FIRST + 1, false}, Press{"camera 1 off", IDC_CAMERA_FIRST, true},
          Press{"All", IDC_ALL_CAMERAS, false}}) {
        SCOPED_TRACE(press.what);
        prompter.AnswerMessageBox(IDOK);
        const size_t boxes = prompter.Boxes().size();
        Click(*window, press.id);
        ASSERT_EQ(prompter.Boxes().size(), boxes + 1);
        EXPECT_EQ(prompter.Boxes().back().text, camerasKept);
        EXPECT_EQ(prompter.Boxes().back().caption, g_pSkinInfo->GetProductTitle());
        EXPECT_EQ(window->GetSkinButton(press.id)->IsLatched(), press.latchedAfter);
        EXPECT_EQ(g_pCurSiteStore->m_wCameraMask1, 0x0001) << "the mosaic's cameras stay";
    }
    prompter.AnswerMessageBox(IDOK);
    const int dialogs = prompter.ModalRuns();
    window->SendMessage(WM_COMMAND, IDC_FAVORITES, 0);
    EXPECT_EQ(prompter.ModalRuns(), dialogs) << "no favorites dialog over the running mosaic";
    EXPECT_EQ(prompter.Boxes().back().text, "Switch the current screen off before opening the favorites.");
    EXPECT_TRUE(g_bCurrentScreen);

    PressCurrentScreen();
    ASSERT_FALSE(g_bCurrentScreen);
    const size_t boxes = prompter.Boxes().size();
    Click(*window, IDC_CAMERA_FIRST + 1);
    EXPECT_EQ(prompter.Boxes().size(), boxes);
    EXPECT_TRUE(window->GetSkinButton(IDC_CAMERA_FIRST + 1)->IsLatched());
    EXPECT_EQ(g_pCurSiteStore->m_wCameraMask1, 0x0003);
}

// --- PTZ cameras: the zoomed cell and the PTZ panel can always be left ---

class MainWindowPtzCellTest : public MainWindowLiveTest {
protected:
    // A site whose every camera is a PTZ camera, three of them in the mosaic, the user with every
    // right (the site has no auto-login entry).
    void ShowPtzMosaic() {
        window->cameraKind = 0x11;
        Connect("SA", false);
        window->AutoLink().List().Load("SA");
        LatchCameras({0, 1, 2});
        PressCurrentScreen();
    }
    // Waits for the posted cell notices to reach the main window.
    bool Settled(const std::function<bool()>& done) { return Until(done); }
};

TEST_F(MainWindowPtzCellTest, TheZoomedPtzCellIsLeftByADoubleClickOrCloseAndThePanelGoesWithIt) {
    ShowPtzMosaic();
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 1}, {2, 2}};
    ASSERT_TRUE(Until([&] { return CellsShow(cells); }));
    CVideoDisplayDlg& display = *Display();
    const CPoint centre = display.GetCellRect(1).CenterPoint();

    // A click zooms the PTZ camera's cell and opens the PTZ panel for it.
    const auto zoom = [&] {
        testing_ui::Click(display, centre);
        return Settled([&] { return window->m_bPtzPanel == 1 && g_nCurrentScreenCell == 1; });
    };
    ASSERT_TRUE(zoom());
    EXPECT_EQ(display.GetSelectedCell(), 2);
    EXPECT_STREQ(window->m_szPtzCamera, "02");
    // Further clicks steer the camera and keep the zoom.
    testing_ui::Click(display, centre);
    testing_ui::ProcessEvents();
    EXPECT_EQ(display.GetSelectedCell(), 2);

    // A double click leaves the zoom: the mosaic comes back whole and the panel closes, though the
    // camera is a PTZ camera.
    testing_ui::DoubleClick(display, centre);
    ASSERT_TRUE(Settled([&] { return display.GetSelectedCell() == 0 && g_nCurrentScreenCell == -1; }));
    EXPECT_TRUE(Settled([&] { return window->m_bPtzPanel == 0; })) << "the PTZ panel stays open";
    EXPECT_TRUE(site.WaitForLiveMask(0x0007, 5000));
    EXPECT_TRUE(Until([&] { return CellsShow(cells); }));

    // Close on the PTZ panel of a zoomed cell closes the panel and leaves the zoom too.
    ASSERT_TRUE(zoom());
    ASSERT_TRUE(site.WaitForLiveMask(0x0002, 5000));
    EXPECT_TRUE(PressClose(*window, [&] { return window->m_bPtzPanel == 0; }));
    EXPECT_EQ(g_nCurrentScreenCell, -1);
    EXPECT_EQ(display.GetSelectedCell(), 0) << "the cell stays zoomed after the panel closed";
    EXPECT_TRUE(site.WaitForLiveMask(0x0007, 5000));
    EXPECT_TRUE(Until([&] { return CellsShow(cells); }));
    EXPECT_TRUE(prompter.Boxes().empty()) << "Close only left the PTZ view";
}

// The panel asks the site for the camera's setup as it opens, and the event loop turns meanwhile:
// a Close that a person presses then (the panel is shown at once) leaves the zoom and the panel, and
// the opening does not bring the panel back once the site answers.
TEST_F(MainWindowPtzCellTest, ACloseWhileThePanelStillAsksTheSiteLeavesTheZoomForGood) {
    ShowPtzMosaic();
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 1}, {2, 2}};
    ASSERT_TRUE(Until([&] { return CellsShow(cells); }));
    CVideoDisplayDlg& display = *Display();
    ASSERT_TRUE(site.WaitForLiveMask(0x0007, 5000));

    // The site keeps its answer to the setup file's download until Close has been pressed.
    site.ClearReceived();
    site.SetReplyMode(SVC_FILE_GET, fakesite::ReplyMode::Hold);
    struct Seen {
        bool panelShown = false, zoomRecorded = false;
    } seen;
    std::thread closer([&] {
        if (!site.WaitForFrame(SVC_FILE_GET, 30000))
            return;
        ui::RunOnUiThread([&] {
            seen.panelShown = window->m_bPtzPanel == 1 && window->GetSkinButton(IDC_PTZ_FIRST) &&
                              window->GetSkinButton(IDC_PTZ_FIRST)->IsWindowVisible();
            seen.zoomRecorded = g_nCurrentScreenCell == 1;
            PressClose(*window, [&] { return window->m_bPtzPanel == 0; });
        });
        site.ReleaseHeld(SVC_FILE_GET);
    });
    testing_ui::Click(display, display.GetCellRect(1).CenterPoint());
    const bool asked = Settled([&] { return site.WaitForFrame(SVC_FILE_GET, 0); });
    closer.join();
    ASSERT_TRUE(asked) << "the panel did not ask the site for the camera's setup";
    EXPECT_TRUE(seen.panelShown) << "the panel was not ready when the person could press its Close";
    EXPECT_TRUE(seen.zoomRecorded) << "the zoom was not recorded when the person could press Close";

    // Once the opening has run out: no panel, no zoom, the main buttons and the whole mosaic.
    testing_ui::ProcessEvents();
    EXPECT_EQ(window->m_bPtzPanel, 0);
    EXPECT_EQ(g_nCurrentScreenCell, -1);
    EXPECT_EQ(display.GetSelectedCell(), 0) << "the cell stays zoomed after the panel closed";
    const CSkinButton* motion = window->GetSkinButton(IDC_PTZ_FIRST);
    EXPECT_FALSE(motion && motion->IsWindowVisible()) << "the PTZ panel's buttons came back";
    const CSkinButton* search = window->GetSkinButton(IDC_SEARCH);
    EXPECT_TRUE(search && search->IsWindowVisible()) << "the main buttons are not back";
    EXPECT_TRUE(site.WaitForLiveMask(0x0007, 5000));
    EXPECT_TRUE(Until([&] { return CellsShow(cells); }));
    EXPECT_TRUE(prompter.Boxes().empty()) << "Close only left the PTZ view";
}

TEST_F(MainWindowPtzCellTest, InPopupModeTheFramesZoomedPtzCellIsLeftTheSameWays) {
    window->GetLiveView().Viewers().DestroyViewers();
    window->m_ClientConfig.SetRenderMode(1);
    window->GetLiveView().CreateViewers();
    ASSERT_NE(g_pPopupFrame, nullptr);
    ShowPtzMosaic();
    CPopupViewerFrame& frame = *g_pPopupFrame;
    ASSERT_TRUE(Until([&] { return FrameCellsShow(frame, 3); }));
    CWnd& surface = *frame.GetDlgItem(CPopupViewerFrame::IDC_POPUP_VIEW);
    const CRect cell = frame.GetCellRectangle(1);
    const CPoint centre = cell.CenterPoint();

    const auto zoom = [&] {
        testing_ui::Click(surface, centre);
        return Settled([&] { return window->m_bPtzPanel == 1 && g_nCurrentScreenCell == 1; });
    };
    ASSERT_TRUE(zoom());
    EXPECT_EQ(frame.GetSelectedCell(), 1);
    testing_ui::Click(surface, CPoint(300, 200));
    testing_ui::ProcessEvents();
    EXPECT_EQ(frame.GetSelectedCell(), 1) << "a click on the zoomed PTZ cell steers it";

    testing_ui::DoubleClick(surface, CPoint(300, 200));
    ASSERT_TRUE(Settled([&] { return frame.GetSelectedCell() == -1; }));
    EXPECT_TRUE(Settled([&] { return window->m_bPtzPanel == 0 && g_nCurrentScreenCell == -1; }))
        << "the PTZ panel stays open after the frame left its zoom";

    // The grid's cells take a click once their pictures are back.
    ASSERT_TRUE(Until([&] { return FrameCellsShow(frame, 3); }));
    ASSERT_TRUE(zoom());
    EXPECT_TRUE(PressClose(*window, [&] { return window->m_bPtzPanel == 0; }));
    EXPECT_EQ(frame.GetSelectedCell(), -1) << "the frame stays zoomed after the panel closed";
    EXPECT_TRUE(Settled([&] { return g_nCurrentScreenCell == -1; }));
    EXPECT_TRUE(Until([&] { return FrameCellsShow(frame, 3); }));
    EXPECT_TRUE(prompter.Boxes().empty());
}

// --- the live commands without pictures ---

class MainWindowLiveCommandTest : public SkinWindowTest {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        InstallWindowMessagePump();
        WriteSkinFiles();
        contexts.SetLanMode(true);
        CreateWindow();
        // The window's own context goes: the tests lay out the slots themselves.
        laidOut.emplace();
        for (int i = 0; i < 3; ++i) {
            stores[size_t(i)].m_pSiteInfo = std::make_unique<CSiteInfo>(Site(i == 0   ? "A"
                                                                             : i == 1 ? "B"
                                                                                      : "C",
                                                                             "x"));
            laidOut->Put(i, &sessions[size_t(i)], &stores[size_t(i)]);
        }
        laidOut->SetTop(2).MakeCurrent(2);
        g_bConnectDlgClosed = 1;
    }
    void TearDown() override {
        laidOut.reset(); // the window's own context back, for the window to close
        g_MosaicState.SetCurrentScreen(false);
        g_MosaicState.SetCurrentScreenMask(0);
        SkinWindowTest::TearDown();
    }

    std::array<CServiceManager, 3> sessions;
    std::array<CSiteSetupStore, 3> stores;
    std::optional<session_test::ScopedSiteContexts> laidOut;
};

TEST_F(MainWindowLiveCommandTest, TheNineCellMosaicAsksEachSiteForItsLowestCamerasOfTheFirstCells) {
    // Site A holds cells 0, 1 and 5, site B cells 2, 3, 4, 6, 7 and 8; each selected cameras enough.
    stores[0].m_wCameraMask1 = 0x0E01; // cameras 0, 9, 10, 11
    stores[0].m_wCameraMask2 = 0x0023;
    stores[1].m_wCameraMask1 = 0x00FF;
    stores[1].m_wCameraMask2 = 0x01DC;
    contexts.SetTop(1).SetCurrentIndex(0);
    g_MosaicState.SetCurrentScreenMask(0x01FF);
    g_MosaicState.SetCurrentScreen(true);
    struct Case {
        int count;
        uint16_t a, b;
    };
    // The division buttons ask for the cameras of their first 9 or 4 cells: A's three (then two)
    // lowest selected cameras, B's six (then two).
    for (const Case& c : {Case{9, 0x0601, 0x003F}, Case{4, 0x0201, 0x0003}}) {
        // A site asked before is stopped and its kept mask forgotten before the new request.
        dlg->GetLiveView().RequestedLive().Set(0, 0xFFFF);
        dlg->GetLiveView().RequestedLive().Set(1, 0xFFFF);
        dlg->SendMessage(WM_COMMAND, c.count == 9 ? IDC_DIVISION_9 : IDC_DIVISION_4, 0);
        EXPECT_EQ(g_nDivision, c.count);
        EXPECT_EQ(dlg->GetLiveView().RequestedLive().Get(0), c.a) << c.count;
        EXPECT_EQ(dlg->GetLiveView().RequestedLive().Get(1), c.b) << c.count;
        EXPECT_EQ(sessions[0].GetLiveMask(), c.a) << c.count;
        EXPECT_EQ(sessions[1].GetLiveMask(), c.b) << c.count;
    }
    // A site without cells among the first ones is asked nothing, and keeps no mask to resume.
    stores[1].m_wCameraMask2 = 0x0100;
    dlg->SendMessage(WM_COMMAND, IDC_DIVISION_4, 0);
    EXPECT_EQ(dlg->GetLiveView().RequestedLive().Get(1), 0);
    EXPECT_EQ(sessions[1].GetLiveMask(), 0);
}

TEST_F(MainWindowLiveCommandTest, SiteStepsWrapAndAPickStopsWhenTheStepsAreRefused) {
    dlg->SendMessage(WM_COMMAND, IDC_SITE_UP, 0);
    EXPECT_EQ(g_nCurSite, 0) << "SITEUP from the last slot wraps to the first";
    EXPECT_EQ(g_pCurSiteStore, &stores[0]);
    dlg->SendMessage(WM_COMMAND, IDC_SITE_DOWN, 0);
    EXPECT_EQ(g_nCurSite, 2) << "SITEDOWN from the first slot wraps to the last";
    dlg->SendMessage(WM_COMMAND, IDC_SITE_DOWN, 0);
    EXPECT_EQ(g_nCurSite, 1);

    // A pick presses SITEDOWN until the slot is current.
    const int before = dlg->commands[IDC_SITE_DOWN];
    EXPECT_TRUE(dlg->StepToSite(2));
    EXPECT_EQ(g_nCurSite, 2);
    EXPECT_EQ(dlg->commands[IDC_SITE_DOWN] - before, 2);

    // While a connection is made the steps are refused: the pick gives up after one press per slot.
    g_bConnectDlgClosed = 0;
    const int refused = dlg->commands[IDC_SITE_DOWN];
    EXPECT_FALSE(dlg->StepToSite(0));
    EXPECT_EQ(dlg->commands[IDC_SITE_DOWN] - refused, mainwnd::kMaxSiteStepPresses);
    EXPECT_EQ(g_nCurSite, 2);
    g_bConnectDlgClosed = 1;
}

TEST_F(MainWindowLiveCommandTest, ACameraButtonSpringsBackWhenTheMosaicIsFullOrRunning) {
    stores[2].m_abHwSetup[0] = stores[2].m_abHwSetup[1] = 0x01;
    // A button pressed as a person does: it latches or releases, then sends its command.
    const auto press = [&](int camera, bool on) {
        dlg->GetSkinButton(IDC_CAMERA_FIRST + camera)->SetLatched(on);
        dlg->SendMessage(WM_COMMAND, IDC_CAMERA_FIRST + camera, 0);
        return dlg->GetSkinButton(IDC_CAMERA_FIRST + camera)->IsLatched();
    };
    // The seventeenth cell is refused.
    g_MosaicState.SetCurrentScreenMask(0xFFFF);
    EXPECT_FALSE(press(0, true));
    EXPECT_EQ(stores[2].m_wCameraMask1, 0);

    // A free mosaic: the camera takes the lowest free cell and the site is asked for it.
    g_MosaicState.SetCurrentScreenMask(0x0001); // cell 0 is another site's
    EXPECT_TRUE(press(1, true));
    EXPECT_EQ(stores[2].m_wCameraMask1, 0x0002);
    EXPECT_EQ(stores[2].m_wCameraMask2, 0x0002);
    EXPECT_EQ(g_wCurrentScreenMask, 0x0003);
    EXPECT_EQ(dlg->GetLiveView().RequestedLive().Get(2), 0x0002);
    EXPECT_EQ(dlg->GetLiveView().MultiSite().GetMask(), 0x0003);

    // While the mosaic runs a camera neither joins nor leaves by its button, and the window says why.
    g_MosaicState.SetCurrentScreen(true);
    prompter.AnswerMessageBox(IDOK);
    prompter.AnswerMessageBox(IDOK);
    EXPECT_TRUE(press(1, false));
    EXPECT_FALSE(press(0, true));
    EXPECT_EQ(stores[2].m_wCameraMask1, 0x0002);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[1].text, LoadResString(CDizudeDlg::IDS_CAMERAS_IN_MOSAIC));
    g_MosaicState.SetCurrentScreen(false);

    // Off again: the cell goes back.
    EXPECT_FALSE(press(1, false));
    EXPECT_EQ(stores[2].m_wCameraMask1, 0);
    EXPECT_EQ(g_wCurrentScreenMask, 0x0001);
}

TEST(MosaicTiles, ADropPointFindsItsTileOfTheFullMosaic) {
    struct Case {
        int x, y, tile;
    };
    for (const Case& c :
         {Case{240, 200, 5}, Case{13, 28, 0}, Case{232, 192, 0}, Case{233, 193, 5}, Case{892, 687, 15},
          Case{12, 100, -1}, Case{100, 27, -1}, Case{893, 100, -1}, Case{100, 688, -1}})
        EXPECT_EQ(CLiveViewPart::MosaicTileAt(CPoint(c.x, c.y)), c.tile) << c.x << "," << c.y;
}

// The backup dialog's stand-in: OK with a still on drive E.
class StillOnDriveE : public CBackupDialogLink {
public:
    explicit StillOnDriveE(int& offered) : m_offered(offered) {}
    void SetCameraNames(const std::array<std::string, 16>&) override {}
    void SetDizudeSite(int) override {}
    void SetServerAviOption(int) override {}
    INT_PTR DoModal(int offered) override {
        m_offered = offered;
        return IDOK;
    }
    int GetBackupType() const override { return kStill; }
    char GetDriveLetter() const override { return 'E'; }
    const BACKUP_SCHEDULE3& GetSchedule() const override { return m_schedule; }
    std::string ReadTransferClientInfo(lanmere::ClientInfoRead& read) const override {
        read = lanmere::ClientInfoRead::kMissing;
        return {};
    }

private:
    int& m_offered;
    BACKUP_SCHEDULE3 m_schedule{};
};

// Save (1228) on the selected cell of the display window: the live picture of camera 2 lands on
// drive E as a BMP named from the cell's time line, of the cell's picture size, showing that
// camera's colour, with a mark the checker proves.
TEST_F(MainWindowLiveTest, SaveWritesTheSelectedCellsPictureToTheChosenDrive) {
    const std::filesystem::path drive = station.Root() / "drive-e";
    std::filesystem::create_directories(drive);
    ASSERT_TRUE(plat::SetDriveFolder('E', drive));
    int offered = 0;
    window->backupDialog = [&] { return std::make_unique<StillOnDriveE>(offered); };
    Connect("SA", false);
    LatchCameras({0, 1});
    PressCurrentScreen();
    ASSERT_TRUE(Until([&] { return CellsShow({{0, 0}, {1, 1}}); }));
    g_nPlaybackCell = 1;
    const SIZE size = Display()->GetPictureSize(1);
    prompter.AnswerMessageBox(IDOK); // where the still went
    window->SendMessage(WM_COMMAND, IDC_SAVE_STILL, 0);
    g_nPlaybackCell = -1;
    EXPECT_EQ(offered, still::kTypeStill | still::kTypeEncrypted | still::kTypeAvi);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(drive))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{8}-02-\d{6}01\.bmp)"))) << name;
    const std::string bytes = testing_support::TempStation::ReadFile(files[0]);
    const int stride = (3 * size.cx + 3) / 4 * 4;
    const size_t bmpSize = 54 + static_cast<size_t>(stride) * size.cy;
    ASSERT_EQ(bytes.size(), bmpSize + 16);
    CWaterMark checker;
    EXPECT_TRUE(checker.ChkWaterMark_Image(reinterpret_cast<const BYTE*>(bytes.data()),
                                           static_cast<long>(bmpSize),
                                           reinterpret_cast<const BYTE*>(bytes.data() + bmpSize)));
    // The middle of the picture (below the mark, clear of the captions) is camera 2's colour.
    const fakesite::CameraColour want = fakesite::CameraPictureColour(1);
    const size_t middle = 54 + static_cast<size_t>(stride) * (size.cy / 3) + 3 * (size.cx / 2);
    EXPECT_NEAR(static_cast<uint8_t>(bytes[middle + 2]), want.r, 24);
    EXPECT_NEAR(static_cast<uint8_t>(bytes[middle + 1]), want.g, 24);
    EXPECT_NEAR(static_cast<uint8_t>(bytes[middle]), want.b, 24);
}

// Save to a drive that cannot take the still: the window's free-space check says why in its box,
// titled with the product, nothing is written to the drive and the temporary still is gone.
TEST_F(MainWindowLiveTest, SaveToADriveWithoutRoomSaysWhyAndWritesNothing) {
    const std::filesystem::path drive = station.Root() / "drive-e";
    std::filesystem::create_directories(drive);
    ASSERT_TRUE(plat::SetDriveFolder('E', drive));
    int offered = 0;
    window->backupDialog = [&] { return std::make_unique<StillOnDriveE>(offered); };
    Connect("SA", false);
    LatchCameras({0, 1});
    PressCurrentScreen();
    ASSERT_TRUE(Until([&] { return CellsShow({{0, 0}, {1, 1}}); }));
    struct Case {
        const char* what;
        std::optional<plat::DriveSpace> space;
        plat::DriveKind kind;
        const char* says;
    };
    const Case cases[] = {
        {"too little room", plat::DriveSpace{100, 1ull << 30}, plat::DriveKind::Fixed,
         "Not enought free space."},
        {"a drive whose room is unknown", std::nullopt, plat::DriveKind::Removable,
         "Copy error!\nPlease Insert Floppy Disk!"},
        {"a CD-ROM drive whose room is unknown", std::nullopt, plat::DriveKind::CdRom,
         "Copy error!\nPlease insert CD or install Roxio software"},
    };
    struct Restore {
        ~Restore() {
            plat::SetDriveSpaceSource({});
            plat::SetDriveKind('E', plat::DriveKind::Fixed);
            g_nPlaybackCell = -1;
        }
    } restore;
    g_nPlaybackCell = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::SetDriveSpaceSource([&c](char) { return c.space; });
        ASSERT_TRUE(plat::SetDriveKind('E', c.kind));
        const size_t before = prompter.Boxes().size();
        prompter.AnswerMessageBox(IDOK);
        window->SendMessage(WM_COMMAND, IDC_SAVE_STILL, 0);
        ASSERT_EQ(prompter.Boxes().size(), before + 1);
        const testing_ui::AskedBox& box = prompter.Boxes().back();
        EXPECT_EQ(box.text, c.says);
        EXPECT_EQ(box.caption, g_pSkinInfo->GetProductTitle());
        EXPECT_EQ(box.type & MB_ICONMASK, UINT(MB_ICONERROR));
        EXPECT_TRUE(std::filesystem::is_empty(drive)) << "nothing on the drive";
        const std::filesystem::path temp = LocalFilePath(GetAppDirectory() + "\\tempData\\");
        EXPECT_TRUE(!std::filesystem::exists(temp) || std::filesystem::is_empty(temp))
            << "the temporary still";
    }
}

// Picks the drive of the letter in the backup dialog's drive list, as a person does.
void ChooseDrive(CBackupDlg& dlg, char letter) {
    auto* drives = static_cast<CComboBoxEx*>(dlg.GetDlgItem(CBackupDlg::IDC_DRIVES));
    for (int i = 0; i < drives->GetCount(); ++i) {
        COMBOBOXEXITEM item;
        item.mask = CBEIF_LPARAM;
        item.iItem = i;
        drives->GetItem(&item);
        if (item.lParam == letter) {
            drives->SetCurSel(i);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CBackupDlg::IDC_DRIVES, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(drives->GetSafeHwnd()));
            return;
        }
    }
    ADD_FAILURE() << "no drive " << letter;
}

// Save through the window's own backup dialog: with a cell selected the still is preselected and
// lands on the drive chosen in the dialog; the camera boxes carry the site's camera names.
TEST_F(MainWindowLiveTest, SaveThroughTheBackupDialogWritesTheStillToTheChosenDrive) {
    const std::filesystem::path drive = station.Root() / "drive-e";
    std::filesystem::create_directories(drive);
    ASSERT_TRUE(plat::SetDriveFolder('E', drive));
    window->backupDialog = [&] { return window->RealBackupDialog(); };
    Connect("SA", false);
    LatchCameras({0, 1});
    PressCurrentScreen();
    ASSERT_TRUE(Until([&] { return CellsShow({{0, 0}, {1, 1}}); }));
    g_nPlaybackCell = 1;
    prompter.AnswerModal(IDCANCEL, [](CWnd& w) {
        auto& dlg = static_cast<CBackupDlg&>(w);
        EXPECT_EQ(dlg.GetBackupType(), CBackupDlg::kStill);
        EXPECT_EQ(dlg.GetDlgItemText(CBackupDlg::IDC_CAMERA_FIRST + 1), "Cam 2");
        ChooseDrive(dlg, 'E');
        testing_ui::ClickControl(dlg, IDOK);
    });
    prompter.AnswerMessageBox(IDOK); // where the still went
    window->SendMessage(WM_COMMAND, IDC_SAVE_STILL, 0);
    g_nPlaybackCell = -1;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(drive))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(\d{8}-02-\d{6}01\.bmp)")))
        << files[0];
}

// Save of a recorded period of the connected site: a time-range copy goes to the site as request
// 653 with the record's first 2524 bytes; an AVI export through this station's backup server as
// 670 with all 2784 bytes and its path.
TEST_F(MainWindowLiveTest, SaveOfAPeriodAsksTheSiteWithTheRecordTheDialogFilled) {
    const std::filesystem::path drive = station.Root() / "drive-e";
    std::filesystem::create_directories(drive);
    ASSERT_TRUE(plat::SetDriveFolder('E', drive));
    window->backupDialog = [&] { return window->RealBackupDialog(); };
    // This station's backup server runs and has its password, which the request carries.
    const auto server = RunStationBackupServer("night42");
    ASSERT_NE(server, nullptr);
    Connect("SA", false);
    g_nPlaybackCell = -1;

    site.ClearReceived();
    prompter.AnswerModal(IDCANCEL, [](CWnd& w) {
        auto& dlg = static_cast<CBackupDlg&>(w);
        EXPECT_EQ(dlg.GetBackupType(), CBackupDlg::kCopy);
        ChooseDrive(dlg, 'E');
        testing_ui::ClickControl(dlg, IDOK);
    });
    window->SendMessage(WM_COMMAND, IDC_SAVE_STILL, 0);
    fakesite::ReceivedFrame frame;
    ASSERT_TRUE(site.WaitForFrame(SVC_SITE_BACKUP_REQ, 5000, &frame));
    ASSERT_EQ(frame.binary.size(), 2524u);
    BACKUP_SCHEDULE3 sent{};
    std::memcpy(&sent, frame.binary.data(), frame.binary.size());
    EXPECT_EQ(std::string(sent.szTitle).rfind("Immediately backup ", 0), 0u);
    EXPECT_STREQ(sent.Media[0].szDrive, "E:");
    EXPECT_EQ(sent.Media[0].dwType, BACKUP_MEDIA_LOCAL);
    EXPECT_EQ(GetAviOptions(sent).dwAviFlag, 0u);
    // The site took it: the folder its backup arrives in is made on the drive.
    GUID suid{};
    g_pCurSession->GetSiteSuid(suid);
    EXPECT_TRUE(std::filesystem::is_directory(drive / "vdb" / "backup" / CVUtil::SUIDToString(&suid)));
    EXPECT_STREQ(sent.Media[0].szPassword, "night42");
    // The window says it started and where it goes, in its top bar, naming the site by its ID and
    // the folder by the name a person on this station opens.
    EXPECT_EQ(window->Backup().SiteWatch().Current().line1, "Backup of SA started");
    EXPECT_EQ(window->Backup().SiteWatch().Current().line2,
              "to " + (drive / "vdb" / "backup" / CVUtil::SUIDToString(&suid)).string());

    site.ClearReceived();
    prompter.AnswerModal(IDCANCEL, [this](CWnd& w) {
        auto& dlg = static_cast<CBackupDlg&>(w);
        ASSERT_TRUE(dlg.IsFullLayout());
        testing_ui::ClickControl(dlg, CBackupDlg::IDC_KIND_AVI);
        // The site has four cameras: the other boxes are off.
        EXPECT_FALSE(dlg.GetDlgItem(CBackupDlg::IDC_CAMERA_FIRST + 15)->IsWindowEnabled());
        testing_ui::ClickControl(dlg, CBackupDlg::IDC_CAMERA_FIRST);
        testing_ui::ClickControl(dlg, CBackupDlg::IDC_CAMERA_FIRST + 3);
        ChooseDrive(dlg, 'E');
        // The server's destination: the generated name and folder, confirmed.
        prompter.AnswerModal(IDOK);
        testing_ui::ClickControl(dlg, CBackupDlg::IDC_SELECT_MEDIA);
        testing_ui::ClickControl(dlg, IDOK);
    });
    window->SendMessage(WM_COMMAND, IDC_SAVE_STILL, 0);
    ASSERT_TRUE(site.WaitForFrame(SVC_SITE_BACKUP_REQ_EX, 5000, &frame));
    ASSERT_EQ(frame.binary.size(), sizeof(BACKUP_SCHEDULE3));
    std::memcpy(&sent, frame.binary.data(), frame.binary.size());
    EXPECT_EQ(GetAviOptions(sent).dwAviFlag, 1u);
    EXPECT_EQ(GetAviOptions(sent).dwCameraMask, 0x0009u);
    const std::string target = sent.szAviTarget;
    EXPECT_EQ(target.rfind("e:\\vdb\\BACKUP_AVI\\" + CVUtil::SUIDToString(&suid) + "\\", 0), 0u) << target;
    EXPECT_EQ(target.size() - target.rfind('\\') - 1, 35u);
}

// The site is lost while the station awaits its backup: the window names the lost site at once
// in its backup line and then in a box, not a minute later as a site that cannot reach the
// station's backup server.
TEST_F(MainWindowLiveTest, ASiteLostDuringItsBackupIsNamedAsLostAtOnce) {
    const std::filesystem::path drive = station.Root() / "drive-e";
    std::filesystem::create_directories(drive);
    ASSERT_TRUE(plat::SetDriveFolder('E', drive));
    window->backupDialog = [&] { return window->RealBackupDialog(); };
    const auto server = RunStationBackupServer("night42");
    ASSERT_NE(server, nullptr);
    Connect("SA", false);
    g_nPlaybackCell = -1;
    prompter.AnswerModal(IDCANCEL, [](CWnd& w) {
        auto& dlg = static_cast<CBackupDlg&>(w);
        ChooseDrive(dlg, 'E');
        testing_ui::ClickControl(dlg, IDOK);
    });
    window->SendMessage(WM_COMMAND, IDC_SAVE_STILL, 0);
    ASSERT_EQ(window->Backup().SiteWatch().Current().line1, "Backup of SA started");
    CServiceManager* lost = g_pCurSession;

    const size_t boxes = prompter.Boxes().size();
    prompter.AnswerMessageBox(IDOK);
    site.CloseConnections();
    ASSERT_TRUE(Until([&] { return g_pCurSession != lost; }));
    EXPECT_EQ(window->Backup().SiteWatch().Current().line1, "Backup of SA failed:");
    EXPECT_EQ(window->Backup().SiteWatch().Current().line2,
              "the connection to SA was lost before its backup had arrived whole.");
    ASSERT_TRUE(Until([&] { return prompter.Boxes().size() > boxes; }));
    EXPECT_EQ(prompter.Boxes().back().text,
              "Backup of SA failed:\nthe connection to SA was lost before its backup had arrived whole.");
    EXPECT_EQ(prompter.Boxes().back().caption, g_pSkinInfo->GetProductTitle());
    EXPECT_FALSE(window->Backup().SiteWatch().IsWaiting());
}

// A failed copy of the client's backup thread is shown once, captioned with the product title; a
// notice that comes after a stop was asked is dropped.
TEST_F(MainWindowLiveTest, AFailedLocalCopyIsShownUnlessTheBackupWasStopped) {
    CSiteBackupThread& thread = window->Backup().Thread();
    prompter.AnswerMessageBox(IDOK);
    window->SendMessage(CSiteBackupThread::WM_SITE_BACKUP_COPY_FAIL, 0, 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Copy Fail!");
    EXPECT_EQ(prompter.Boxes()[0].caption, g_pSkinInfo->GetProductTitle());
    EXPECT_NE(prompter.Boxes()[0].type & MB_ICONWARNING, 0u);
    testing_ui::RunOffUiThread([&] { thread.Stop(); });
    window->SendMessage(CSiteBackupThread::WM_SITE_BACKUP_COPY_FAIL, 0, 0);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

// A backup its CD could not take is told with the reason the backup thread gives; a bad reason
// reads as a plain copy error.
TEST_F(MainWindowLiveTest, ABackupTheDiscCouldNotTakeIsShown) {
    window->Backup().Thread();
    using plat::disc::DiscResult;
    const struct {
        LPARAM reason;
        const char* says;
    } cases[] = {
        {static_cast<LPARAM>(DiscResult::kNoDisc), "Copy error!\nPlease insert CD or install Roxio software"},
        {static_cast<LPARAM>(DiscResult::kTooBig), "Copy error!\nNot enought free space."},
        {200, "Copy error!\n"},
    };
    for (const auto& c : cases) {
        prompter.AnswerMessageBox(IDOK);
        window->SendMessage(CSiteBackupThread::WM_SITE_BACKUP_DISC_FAIL, 0, c.reason);
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_EQ(prompter.Boxes().back().text, c.says);
        EXPECT_EQ(prompter.Boxes().back().caption, g_pSkinInfo->GetProductTitle());
        EXPECT_NE(prompter.Boxes().back().type & MB_ICONERROR, 0u);
    }
    EXPECT_EQ(prompter.Boxes().size(), 3u);
}

} // namespace
} // namespace skin_test

namespace skin_test {
namespace {

// A site lost in the middle of the live view: the window tears it down on its own thread when the
// site's links close.
TEST_F(MainWindowLiveTest, ALostSiteLeavesTheMosaicAndThePausedVideoOfTheOtherSiteGoesOn) {
    Connect("SA", false);
    LatchCameras({0, 1});
    Connect("SB", true);
    LatchCameras({2, 3});
    PressCurrentScreen();
    ASSERT_TRUE(Until([&] { return CellsShow({{0, 0}, {1, 1}, {2, 2}, {3, 3}}); }));
    // The live video is paused, as a full frame queue pauses it, when site B goes. The decode
    // thread lifts a pause that no backlog holds soon after, so the site's stop is looked for
    // among what it received rather than in its live mask of the moment.
    site.ClearReceived();
    window->GetLiveView().MultiSite().Pause(0);
    ASSERT_TRUE(site.WaitForFrame(SVC_LIVE_STOP, 5000));
    CServiceManager* lost = g_apSiteSession[1];

    siteB.CloseConnections();
    ASSERT_TRUE(Until([&] { return g_nSiteTop == 0 && g_apSiteSession[0] != lost; }));
    EXPECT_TRUE(g_bCurrentScreen) << "site A still shows its cameras";
    EXPECT_EQ(g_wCurrentScreenMask, 0x0003) << "site B's cells left the mosaic";
    EXPECT_EQ(window->GetLiveView().MultiSite().GetMask(), 0x0003);
    EXPECT_EQ(Display()->GetCameraMask(), 0x0003);
    EXPECT_FALSE(window->GetLiveView().MultiSite().IsPaused());
    EXPECT_TRUE(site.WaitForLiveMask(0x0003, 5000)) << "site A's video resumed";
    EXPECT_TRUE(Until([&] { return CellsShow({{0, 0}, {1, 1}}); }));
    const QImage image = GrabDisplay();
    for (int cell : {2, 3}) {
        const CRect r = Display()->GetCellRect(cell);
        EXPECT_FALSE(ShowsCamera(image, QRect(r.left, r.top, r.Width(), r.Height()), cell))
            << "cell " << cell;
    }
}

TEST_F(MainWindowLiveTest, LosingTheLastSiteEndsTheLiveViewAndTheNextMosaicStartsAfresh) {
    Connect("SA", false);
    LatchCameras({0, 1});
    PressCurrentScreen();
    ASSERT_TRUE(Until([&] { return CellsShow({{0, 0}, {1, 1}}); }));
    CServiceManager* lost = g_pCurSession;

    site.CloseConnections();
    ASSERT_TRUE(Until([&] { return g_pCurSession != lost; }));
    EXPECT_EQ(g_nSiteTop, 0);
    EXPECT_FALSE(g_pCurSession->IsConnected()) << "an empty context is left";
    EXPECT_FALSE(g_bCurrentScreen);
    EXPECT_EQ(g_wCurrentScreenMask, 0);
    EXPECT_FALSE(window->GetLiveView().DecodeThread().IsThreadRunning());
    EXPECT_FALSE(Display()->IsShownState());

    // Connected again, the mosaic starts a fresh decode thread and shows the pictures again.
    Connect("SA", false);
    ASSERT_TRUE(g_pCurSession->IsConnected());
    if (g_pCurSiteStore->m_wCameraMask1 == 0)
        LatchCameras({0, 1});
    if (!g_bCurrentScreen)
        PressCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreen);
    EXPECT_TRUE(window->GetLiveView().DecodeThread().IsThreadRunning());
    EXPECT_TRUE(Until([&] { return CellsShow({{0, 0}, {1, 1}}); }));
}

// What a closed site leaves behind in the window, its live view and the slot tables.
struct LeftBehind {
    int siteTop, curSite;
    bool connected;
    std::string sessionSite, storeSite, autoLoginUser;
    uint16_t cameraMask, cellMask, screenMask, controlMask, displayMask;
    uint16_t requested[2];
    bool currentScreen, decoding, displayShown, searchShown, ptzPanel, alarm, modemLine;
    uint32_t emergency;
    uint16_t buttonsShown, buttonsLatched;
    QImage buttons; // the grab of the connect buttons and the camera buttons
    bool operator==(const LeftBehind&) const = default;
};
std::ostream& operator<<(std::ostream& out, const LeftBehind& s) {
    return out << "sites " << s.siteTop << "/" << s.curSite << " connected " << s.connected << " site '"
               << s.sessionSite << "' store '" << s.storeSite << "' user '" << s.autoLoginUser << "' masks "
               << s.cameraMask << "," << s.cellMask << "," << s.screenMask << "," << s.controlMask << ","
               << s.displayMask << " requested " << s.requested[0] << "," << s.requested[1] << " mosaic "
               << s.currentScreen << " decoding " << s.decoding << " display " << s.displayShown << " search "
               << s.searchShown << " ptz " << s.ptzPanel << " alarm " << s.alarm << " line " << s.modemLine
               << " emergency " << s.emergency << " buttons " << s.buttonsShown << "/" << s.buttonsLatched;
}

// The two ways a site's slot closes, the Disconnect command and the loss of its links, leave the
// window alike: with the site the only one, and with another site still open beside it.
TEST_F(MainWindowLiveTest, DisconnectAndSiteLossLeaveTheSameState) {
    const auto leftBehind = [&] {
        testing_ui::ProcessEvents();
        LeftBehind s{};
        s.siteTop = g_nSiteTop;
        s.curSite = g_nCurSite;
        s.connected = g_pCurSession && g_pCurSession->IsConnected();
        s.sessionSite = g_pCurSession ? g_pCurSession->GetSiteName() : "";
        s.storeSite = g_pCurSiteStore ? g_pCurSiteStore->m_pSiteInfo->szSiteID : "";
        s.autoLoginUser = window->AutoLink().UserName();
        s.cameraMask = g_pCurSiteStore ? g_pCurSiteStore->m_wCameraMask1 : 0;
        s.cellMask = g_pCurSiteStore ? g_pCurSiteStore->m_wCameraMask2 : 0;
        s.screenMask = g_wCurrentScreenMask;
        s.controlMask = window->GetLiveView().MultiSite().GetMask();
        s.displayMask = Display()->GetCameraMask();
        s.requested[0] = window->GetLiveView().RequestedLive().Get(0);
        s.requested[1] = window->GetLiveView().RequestedLive().Get(1);
        s.currentScreen = g_bCurrentScreen != 0;
        s.decoding = window->GetLiveView().DecodeThread().IsThreadRunning();
        s.displayShown = Display()->IsShownState();
        s.searchShown = window->IsSearchPanelShown();
        s.ptzPanel = window->m_bPtzPanel != 0;
        s.alarm = window->m_Emergency.IsAlarmConnected();
        s.modemLine = window->m_bModemLineConnected != 0;
        s.emergency = 0;
        for (int slot = 0; slot < kMaxSiteContexts; ++slot)
            if (g_SiteContexts.IsAlarmSlot(slot))
                s.emergency |= 1u << slot;
        CRect area;
        for (int n = 0; n < 16; ++n) {
            CWnd* button = window->GetDlgItem(IDC_CAMERA_FIRST + n);
            CSkinButton* skinned = window->GetSkinButton(IDC_CAMERA_FIRST + n);
            if (button && button->IsWindowVisible())
                s.buttonsShown |= static_cast<uint16_t>(1u << n);
            if (skinned && skinned->IsLatched())
                s.buttonsLatched |= static_cast<uint16_t>(1u << n);
        }
        for (int id : {IDC_CONNECT, IDC_DISCONNECT, IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15}) {
            CRect rc;
            window->GetDlgItem(id)->GetWindowRect(&rc);
            window->ScreenToClient(&rc);
            area = area.IsRectEmpty()
                       ? rc
                       : CRect(std::min(area.left, rc.left), std::min(area.top, rc.top),
                               std::max(area.right, rc.right), std::max(area.bottom, rc.bottom));
        }
        s.buttons = testing_ui::Grab(*window)
                        .convertToFormat(QImage::Format_RGB32)
                        .copy(area.left, area.top, area.Width(), area.Height());
        return s;
    };
    // Site A with cameras 1 and 2, and site B with 3 and 4 when it is to stay open beside the
    // closing one; the mosaic shown, then off, as Disconnect needs it.
    const auto open = [&](bool twoSites) {
        Connect("SA", false);
        for (int n = 0; n < 4; ++n)
            window->SetCameraButton(n < 2, n);
        if (twoSites) {
            Connect("SB", true);
            for (int n = 0; n < 4; ++n)
                window->SetCameraButton(n >= 2, n);
        }
        PressCurrentScreen();
        EXPECT_TRUE(Until([&] { return CellsShow({{0, 0}, {1, 1}}); }));
        PressCurrentScreen();
        ASSERT_FALSE(g_bCurrentScreen);
        ASSERT_EQ(g_nSiteTop, twoSites ? 1 : 0);
    };
    const auto closeAll = [&] {
        while (g_pCurSession && g_pCurSession->IsConnected())
            window->Connect().DisconnectSite(true);
        ASSERT_EQ(g_nSiteTop, 0);
    };
    for (const bool twoSites : {false, true}) {
        fakesite::FakeSite& closing = twoSites ? siteB : site;
        open(twoSites);
        prompter.AnswerMessageBox(IDYES);
        window->SendMessage(WM_COMMAND, IDC_DISCONNECT, 0);
        const LeftBehind disconnected = leftBehind();
        closeAll();

        open(twoSites);
        CServiceManager* lost = g_pCurSession;
        closing.CloseConnections();
        ASSERT_TRUE(Until([&] { return g_apSiteSession[twoSites ? 1 : 0] != lost && g_nSiteTop == 0; }));
        const LeftBehind closedAsLost = leftBehind();
        closeAll();

        EXPECT_EQ(disconnected.connected, twoSites);
        EXPECT_EQ(disconnected.storeSite, twoSites ? "SA" : "") << "the other site is current";
        EXPECT_EQ(disconnected, closedAsLost) << (twoSites ? "beside another site" : "the only site");
        EXPECT_TRUE(disconnected.buttons == closedAsLost.buttons) << "the buttons look alike";
    }
}

TEST_F(MainWindowLiveTest, InPopupModeTheLastSitesPicturesLeaveTheCellsWithTheSite) {
    window->GetLiveView().Viewers().DestroyViewers();
    window->m_ClientConfig.SetRenderMode(1);
    window->GetLiveView().CreateViewers();
    Connect("SA", false);
    LatchCameras({0, 1, 2, 3});
    PressCurrentScreen();
    ASSERT_NE(g_pPopupFrame, nullptr);
    CPopupViewerFrame& frame = *g_pPopupFrame;
    const auto camerasShown = [&] {
        EXPECT_TRUE(frame.GetSurface()->WaitConverted(20000));
        testing_ui::ProcessEvents();
        const QImage image = testing_ui::Grab(frame).convertToFormat(QImage::Format_RGB32);
        int shown = 0;
        for (int n = 0; n < 4; ++n) {
            const RECT r = frame.GetCellRectangle(n);
            shown += ShowsCamera(image, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), n) ? 1 : 0;
        }
        return shown;
    };
    ASSERT_TRUE(Until([&] { return camerasShown() == 4; }));
    // The mosaic off (a site is disconnected only then): the cells still hold their pictures.
    PressCurrentScreen();
    ASSERT_FALSE(g_bCurrentScreen);
    ASSERT_TRUE(frame.HasCellImage(0));

    prompter.AnswerMessageBox(IDYES);
    window->SendMessage(WM_COMMAND, IDC_DISCONNECT, 0);
    testing_ui::ProcessEvents();
    ASSERT_FALSE(g_pCurSession && g_pCurSession->IsConnected());
    ASSERT_EQ(g_pPopupFrame, &frame);
    // The cells laid out again, as the next site's mosaic does before its pictures come, show
    // nothing of the closed site.
    window->GetLiveView().Viewers().SetCameras(0x000F);
    EXPECT_EQ(camerasShown(), 0);
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(frame.HasCellImage(n)) << "cell " << n;
}

} // namespace
} // namespace skin_test
