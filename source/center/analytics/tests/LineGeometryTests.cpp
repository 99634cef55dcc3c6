/*
 * Checks the arithmetic behind showing and editing a line, with plain points and no window.
 * HitTestLine names the part under the mouse, and that same value tells CLineDrag which end to
 * move and TrackArea how far the mouse may go. The remaining tests cover the marks drawn on a
 * line: a gate's bars and arrowhead, and a ruler's ticks. Expected values are whole pixels, so the
 * tables also pin how fractions are cut or rounded.
 */
#include "source/center/analytics/LineGeometry.h"

#include <gtest/gtest.h>

using namespace analytics;

namespace {
// A handle of 8 reaches 4 to each side of its end.
constexpr Size kHandle{8, 8};
// Measured at right angles to the line and inclusive: 10 away still hits, 11 does not.
constexpr int kTolerance = 10;
} // namespace

// For the slanted line, (158, 194) is (8, -6) from the middle (150, 200), which is 10 straight
// across, while (162, 191) is (12, -9), which is 15. The tolerance does not extend the line past
// its ends: (305, 100) lies just outside the end handle, which stops at 304, and hits nothing.
// Handles are tried before the line, the start before the end.
TEST(LineGeometry, HitTest) {
    struct Case {
        const char* what;
        Point a, b, p;
        int hit;
    } cases[] = {
        {"9 below the middle", {100, 100}, {300, 100}, {200, 109}, kHitLine},
        {"10 above the middle", {100, 100}, {300, 100}, {200, 90}, kHitLine},
        {"11 above", {100, 100}, {300, 100}, {200, 89}, kHitNothing},
        {"11 below", {100, 100}, {300, 100}, {200, 111}, kHitNothing},
        {"10 across a slanted line", {0, 0}, {300, 400}, {158, 194}, kHitLine},
        {"15 across a slanted line", {0, 0}, {300, 400}, {162, 191}, kHitNothing},
        {"start handle", {100, 100}, {300, 100}, {103, 97}, kHitStart},
        {"end handle", {100, 100}, {300, 100}, {296, 103}, kHitEnd},
        {"beyond the end", {100, 100}, {300, 100}, {305, 100}, kHitNothing},
        {"before the start", {100, 100}, {300, 100}, {95, 100}, kHitNothing},
        {"far beyond", {100, 100}, {300, 100}, {320, 100}, kHitNothing},
        {"overlapping handles: start first", {100, 100}, {104, 100}, {101, 100}, kHitStart},
        {"overlapping handles: end alone", {100, 100}, {104, 100}, {105, 100}, kHitEnd},
        {"vertical line beside", {50, 20}, {50, 220}, {59, 120}, kHitLine},
        {"a point line off its handle", {50, 50}, {50, 50}, {60, 50}, kHitNothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestLine(c.a, c.b, c.p, kHandle, kTolerance), c.hit) << c.what;
}

// A line is short when both its width and its height are below the given size, so 4 across with a
// limit of 4 already passes.
TEST(LineGeometry, ShortLinesAndHandles) {
    EXPECT_FALSE(IsLineShort({10, 10}, {14, 30}, {8, 8})) << "its height is 20";
    EXPECT_TRUE(IsLineShort({20, 20}, {20, 21}, {8, 8}));
    EXPECT_TRUE(IsLineShort({0, 0}, {0, 0}, {4, 4}));
    EXPECT_FALSE(IsLineShort({0, 0}, {4, 0}, {4, 4}));
    EXPECT_EQ(HandleRect({10, 20}, {8, 8}), (Rect{6, 16, 14, 24}));
    // Half of an odd size is cut: 10 - 7 / 2 = 7 and 20 - 5 / 2 = 18, and the full size is then
    // added for the far corner.
    EXPECT_EQ(HandleRect({10, 20}, {7, 5}), (Rect{7, 18, 14, 23}));
    // Empty bounds set no limit. Otherwise the right and bottom edges lie outside, so 319 fits a
    // width of 320 and 320 does not.
    EXPECT_TRUE(FitsBounds({}, {-50, -50}, {900, 900}));
    EXPECT_TRUE(FitsBounds({0, 0, 320, 240}, {0, 0}, {319, 239}));
    EXPECT_FALSE(FitsBounds({0, 0, 320, 240}, {0, 0}, {320, 239}));
}

TEST(LineGeometry, DragOfEachPart) {
    const Rect bounds{0, 0, 320, 240};
    struct Case {
        const char* what;
        int part;
        Point press, mouse;
        Point first, second;
        // What Move returns. It can be true with both ends unchanged, as when a position outside
        // the bounds is refused.
        bool differs;
    } cases[] = {
        {"first end", kHitStart, {100, 100}, {50, 60}, {50, 60}, {200, 100}, true},
        {"second end", kHitEnd, {200, 100}, {250, 120}, {100, 100}, {250, 120}, true},
        {"whole line", kHitLine, {150, 100}, {160, 120}, {110, 120}, {210, 120}, true},
        {"too short keeps the line", kHitEnd, {200, 100}, {102, 101}, {100, 100}, {200, 100}, false},
        {"outside the bounds repaints but keeps",
         kHitEnd,
         {200, 100},
         {400, 100},
         {100, 100},
         {200, 100},
         true},
        {"no change", kHitEnd, {200, 100}, {200, 100}, {100, 100}, {200, 100}, false},
    };
    for (const Case& c : cases) {
        // Each row drags a fresh line from (100, 100) to (200, 100). For the whole line, the way
        // from press to mouse, here (10, 20), is added to both ends.
        CLineDrag drag(c.part, {100, 100}, {200, 100}, c.press, {4, 4}, bounds);
        EXPECT_EQ(drag.Move(c.mouse), c.differs) << c.what;
        EXPECT_EQ(drag.First(), c.first) << c.what;
        EXPECT_EQ(drag.Second(), c.second) << c.what;
    }
    // The whole line moves from where it was when the drag began; Escape puts it back.
    CLineDrag drag(kHitLine, {100, 100}, {200, 100}, {150, 100}, {4, 4}, bounds);
    drag.Move({160, 100});
    // The offset is taken from the press, not from the previous move: (170, 110) - (150, 100) =
    // (20, 10). Adding up the moves would put the first end at x = 130.
    drag.Move({170, 110});
    EXPECT_EQ(drag.First(), (Point{120, 110}));
    EXPECT_EQ(drag.Second(), (Point{220, 110}));
    drag.Cancel();
    EXPECT_EQ(drag.First(), (Point{100, 100}));
    EXPECT_EQ(drag.Second(), (Point{200, 100}));
}

TEST(LineGeometry, TrackArea) {
    const Rect client{0, 0, 400, 300};
    const Rect bounds{0, 0, 320, 240};
    EXPECT_EQ(TrackArea(kHitEnd, {100, 100}, {200, 150}, {200, 150}, {}, client), client);
    EXPECT_EQ(TrackArea(kHitEnd, {100, 100}, {200, 150}, {200, 150}, bounds, client), bounds);
    // To keep the whole line inside, the mouse is limited by its distance to both ends: left 150 -
    // 100 = 50, top 120 - 100 = 20, right 320 - (200 - 150) = 270, bottom 240 - (150 - 120) = 210.
    EXPECT_EQ(TrackArea(kHitLine, {100, 100}, {200, 150}, {150, 120}, bounds, client),
              (Rect{50, 20, 270, 210}));
}

// The bars reach 40 to each side of the line and run in opposite directions, which matters when
// segments are compared.
TEST(LineGeometry, GateMarks) {
    const GateMarks m = GateLineMarks({100, 100}, {200, 100});
    EXPECT_EQ(m.startBar, (Segment{{100, 140}, {100, 60}}));
    EXPECT_EQ(m.endBar, (Segment{{200, 60}, {200, 140}}));
    EXPECT_EQ(m.arrow[0], (Segment{{200, 100}, {188, 108}}));
    EXPECT_EQ(m.arrow[1], (Segment{{200, 100}, {188, 92}}));
    // A 3-4-5 line: the arrowhead sits 12 back along it, 8 to each side (truncated).
    const GateMarks slanted = GateLineMarks({0, 0}, {300, 400});
    // Going 12 back from (300, 400) gives (292.8, 390.4). The sideways step of 8 is (-6.4, 4.8),
    // giving (286.4, 395.2), or (6.4, -4.8), giving (299.2, 385.6).
    EXPECT_EQ(slanted.arrow[0].to, (Point{286, 395}));
    EXPECT_EQ(slanted.arrow[1].to, (Point{299, 385}));
}

TEST(LineGeometry, RulerTicks) {
    struct Case {
        const char* what;
        Point a, b;
        int divisions, right;
        // The end where the ticks begin, which is b once the ends have been exchanged.
        Point first;
        // n divisions give n + 1 ticks, from 0 to 50 divisions; outside that range the list is
        // empty.
        std::vector<Segment> ticks;
    } cases[] = {
        {"in the middle the ticks stand above",
         {50, 100},
         {150, 100},
         2,
         320,
         {50, 100},
         {{{50, 100}, {50, 92}}, {{100, 100}, {100, 92}}, {{150, 100}, {150, 92}}}},
        {"near the top, left to right: exchanged, ticks below",
         {50, 10},
         {150, 10},
         2,
         320,
         {150, 10},
         {{{150, 10}, {150, 18}}, {{100, 10}, {100, 18}}, {{50, 10}, {50, 18}}}},
        {"near the bottom, right to left: exchanged, ticks above",
         {150, 245},
         {50, 245},
         1,
         320,
         {50, 245},
         {{{50, 245}, {50, 237}}, {{150, 245}, {150, 237}}}},
        {"slanted up from the left edge: exchanged, ticks down the slope",
         {10, 200},
         {100, 110},
         1,
         320,
         {100, 110},
         {{{100, 110}, {106, 116}}, {{10, 200}, {16, 206}}}},
        {"tips cut at x = 10",
         {0, 100},
         {0, 200},
         1,
         320,
         {0, 100},
         {{{0, 100}, {10, 100}}, {{0, 200}, {10, 200}}}},
        {"tips cut at y = 10",
         {200, 0},
         {100, 0},
         1,
         320,
         {200, 0},
         {{{200, 0}, {200, 10}}, {{100, 0}, {100, 10}}}},
        {"beyond the right edge: exchanged, tips cut at 250 and A + 10",
         {400, 300},
         {500, 300},
         1,
         320,
         {500, 300},
         {{{500, 300}, {330, 250}}, {{400, 300}, {330, 250}}}},
        {"the wide unit's limit",
         {400, 300},
         {500, 300},
         1,
         340,
         {500, 300},
         {{{500, 300}, {350, 250}}, {{400, 300}, {350, 250}}}},
        {"thirds rounded",
         {100, 50},
         {110, 50},
         3,
         320,
         {100, 50},
         {{{100, 50}, {100, 42}}, {{103, 50}, {103, 42}}, {{107, 50}, {107, 42}}, {{110, 50}, {110, 42}}}},
        {"along the left edge: exchanged",
         {0, 50},
         {10, 50},
         1,
         320,
         {10, 50},
         {{{10, 50}, {10, 58}}, {{0, 50}, {10, 58}}}},
        {"zero divisions: one tick", {50, 100}, {150, 100}, 0, 320, {50, 100}, {{{50, 100}, {50, 92}}}},
        {"more than 50 divisions: nothing", {50, 100}, {150, 100}, 51, 320, {50, 100}, {}},
        {"negative divisions: nothing", {50, 100}, {150, 100}, -1, 320, {50, 100}, {}},
    };
    for (const Case& c : cases) {
        const RulerTicks r = ComputeRulerTicks(c.a, c.b, c.divisions, c.right);
        EXPECT_EQ(r.first, c.first) << c.what;
        EXPECT_EQ(r.ticks, c.ticks) << c.what;
    }
}
