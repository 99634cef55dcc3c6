// The display window driven as the decode thread and a person drive it: pictures handed over on
// a worker show in their cells (grabbed), logos fill the empty cells, a click zooms a cell and
// right-clicks step its size, mouse PTZ feeds dome packets on the manual clock, a double-click
// during playback waits for the playback behind the worker, and picture adjustment commits.
#include "source/center/liveview/windows/VideoDisplayDlg.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/base/Clock.h"
#include "platform/base/Event.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Messages.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/liveview/ScopedMosaicState.h"
#include "testing/liveview/VideoDisplayOwnerDefaults.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};
constexpr std::array<Rgb, 16> kPalette = {{{220, 30, 30},
                                           {30, 200, 30},
                                           {40, 40, 220},
                                           {230, 230, 40},
                                           {40, 220, 220},
                                           {220, 40, 220},
                                           {250, 140, 20},
                                           {130, 60, 200},
                                           {120, 120, 120},
                                           {200, 160, 160},
                                           {100, 40, 20},
                                           {20, 100, 60},
                                           {160, 210, 120},
                                           {60, 60, 110},
                                           {90, 160, 200},
                                           {170, 90, 40}}};

// A solid YUY2 picture of the colour (BT.601 studio range, as the decoders give them).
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

::testing::AssertionResult Near(const QImage& image, int x, int y, Rgb want, int tolerance = 14) {
    const QRgb got = image.pixel(x, y);
    if (std::abs(qRed(got) - want.r) <= tolerance && std::abs(qGreen(got) - want.g) <= tolerance &&
        std::abs(qBlue(got) - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at " << x << "," << y << " got " << qRed(got) << "," << qGreen(got) << "," << qBlue(got)
           << " want " << want.r << "," << want.g << "," << want.b;
}

// Vertical grey bands of luma dark and light, band pixels wide, as YUY2.
std::vector<BYTE> Bands(int w, int h, BYTE dark, BYTE light, int band) {
    std::vector<BYTE> p(static_cast<size_t>(w) * h * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* px = &p[(static_cast<size_t>(y) * w + x) * 2];
            px[0] = (x / band) % 2 ? light : dark;
            px[1] = 128;
        }
    return p;
}

// One row of a grab seen as a person judges a picture's sharpness: its green values, their range
// and mean, the sum of squared steps between neighbours (falls as edges soften, grows as they
// steepen) and the largest difference between a pixel's colour channels.
struct Profile {
    std::vector<int> values;
    int minimum = 255, maximum = 0, colourCast = 0;
    double mean = 0, edgeEnergy = 0;
};
Profile ProfileAcross(const QImage& image, int y) {
    Profile p;
    for (int x = 40; x < image.width() - 40; ++x) {
        const QRgb c = image.pixel(x, y);
        const int g = qGreen(c);
        p.values.push_back(g);
        p.minimum = std::min(p.minimum, g);
        p.maximum = std::max(p.maximum, g);
        p.colourCast = std::max({p.colourCast, std::abs(qRed(c) - g), std::abs(qBlue(c) - g)});
        p.mean += g;
    }
    p.mean /= static_cast<double>(p.values.size());
    for (size_t i = 1; i < p.values.size(); ++i)
        p.edgeEnergy += std::pow(p.values[i] - p.values[i - 1], 2);
    return p;
}

// The pixels of the colour within the rectangle.
int CountColour(const QImage& image, const QRect& r, QRgb colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

class RecordingDome : public IDomeInput {
public:
    void OnDomeByte(BYTE value, int) override {
        std::lock_guard lock(m_lock);
        bytes.push_back(value);
    }
    // The packets fed so far as (command, value, parameter), cleared.
    std::vector<std::array<int, 3>> Take() {
        std::lock_guard lock(m_lock);
        std::vector<std::array<int, 3>> out;
        for (size_t i = 0; i + 16 <= bytes.size(); i += 16) {
            EXPECT_EQ(bytes[i], 2);
            EXPECT_EQ(bytes[i + 5], static_cast<BYTE>(bytes[i] + bytes[i + 1] + bytes[i + 2] + bytes[i + 3] +
                                                      bytes[i + 4]));
            cells.push_back(bytes[i + 1]);
            out.push_back({bytes[i + 2], bytes[i + 3], bytes[i + 4]});
        }
        bytes.clear();
        return out;
    }
    std::vector<BYTE> bytes;
    std::vector<int> cells;

private:
    std::mutex m_lock;
};

class FakeOwner : public testing_liveview::VideoDisplayOwnerDefaults, public ICameraTitleSource {
public:
    RECT GetLiveArea() const override { return live; }
    RECT GetSearchArea() const override { return RECT{74, 79, 714, 559}; }
    bool IsSessionConnected() const override { return true; }
    WORD GetSiteRights(int site) const override { return site == 0 ? rights : 0; }
    bool GetCameraTitle(int, int camera, std::string& title, BYTE& kind) const override {
        title = "Cam" + std::to_string(camera + 1);
        kind = camera == ptzCamera ? 0x11 : 0x00;
        return true;
    }
    HWND GetNotifyWindow() const override { return nullptr; }
    IDomeInput* GetDomeInput() override { return &dome; }
    void SendSelectedCamera(int cell) override { sentCells.push_back(cell); }
    bool HasPlaybackThread() const override { return playback; }
    int GetPlayStatus() const override { return status.load(); }
    void SetPlayStatus(int s) override {
        statusSet.push_back(s);
        if (s != 6 || stopsAtOnce)
            status = s;
        if (s != 6)
            restored.Set();
    }

    RECT live{13, 28, 893, 688}; // 880 x 660, where the PTZ zones lie
    WORD rights = 0x44;
    int ptzCamera = 2;
    bool playback = false;
    bool stopsAtOnce = true;
    std::atomic<int> status{1};
    plat::Event restored{true, false}; // the status the double-click changed is back
    std::vector<int> statusSet;
    std::vector<int> sentCells;
    RecordingDome dome;
};

SYSTEMTIME Noon() {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 5;
    t.wDay = 17;
    t.wHour = 12;
    t.wMinute = 30;
    t.wSecond = 15;
    return t;
}

class VideoDisplayDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The pictures come over the LAN.
        contexts.SetLanMode(true);
        ResetOverlayForTests();
        CVideoDisplayDlg::SetOverlayMode(1);
        // A logo of its own colour, so the test can tell it from pictures and black.
        logoDir = std::filesystem::temp_directory_path() / ("dz-display-" + std::to_string(::getpid()));
        std::filesystem::create_directories(logoDir);
        QImage logo(64, 48, QImage::Format_RGB32);
        logo.fill(qRgb(0, 0, 255));
        for (const char* name : {"RX9Logo4.bmp", "RX9Logo9.bmp", "RX9Logo16.bmp"})
            ASSERT_TRUE(logo.save(QString::fromStdString((logoDir / name).string()), "BMP"));
        dlg = std::make_unique<CVideoDisplayDlg>(owner.DisplayOwners(), owner);
        // The main window has told the viewers that site 0 is the current one.
        notices.SetCurrentSite(0);
        dlg->UseNotices(&notices);
        dlg->SetImageFolder(logoDir.string());
        ASSERT_TRUE(dlg->Create());
        ASSERT_TRUE(dlg->Prepare());
    }
    void TearDown() override {
        dlg.reset();
        std::filesystem::remove_all(logoDir);
        UiTest::TearDown();
    }

    // Hands the pictures of the cameras over on a worker, as the decode thread does.
    void ShowFromWorker(WORD mask, int width, int height) {
        // The popup viewer manager chooses the live division for the mosaic.
        dlg->SetLiveDivision(videodisplay::DivisionForCount(videodisplay::CountCameras(mask)));
        std::thread decoder([&] {
            for (int n = 0; n < 16; ++n) {
                if (!((mask >> n) & 1))
                    continue;
                const std::vector<BYTE> p = Solid(width, height, kPalette[n]);
                dlg->SetCurrentSite(0, n);
                dlg->ShowPicture(p.data(), width, height, nullptr, n, mask, Noon());
            }
        });
        decoder.join();
        Settle();
    }
    // Runs the posted relayout and paints what the surface was handed.
    void Settle() {
        for (int i = 0; i < 5; ++i)
            testing_ui::ProcessEvents();
        ASSERT_TRUE(dlg->Surface().WaitConverted(600000));
        testing_ui::AdvanceTime(20);
        testing_ui::ProcessEvents();
    }
    QImage GrabDisplay() { return testing_ui::Grab(*dlg); }

    testing_liveview::ScopedMosaicState mosaic;
    session_test::ScopedSiteContexts contexts;
    FakeOwner owner;
    std::filesystem::path logoDir;
    CViewerNotices notices;
    std::unique_ptr<CVideoDisplayDlg> dlg;
};

} // namespace

