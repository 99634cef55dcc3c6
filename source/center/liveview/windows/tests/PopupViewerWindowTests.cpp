// The popup viewer manager and frame, offscreen: live pictures handed over on a thread of their
// own (as the decode thread does) show in their cells, a zoomed cell fills the frame, the mouse
// steers a dome, playback's fixed division fills the cells in turn, and the mosaic's cameras and
// divisions reach the holders.
#include "libs/playengine/VThreadPlay.h"
#include "platform/base/Settings.h"
#include "source/center/liveview/RequestedLiveMasks.h"
#include "source/center/liveview/windows/PopupViewerHost.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/liveview/PopupViewerHostDefaults.h"
#include "testing/liveview/ScopedMosaicState.h"
#include "testing/liveview/VideoDisplayOwnerDefaults.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};
constexpr std::array<Rgb, 6> kColours = {
    {{220, 30, 30}, {30, 200, 30}, {40, 40, 220}, {230, 230, 40}, {40, 220, 220}, {220, 40, 220}}};

// A YUY2 picture of one colour (BT.601 studio range, as the decoders give it).
std::vector<BYTE> Solid(int w, int h, Rgb c) {
    const int y = (66 * c.r + 129 * c.g + 25 * c.b + 128) / 256 + 16;
    const int u = (-38 * c.r - 74 * c.g + 112 * c.b + 128) / 256 + 128;
    const int v = (112 * c.r - 94 * c.g - 18 * c.b + 128) / 256 + 128;
    std::vector<BYTE> p(static_cast<size_t>(w) * h * 2);
    for (size_t i = 0; i < p.size(); i += 4) {
        p[i] = p[i + 2] = static_cast<BYTE>(y);
        p[i + 1] = static_cast<BYTE>(u);
        p[i + 3] = static_cast<BYTE>(v);
    }
    return p;
}

::testing::AssertionResult Near(const QImage& image, CPoint p, Rgb want) {
    const QRgb got = image.pixel(p.x, p.y);
    if (std::abs(qRed(got) - want.r) <= 12 && std::abs(qGreen(got) - want.g) <= 12 &&
        std::abs(qBlue(got) - want.b) <= 12)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at " << p.x << "," << p.y << " got " << qRed(got) << "," << qGreen(got) << "," << qBlue(got);
}

class FakeOwner : public ILiveViewOwner {
public:
    CRequestedLiveMasks& GetRequestedLiveMasks() override { return masks; }
    long GetDisplayMode() const override { return 0; }
    bool IsPopupViewerMode() const override { return popup; }
    RECT GetVideoArea() const override { return RECT{0, 0, 800, 600}; }
    ILiveMosaicViewers* GetMosaicViewers() override { return nullptr; }

    CRequestedLiveMasks masks;
    bool popup = true;
};

class DisplayOwner : public testing_liveview::VideoDisplayOwnerDefaults {
public:
    RECT GetLiveArea() const override { return RECT{0, 0, 800, 600}; }
    RECT GetSearchArea() const override { return RECT{0, 0, 640, 480}; }
    int GetPlayStatus() const override { return playStatus; }
    int playStatus = PLAY_FORWARD;
};

class FakeHost : public testing_liveview::PopupViewerHostDefaults, public IDomeInput {
public:
    IDomeInput* GetDomeInput() override { return this; }
    void OnDomeByte(BYTE value, int flag) override {
        dome.push_back(value);
        EXPECT_EQ(flag, 1) << "mouse PTZ bytes";
    }
    bool HasMousePtzRights(int) const override { return true; }
    bool IsSearchPanelShown() const override { return searchPanel; }
    int GetMouseTool() const override { return searchPanel ? mouseTool : -1; }
    void LockForPlayback(int on) override { locks.push_back(on != 0); }
    void ShowSearchPanel() override { ++panelShown; }
    bool IsSkinned() const override { return false; }
    std::vector<BYTE> dome;
    bool searchPanel = false;
    int mouseTool = 0;
    std::vector<bool> locks;
    int panelShown = 0;
};

class PopupViewerTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_MosaicState.SetCurrentScreen(true);
        store.m_bHwLoaded = 1;
        std::memcpy(store.m_abHwSetup + 16, "Gate", 4);
        // Site 0 becomes current as a connect makes it: the manager hears of it.
        contexts.SetLanMode(true).SetStore(0, &store).SetTop(0).MakeCurrent(0);
        SetImageSource(1);
    }
    void TearDown() override {
        manager.DestroyViewers();
        if (session)
            testing_ui::RunOffUiThread([&] {
                session->CloseConnect();
                session.reset();
            });
        site.Stop();
        contexts.Restore();
        SetImageSource(0);
        UiTest::TearDown();
    }
    // The mosaic of cells 0..count-1, all of site 0, cameras 0..count-1, in an 800 x 600 frame.
    void OpenMosaic(int count) {
        const uint16_t mask = static_cast<uint16_t>((1u << count) - 1);
        store.m_wCameraMask1 = store.m_wCameraMask2 = mask;
        g_MosaicState.SetCurrentScreenMask(mask);
        manager.SetVideoRects(0, 0, 800, 600, 0, 0, 640, 480);
        manager.CreateViewers();
        ASSERT_NE(manager.GetFrame(), nullptr);
        manager.GetFrame()->ShowWindow(SW_SHOW);
        manager.SetCameras(mask);
        testing_ui::ProcessEvents();
    }
    // Hands the pictures (cell, colour) of the site slot to the manager from a thread of their own,
    // as the decode thread does, and waits until the surface has them.
    void Deliver(const std::vector<std::pair<int, Rgb>>& pictures, int w = 352, int h = 240, int site = 0,
                 PlayedMarks played = {}) {
        std::thread decoder([&] {
            for (const auto& [cell, colour] : pictures) {
                const std::vector<BYTE> bytes = Solid(w, h, colour);
                CLivePicture p;
                p.pixels = bytes.data();
                p.size = static_cast<long>(bytes.size());
                p.width = w;
                p.height = h;
                p.localTime = SYSTEMTIME{2024, 3, 0, 9, 14, 5, 7, 0};
                p.played = played;
                manager.ShowFrame(LiveCellSlot{site, cell}, p);
            }
        });
        decoder.join();
        if (CPopupViewerFrame* frame = manager.GetFrame()) {
            std::thread waiter([&] { EXPECT_TRUE(frame->GetSurface()->WaitConverted(60000)); });
            waiter.join();
        }
        testing_ui::ProcessEvents();
    }
    // Single-window mode: the manager makes its display window, for displayOwner.
    void OpenDisplayWindow() {
        owner.popup = false;
        manager.SetDisplayFactory([this]() -> std::unique_ptr<ISingleWindowDisplay> {
            auto made = CSingleWindowDisplay::Make(displayOwner.DisplayOwners());
            display = made.get();
            return made;
        });
        manager.CreateViewers();
    }
    QImage GrabFrame() { return testing_ui::Grab(*manager.GetFrame()); }
    CWnd& SurfaceWnd() { return *manager.GetFrame()->GetDlgItem(CPopupViewerFrame::IDC_POPUP_VIEW); }
    static CPoint Centre(const RECT& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    // A session connected to a fake site, which mouse PTZ asks for.
    void ConnectSession() {
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        session = std::make_unique<CServiceManager>();
        ASSERT_EQ(testing_ui::OffUiThread([&] { return session->Connect("127.0.0.1", "SiteA"); }), 0);
        contexts.SetCurrentSession(session.get());
    }

    testing_support::TempStation station;
    fakesite::FakeSite site;
    std::unique_ptr<CServiceManager> session;
    CSiteSetupStore store;
    testing_liveview::ScopedMosaicState mosaic;
    FakeOwner owner;
    FakeHost host;
    DisplayOwner displayOwner;
    CSingleWindowDisplay* display = nullptr; // the display window OpenDisplayWindow made
    CPopupViewerManager manager{&owner, &host};
    session_test::ScopedSiteContexts contexts;
};

