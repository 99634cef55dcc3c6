// The search layout's smooth/sharp and picture-size sliders, worked with the mouse on the skinned
// main window: presses step the knobs (the grabbed window shows them moved), the level and the
// playback picture reach the display window or the popup frame, a knob drag follows the pointer
// in steps in popup mode, and presses do nothing without a playback cell or on a wide picture.
#include "MainWindowHandlersFixture.h"

#include <vector>

namespace skin_test {
namespace {

// The default skin's sliders and knob.
constexpr int kSliderX = 676, kSharpY = 665, kSizeY = 708, kSliderWidth = 198, kKnob = 14;
constexpr int kStep = kSliderWidth / 8; // the skinned window's knob step
constexpr POINT kSharpKnobCell{316, 329}, kSizeKnobCell{331, 329};

class SliderDlg : public HookedDlg {
public:
    // The sliders' state, read and set as the window's own.
    uint8_t& m_bSharpDrag = Sliders().m_bSharpDrag;
    uint8_t& m_bSizeDrag = Sliders().m_bSizeDrag;
    CPoint& m_ptPicture = Sliders().m_ptPicture;
    CPoint& m_ptSharpKnob = Sliders().m_ptSharpKnob;
    CPoint& m_ptSizeKnob = Sliders().m_ptSizeKnob;