TEST_F(VideoDisplayDlgTest, FiveCamerasFromTheDecodeThreadFillANineCellGridWithLogosAfterThem) {
    ShowFromWorker(0x001F, 352, 240);
    EXPECT_EQ(dlg->GetDivision(), 9);
    EXPECT_EQ(dlg->GetUpdatedMask(), 0x001F);
    const QImage image = GrabDisplay();
    ASSERT_EQ(image.size(), QSize(880, 660));
    for (int n = 0; n < 9; ++n) {
        const CRect r = dlg->GetCellRect(n);
        EXPECT_EQ(r, CRect((n % 3) * 293, (n / 3) * 220, (n % 3) * 293 + 293, (n / 3) * 220 + 220));
        const int x = r.left + r.Width() / 2, y = r.top + r.Height() / 2;
        if (n < 5)
            EXPECT_TRUE(Near(image, x, y, kPalette[n])) << "camera " << n;
        else
            EXPECT_TRUE(Near(image, x, y, {0, 0, 255}, 2)) << "logo in position " << n;
    }
}

// The decode thread hands its pictures in its own buffer: the cell takes each by a swap and the
// producer gets the cell's old buffer back (empty for a cell that had none), the cell buffer
// holds the picture and the cell shows it, as for a copied picture.
TEST_F(VideoDisplayDlgTest, APictureInItsProducersBufferIsTakenBySwapAndShown) {
    dlg->SetLiveDivision(4);
    std::vector<BYTE> returned[2];
    std::thread decoder([&] {
        for (int round = 0; round < 2; ++round) {
            const int colour = round == 0 ? 0 : 5;
            std::vector<BYTE> buffer = Solid(352, 240, kPalette[colour]);
            const BYTE* handed = buffer.data();
            dlg->SetCurrentSite(0, 1);
            dlg->ShowPicture(handed, 352, 240, nullptr, 1, 0x0003, Noon(), true, &buffer);
            EXPECT_NE(buffer.data(), handed) << "round " << round;
            returned[round] = std::move(buffer);
        }
    });
    decoder.join();
    Settle();
    // The first picture of the cell's size found a black buffer of the window's in the cell.
    EXPECT_EQ(returned[0].size(), size_t(352 * 240 * 2));
    EXPECT_EQ(returned[1], Solid(352, 240, kPalette[0])) << "the first picture's buffer came back";
    EXPECT_EQ(dlg->GetCellPicture(1), Solid(352, 240, kPalette[5]));
    const CRect r = dlg->GetCellRect(1);
    EXPECT_TRUE(Near(GrabDisplay(), r.left + r.Width() / 2, r.top + r.Height() / 2, kPalette[5]));
}