TEST_F(PopupViewerTest, LivePicturesShowInTheirCellsWithCaptionsAndAnEmptyCellStaysDark) {
    OpenMosaic(3);
    CPopupViewerFrame& frame = *manager.GetFrame();
    EXPECT_EQ(frame.GetGridSide(), 2);
    EXPECT_EQ(frame.GetVisibleMask(), 0x7u);
    // The first picture of each cell only prepares its holder.
    Deliver({{0, kColours[5]}, {1, kColours[5]}, {2, kColours[5]}});
    EXPECT_FALSE(frame.HasCellImage(0));
    Deliver({{0, kColours[0]}, {1, kColours[1]}, {2, kColours[2]}, {1, kColours[3]}});
    const QImage image = GrabFrame();
    ASSERT_EQ(image.size(), QSize(800, 600));
    EXPECT_TRUE(Near(image, Centre(frame.GetCellRectangle(0)), kColours[0]));
    EXPECT_TRUE(Near(image, Centre(frame.GetCellRectangle(1)), kColours[3])) << "the newer picture of cell 1";
    EXPECT_TRUE(Near(image, Centre(frame.GetCellRectangle(2)), kColours[2]));
    EXPECT_EQ(image.pixel(Centre(frame.GetCellRectangle(3)).x, Centre(frame.GetCellRectangle(3)).y),
              qRgb(0, 0, 0));
    EXPECT_EQ(frame.GetCellCaption(0), "C01[Gate]");
    EXPECT_EQ(frame.GetCellTimeText(2), " 2024/03/09-14:05:07");
    // The caption is drawn over the bottom left of the cell, red for the current site's cameras.
    const RECT r = frame.GetCellRectangle(2);
    int red = 0;
    for (int y = r.bottom - 30; y < r.bottom - 5; ++y)
        for (int x = r.left + 5; x < r.left + 120; ++x)
            red += image.pixel(x, y) == qRgb(255, 0, 0);
    // The caption's face is narrow: its strokes inside the outline are a few pixels each.
    EXPECT_GT(red, 5);
}

TEST_F(PopupViewerTest, AClickZoomsACellAndOtherCellsPicturesWaitOutside) {
    OpenMosaic(4);
    CPopupViewerFrame& frame = *manager.GetFrame();
    Deliver({{0, kColours[0]}, {1, kColours[0]}, {2, kColours[0]}, {3, kColours[0]}});
    Deliver({{0, kColours[0]}, {1, kColours[1]}, {2, kColours[2]}, {3, kColours[3]}});
    // Without a zoomed cell a press acts as a double click.
    testing_ui::Click(SurfaceWnd(), Centre(frame.GetCellRectangle(1)));
    testing_ui::ProcessEvents();
    ASSERT_EQ(frame.GetSelectedCell(), 1);
    const uint64_t handed = frame.GetSurface()->GetStats().handed;
    Deliver({{0, kColours[4]}, {2, kColours[4]}}); // not the zoomed cell: not taken
    EXPECT_EQ(frame.GetSurface()->GetStats().handed, handed);
    Deliver({{1, kColours[5]}});
    const QImage image = GrabFrame();
    EXPECT_TRUE(Near(image, CPoint(20, 20), kColours[5]));
    EXPECT_TRUE(Near(image, CPoint(780, 580), kColours[5]));
    // A press in the zoomed cell of a camera without mouse PTZ returns to the grid.
    testing_ui::Click(SurfaceWnd(), CPoint(400, 300));
    testing_ui::ProcessEvents();
    EXPECT_EQ(frame.GetSelectedCell(), -1);
}

TEST_F(PopupViewerTest, MousePtzInAZoomedCellFeedsSpeedDirectionsAndStops) {
    ConnectSession();
    store.m_abHwSetup[0] = 0x11; // camera 1 is a dome
    OpenMosaic(1);
    CPopupViewerFrame& frame = *manager.GetFrame();
    Deliver({{0, kColours[0]}, {0, kColours[0]}});
    frame.SelectCell(0);
    ASSERT_TRUE(frame.CanMousePtz(0));
    testing_ui::PressMouse(SurfaceWnd(), CPoint(700, 100));
    testing_ui::AdvanceTime(10);
    const auto packet = [](int command, int value, int parameter) {
        return popupview::PtzPacket(0, command, value, parameter);
    };
    std::vector<BYTE> want;
    for (const auto& p : {packet(14, 192, 192), packet(1, 1, 0), packet(1, 4, 0)})
        want.insert(want.end(), p.begin(), p.end());
    EXPECT_EQ(host.dome, want);
    // A second press within 40 ms is ignored; the release stops at once and again 200 ms later.
    testing_ui::ReleaseMouse(SurfaceWnd(), CPoint(700, 100));
    host.dome.clear();
    testing_ui::AdvanceTime(10);
    const auto stop = packet(1, 0, 0);
    EXPECT_EQ(host.dome, std::vector<BYTE>(stop.begin(), stop.end()));
    testing_ui::AdvanceTime(200);
    EXPECT_EQ(host.dome.size(), 2 * stop.size());
    EXPECT_TRUE(std::equal(stop.begin(), stop.end(), host.dome.begin() + 16));
}

