// The search layout's slider arithmetic as tables: hit areas, knob steps, the smooth/sharp level's
// clamps, the zoom amount by picture width and the playback picture's growth and shrinking.
#include "source/center/shell/PictureSliders.h"

#include <gtest/gtest.h>

namespace {

using namespace pictureslider;

// The default skin's smooth/sharp slider: (676, 665), 198 wide, a 14 x 14 knob.
constexpr Slider kSlider{{676, 665}, 198, 14, 14};
// The search layout's video area (74, 79) 640 x 480: its centre is (394, 319).
constexpr RECT kSearchArea{74, 79, 714, 559};

// The strip runs from 676 to 874 across and from 665 to 679 down, and its border pixels do not
// count. The size slider accepts 4 pixels more on the right, so 877 is a hit and 878 is not.
TEST(PictureSliders, HitAreasExcludeTheirBordersAndTheSizeSliderReachesFurther) {
    struct Case {
        POINT p;
        bool sharp, size;
    };
    // The first rows walk x across both ends at a fixed height, then y across both edges at a
    // fixed x, so that each border is checked one pixel inside and on the border itself.
    const Case cases[] = {
        {{676, 670}, false, false}, {{677, 670}, true, true},   {{873, 670}, true, true},
        {{874, 670}, false, true},  {{877, 670}, false, true},  {{878, 670}, false, false},
        {{700, 665}, false, false}, {{700, 666}, true, true},   {{700, 678}, true, true},
        {{700, 679}, false, false}, {{600, 670}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InSharpSlider(kSlider, c.p), c.sharp) << c.p.x << "," << c.p.y;
        EXPECT_EQ(InSizeSlider(kSlider, c.p), c.size) << c.p.x << "," << c.p.y;
    }
    // The knob at (700, 665) takes both of its borders.
    const POINT knob{700, 665};
    // Unlike the strip, the knob includes its borders: x from 700 to 714 and y from 665 to 679 are
    // on it, which makes 15 pixels each way for a 14 pixel knob.
    const std::pair<POINT, bool> presses[] = {{{700, 665}, true},  {{714, 679}, true},  {{699, 670}, false},
                                              {{715, 670}, false}, {{705, 664}, false}, {{705, 680}, false}};
    for (const auto& [p, on] : presses)
        EXPECT_EQ(OnKnob(kSlider, knob, p), on) << p.x << "," << p.y;
}

// The division drops the remainder: 198 / 8 gives 24 and 198 / 14 gives 14. A skinned slider
// narrower than 8 pixels gets a step of 0, so its knob would not move.
TEST(PictureSliders, KnobStepIsAnEighthSkinnedAndAFourteenthPlain) {
    EXPECT_EQ(KnobStep(198, true), 24);
    EXPECT_EQ(KnobStep(198, false), 14);
    EXPECT_EQ(KnobStep(7, true), 0);
}

// One press moves the knob by two steps, here 48 pixels, and the level by 5. The two are clamped
// separately, so the knob can still travel when the level has reached its bound: from 818 at level
// 200 it goes on to 866.
TEST(PictureSliders, SmoothSharpLevelStaysWithin50And200AndTheKnobWithinItsStrip) {
    struct Case {
        bool sharper;
        SharpState now;
        SharpState next;
    };
    // The right bound is 676 + 198 - 14 + 8 = 868, so 860 + 48 = 908 is cut to 868. On the left,
    // 690 - 48 = 642 is raised to 676.
    const Case cases[] = {
        {false, {770, 100}, {722, 95}}, {false, {770, 55}, {722, 50}}, // the lowest level
        {false, {722, 50}, {676, 50}}, // stays at 50; the knob stops at the slider's start
        {false, {690, 75}, {676, 70}},  {true, {770, 100}, {818, 105}},
        {true, {770, 195}, {818, 200}}, {true, {818, 200}, {866, 200}}, // stays at 200
        {true, {860, 180}, {868, 185}}, // the knob stops a knob short of the end, plus its overhang
    };
    for (const Case& c : cases) {
        // The step of 24 is what KnobStep gives for this slider when skinned.
        const SharpState got =
            c.sharper ? SharpSharper(kSlider, c.now, 24) : SharpSmoother(kSlider, c.now, 24);
        EXPECT_EQ(got.knobX, c.next.knobX)
            << c.now.knobX << " level " << c.now.level << " sharper " << c.sharper;
        EXPECT_EQ(got.level, c.next.level)
            << c.now.knobX << " level " << c.now.level << " sharper " << c.sharper;
    }
}

// The size knob also moves two steps a press, but its right bound depends on the skin. Skinned,
// 860 + 48 = 908 stops at 874, the strip's end; plain, 850 + 28 = 878 stops at 860, one knob width
// earlier.
TEST(PictureSliders, SizeKnobStopsAtTheSlidersEndsSkinnedAndPlain) {
    EXPECT_EQ(SizeKnobSmaller(kSlider, 760, 24), 712);
    EXPECT_EQ(SizeKnobSmaller(kSlider, 690, 24), 676);
    EXPECT_EQ(SizeKnobLarger(kSlider, 760, 24, true), 808);
    EXPECT_EQ(SizeKnobLarger(kSlider, 860, 24, true), 874) << "the skinned knob runs to the end";
    EXPECT_EQ(SizeKnobLarger(kSlider, 850, 14, false), 860) << "the plain knob stops a knob short";
}

// Amount and base size follow different rules. The amount goes by range: 15 up to 192, 10 from 193
// to 639, 4 from 640 on. The base goes by particular widths, and a width without its own entry,
// such as 176, 704 or 0, falls back to 360 x 240.
TEST(PictureSliders, ZoomAmountAndBaseSizeByPictureWidth) {
    struct Case {
        LONG width;
        int amount;
        LONG baseWidth, baseHeight;
    };
    const Case cases[] = {
        {160, 15, 160, 120}, {176, 15, 360, 240}, {192, 15, 160, 120}, {193, 10, 360, 240},
        {320, 10, 320, 240}, {352, 10, 360, 240}, {360, 10, 360, 240}, {384, 10, 320, 240},
        {639, 10, 360, 240}, {640, 4, 640, 480},  {704, 4, 360, 240},  {720, 4, 640, 480},
        {768, 4, 640, 480},  {1280, 4, 360, 240}, {0, 15, 360, 240},
    };
    for (const Case& c : cases) {
        const ZoomStep z = ZoomStepForWidth(c.width);
        EXPECT_EQ(z.amount, c.amount) << c.width;
        EXPECT_EQ(z.base.cx, c.baseWidth) << c.width;
        EXPECT_EQ(z.base.cy, c.baseHeight) << c.width;
    }
}

// A step changes the width by 8 times the amount and the height by 6 times, which keeps 4:3
// growth: amount 10 gives 80 x 60, amount 4 gives 32 x 24. Half of each goes to either side, so
// 214 becomes 174 and 199 becomes 169.
TEST(PictureSliders, PicturesGrowAndShrinkAboutTheAreasCentreWithinBaseAndArea) {
    const ZoomStep cif = ZoomStepForWidth(352); // 10, from 360 x 240
    const ZoomStep vga = ZoomStepForWidth(640); // 4, from 640 x 480
    const RECT live{15, 28, 895, 688};          // a larger area (880 x 660, centre 455, 358)
    struct Case {
        const char* what;
        bool larger;
        RECT area;
        ZoomStep zoom;
        Picture now;
        Picture next;
    };
    // The limits act on the finished size. Growing 600 x 450 by 80 x 60 would give 680 x 510,
    // which is cut to the area's 640 x 480; shrinking 360 x 240 would give 280 x 180, which is
    // raised back to the base.
    const Case cases[] = {
        {"a centred picture grows",
         true,
         kSearchArea,
         cif,
         {{214, 199}, {360, 240}},
         {{174, 169}, {440, 300}}},
        {"and shrinks back", false, kSearchArea, cif, {{174, 169}, {440, 300}}, {{214, 199}, {360, 240}}},
        {"never below the base", false, kSearchArea, cif, {{214, 199}, {360, 240}}, {{214, 199}, {360, 240}}},
        {"never beyond the area", true, kSearchArea, cif, {{94, 94}, {600, 450}}, {{74, 79}, {640, 480}}},
        {"640 wide: 32 by 24 larger", true, live, vga, {{135, 118}, {640, 480}}, {{119, 106}, {672, 504}}},
        {"640 wide: back to 640 x 480", false, live, vga, {{119, 106}, {672, 504}}, {{135, 118}, {640, 480}}},
        {"640 wide: not below 640 x 480",
         false,
         live,
         vga,
         {{135, 118}, {640, 480}},
         {{135, 118}, {640, 480}}},
        {"640 wide fills the search area",
         true,
         kSearchArea,
         vga,
         {{74, 79}, {640, 480}},
         {{74, 79}, {640, 480}}},
    };
    for (const Case& c : cases) {
        const Picture got =
            c.larger ? PictureLarger(c.now, c.area, c.zoom) : PictureSmaller(c.now, c.area, c.zoom);
        EXPECT_EQ(got.at.x, c.next.at.x) << c.what;
        EXPECT_EQ(got.at.y, c.next.at.y) << c.what;
        EXPECT_EQ(got.size.cx, c.next.size.cx) << c.what;
        EXPECT_EQ(got.size.cy, c.next.size.cy) << c.what;
    }
}

TEST(PictureSliders, AShrunkPictureLargerThanTheAreaIsCutToIt) {
    // A picture the live area's size shrinks one step in the search area and still sticks out.
    const Picture shrunk = PictureSmaller({{0, 0}, {880, 660}}, kSearchArea, ZoomStepForWidth(352));
    // The position comes from the area's centre and not from the old corner: 394 - 800 / 2 = -6
    // and 319 - 600 / 2 = 19. Moving the old corner (0, 0) by half a step would have given (40,
    // 30).
    EXPECT_EQ(shrunk.at.x, -6);
    EXPECT_EQ(shrunk.at.y, 19);
    EXPECT_EQ(shrunk.size.cx, 800);
    EXPECT_EQ(shrunk.size.cy, 600);
    // PictureSmaller leaves the overhang in place, so a caller that draws the result needs this
    // cut. The right edge, -6 + 800 = 794, comes back to 714, and the bottom, 19 + 600 = 619, to
    // 559.
    const RECT cut = ClipToArea(shrunk, kSearchArea);
    EXPECT_EQ(cut.left, 74);
    EXPECT_EQ(cut.top, 79);
    EXPECT_EQ(cut.right, 714);
    EXPECT_EQ(cut.bottom, 559);
    // A picture inside the area keeps its rectangle.
    const RECT inside = ClipToArea({{214, 199}, {360, 240}}, kSearchArea);
    EXPECT_EQ(inside.left, 214);
    EXPECT_EQ(inside.right, 574);
    EXPECT_EQ(inside.bottom, 439);
}

// The pointer is held one pixel inside the strip because the hit areas leave out their borders: x
// starts at 677 and y stays within 666 to 678. On the right the sharp reach ends at 873 and the
// size reach at 877, matching the two hit tests.
TEST(PictureSliders, ADragsPointerIsKeptInsideTheSlider) {
    struct Case {
        POINT p;
        LONG reach;
        POINT kept;
    };
    const Case cases[] = {
        {{600, 600}, kSizeDragReach, {677, 666}},
        {{950, 700}, kSizeDragReach, {877, 678}},
        {{950, 700}, kSharpDragReach, {873, 678}},
        {{750, 670}, kSharpDragReach, {750, 670}},
    };
    for (const Case& c : cases) {
        const POINT got = ClampToSlider(kSlider, c.p, c.reach);
        EXPECT_EQ(got.x, c.kept.x) << c.p.x << "," << c.p.y << " reach " << c.reach;
        EXPECT_EQ(got.y, c.kept.y) << c.p.x << "," << c.p.y << " reach " << c.reach;
    }
    // Every kept point lies in the slider's hit area, so a drag's step is a press on the slider.
    for (const Case& c : cases) {
        // Were the clamp one pixel wider, the kept point would fall on a border, the hit test
        // would fail and a drag beyond the end would stop having effect.
        const POINT got = ClampToSlider(kSlider, c.p, c.reach);
        EXPECT_TRUE(c.reach == kSizeDragReach ? InSizeSlider(kSlider, got) : InSharpSlider(kSlider, got));
    }
}

} // namespace