TEST_F(VideoDisplayDlgTest, CaptionsAndTimeLinesAreDrawnInWhiteOverEachCell) {
    ShowFromWorker(0x0005, 352, 240);
    EXPECT_EQ(dlg->GetCaption(0), "C01[Cam1]");
    EXPECT_EQ(dlg->GetCaption(2), "C03[Cam3]");
    EXPECT_EQ(dlg->GetTimeLine(2), " 2024/05/17-12:30:15");
    EXPECT_EQ(dlg->GetPtzText(2), "PAN/TILT");
    EXPECT_EQ(dlg->GetPtzText(0), "");
    const QImage image = GrabDisplay();
    // Division 4 of 880 x 660: cells of 440 x 330; camera 2 takes the second, top right.
    const QRect caption(4, 330 - 28, 120, 26), secondCaption(444, 330 - 28, 120, 26);
    // The captions' face is narrow: their strokes inside the outline are a few pixels each.
    EXPECT_GT(CountColour(image, caption, qRgb(255, 255, 255)), 5);
    EXPECT_GT(CountColour(image, secondCaption, qRgb(255, 255, 255)), 5);
    EXPECT_GT(CountColour(image, QRect(444, 2, 100, 14), qRgb(0, 225, 0)), 5) << "the PAN/TILT mark";
    EXPECT_EQ(CountColour(image, QRect(4, 2, 100, 14), qRgb(0, 225, 0)), 0);
    // Red in the current screen for the current site's cells.
    g_MosaicState.SetCurrentScreen(true);
    dlg->Invalidate(FALSE);
    dlg->Surface().Invalidate(FALSE);
    testing_ui::ProcessEvents();
    EXPECT_GT(CountColour(GrabDisplay(), caption, qRgb(255, 0, 0)), 5);
}