    std::vector<int> displayLevels;
    std::vector<std::pair<int, int>> popupLevels;
    std::vector<bool> popupZooms;
    int redraws = 0;
    int popupRedraws = 0;
    CSize imageSize{352, 288};
    int popupSelected = -1;

protected:
    void DisplaySetSmoothSharp(int level) override { displayLevels.push_back(level); }
    CSize DisplayCellImageSize(int) override { return imageSize; }
    void PopupFrameSetCellAdjustLevel(int cell, int level) override { popupLevels.push_back({cell, level}); }
    CSize PopupFrameCellImageSize(int) override { return imageSize; }
    void PopupFrameZoomSelectedCell(bool in) override { popupZooms.push_back(in); }
    void PopupFrameRedraw() override { ++popupRedraws; }
    int PopupFrameSelectedCell() override { return popupSelected; }
    void ViewerRedrawAll() override { ++redraws; }
};

class SliderTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        win = std::make_unique<SliderDlg>();
        ASSERT_TRUE(win->Create());
        win->ShowWindow(SW_SHOW);
        win->ShowSearchLayout(TRUE);
        // A playback cell was chosen: the knobs are at rest and the picture is centred.
        win->SendMessage(WM_VIEWER_CELL_SELECTED, 0, 0);
        win->m_ptPicture = CPoint(214, 199);
        win->m_sizePicture = CSize(360, 240);
        g_nPlaybackCell = 2;
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        if (win && win->m_hWnd)
            win->DestroyWindow();
        win.reset();
        MainWindowTest::TearDown();
    }
    void Click(int x, int y) {
        testing_ui::Click(*win, CPoint(x, y));
        testing_ui::ProcessEvents();
    }
    // The grabbed window shows the knob's picture (its cell of the button bitmap) at knob.
    ::testing::AssertionResult KnobShownAt(POINT knob, POINT cell) {
        const QImage image = testing_ui::Grab(*win).convertToFormat(QImage::Format_RGB32);
        for (int dy = 1; dy < kKnob - 1; dy += 4)
            for (int dx = 1; dx < kKnob - 1; dx += 4) {
                const QRgb got = image.pixel(knob.x + dx, knob.y + dy) & 0xFFFFFF;
                const QRgb want = ButtonPixel(cell.x + dx, cell.y + dy) & 0xFFFFFF;
                if (got != want)
                    return ::testing::AssertionFailure() << "at " << knob.x + dx << "," << knob.y + dy;
            }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<SliderDlg> win;
};

TEST_F(SliderTest, SmoothSharpPressesStepTheKnobAndTheLevelWithin50And200) {
    const int rest = kSliderX + kSliderWidth / 2;
    ASSERT_EQ(win->m_ptSharpKnob.x, rest);
    EXPECT_TRUE(KnobShownAt({rest, kSharpY}, kSharpKnobCell));
    // A press left of the knob: smoother by one step, the knob two knob steps left.
    Click(rest - 20, kSharpY + 7);
    EXPECT_EQ(win->m_nSharpLevel, 95);
    EXPECT_EQ(win->m_ptSharpKnob.x, rest - 2 * kStep);
    EXPECT_EQ(win->displayLevels, std::vector<int>{95});
    EXPECT_TRUE(KnobShownAt({rest - 2 * kStep, kSharpY}, kSharpKnobCell));
    EXPECT_FALSE(KnobShownAt({rest, kSharpY}, kSharpKnobCell)) << "the knob left its old place";
    // From 55 a press gives 50 and the next keeps it; the knob stops at the slider's start.
    win->m_nSharpLevel = 55;
    Click(kSliderX + 2, kSharpY + 7);
    EXPECT_EQ(win->m_nSharpLevel, 50);
    EXPECT_EQ(win->m_ptSharpKnob.x, rest - 4 * kStep);
    Click(kSliderX + 1, kSharpY + 7);
    EXPECT_EQ(win->m_nSharpLevel, 50);
    EXPECT_EQ(win->m_ptSharpKnob.x, kSliderX);
    EXPECT_EQ(win->displayLevels, (std::vector<int>{95, 50, 50}));
    // A click on the knob gives the level again; its release ends the drag the press began.
    Click(kSliderX + 5, kSharpY + 5);
    EXPECT_FALSE(win->m_bSharpDrag);
    EXPECT_EQ(win->displayLevels, (std::vector<int>{95, 50, 50, 50}));
    // Right of the knob: sharper, never beyond 200.
    win->m_nSharpLevel = 200;
    Click(kSliderX + 150, kSharpY + 7);
    EXPECT_EQ(win->m_nSharpLevel, 200);
    EXPECT_EQ(win->m_ptSharpKnob.x, kSliderX + 2 * kStep);
    EXPECT_TRUE(KnobShownAt({kSliderX + 2 * kStep, kSharpY}, kSharpKnobCell));
    EXPECT_TRUE(win->popupLevels.empty());
}

TEST_F(SliderTest, SizePressesZoomThePlaybackPictureAboutTheSearchAreasCentre) {
    // Right of the knob: larger by 80 x 60 (a 352-wide picture), shown in the playback cell.
    Click(kSliderX + 100, kSizeY + 7);
    EXPECT_EQ(win->m_ptSizeKnob.x, kSliderX + 2 * kStep);
    EXPECT_EQ(win->m_sizePicture, CSize(440, 300));
    EXPECT_EQ(win->m_ptPicture, CPoint(174, 169));
    ASSERT_EQ(win->shownAlone.size(), 1u);
    EXPECT_EQ(win->shownAlone.back().first, 2);
    EXPECT_EQ(win->shownAlone.back().second, CRect(174, 169, 614, 469));
    EXPECT_EQ(win->redraws, 1);
    EXPECT_TRUE(KnobShownAt({kSliderX + 2 * kStep, kSizeY}, kSizeKnobCell));
    EXPECT_FALSE(KnobShownAt({kSliderX, kSizeY}, kSizeKnobCell));
    // Left of the knob: back to 360 x 240 about the centre.
    Click(kSliderX + 2, kSizeY + 7);
    EXPECT_EQ(win->m_ptSizeKnob.x, kSliderX);
    EXPECT_EQ(win->m_sizePicture, CSize(360, 240));
    EXPECT_EQ(win->m_ptPicture, CPoint(214, 199));
    EXPECT_EQ(win->shownAlone.back().second, CRect(214, 199, 574, 439));
    EXPECT_EQ(win->redraws, 2);
    // A press on the knob starts a drag that the single window's picture follows only at the
    // release.
    testing_ui::PressMouse(*win, CPoint(kSliderX + 2, kSizeY + 7));
    testing_ui::ProcessEvents();
    EXPECT_TRUE(win->m_bSizeDrag);
    testing_ui::MoveMouse(*win, CPoint(kSliderX + 150, kSizeY + 7));
    testing_ui::ProcessEvents();
    EXPECT_EQ(win->m_ptSizeKnob.x, kSliderX);
    EXPECT_EQ(win->shownAlone.size(), 2u);
    testing_ui::ReleaseMouse(*win, CPoint(kSliderX + 150, kSizeY + 7));
    testing_ui::ProcessEvents();
    EXPECT_FALSE(win->m_bSizeDrag);
    ASSERT_EQ(win->shownAlone.size(), 3u);
    EXPECT_EQ(win->shownAlone.back().second, CRect(214, 199, 574, 439));
    EXPECT_TRUE(win->popupZooms.empty());
}

TEST_F(SliderTest, NoPlaybackCellOrAWidePictureLeavesEverythingAsItWas) {
    struct Case {
        const char* what;
        int cell;
        CSize image;
        bool sharpMoves;
    };
    const Case cases[] = {
        {"no playback cell", -1, CSize(352, 288), false},
        {"a picture wider than 584", 2, CSize(640, 480), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_nPlaybackCell = c.cell;
        win->imageSize = c.image;
        win->SendMessage(WM_VIEWER_CELL_SELECTED, 0, 0);
        win->displayLevels.clear();
        win->shownAlone.clear();
        const CPoint sizeKnob = win->m_ptSizeKnob;
        Click(kSliderX + 100, kSizeY + 7);     // right of the size knob
        Click(sizeKnob.x + 3, sizeKnob.y + 3); // on it
        EXPECT_EQ(win->m_ptSizeKnob, sizeKnob);
        EXPECT_FALSE(win->m_bSizeDrag);
        EXPECT_EQ(win->m_sizePicture, CSize(360, 240));
        EXPECT_TRUE(win->shownAlone.empty());
        Click(kSliderX + 2, kSharpY + 7);
        EXPECT_EQ(win->m_nSharpLevel, c.sharpMoves ? 95 : 100)
            << "only the size slider refuses wide pictures";
        EXPECT_EQ(win->displayLevels.size(), c.sharpMoves ? 1u : 0u);
    }
    // Outside the search layout the sliders are not there.
    g_nPlaybackCell = 2;
    win->imageSize = CSize(352, 288);
    win->ShowSearchLayout(FALSE);
    Click(kSliderX + 100, kSizeY + 7);
    EXPECT_TRUE(win->shownAlone.empty());
}

TEST_F(SliderTest, PopupModeDragsTheKnobsInStepsAndZoomsTheSelectedCell) {
    win->m_ClientConfig.SetRenderMode(1);
    win->popupSelected = 3;
    const int rest = win->m_ptSharpKnob.x;
    // A press on the smooth/sharp knob starts a drag and gives the frame's cell the level.
    testing_ui::PressMouse(*win, CPoint(rest + 5, kSharpY + 5));
    testing_ui::ProcessEvents();
    EXPECT_TRUE(win->m_bSharpDrag);
    EXPECT_EQ(win->popupLevels, (std::vector<std::pair<int, int>>{{3, 100}}));
    EXPECT_EQ(win->popupRedraws, 1);
    // A move less than a step away leaves the knob; beyond a step it steps once toward the pointer.
    testing_ui::MoveMouse(*win, CPoint(rest + kStep, kSharpY + 5));
    testing_ui::ProcessEvents();
    EXPECT_EQ(win->m_ptSharpKnob.x, rest);
    testing_ui::MoveMouse(*win, CPoint(rest + kStep + 2, kSharpY + 40)); // below the slider: kept inside
    testing_ui::ProcessEvents();
    EXPECT_EQ(win->m_ptSharpKnob.x, rest + 2 * kStep);
    EXPECT_EQ(win->m_nSharpLevel, 105);
    EXPECT_EQ(win->popupLevels.back(), (std::pair<int, int>{3, 105}));
    testing_ui::ReleaseMouse(*win, CPoint(rest + kStep + 2, kSharpY + 40));
    testing_ui::ProcessEvents();
    EXPECT_FALSE(win->m_bSharpDrag);
    EXPECT_TRUE(win->displayLevels.empty());

    // The size knob: the drag zooms the frame's selected cell in, a press left of the knob out.
    testing_ui::PressMouse(*win, CPoint(kSliderX + 3, kSizeY + 3));
    testing_ui::ProcessEvents();
    EXPECT_TRUE(win->m_bSizeDrag);
    testing_ui::MoveMouse(*win, CPoint(kSliderX + 120, kSizeY + 5));
    testing_ui::ProcessEvents();
    EXPECT_EQ(win->popupZooms, std::vector<bool>{true});
    EXPECT_EQ(win->m_ptSizeKnob.x, kSliderX + 2 * kStep);
    testing_ui::ReleaseMouse(*win, CPoint(kSliderX + 120, kSizeY + 5));
    testing_ui::ProcessEvents();
    EXPECT_FALSE(win->m_bSizeDrag);
    Click(kSliderX + 2, kSizeY + 7);
    EXPECT_EQ(win->popupZooms, (std::vector<bool>{true, false}));
    EXPECT_EQ(win->m_ptSizeKnob.x, kSliderX);
    EXPECT_TRUE(win->shownAlone.empty()) << "the popup frame zooms its own cell";
}

} // namespace
} // namespace skin_test
