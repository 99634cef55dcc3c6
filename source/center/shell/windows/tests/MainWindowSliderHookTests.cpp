// The search layout's sliders reaching the live view's own display window: the smooth/sharp
// presses and drag soften or sharpen the zoomed playback cell's picture, and the picture-size slider reads
// the cell's picture size from the display window (a wide picture is not zoomed).
#include "MainWindowHandlersFixture.h"

#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace skin_test {
namespace {

// The default skin's smooth/sharp and picture-size sliders.
constexpr int kSliderX = 676, kSharpY = 665, kSizeY = 708, kSliderWidth = 198;

// One step of a knob: an eighth of the slider in the skinned window.
constexpr int kStep = kSliderWidth / 8;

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

// A grey YUY2 picture of luma y.
std::vector<BYTE> Grey(int w, int h, BYTE y) {
    std::vector<BYTE> p(static_cast<size_t>(w) * h * 2);
    for (size_t i = 0; i < p.size(); i += 2) {
        p[i] = y;
        p[i + 1] = 128;
    }
    return p;
}

class SliderDisplayDlg : public HookedDlg {
public:
    // The sliders' state, read and set as the window's own.
    uint8_t& m_bSharpDrag = Sliders().m_bSharpDrag;
    CPoint& m_ptPicture = Sliders().m_ptPicture;
    CPoint& m_ptSharpKnob = Sliders().m_ptSharpKnob;
    CPoint& m_ptSizeKnob = Sliders().m_ptSizeKnob;
};

class SliderDisplayTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ResetOverlayForTests();
        // The search layout's pictures are playback pictures: the display window lies over the
        // search area, beside the sliders.
        CVideoDisplayDlg::SetOverlayMode(2);
        win = std::make_unique<SliderDisplayDlg>();
        ASSERT_TRUE(win->Create());
        win->ShowWindow(SW_SHOW);
        win->ShowSearchLayout(TRUE);
        win->SendMessage(WM_VIEWER_CELL_SELECTED, 0, 0);
        win->m_ptPicture = CPoint(214, 199);
        win->m_sizePicture = CSize(360, 240);
        testing_ui::ProcessEvents();
        auto* single = dynamic_cast<CSingleWindowDisplay*>(win->GetLiveView().Viewers().GetDisplay());
        ASSERT_NE(single, nullptr) << "single-window mode makes the display window";
        display = &single->Window();
    }
    void TearDown() override {
        if (win && win->m_hWnd)
            win->DestroyWindow();
        win.reset();
        CVideoDisplayDlg::SetOverlayMode(1);
        MainWindowTest::TearDown();
    }
    // The display window shows camera 2's picture zoomed, the playback cell.
    void ShowZoomed(int width, int height, BYTE luma) {
        ShowZoomed(width, height, Grey(width, height, luma));
    }
    void ShowZoomed(int width, int height, const std::vector<BYTE>& picture) {
        ASSERT_TRUE(display->Prepare());
        SYSTEMTIME time{};
        display->ShowPicture(picture.data(), width, height, nullptr, 2, 0x0004, time, false);
        Settle();
        display->ConfigureOverlay(3);
        ASSERT_EQ(display->GetSelectedCell(), 3);
        g_nPlaybackCell = 2;
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i)
            testing_ui::ProcessEvents();
        ASSERT_TRUE(display->Surface().WaitConverted(600000));
        testing_ui::AdvanceTime(20);
        testing_ui::ProcessEvents();
    }
    int GreyAtCentre() {
        const QImage image = testing_ui::Grab(*display).convertToFormat(QImage::Format_RGB32);
        return qGreen(image.pixel(image.width() / 2, image.height() / 2));
    }
    // The display's middle row: its green values, range, mean and the sum of squared steps
    // between neighbours (falls as edges soften, grows as they steepen).
    struct Row {
        std::vector<int> values;
        int minimum = 255, maximum = 0;
        double mean = 0, edgeEnergy = 0;
    };
    Row MiddleRow() {
        const QImage image = testing_ui::Grab(*display).convertToFormat(QImage::Format_RGB32);
        Row r;
        for (int x = 20; x < image.width() - 20; ++x) {
            const int g = qGreen(image.pixel(x, image.height() / 2));
            r.values.push_back(g);
            r.minimum = std::min(r.minimum, g);
            r.maximum = std::max(r.maximum, g);
            r.mean += g;
        }
        r.mean /= static_cast<double>(std::max<size_t>(r.values.size(), 1));
        for (size_t i = 1; i < r.values.size(); ++i)
            r.edgeEnergy +=
                static_cast<double>(r.values[i] - r.values[i - 1]) * (r.values[i] - r.values[i - 1]);
        return r;
    }
    void Click(int x, int y) {
        testing_ui::Click(*win, CPoint(x, y));
        testing_ui::ProcessEvents();
    }

    std::unique_ptr<SliderDisplayDlg> win;
    CVideoDisplayDlg* display = nullptr;
};