// A played picture brings its marks, and its cell paints them from the picture: with the watermark
// option the watermark proof at the top right (green proven, red broken, nothing for any other
// state), and the "A" of the camera whose sound plays at the bottom right while the playback moves.
// Paused, a repaint leaves the pictures their watermark but takes the "A" away; the option turned
// off takes the watermark away at the next repaint.
TEST_F(VideoDisplayDlgTest, APlayedPicturesWatermarkAndSoundMarksArePaintedFromThePicture) {
    notices.SetWatermarkCheck(true);
    owner.status = PLAY_FORWARD;
    g_MosaicState.EnterSearchLayout();
    dlg->SetLiveDivision(4);
    const PlayedMarks marks[] = {{0, false}, {1, true}, {4, false}};
    const std::vector<BYTE> grey = Solid(352, 240, Rgb{90, 90, 90});
    std::thread player([&] {
        for (int n = 0; n < 3; ++n) {
            CLivePicture p;
            p.pixels = grey.data();
            p.size = static_cast<long>(grey.size());
            p.width = 352;
            p.height = 240;
            p.localTime = Noon();
            p.played = marks[n];
            dlg->ShowCellPicture(LiveCellSlot{-1, n}, p, 0x0007);
        }
    });
    player.join();
    Settle();
    // Whether each cell shows its watermark and its "A" as the picture brought them.
    const auto expectMarks = [&](bool watermarks, bool sound) {
        const QImage image = GrabDisplay();
        // Pixels near a text's pure colour (its strokes are smoothed at their edges).
        const auto count = [&](const QRect& r, Rgb c) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += image.valid(x, y) && Near(image, x, y, c, 60);
            return n;
        };
        // Division 4 of 880 x 660: cells of 440 x 330.
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(n);
            const int right = (n % 2 + 1) * 440, top = (n / 2) * 330, bottom = top + 330;
            const QRect mark(right - 95, top, 95, 16), audio(right - 14, bottom - 18, 14, 16);
            EXPECT_EQ(count(mark, Rgb{0, 255, 0}) > 5, watermarks && marks[n].watermark == 0);
            EXPECT_EQ(count(mark, Rgb{255, 0, 0}) > 5, watermarks && marks[n].watermark == 1);
            EXPECT_EQ(count(audio, Rgb{255, 0, 0}) > 3, sound && marks[n].audioPlays);
        }
    };
    const auto repaint = [&] {
        dlg->Invalidate(FALSE);
        dlg->Surface().Invalidate(FALSE);
        Settle();
    };
    {
        SCOPED_TRACE("playing");
        expectMarks(true, true);
    }
    owner.status = PLAY_PAUSED;
    repaint();
    {
        SCOPED_TRACE("paused");
        expectMarks(true, false);
    }
    notices.SetWatermarkCheck(false);
    repaint();
    {
        SCOPED_TRACE("the option off");
        expectMarks(false, false);
    }
}

// The decode workers hand different cells' pictures at the same time, each cell's in order on
// whichever worker: every cell ends with its own last picture, in its own buffer and on screen.
TEST_F(VideoDisplayDlgTest, CellsHandedOverSideBySideEachShowTheirOwnLastPicture) {
    constexpr WORD kMask = 0x000F;
    dlg->SetLiveDivision(4);
    constexpr int kRounds = 12;
    std::vector<std::thread> workers;
    for (int n = 0; n < 4; ++n)
        workers.emplace_back([&, n] {
            std::vector<BYTE> buffer;
            for (int round = 0; round < kRounds; ++round) {
                const int colour = round == kRounds - 1 ? n : 4 + (round + n) % 8;
                buffer = Solid(352, 288, kPalette[colour]);
                dlg->ShowPicture(buffer.data(), 352, 288, nullptr, n, kMask, Noon(), true, &buffer);
            }
        });
    for (std::thread& w : workers)
        w.join();
    Settle();
    const QImage image = GrabDisplay();
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(dlg->GetCellPicture(n), Solid(352, 288, kPalette[n])) << "cell " << n;
        const CRect r = dlg->GetCellRect(n);
        EXPECT_TRUE(Near(image, r.left + r.Width() / 2, r.top + r.Height() / 2, kPalette[n])) << "cell " << n;
    }
}

// The captions are drawn from images kept per cell: a cell whose time moves on shows its new time
// line, its unchanged caption and the other cell (with no new picture) stay as they were.
TEST_F(VideoDisplayDlgTest, ANewTimeLineShowsWhileUnchangedCaptionsAndCellsStay) {
    ShowFromWorker(0x0003, 352, 240);
    const QImage before = GrabDisplay();
    // Division 4 of 880 x 660: cells of 440 x 330.
    const QRect caption(0, 330 - 30, 200, 15), timeLine(0, 330 - 16, 200, 16), second(440, 0, 440, 330);
    SYSTEMTIME later = Noon();
    later.wHour = 13;
    std::thread decoder([&] {
        const std::vector<BYTE> p = Solid(352, 240, kPalette[0]);
        dlg->SetCurrentSite(0, 0);
        dlg->ShowPicture(p.data(), 352, 240, nullptr, 0, 0x0003, later);
    });
    decoder.join();
    Settle();
    EXPECT_EQ(dlg->GetTimeLine(0), " 2024/05/17-13:30:15");
    const QImage after = GrabDisplay();
    EXPECT_NE(after.copy(timeLine), before.copy(timeLine)) << "the new time line is drawn";
    EXPECT_GT(CountColour(after, timeLine, qRgb(255, 255, 255)), 5);
    EXPECT_EQ(after.copy(caption), before.copy(caption)) << "the unchanged caption looks the same";
    EXPECT_EQ(after.copy(second), before.copy(second)) << "the cell without a new picture keeps it";
}

