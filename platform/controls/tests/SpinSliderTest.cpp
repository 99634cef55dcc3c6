// The spin control and the image slider: steps within the range with their notifications, a held
// arrow repeating on the window timer, and slider moves told to the parent.
#include "platform/controls/ImageSlider.h"
#include "platform/controls/VSpinCtrl.h"

#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <utility>
#include <vector>

namespace {

class Parent : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> spins;
    std::vector<LPARAM> slides;
    Parent() {
        MapMessage(WM_VSPIN_STEPPED, [this](WPARAM w, LPARAM l) -> LRESULT {
            spins.emplace_back(w, l);
            return 0;
        });
        MapMessage(WM_IMAGESLIDER_MOVED, [this](WPARAM w, LPARAM l) -> LRESULT {
            EXPECT_EQ(w, 1u);
            slides.push_back(l);
            return 0;
        });
    }
};

class SpinSliderTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    }
    Parent parent;
};

TEST_F(SpinSliderTest, SpinnerStepsWithinItsRangeAndRepeatsWhileHeld) {
    CVSpinCtrl spin;
    ASSERT_TRUE(spin.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1683));
    const tagSPINSTYLE style{-450, 450, 0, 10, CVRect::At(20, 10, 45, 21), CVRect(), 0, 2};
    const tagSPINBUTTON up{CVRect::At(0, 0, 11, 10), CPoint(34, 0), 65, 200, "Deskew"};
    const tagSPINBUTTON down{CVRect::At(22, 0, 11, 10), CPoint(34, 11), 65, 200, "Deskew"};
    ASSERT_TRUE(spin.InitControl(style, nullptr, up, down));
    CRect r;
    spin.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(20, 10, 65, 31));

    testing_ui::PressMouse(*spin.GetArrow(VSPIN_DOWN), CPoint(3, 3));
    ASSERT_EQ(parent.spins.size(), 1u);
    EXPECT_EQ(LOWORD(parent.spins[0].first), VSPIN_DOWN);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(parent.spins[0].first)), -10);
    EXPECT_EQ(parent.spins[0].second, 1683);
    testing_ui::AdvanceTime(450); // two repeats of 200 ms
    testing_ui::ReleaseMouse(*spin.GetArrow(VSPIN_DOWN), CPoint(3, 3));
    testing_ui::AdvanceTime(1000);
    EXPECT_EQ(parent.spins.size(), 3u);
    EXPECT_EQ(spin.GetValue(), -30);

    // At the top the value stays, and the step is still told.
    spin.SetValue(450);
    spin.Step(VSPIN_UP);
    EXPECT_EQ(spin.GetValue(), 450);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(parent.spins.back().first)), 450);

    // A second InitControl returns to the default and keeps the arrows.
    CExtButton* arrow = spin.GetArrow(VSPIN_UP);
    ASSERT_TRUE(spin.InitControl(style, nullptr, up, down));
    EXPECT_EQ(spin.GetValue(), 0);
    EXPECT_EQ(spin.GetArrow(VSPIN_UP), arrow);

    // A disabled spinner does not step.
    const size_t before = parent.spins.size();
    spin.EnableWindow(FALSE);
    testing_ui::Click(*spin.GetArrow(VSPIN_UP), CPoint(3, 3));
    EXPECT_EQ(parent.spins.size(), before);
}

TEST_F(SpinSliderTest, SliderMovesAreToldAndReadBack) {
    CImageSlider slider;
    ASSERT_TRUE(slider.Create(CRect(10, 10, 120, 24), nullptr, CVRect::At(0, 0, 8, 14),
                              CVRect::At(0, 0, 110, 14), 0, 50, 1000, 6, &parent, 5));
    int pos = -1;
    ASSERT_TRUE(slider.GetPos(&pos));
    EXPECT_EQ(pos, 0);
    // A click right of the thumb pages a tenth of the range, then once per second while held.
    testing_ui::PressMouse(slider, CPoint(100, 7));
    ASSERT_TRUE(slider.GetPos(&pos));
    EXPECT_EQ(pos, 5);
    testing_ui::AdvanceTime(2000);
    testing_ui::ReleaseMouse(slider, CPoint(100, 7));
    ASSERT_TRUE(slider.GetPos(&pos));
    EXPECT_EQ(pos, 15);
    EXPECT_EQ(parent.slides.size(), 3u);
    EXPECT_EQ(parent.slides[0], reinterpret_cast<LPARAM>(slider.GetSafeHwnd()));

    CImageSlider unmade;
    EXPECT_FALSE(unmade.GetPos(&pos));
}

} // namespace