TEST_F(PopupViewerTest, FixedDivisionFillsTheCellsInTurn) {
    g_MosaicState.SetCurrentScreen(false);
    manager.SetVideoRects(0, 0, 800, 600, 0, 0, 800, 600);
    manager.CreateViewers();
    CPopupViewerFrame& frame = *manager.GetFrame();
    frame.ShowWindow(SW_SHOW);
    frame.SetLiveMode(false);
    frame.SetGrid(2);
    frame.SetFixedDivision(true);
    std::vector<int> rotation;
    for (int i = 0; i < 6; ++i) {
        Deliver({{7, kColours[static_cast<size_t>(i)]}});
        rotation.push_back(frame.GetRotationCell());
    }
    EXPECT_EQ(rotation, (std::vector<int>{1, 2, 3, 0, 1, 2}));
    const QImage image = GrabFrame();
    const int expected[] = {4, 5, 2, 3}; // cells 0 and 1 took the fifth and sixth pictures
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(
            Near(image, Centre(frame.GetCellRectangle(k)), kColours[static_cast<size_t>(expected[k])]))
            << "cell " << k;
}

// Playback in the search layout: cameras 1 and 2 with two pictures each, blue and green.
class PopupPlaybackTest : public PopupViewerTest {
protected:
    void OpenPlayback() {
        g_MosaicState.SetCurrentScreen(false);
        g_MosaicState.EnterSearchLayout();
        host.searchPanel = true;
        manager.UsePlayback(&displayOwner);
        manager.SetVideoRects(0, 0, 800, 600, 0, 0, 800, 600);
        manager.CreateViewers();
        ASSERT_NE(manager.GetFrame(), nullptr);
        CPopupViewerFrame& frame = *manager.GetFrame();
        frame.ShowWindow(SW_SHOW);
        frame.SetLiveMode(false);
        manager.SetCameras(0x3);
        Deliver({{0, kColours[2]}, {1, kColours[1]}});
        Deliver({{0, kColours[2]}, {1, kColours[1]}});
    }
    // The zoomed cell's place: the picture as its holder shows it (340 x 240) centred in the frame.
    static constexpr RECT kZoomed = {230, 180, 570, 420};
};

TEST_F(PopupPlaybackTest, AClickZoomsAPlaybackCellAndTheMouseToolsZoomOutAndPanIt) {
    OpenPlayback();
    CPopupViewerFrame& frame = *manager.GetFrame();
    testing_ui::Click(SurfaceWnd(), Centre(frame.GetCellRectangle(0)));
    testing_ui::ProcessEvents();
    ASSERT_EQ(frame.GetSelectedCell(), 0);
    EXPECT_EQ(CRect(frame.GetZoomRectangle()), CRect(kZoomed));
    EXPECT_EQ(host.locks, std::vector<bool>{true}) << "the panel's play buttons lock while zoomed";
    const QImage zoomed = GrabFrame();
    EXPECT_TRUE(Near(zoomed, Centre(kZoomed), kColours[2]));
    EXPECT_EQ(zoomed.pixel(100, 100), qRgb(0, 0, 0)) << "around the picture the frame is black";

    // The right button zooms in with tool 0, out with tool 1, and tool 2 pans by a drag.
    CPopupImageViewer& holder = *manager.GetHolder(0);
    const CPoint at = Centre(kZoomed);
    const auto width = [&] {
        const RECT b = holder.GetZoomRect();
        return b.right - b.left;
    };
    const int whole = width();
    host.mouseTool = 0;
    testing_ui::Click(SurfaceWnd(), at, Qt::RightButton);
    const int in = width();
    EXPECT_LT(in, whole);
    host.mouseTool = 2;
    const RECT before = holder.GetZoomRect();
    testing_ui::PressMouse(SurfaceWnd(), at, Qt::RightButton);
    testing_ui::MoveMouse(SurfaceWnd(), CPoint(at.x + 30, at.y));
    testing_ui::ReleaseMouse(SurfaceWnd(), CPoint(at.x + 30, at.y), Qt::RightButton);
    EXPECT_LT(holder.GetZoomRect().left, before.left) << "dragged right, the box moves left";
    EXPECT_EQ(width(), in);
    host.mouseTool = 1;
    testing_ui::Click(SurfaceWnd(), at, Qt::RightButton);
    EXPECT_GT(width(), in);
    EXPECT_TRUE(Near(GrabFrame(), at, kColours[2]));

    // A click in the zoomed picture returns to the grid and unlocks the panel.
    testing_ui::Click(SurfaceWnd(), at);
    testing_ui::ProcessEvents();
    EXPECT_EQ(frame.GetSelectedCell(), -1);
    EXPECT_EQ(host.locks, (std::vector<bool>{true, false}));
}