// The search layout's cell text is set on the user-interface thread while the decode thread's
// first picture asks whether there is one: the picture reads it without a race (the thread
// sanitizer's build checks) and the display selects the text's cell.
TEST_F(VideoDisplayDlgTest, TheFirstPictureSelectsTheSearchLayoutsCellWhileItsTextIsSetAgain) {
    g_MosaicState.SetFirstSearchCamera("2");
    dlg->SetLiveDivision(4);
    std::atomic<bool> shown{false};
    std::thread decoder([&] {
        for (int n = 0; n < 4; ++n) {
            const std::vector<BYTE> p = Solid(320, 240, kPalette[n]);
            dlg->SetCurrentSite(0, n);
            dlg->ShowPicture(p.data(), 320, 240, nullptr, n, 0x000F, Noon());
        }
        shown = true;
    });
    while (!shown)
        g_MosaicState.SetFirstSearchCamera("2");
    decoder.join();
    Settle();
    EXPECT_EQ(dlg->GetSelectedCell(), 3);
}

TEST_F(VideoDisplayDlgTest, WhileACellIsZoomedOtherCellsAreNotDrawnAndItFillsTheWindow) {
    ShowFromWorker(0x000F, 320, 240);
    testing_ui::Click(*dlg, CPoint(660, 500)); // camera 3's cell
    ASSERT_EQ(dlg->GetSelectedCell(), 4);
    EXPECT_EQ(dlg->GetTextHeight(), 18);
    EXPECT_EQ(owner.sentCells, std::vector<int>{4});
    const std::vector<BYTE> other = Solid(320, 240, kPalette[9]);
    EXPECT_FALSE(dlg->ShowPicture(other.data(), 320, 240, nullptr, 1, 0x000F, Noon()));
    Settle();
    const QImage image = GrabDisplay();
    EXPECT_EQ(image.size(), QSize(880, 660));
    for (const QPoint p : {QPoint(100, 100), QPoint(440, 330), QPoint(800, 600)})
        EXPECT_TRUE(Near(image, p.x(), p.y(), kPalette[3])) << p.x() << "," << p.y();
    EXPECT_GT(CountColour(image, QRect(4, 660 - 2 * 18 - 4, 200, 40), qRgb(255, 255, 255)), 20)
        << "zoomed texts";

    // A second click goes back to the mosaic.
    testing_ui::Click(*dlg, CPoint(100, 100));
    EXPECT_EQ(dlg->GetSelectedCell(), 0);
    Settle();
    const QImage back = GrabDisplay();
    EXPECT_TRUE(Near(back, 220, 165, kPalette[0]));
    EXPECT_TRUE(Near(back, 660, 495, kPalette[3]));
}

TEST_F(VideoDisplayDlgTest, RightClicksStepTheZoomedPictureSize) {
    owner.live = RECT{13, 28, 653, 508}; // 640 x 480
    ASSERT_TRUE(dlg->Prepare());
    ShowFromWorker(0x0001, 320, 240);
    testing_ui::Click(*dlg, CPoint(100, 100));
    ASSERT_EQ(dlg->GetSelectedCell(), 1);
    struct Step {
        CRect rect;
        int textHeight;
    };
    const Step steps[] = {{{173, 148, 493, 388}, 10}, {{133, 118, 533, 418}, 11}, {{93, 88, 573, 448}, 12},
                          {{53, 58, 613, 478}, 13},   {{13, 28, 653, 508}, 18},   {{173, 148, 493, 388}, 10}};
    for (const Step& s : steps) {
        testing_ui::PressMouse(*dlg, CPoint(20, 20), Qt::RightButton);
        testing_ui::ReleaseMouse(*dlg, CPoint(20, 20), Qt::RightButton);
        EXPECT_EQ(dlg->GetDisplayRect(), s.rect);
        EXPECT_EQ(dlg->GetTextHeight(), s.textHeight);
    }
    Settle();
    const QImage image = GrabDisplay();
    ASSERT_EQ(image.size(), QSize(320, 240));
    EXPECT_TRUE(Near(image, 160, 120, kPalette[0])) << "the picture at its own size";
}

TEST_F(VideoDisplayDlgTest, ASizeChangeRelaysTheCellOutAndShowsTheNewPicture) {
    ShowFromWorker(0x0003, 352, 240);
    const std::vector<BYTE> big = Solid(704, 480, kPalette[7]);
    std::thread decoder([&] { dlg->ShowPicture(big.data(), 704, 480, nullptr, 1, 0x0003, Noon()); });
    decoder.join();
    Settle();
    EXPECT_EQ(dlg->GetPictureSize(1).cx, 704);
    EXPECT_EQ(dlg->GetRecordedSize(1).cx, 704);
    const QImage image = GrabDisplay();
    EXPECT_TRUE(Near(image, 660, 165, kPalette[7]));
    EXPECT_TRUE(Near(image, 220, 165, kPalette[0]));
}