TEST_F(SliderDisplayTest, SmoothSharpPressesAndADragSoftenOrSharpenTheZoomedPlaybackPicture) {
    ShowZoomed(320, 240, Bands(320, 240, 80, 170, 16));
    const Row plain = MiddleRow();
    ASSERT_GT(plain.maximum - plain.minimum, 70) << "the bands are shown";
    const int rest = kSliderX + kSliderWidth / 2;
    // A press left of the knob: smoother, the edges softer, the picture no darker.
    Click(kSliderX + 2, kSharpY + 7);
    Settle();
    EXPECT_EQ(win->m_nSharpLevel, 95);
    const Row smoothed = MiddleRow();
    EXPECT_LT(smoothed.edgeEnergy, plain.edgeEnergy);
    EXPECT_NEAR(smoothed.mean, plain.mean, 3.0);
    // Back to neutral, then the knob dragged right: it follows the pointer in steps, each one
    // sharper, until the button is let go.
    Click(kSliderX + kSliderWidth - 4, kSharpY + 7);
    Settle();
    ASSERT_EQ(win->m_nSharpLevel, 100);
    EXPECT_EQ(MiddleRow().values, plain.values);
    const LONG knob = win->m_ptSharpKnob.x;
    ASSERT_EQ(knob, rest);
    testing_ui::PressMouse(*win, CPoint(knob + 5, kSharpY + 5));
    testing_ui::ProcessEvents();
    EXPECT_TRUE(win->m_bSharpDrag);
    testing_ui::MoveMouse(*win, CPoint(knob + kStep + 6, kSharpY + 5));
    testing_ui::ProcessEvents();
    EXPECT_EQ(win->m_ptSharpKnob.x, knob + 2 * kStep);
    EXPECT_EQ(win->m_nSharpLevel, 105);
    testing_ui::MoveMouse(*win, CPoint(kSliderX + kSliderWidth + 30, kSharpY + 30)); // kept inside
    testing_ui::ProcessEvents();
    EXPECT_EQ(win->m_nSharpLevel, 110);
    testing_ui::ReleaseMouse(*win, CPoint(kSliderX + kSliderWidth + 30, kSharpY + 30));
    testing_ui::ProcessEvents();
    EXPECT_FALSE(win->m_bSharpDrag);
    Settle();
    const Row sharpened = MiddleRow();
    EXPECT_GT(sharpened.edgeEnergy, plain.edgeEnergy);
    EXPECT_GT(sharpened.maximum, plain.maximum + 15) << "a sharpened edge overshoots";
    EXPECT_LT(sharpened.minimum, plain.minimum - 15);
    EXPECT_NEAR(sharpened.mean, plain.mean, 3.0);
    // After the release the pointer moves the knob no more.
    const LONG after = win->m_ptSharpKnob.x;
    testing_ui::MoveMouse(*win, CPoint(kSliderX + 2, kSharpY + 5));
    testing_ui::ProcessEvents();
    EXPECT_EQ(win->m_ptSharpKnob.x, after);
    EXPECT_EQ(win->m_nSharpLevel, 110);
}

TEST_F(SliderDisplayTest, ThePictureSizeSliderReadsTheCellsPictureSizeFromTheDisplayWindow) {
    // A 704-wide picture is not zoomed: the press changes nothing.
    ShowZoomed(704, 480, 119);
    const LONG knob = win->m_ptSizeKnob.x;
    Click(kSliderX + 100, kSizeY + 7);
    EXPECT_EQ(win->m_ptSizeKnob.x, knob);
    EXPECT_EQ(win->m_sizePicture, CSize(360, 240));
    EXPECT_TRUE(win->shownAlone.empty());
    // A 320-wide one grows by 80 x 60 a press, shown in the playback cell.
    ShowZoomed(320, 240, 119);
    Click(kSliderX + 100, kSizeY + 7);
    EXPECT_GT(win->m_ptSizeKnob.x, knob);
    EXPECT_EQ(win->m_sizePicture, CSize(440, 300));
    ASSERT_EQ(win->shownAlone.size(), 1u);
    EXPECT_EQ(win->shownAlone.back().first, 2);
}

} // namespace
} // namespace skin_test