// The marks come with the played pictures: the cell paints what its picture brought, the "A" only
// while the playback moves.
TEST_F(PopupPlaybackTest, TheWatermarkProofIsGreenForAGoodPictureRedForABadOneAndTheAudioCameraIsMarked) {
    OpenPlayback();
    CPopupViewerFrame& frame = *manager.GetFrame();
    manager.Notices().SetWatermarkCheck(true);
    const RECT r = frame.GetCellRectangle(0);
    // Pixels of a text's pure colour (its strokes are smoothed at their edges).
    const auto count = [&](const QImage& image, QRgb colour, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const QRgb p = image.pixel(x, y);
                n += std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
                     std::abs(qBlue(p) - qBlue(colour)) < 60;
            }
        return n;
    };
    struct Case {
        int status;
        int green, red; // whether the mark's corner shows text of that colour
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{4, 0, 0}}) {
        Deliver({{0, kColours[2]}}, 352, 240, 0, PlayedMarks{c.status, false});
        frame.InvalidateFrame(true);
        testing_ui::ProcessEvents();
        const QImage image = GrabFrame();
        const int left = r.right - 130, top = r.top, right = r.right, bottom = r.top + 30;
        EXPECT_EQ(count(image, qRgb(0, 255, 0), left, top, right, bottom) > 5, c.green != 0) << c.status;
        EXPECT_EQ(count(image, qRgb(255, 0, 0), left, top, right, bottom) > 5, c.red != 0) << c.status;
    }
    // The camera whose audio plays gets an "A" at the bottom right, in the caption's red.
    const auto marked = [&](int cell) {
        const RECT c = frame.GetCellRectangle(cell);
        return count(GrabFrame(), qRgb(255, 0, 0), c.right - 30, c.bottom - 30, c.right, c.bottom) > 3;
    };
    EXPECT_FALSE(marked(1));
    Deliver({{1, kColours[1]}}, 352, 240, 0, PlayedMarks{-1, true});
    frame.InvalidateFrame(true);
    testing_ui::ProcessEvents();
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(0));
    // Paused, the last picture keeps no sound mark.
    displayOwner.playStatus = PLAY_PAUSED;
    frame.InvalidateFrame(true);
    testing_ui::ProcessEvents();
    EXPECT_FALSE(marked(1));
}

TEST_F(PopupViewerTest, DivisionFollowsTheCameraCount) {
    g_MosaicState.SetCurrentScreen(false);
    manager.CreateViewers();
    struct Case {
        int cameras;
        int division;
    };
    for (const Case& c : {Case{0, 4}, Case{4, 4}, Case{5, 9}, Case{9, 9}, Case{10, 16}, Case{16, 16}}) {
        manager.SetCameras(static_cast<uint16_t>((1u << c.cameras) - 1));
        manager.SetDivision(0);
        EXPECT_EQ(manager.GetDivision(), c.division) << c.cameras << " cameras";
    }
    manager.ShowOneCamera(6, RECT{1, 2, 3, 4});
    EXPECT_EQ(manager.GetCameraMask(), 1u << 6);
}

TEST_F(PopupViewerTest, MosaicCellsGetTheirSitesCamerasAndACellWithoutOneGetsNone) {
    // Site 0 owns cells 0..2 but selected only cameras 3 and 5.
    store.m_wCameraMask2 = 0x7;
    g_MosaicState.SetCurrentScreenMask(0x7);
    store.m_wCameraMask1 = (1u << 3) | (1u << 5);
    manager.CreateViewers();
    manager.GetHolder(2)->SetSiteCamera(9, 4); // left from an earlier mosaic
    manager.SetCameras(0x7);
    EXPECT_EQ(manager.GetHolder(0)->GetCamera(), 3);
    EXPECT_EQ(manager.GetHolder(1)->GetCamera(), 5);
    EXPECT_EQ(manager.GetHolder(2)->GetCamera(), -1);
    EXPECT_EQ(manager.GetHolder(2)->GetSite(), 0);
    // Pictures of a cell outside the mosaic or outside 0..15 are dropped.
    manager.GetFrame()->ShowWindow(SW_SHOW);
    Deliver({{20, kColours[0]}, {5, kColours[0]}});
    Deliver({{0, kColours[0]}}, 352, 240, kMaxSiteContexts);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(manager.GetHolder(i)->IsPrepared()) << i;
}