// Cells whose pictures are doubled (narrower than 192) and panorama slots show their own picture
// alone: each fills the part of its cell that its tile shows, and no other cell's picture runs
// into it (a slot's picture is wider than its tile).
TEST_F(VideoDisplayDlgTest, DoubledCellsAndPanoramaSlotsEachShowTheirOwnPicture) {
    ShowFromWorker(0x000F, 176, 144);
    const QImage doubled = GrabDisplay();
    for (int n = 0; n < 4; ++n) {
        const int left = (n % 2) * 440, top = (n / 2) * 330;
        for (const QPoint p : {QPoint(20, 20), QPoint(220, 165), QPoint(420, 310)})
            EXPECT_TRUE(Near(doubled, left + p.x(), top + p.y(), kPalette[n])) << "cell " << n;
    }

    CVideoDisplayDlg::SetOverlayMode(2);
    dlg->SetPackedMode(true);
    dlg->SetPlaybackDivision(4);
    for (int n = 0; n < 4; ++n) {
        const std::vector<BYTE> p = Solid(352, 240, kPalette[8 + n]);
        std::thread player([&] { dlg->ShowPicture(p.data(), 352, 240, nullptr, 0, 0x000F, Noon()); });
        player.join();
        Settle();
    }
    const QImage panorama = GrabDisplay();
    CVideoDisplayDlg::SetOverlayMode(1);
    for (int n = 0; n < 4; ++n) {
        const int left = (n % 2) * 440, top = (n / 2) * 330;
        EXPECT_TRUE(Near(panorama, left + 220, top + 165, kPalette[8 + n])) << "slot " << n;
        // The tile shifts a 352-wide picture 10 of its 340 columns right: the cell's left edge is
        // background, not the slot before it.
        EXPECT_TRUE(Near(panorama, left + 3, top + 165, Rgb{0, 0, 0})) << "slot " << n;
    }
}

class VideoDisplayPtzTest : public VideoDisplayDlgTest {
protected:
    void SetUp() override {
        VideoDisplayDlgTest::SetUp();
        ShowFromWorker(0x0007, 352, 240);
        testing_ui::Click(*dlg, CPoint(100, 500)); // camera 2, the dome
        ASSERT_EQ(dlg->GetSelectedCell(), 3);
        ASSERT_TRUE(dlg->IsPtzCell(2));
        testing_ui::AdvanceTime(1000); // past any stop a click left
        owner.dome.Take();
    }
};

TEST_F(VideoDisplayPtzTest, HoldingTheButtonAt700By100MovesRightAndUpAtFullSpeed) {
    using P = std::array<int, 3>;
    testing_ui::PressMouse(*dlg, CPoint(700, 100));
    EXPECT_TRUE(owner.dome.Take().empty()) << "nothing before the first tick";
    testing_ui::AdvanceTime(10);
    EXPECT_EQ(owner.dome.Take(), (std::vector<P>{{14, 255, 255}, {1, 1, 0}, {1, 4, 0}}));
    testing_ui::AdvanceTime(10);
    EXPECT_EQ(owner.dome.Take(), (std::vector<P>{{14, 255, 255}, {1, 1, 0}, {1, 4, 0}}));
    EXPECT_EQ(owner.dome.cells.back(), 3) << "the zoomed cell's number";
    // In the centre box: no speed, the centre zone stops.
    testing_ui::MoveMouse(*dlg, CPoint(400, 330));
    testing_ui::AdvanceTime(10);
    EXPECT_EQ(owner.dome.Take(), (std::vector<P>{{1, 0, 0}}));

    testing_ui::ReleaseMouse(*dlg, CPoint(400, 330));
    testing_ui::AdvanceTime(10);
    EXPECT_EQ(owner.dome.Take(), (std::vector<P>{{1, 0, 0}})) << "stop on release";
    testing_ui::AdvanceTime(190);
    EXPECT_TRUE(owner.dome.Take().empty());
    testing_ui::AdvanceTime(10);
    EXPECT_EQ(owner.dome.Take(), (std::vector<P>{{1, 0, 0}})) << "and again 200 ms later";
    testing_ui::AdvanceTime(1000);
    EXPECT_TRUE(owner.dome.Take().empty());
}

TEST_F(VideoDisplayPtzTest, APressWithin40MsOfTheLastIsIgnored) {
    using P = std::array<int, 3>;
    testing_ui::PressMouse(*dlg, CPoint(100, 300));
    testing_ui::ReleaseMouse(*dlg, CPoint(100, 300));
    testing_ui::AdvanceTime(10); // the release's stop
    owner.dome.Take();
    testing_ui::AdvanceTime(20);
    testing_ui::PressMouse(*dlg, CPoint(100, 300)); // 30 ms after the first press
    testing_ui::AdvanceTime(10);
    EXPECT_TRUE(owner.dome.Take().empty()) << "no PTZ started";
    testing_ui::ReleaseMouse(*dlg, CPoint(100, 300));
    testing_ui::AdvanceTime(200);
    owner.dome.Take();
    testing_ui::PressMouse(*dlg, CPoint(100, 300));
    testing_ui::AdvanceTime(10);
    EXPECT_EQ(owner.dome.Take(), (std::vector<P>{{14, 255, 255}, {1, 2, 0}}));
    testing_ui::ReleaseMouse(*dlg, CPoint(100, 300));
}

