// The search layout's sliders alone, with a window that records what it is asked: a press with no
// playback cell goes nowhere; in popup mode a press on the smooth/sharp knob takes the mouse, a
// drag steps the knob once the pointer is a step away (as a press of the window's handler) and the
// release lets the mouse go.
#include "platform/ui/Messages.h"
#include "source/center/liveview/windows/MainLiveCalls.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/shell/windows/MainSliders.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The popup frame as the sliders reach it: the selected cell and the levels it is given.
class RecordingLiveCalls : public CMainLiveCalls {
public:
    int PopupFrameSelectedCell() override { return selected; }
    void PopupFrameSetCellAdjustLevel(int cell, int level) override { levels.emplace_back(cell, level); }
    void PopupFrameRedraw() override { ++redraws; }
    void DisplaySetSmoothSharp(int) override { ++displayLevels; }

    int selected = -1;
    std::vector<std::pair<int, int>> levels;
    int redraws = 0;
    int displayLevels = 0;
};

class RecordingWindow : public CMainSliders::Window {
public:
    void ArmTimer(UINT_PTR, uint32_t) override {}
    void StopTimer(UINT_PTR) override {}
    void RunCommand(int) override {}
    SiteHandle CurrentSite() override { return {}; }
    bool MakeSiteCurrent(int) override { return false; }
    bool IsPopupMode() override { return true; }
    bool IsSkinned() override { return true; }
    bool IsPlaybackHeld() override { return false; }
    int EnlargedPlaybackCell() override { return -1; }
    CViewerCalls& LiveCalls() override { return live; }
    void Invalidate(const CRect& rect) override { invalidated.push_back(rect); }
    void CaptureMouse(bool capture) override { captures.push_back(capture); }
    // The window's press handler in the search layout hands the press to the sliders.
    void PressAt(UINT, CPoint point) override {
        ++presses;
        if (sliders)
            sliders->OnPress(point);
    }

    RecordingLiveCalls live;
    CMainSliders* sliders = nullptr;
    std::vector<CRect> invalidated;
    std::vector<bool> captures;
    int presses = 0;
};

// The default skin's sliders for the case, put back after it.
class DefaultSkin {
public:
    DefaultSkin() : m_saved(g_pSkinInfo) { g_pSkinInfo = &m_skin; }
    ~DefaultSkin() { g_pSkinInfo = m_saved; }

private:
    CSkinInfoDefault m_skin;
    CSkinInfo* m_saved;
};

constexpr int kSliderX = 676, kSharpY = 665, kStep = 198 / 8;

} // namespace

TEST(MainSliders, APressWithoutAPlaybackCellGoesNowhere) {
    DefaultSkin skin;
    RecordingWindow window;
    CMainSliders sliders(window);
    EXPECT_FALSE(sliders.OnPress(CPoint(kSliderX + 100, kSharpY + 7)));
    EXPECT_EQ(sliders.m_nSharpLevel, 100);
    EXPECT_TRUE(window.live.levels.empty());
    EXPECT_TRUE(window.invalidated.empty());
}

TEST(MainSliders, APopupDragStepsTheKnobPastAStepAndTheReleaseLetsTheMouseGo) {
    DefaultSkin skin;
    RecordingWindow window;
    CMainSliders sliders(window);
    window.sliders = &sliders;
    window.live.selected = 3;
    ASSERT_EQ(sliders.m_ptSharpKnob.x, kSliderX);
    // On the knob: a drag starts with the mouse taken, and the frame's cell gets the level.
    EXPECT_TRUE(sliders.OnPress(CPoint(kSliderX + 5, kSharpY + 5)));
    EXPECT_TRUE(sliders.m_bSharpDrag);
    EXPECT_EQ(window.captures, std::vector<bool>{true});
    EXPECT_EQ(window.live.levels, (std::vector<std::pair<int, int>>{{3, 100}}));
    EXPECT_EQ(window.live.redraws, 1);
    // Less than a step away the knob stays; beyond it one press runs toward the pointer, kept inside
    // the slider.
    EXPECT_TRUE(sliders.OnMove(MK_LBUTTON, CPoint(kSliderX + kStep, kSharpY + 5)));
    EXPECT_EQ(window.presses, 0);
    EXPECT_TRUE(sliders.OnMove(MK_LBUTTON, CPoint(kSliderX + kStep + 2, kSharpY + 40)));
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(sliders.m_ptSharpKnob.x, kSliderX + 2 * kStep);
    EXPECT_EQ(sliders.m_nSharpLevel, 105);
    EXPECT_EQ(window.live.levels.back(), (std::pair<int, int>{3, 105}));
    sliders.OnRelease();
    EXPECT_FALSE(sliders.m_bSharpDrag);
    EXPECT_EQ(window.captures, (std::vector<bool>{true, false}));
    EXPECT_EQ(window.live.displayLevels, 0) << "popup mode leaves the display window";
}