TEST_F(PopupViewerTest, SingleWindowModeHandsPicturesToTheDisplayWindow) {
    g_MosaicState.SetCurrentScreen(false);
    OpenDisplayWindow();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(manager.GetFrame(), nullptr);
    EXPECT_EQ(g_pPopupFrame, nullptr);
    manager.SetCameras(0x3);
    Deliver({{1, kColours[1]}}); // prepares the window on the user-interface thread
    EXPECT_TRUE(display->IsShownState());
    Deliver({{1, kColours[1]}});
    EXPECT_FALSE(display->Window().GetCellPicture(1).empty());
    EXPECT_TRUE(display->Window().GetCellPicture(0).empty());
    // Over a connected dial-up line the pictures are dropped; a cell past the 16 is too.
    contexts.SetLanMode(false);
    Deliver({{16, kColours[2]}});
    EXPECT_TRUE(display->Window().GetCellPicture(0).empty());
    // The display window's end joins its click worker: a worker ends it, the loop turning.
    testing_ui::RunOffUiThread([&] { manager.DestroyViewers(); });
}

// A new camera set ends the display window's zoomed cell and gives its texts the grid's height.
TEST_F(PopupViewerTest, ANewCameraSetEndsTheDisplayWindowsZoomAndSetsItsTextHeight) {
    g_MosaicState.SetCurrentScreen(false);
    OpenDisplayWindow();
    ASSERT_NE(display, nullptr);
    manager.SetCameras(0x3);
    manager.SetDivision(4);
    Deliver({{0, kColours[0]}, {1, kColours[1]}}); // the first prepares the window
    Deliver({{0, kColours[0]}, {1, kColours[1]}});
    ASSERT_TRUE(display->IsShownState());
    CVideoDisplayDlg& window = display->Window();
    testing_ui::Click(window, CPoint(100, 100)); // camera 1's cell
    ASSERT_EQ(window.GetSelectedCell(), 1);
    ASSERT_EQ(window.GetTextHeight(), 18);
    manager.SetCameras(0x7);
    EXPECT_EQ(window.GetSelectedCell(), 0);
    EXPECT_EQ(window.GetTextHeight(), 12);
    EXPECT_EQ(window.GetCameraMask(), 0x7);
    testing_ui::RunOffUiThread([&] { manager.DestroyViewers(); });
}

TEST_F(PopupViewerTest, AHiddenCellLosesItsPictureBesideTheZoomedOneAndClosingEmptiesEveryCell) {
    OpenMosaic(4);
    CPopupViewerFrame& frame = *manager.GetFrame();
    Deliver({{0, kColours[5]}, {1, kColours[5]}, {2, kColours[5]}, {3, kColours[5]}});
    Deliver({{0, kColours[0]}, {1, kColours[1]}, {2, kColours[2]}, {3, kColours[3]}});
    const auto expectCells = [&](const std::vector<std::pair<int, const Rgb*>>& cells) {
        EXPECT_TRUE(frame.GetSurface()->WaitConverted(60000));
        testing_ui::ProcessEvents();
        const QImage image = GrabFrame();
        for (const auto& [cell, colour] : cells) {
            const CPoint p = Centre(frame.GetCellRectangle(cell));
            if (colour)
                EXPECT_TRUE(Near(image, p, *colour)) << "cell " << cell;
            else
                EXPECT_EQ(image.pixel(p.x, p.y), qRgb(0, 0, 0)) << "cell " << cell << " is empty";
        }
    };
    testing_ui::Click(SurfaceWnd(), Centre(frame.GetCellRectangle(1)));
    testing_ui::ProcessEvents();
    ASSERT_EQ(frame.GetSelectedCell(), 1);
    // The zoomed cell keeps its picture; another cell's goes; no cell, nothing.
    for (int cell : {1, 0, -1, 16})
        manager.HideViewer(cell);
    testing_ui::ProcessEvents();
    EXPECT_TRUE(Near(GrabFrame(), CPoint(400, 300), kColours[1]));
    EXPECT_FALSE(frame.HasCellImage(0));
    EXPECT_TRUE(frame.HasCellImage(2));
    // Laid out again into the grid (no reset of the frame's own): the hidden cell stays empty.
    manager.SetCameras(0xF);
    testing_ui::ProcessEvents();
    ASSERT_EQ(frame.GetSelectedCell(), -1);
    expectCells({{0, nullptr}, {1, &kColours[1]}, {2, &kColours[2]}, {3, &kColours[3]}});
    // Closed, every cell is empty; the holders take the next pictures.
    manager.CloseAllViewers();
    testing_ui::ProcessEvents();
    expectCells({{0, nullptr}, {1, nullptr}, {2, nullptr}, {3, nullptr}});
    Deliver({{2, kColours[4]}});
    expectCells({{1, nullptr}, {2, &kColours[4]}});
}