TEST_F(VideoDisplayPtzTest, AWheelTurnSendsEightZoomPacketsAndAStopTwoSecondsLater) {
    using P = std::array<int, 3>;
    dlg->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(static_cast<unsigned short>(-120))),
                     MAKELPARAM(400, 300));
    EXPECT_EQ(owner.dome.Take(), std::vector<P>(8, P{1, 16, 0}));
    dlg->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(400, 300));
    EXPECT_EQ(owner.dome.Take(), std::vector<P>(8, P{1, 32, 0}));
    testing_ui::AdvanceTime(2000);
    EXPECT_EQ(owner.dome.Take(), (std::vector<P>{{1, 0, 0}}));
    // Without the PTZ right the wheel does nothing.
    owner.rights = 0x04;
    dlg->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(400, 300));
    EXPECT_TRUE(owner.dome.Take().empty());
}

TEST_F(VideoDisplayDlgTest, ADoubleClickInPlaybackWaitsBehindTheWorkerAndSelectsOnTheUiThread) {
    ShowFromWorker(0x0003, 352, 240);
    owner.playback = true;
    owner.status = 1;
    dlg->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 100));
    ASSERT_EQ(ui::WaitPumping(owner.restored, 5000), plat::kWaitObject0);
    EXPECT_EQ(dlg->GetSelectedCell(), 1);
    EXPECT_EQ(owner.statusSet, (std::vector<int>{6, 1})) << "stopped, then the status restored";
    EXPECT_TRUE(dlg->IsWindowEnabled());
}

TEST_F(VideoDisplayDlgTest, ThePlaybackThatNeverStopsGivesUpAfterTenSecondsWithoutSelecting) {
    ShowFromWorker(0x0003, 352, 240);
    owner.playback = true;
    owner.stopsAtOnce = false;
    owner.status = 1;
    dlg->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 100));
    EXPECT_FALSE(dlg->IsWindowEnabled());
    testing_ui::AdvanceTime(9990);
    testing_ui::ProcessEvents();
    EXPECT_EQ(owner.statusSet, (std::vector<int>{6}));
    testing_ui::AdvanceTime(20);
    ASSERT_EQ(ui::WaitPumping(owner.restored, 5000), plat::kWaitObject0);
    EXPECT_EQ(owner.statusSet, (std::vector<int>{6, 1}));
    EXPECT_EQ(dlg->GetSelectedCell(), 0);
    EXPECT_TRUE(dlg->IsWindowEnabled());
}

TEST_F(VideoDisplayDlgTest, CommitImageAdjustKeepsTheAdjustedLookOfTheZoomedCell) {
    ShowFromWorker(0x0003, 320, 240);
    const std::vector<BYTE> original = dlg->GetCellPicture(1);
    EXPECT_FALSE(dlg->ApplyImageAdjust(kAdjustBrightUp)) << "nothing zoomed";
    testing_ui::Click(*dlg, CPoint(660, 100));
    ASSERT_EQ(dlg->GetSelectedCell(), 2);
    ASSERT_TRUE(dlg->ApplyImageAdjust(kAdjustBrightUp));
    ASSERT_TRUE(dlg->ApplyImageAdjust(kAdjustBrightUp));
    const std::vector<BYTE> adjusted = dlg->GetCellPicture(1);
    ASSERT_NE(adjusted, original);
    EXPECT_EQ(dlg->GetAdjustValues(1).brightness, 4);
    ASSERT_TRUE(dlg->CommitImageAdjust());
    EXPECT_EQ(dlg->GetCellPicture(1), adjusted);
    EXPECT_TRUE(dlg->ApplyImageAdjust(kAdjustRestore));
    EXPECT_EQ(dlg->GetCellPicture(1), adjusted) << "the older picture does not come back";
    EXPECT_FALSE(dlg->CommitImageAdjust()) << "nothing adjusted since";
    // Each cell keeps its own: cell 0 was never adjusted.
    EXPECT_EQ(dlg->GetAdjustValues(0).brightness, 0);
}

