// The guard page's geometry: preview sizes and scales of capture sizes, areas and gates held
// inside the picture box, and an area dragged out of the picture removed with the later ones
// moving down.
#include "source/center/analytics/GuardShapes.h"

#include <gtest/gtest.h>

#include <vector>

using analytics::GuardGeometry;
using analytics::MakeGuardGeometry;
using analytics::Point;
using analytics::Rect;

// For 704 x 576 the scales are 704 / 320 = 2.2 across and 576 / 240 / 2 = 1.2 down, because half
// the height shows. A capture smaller than the preview, such as 176 x 120, is not enlarged.
TEST(GuardShapes, PreviewSizeAndScalesFollowTheCaptureSize) {
    const struct {
        int w, h;
        bool unit360;
        int pw, ph;
        float sx, sy;
    } cases[] = {
        {320, 240, false, 320, 240, 1.0f, 1.0f},
        {640, 480, false, 320, 240, 2.0f, 1.0f}, // wider than 384: half the height shows
        {720, 480, true, 360, 240, 2.0f, 1.0f},
        {704, 576, false, 320, 240, 2.2f, 1.2f},
        {176, 120, false, 176, 120, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const GuardGeometry g = MakeGuardGeometry(c.w, c.h, c.unit360);
        EXPECT_EQ(g.previewW, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(g.previewH, c.ph) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(g.scaleX, c.sx) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(g.scaleY, c.sy) << c.w << "x" << c.h;
    }
    const GuardGeometry g = MakeGuardGeometry(640, 480, false);
    // Page positions include a margin of 10: 200 / 2 + 10 = 110 across and 100 / 1 + 10 = 110
    // down. ToPicture takes the margin off before it scales.
    EXPECT_EQ(g.ToPage(Point{200, 100}), (Point{110, 110}));
    EXPECT_EQ(g.ToPicture(Point{110, 110}), (Point{200, 100}));
    EXPECT_EQ(MakeGuardGeometry(720, 480, true).PictureBox(), (Rect{10, 10, 350, 250}));
    // A site's shape at the ends of the int range lands far off the page, still an int.
    const Point far = MakeGuardGeometry(320, 240, false).ToPage(Point{INT32_MAX, INT32_MIN});
    // At scale 1, adding the margin to INT32_MAX would overflow an int. The exact result is left
    // open; what matters is that it stays far out on the same side.
    EXPECT_GT(far.x, 100000);
    EXPECT_LT(far.y, -100000);
}

// The picture box is 10 to 330 by 10 to 250, and an area must stay 4 inside it, within 14 to 326
// and 14 to 246. Sides are then cut to multiples of 4. Over the right edge, 326 - 300 = 26 becomes
// 24 and the left side moves to 302, so the clamped side stays put.
TEST(GuardShapes, AreasAreHeldInsideThePicture) {
    const GuardGeometry g = MakeGuardGeometry(320, 240, false);
    const struct {
        const char* what;
        Rect drawn;
        bool kept;
        Rect held;
    } cases[] = {
        {"over the right edge", {300, 200, 380, 250}, true, {302, 202, 326, 246}},
        {"inside, cut to fours", {50, 50, 131, 95}, true, {50, 50, 130, 94}},
        {"inverted", {131, 95, 50, 50}, true, {50, 50, 130, 94}},
        {"over the top-left corner", {0, 0, 40, 40}, true, {14, 14, 38, 38}},
        {"a sliver over the left edge", {2, 100, 11, 140}, true, {14, 100, 18, 140}},
        {"wholly right of the picture", {340, 20, 400, 60}, false, {340, 20, 400, 60}},
        {"narrow drawing", {50, 50, 56, 70}, true, {50, 50, 54, 70}},
    };
    for (const auto& c : cases) {
        Rect r = c.drawn;
        // The rectangle is changed in place; when the answer is false it keeps the drawn values.
        EXPECT_EQ(analytics::HoldAreaInside(r, g), c.kept) << c.what;
        EXPECT_EQ(r, c.held) << c.what;
    }
}

TEST(GuardShapes, AnAreaOutsideIsRemovedAndTheLaterOnesMoveDown) {
    const GuardGeometry g = MakeGuardGeometry(320, 240, false);
    const Rect a{20, 20, 60, 60}, b{100, 100, 140, 140}, out{400, 20, 440, 60};
    // Two outside areas in a row check that a slot is looked at again after the next area has
    // moved down into it.
    std::vector<Rect> areas = {a, out, out, b, {}, {}};
    std::vector<int> emptied;
    analytics::HoldAreasInside(areas, g, [&](int slot) { emptied.push_back(slot); });
    EXPECT_EQ(areas, (std::vector<Rect>{a, b, {}, {}, {}, {}}));
    // The callback runs once per removed area and gets the slot where the shift ended, not the one
    // removed: 4 while slots 0 to 3 were filled, then 3 with one area fewer.
    EXPECT_EQ(emptied, (std::vector<int>{4, 3}));

    // With no free slot at the end, the last slot itself is emptied, so 5 is reported.
    std::vector<Rect> full = {out, a, a, a, a, b};
    emptied.clear();
    analytics::HoldAreasInside(full, g, [&](int slot) { emptied.push_back(slot); });
    EXPECT_EQ(full, (std::vector<Rect>{a, a, a, a, b, {}}));
    EXPECT_EQ(emptied, (std::vector<int>{5}));
}

// Each end is held on its own, so a gate reaching outside can change its slope. The right limit is
// 326 for the 320 wide preview and 350 for the 360 unit.
TEST(GuardShapes, GateEndsAreHeldInsideThePicture) {
    const struct {
        bool unit360;
        Point a, b;
        Point heldA, heldB;
    } cases[] = {
        {false, {0, 0}, {400, 300}, {14, 14}, {326, 246}},
        {false, {50, 60}, {200, 100}, {50, 60}, {200, 100}},
        {true, {0, 100}, {400, 100}, {14, 100}, {350, 100}},
    };
    for (const auto& c : cases) {
        const GuardGeometry g = MakeGuardGeometry(c.unit360 ? 360 : 320, 240, c.unit360);
        Point a = c.a, b = c.b;
        analytics::HoldGateInside(a, b, g);
        EXPECT_EQ(a, c.heldA);
        EXPECT_EQ(b, c.heldB);
    }
}