// Live pictures of two sites as the decode workers hand them on, each bringing its masks, its
// camera titles and its decoder's buffer. Only site 0 has a store, with other titles than its
// pictures bring: each picture reaches its own site's cell with its own site's titles.
class TwoSitePicturesTest : public PopupViewerTest {
protected:
    struct Sent {
        LiveCellSlot slot;
        Rgb colour;
    };
    // Site 0: cameras 1 and 2 in cells 0 and 1; site 1: cameras 5 and 6 in cells 2 and 3.
    static constexpr std::array<Sent, 4> kSent = {
        {{{0, 0}, kColours[0]}, {{0, 1}, kColours[1]}, {{1, 2}, kColours[2]}, {{1, 3}, kColours[3]}}};
    static constexpr uint16_t kCameraMasks[] = {0x0003, 0x0030};
    static constexpr uint16_t kCellMasks[] = {0x0003, 0x000C};

    static LiveCameraTitles TitlesNamed(const char* name) {
        LiveCameraTitles t;
        t.loaded = true;
        for (size_t c = 0; c < LiveCameraTitles::kCameras; ++c)
            std::memcpy(t.names.data() + c * LiveCameraTitles::kNameSize, name, std::strlen(name));
        return t;
    }
    // One picture of each cell, handed from a thread of its own in its decoder's buffer. Answers
    // whether every cell took its buffer instead of copying the picture out of it.
    bool HandOneRound() {
        std::array<const BYTE*, kSent.size()> handed{};
        for (size_t i = 0; i < kSent.size(); ++i) {
            buffers[i] = Solid(352, 240, kSent[i].colour);
            handed[i] = buffers[i].data();
        }
        std::thread decoder([&] {
            for (size_t i = 0; i < kSent.size(); ++i) {
                const int site = kSent[i].slot.site;
                CLivePicture p;
                p.pixels = buffers[i].data();
                p.size = static_cast<long>(buffers[i].size());
                p.buffer = &buffers[i];
                p.width = 352;
                p.height = 240;
                p.localTime = SYSTEMTIME{2024, 3, 0, 9, 14, 5, 7, 0};
                p.siteCameraMask = kCameraMasks[site];
                p.siteCellMask = kCellMasks[site];
                p.titles = &titles[site];
                manager.ShowFrame(kSent[i].slot, p);
            }
        });
        decoder.join();
        testing_ui::ProcessEvents();
        bool taken = true;
        for (size_t i = 0; i < kSent.size(); ++i)
            taken = taken && buffers[i].data() != handed[i];
        return taken;
    }
    static void Settle(ui::VideoSurface& surface) {
        std::thread waiter([&] { EXPECT_TRUE(surface.WaitConverted(60000)); });
        waiter.join();
        testing_ui::ProcessEvents();
    }

    const LiveCameraTitles titles[2] = {TitlesNamed("East"), TitlesNamed("West")};
    std::array<std::vector<BYTE>, kSent.size()> buffers;
};

