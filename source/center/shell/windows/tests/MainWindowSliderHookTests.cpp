// The search layout's sliders reaching the live view's own display window: the smooth/sharp
// level filters the zoomed playback cell's picture again, and the picture-size slider reads the
// cell's picture size from the display window (a wide picture is not zoomed).
#include "MainWindowHandlersFixture.h"

#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"

#include <QImage>

#include <cstdlib>
#include <vector>

namespace skin_test {
namespace {

// The default skin's smooth/sharp and picture-size sliders.
constexpr int kSliderX = 676, kSharpY = 665, kSizeY = 708, kSliderWidth = 198;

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
    using CDizudeDlg::m_ptPicture;
    using CDizudeDlg::m_ptSizeKnob;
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
        ASSERT_TRUE(display->Prepare());
        const std::vector<BYTE> picture = Grey(width, height, luma);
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
    void Click(int x, int y) {
        testing_ui::Click(*win, CPoint(x, y));
        testing_ui::ProcessEvents();
    }

    std::unique_ptr<SliderDisplayDlg> win;
    CVideoDisplayDlg* display = nullptr;
};

TEST_F(SliderDisplayTest, SmoothSharpPressesFilterTheZoomedPlaybackPictureAgain) {
    ShowZoomed(320, 240, 119); // grey 120 on the screen
    EXPECT_NEAR(GreyAtCentre(), 120, 12);
    const int rest = kSliderX + kSliderWidth / 2;
    // Two presses right of the knob: 110, the picture two steps brighter.
    Click(rest + 40, kSharpY + 7);
    Settle();
    EXPECT_EQ(win->m_nSharpLevel, 105);
    EXPECT_NEAR(GreyAtCentre(), 166, 12);
    Click(kSliderX + kSliderWidth - 4, kSharpY + 7);
    Settle();
    EXPECT_EQ(win->m_nSharpLevel, 110);
    EXPECT_NEAR(GreyAtCentre(), 213, 12);
    // Four presses left: 90, two steps darker than the picture.
    for (int i = 0; i < 4; ++i)
        Click(kSliderX + 2, kSharpY + 7);
    Settle();
    EXPECT_EQ(win->m_nSharpLevel, 90);
    EXPECT_NEAR(GreyAtCentre(), 27, 12);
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