TEST_F(VideoDisplayDlgTest, TheBrightnessLevelLightensTheZoomedCellsPictureInSteps) {
    // Camera 8's grey (luma 119) alone: its cell is the first of four.
    ShowFromWorker(0x0100, 320, 240);
    const std::vector<BYTE> original = dlg->GetCellPicture(8);
    const QPoint centre(220, 165);
    ASSERT_TRUE(Near(GrabDisplay(), centre.x(), centre.y(), kPalette[8]));
    // Nothing zoomed: the level is kept, no picture changes.
    dlg->SetBrightnessLevel(110);
    Settle();
    EXPECT_TRUE(Near(GrabDisplay(), centre.x(), centre.y(), kPalette[8]));

    testing_ui::Click(*dlg, CPoint(centre.x(), centre.y()));
    ASSERT_EQ(dlg->GetSelectedCell(), 9);
    // Each level moves the luma by 40 a step (the grey's 119 to 159, 199, 79, 39).
    const struct {
        int level;
        int grey;
    } steps[] = {{105, 166}, {110, 213}, {200, 213}, {100, 120}, {95, 73}, {90, 27}, {50, 27}, {103, 120}};
    for (const auto& step : steps) {
        dlg->SetBrightnessLevel(step.level);
        Settle();
        const QImage image = GrabDisplay();
        EXPECT_TRUE(Near(image, 440, 330, {step.grey, step.grey, step.grey})) << "level " << step.level;
        EXPECT_TRUE(Near(image, 100, 500, {step.grey, step.grey, step.grey})) << "level " << step.level;
    }
    EXPECT_EQ(dlg->GetCellPicture(8), original) << "the cell keeps its picture for saving and printing";
}

TEST_F(VideoDisplayDlgTest, TheSmoothSharpLevelSoftensOrSharpensTheZoomedCellsEdgesAndNothingElse) {
    // Camera 8 alone, grey bands of luma 80 and 170, 16 pixels each.
    const std::vector<BYTE> bands = Bands(320, 240, 80, 170, 16);
    dlg->SetLiveDivision(videodisplay::DivisionForCount(1));
    std::thread decoder([&] {
        dlg->SetCurrentSite(0, 8);
        dlg->ShowPicture(bands.data(), 320, 240, nullptr, 8, 0x0100, Noon());
    });
    decoder.join();
    Settle();
    testing_ui::Click(*dlg, CPoint(220, 165));
    ASSERT_EQ(dlg->GetSelectedCell(), 9);
    Settle();
    const Profile plain = ProfileAcross(GrabDisplay(), 330);
    ASSERT_GT(plain.maximum - plain.minimum, 70) << "the bands are shown";

    std::map<int, Profile> at;
    for (const int level : {95, 90, 50, 105, 110, 200, 100}) {
        dlg->SetSmoothSharp(level);
        Settle();
        const QImage image = GrabDisplay();
        at[level] = ProfileAcross(image, 330);
        // Neither brighter nor darker, and still grey.
        EXPECT_NEAR(at[level].mean, plain.mean, 3.0) << "level " << level;
        EXPECT_LE(at[level].colourCast, 8) << "level " << level;
    }
    // Smoothing softens the edges step by step, sharpening steepens them step by step; the level
    // stops at two steps each way.
    EXPECT_LT(at[90].edgeEnergy, at[95].edgeEnergy);
    EXPECT_LT(at[95].edgeEnergy, plain.edgeEnergy);
    EXPECT_GT(at[105].edgeEnergy, plain.edgeEnergy);
    EXPECT_GT(at[110].edgeEnergy, at[105].edgeEnergy);
    EXPECT_EQ(at[50].values, at[90].values);
    EXPECT_EQ(at[200].values, at[110].values);
    // A smoothed band never leaves the range it had; a sharpened edge overshoots on both sides.
    EXPECT_GE(at[90].minimum, plain.minimum);
    EXPECT_LE(at[90].maximum, plain.maximum);
    EXPECT_GT(at[110].maximum, plain.maximum + 15);
    EXPECT_LT(at[110].minimum, plain.minimum - 15);
    // Back at 100 the picture is as it came.
    EXPECT_EQ(at[100].values, plain.values);
    EXPECT_EQ(dlg->GetCellPicture(8), bands) << "the cell keeps its picture for saving and printing";

    // The copy for saving and printing is the picture as shown.
    dlg->SetSmoothSharp(110);
    SIZE size{};
    const BYTE* cut = dlg->CopyCellImage(8, &size, nullptr, TRUE);
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(size.cx % 2, 0);
    const std::vector<BYTE> sharpened(cut, cut + static_cast<size_t>(size.cx) * size.cy * 2);
    const BYTE* plainCut = dlg->CopyCellImage(8, &size, nullptr, FALSE);
    ASSERT_NE(plainCut, nullptr);
    const std::vector<BYTE> unadjusted(plainCut, plainCut + sharpened.size());
    EXPECT_NE(sharpened, unadjusted);
    EXPECT_GT(*std::max_element(sharpened.begin(), sharpened.end()), 175);
}

TEST_F(VideoDisplayDlgTest, TheOverlayErrorIsToldAndTheWindowStaysHidden) {
    dlg.reset();
    ResetOverlayForTests();
    SetOverlaySupportForTests(false);
    prompter.AnswerMessageBox(IDOK);
    dlg = std::make_unique<CVideoDisplayDlg>(owner.DisplayOwners(), owner);
    ASSERT_TRUE(dlg->Create());
    EXPECT_FALSE(dlg->Prepare());
    EXPECT_FALSE(dlg->IsShownState());
    SetOverlaySupportForTests(true);
}