TEST_F(TwoSitePicturesTest, InThePopupFrameEachCellShowsItsOwnSitesCameraAndTitleWithoutACopy) {
    OpenMosaic(4);
    CPopupViewerFrame& frame = *manager.GetFrame();
    ui::VideoSurface& surface = *frame.GetSurface();
    HandOneRound(); // prepares the holders
    HandOneRound();
    Settle(surface);
    const ui::VideoSurfaceStats before = surface.GetStats();
    EXPECT_TRUE(HandOneRound()) << "a holder copied the picture instead of taking its buffer";
    Settle(surface);
    const ui::VideoSurfaceStats after = surface.GetStats();
    EXPECT_EQ(after.handed - before.handed, kSent.size());
    EXPECT_EQ(after.copied, before.copied) << "the surface kept a copy instead of converting at once";
    const char* const captions[] = {"C01[East]", "C02[East]", "C05[West]", "C06[West]"};
    const QImage image = GrabFrame();
    for (size_t i = 0; i < kSent.size(); ++i) {
        const int cell = kSent[i].slot.cell;
        EXPECT_EQ(manager.GetHolder(cell)->GetSite(), kSent[i].slot.site) << "cell " << cell;
        EXPECT_EQ(frame.GetCellCaption(cell), captions[i]);
        EXPECT_TRUE(Near(image, Centre(frame.GetCellRectangle(cell)), kSent[i].colour)) << "cell " << cell;
    }
}

TEST_F(TwoSitePicturesTest, InTheDisplayWindowEachCellShowsItsOwnSitesPictureAndTitleWithoutACopy) {
    g_MosaicState.SetCurrentScreenMask(0x000F);
    OpenDisplayWindow();
    ASSERT_NE(display, nullptr);
    CVideoDisplayDlg& window = display->Window();
    HandOneRound(); // prepares the window
    ASSERT_TRUE(window.IsShownState());
    manager.SetCameras(0x000F);
    manager.SetDivision(4);
    HandOneRound(); // the first pictures of their size lay the cells out
    HandOneRound();
    Settle(window.Surface());
    const ui::VideoSurfaceStats before = window.Surface().GetStats();
    EXPECT_TRUE(HandOneRound()) << "a cell copied the picture instead of taking its buffer";
    Settle(window.Surface());
    const ui::VideoSurfaceStats after = window.Surface().GetStats();
    EXPECT_EQ(after.handed - before.handed, kSent.size());
    EXPECT_EQ(after.copied, before.copied) << "the surface kept a copy instead of converting at once";
    // Without a frame a picture's camera is its cell's.
    const char* const captions[] = {"C01[East]", "C02[East]", "C03[West]", "C04[West]"};
    const QImage image = testing_ui::Grab(window.Surface());
    for (size_t i = 0; i < kSent.size(); ++i) {
        const int cell = kSent[i].slot.cell;
        EXPECT_EQ(window.GetCellSite(cell), kSent[i].slot.site) << "cell " << cell;
        EXPECT_EQ(window.GetCaption(cell), captions[i]);
        EXPECT_EQ(window.GetCellPicture(cell), Solid(352, 240, kSent[i].colour)) << "cell " << cell;
        EXPECT_TRUE(Near(image, Centre(window.Surface().GetCellRect(cell)), kSent[i].colour))
            << "cell " << cell;
    }
    testing_ui::RunOffUiThread([&] { manager.DestroyViewers(); });
}

TEST_F(TwoSitePicturesTest, OutsideTheMosaicTheDisplayWindowShowsNoPictureOfAnotherSite) {
    g_MosaicState.SetCurrentScreenMask(0x000F);
    OpenDisplayWindow();
    ASSERT_NE(display, nullptr);
    CVideoDisplayDlg& window = display->Window();
    HandOneRound(); // prepares the window
    ASSERT_TRUE(window.IsShownState());
    manager.SetCameras(0x000F);
    manager.SetDivision(4);
    g_MosaicState.SetCurrentScreen(false);
    HandOneRound();
    HandOneRound();
    Settle(window.Surface());
    // The first site's cameras fill their cells; site 1's pictures for cells 2 and 3 have none.
    for (size_t i = 0; i < kSent.size(); ++i) {
        const int cell = kSent[i].slot.cell;
        if (kSent[i].slot.site == 0)
            EXPECT_EQ(window.GetCellPicture(cell), Solid(352, 240, kSent[i].colour)) << "cell " << cell;
        else
            EXPECT_FALSE(window.GetCellPicture(cell) == Solid(352, 240, kSent[i].colour))
                << "cell " << cell << " shows site 1's picture";
    }
    testing_ui::RunOffUiThread([&] { manager.DestroyViewers(); });
}

} // namespace
