// The motion areas map between the page's preview and the site's picture through both halvings,
// and clamping keeps them inside the preview on a 4-pixel grid, removing those dragged out.
#include "source/center/setup/MotionAreaRules.h"

#include "platform/imaging/MotionDetectionInfoEx.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

AreaGeometry Geometry(int w, int h, bool unit360 = false) {
    AreaGeometry g;
    g.picture = SIZE{w, h};
    g.unit360 = unit360;
    return g;
}

// RECT brings no equality operator of its own, so the edges are compared one by one.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Prints the edges in the order the tables use, so a failed result can be held directly against
// its row.
std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

} // namespace

// An area is halved where the picture is double size, then moved by the preview's origin of 20.
// For 720 x 480 the left edge 40 becomes 40 / 2 + 20 = 40 and the bottom 300 / 2 + 20 = 170.
// Clamping comes last: a right edge of 320 + 20 = 340 is cut to 336.
TEST(MotionAreaRules, LoadingHalvesAndClampsIntoThePreview) {
    struct Case {
        const char* name;
        SIZE picture;
        IMGRECT area;
        RECT tracker;
    };
    const Case cases[] = {
        {"small picture: moved only", {320, 240}, {10, 10, 100, 80}, {30, 30, 120, 100}},
        {"720 x 480: both halved", {720, 480}, {40, 60, 200, 300}, {40, 50, 120, 170}},
        {"640 x 240: widths only", {640, 240}, {40, 60, 200, 100}, {40, 80, 120, 120}},
        {"over the right and bottom: clamped 4 inside", {320, 240}, {0, 0, 320, 240}, {24, 24, 336, 256}},
        {"a wide picture's far edge", {720, 480}, {0, 0, 720, 480}, {24, 24, 376, 256}},
        // A damaged record's edges, as far out as they go, are the picture's.
        {"edges at the ends of their range",
         {320, 240},
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {24, 24, 336, 256}},
    };
    for (const Case& c : cases) {
        CMotionDetectionInfoEx info;
        info.SetArea(5, 0, &c.area);
        AreaTrackers trackers;
        // Every slot starts with a non-zero leftover, so the expected rectangle in slot 0 can only
        // come from the load.
        trackers.fill(RECT{1, 1, 1, 1});
        LoadAreaTrackers(info, 5, Geometry(c.picture.cx, c.picture.cy), trackers);
        EXPECT_TRUE(Same(trackers[0], c.tracker)) << c.name << ": " << Text(trackers[0]);
        EXPECT_FALSE(TrackerInUse(trackers[1])) << c.name << ": later trackers are emptied";
    }
}

// An all-zero rectangle marks a free slot and ends the list. The third area is valid but stands
// behind the free one, so it is not loaded and the count is 1.
TEST(MotionAreaRules, LoadingStopsAtTheFirstFreeArea) {
    CMotionDetectionInfoEx info;
    const IMGRECT a{10, 10, 50, 50}, free{}, later{60, 60, 90, 90};
    info.SetArea(0, 0, &a);
    info.SetArea(0, 1, &free);
    info.SetArea(0, 2, &later);
    // The array gets no starting values here, so the checks below rely on the load writing the
    // slots after the last area too.
    AreaTrackers trackers;
    LoadAreaTrackers(info, 0, Geometry(320, 240), trackers);
    EXPECT_EQ(CountTrackersInUse(trackers), 1);
    EXPECT_FALSE(TrackerInUse(trackers[2]));
}

// The way back takes off the origin of 20 first and doubles afterwards: with a 640 wide site, 130
// becomes (130 - 20) * 2 = 220. Widths follow the site's width and heights the picture's height,
// so one can be doubled without the other. A left edge of 10 gives -10, which frees the whole area
// instead of being cut to zero.
TEST(MotionAreaRules, StoringDoublesBySiteWidthAndPictureHeight) {
    struct Case {
        const char* name;
        SIZE picture;
        int siteWidth;
        RECT tracker;
        RECT area;
    };
    const Case cases[] = {
        {"640 wide as the site gave it", {640, 240}, 640, {30, 40, 130, 90}, {20, 20, 220, 70}},
        {"320 wide: as drawn", {320, 240}, 320, {30, 40, 130, 90}, {10, 20, 110, 70}},
        {"480 high: heights doubled", {720, 480}, 720, {30, 40, 130, 90}, {20, 40, 220, 140}},
        {"the site's width rules, not the picture's", {720, 480}, 320, {30, 40, 130, 90}, {10, 40, 110, 140}},
        {"an edge left of the origin: freed", {320, 240}, 320, {10, 40, 130, 90}, {0, 0, 0, 0}},
        {"an edge above the origin: freed", {320, 240}, 320, {30, 19, 130, 90}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT r = TrackerToArea(c.tracker, Geometry(c.picture.cx, c.picture.cy), c.siteWidth);
        EXPECT_TRUE(Same(r, c.area)) << c.name << ": " << Text(r);
    }
}

TEST(MotionAreaRules, ClampingCutsToFourPixelStepsFromTheFreeEdge) {
    // The press box of a 320 unit: inner box 22..338 x 22..258; a 720 x 480 picture keeps the
    // preview limit (376 x 256) out of the way.
    const AreaGeometry g = Geometry(720, 480);
    const RECT box = AreaPressBox(g);
    struct Case {
        const char* name;
        RECT tracker;
        RECT expected;
    };
    // The grid step comes before the preview limit, so a finished size need not be a multiple of
    // 4. In the row past the left, 5 is set to 22, the width of 38 is cut to 36 by moving the
    // right edge to 58, and the left edge then goes to 24, leaving 34.
    const Case cases[] = {
        {"37 wide inside: the right edge moves", {100, 50, 137, 90}, {100, 50, 136, 90}},
        {"37 wide on the box's right: the left edge moves", {301, 50, 345, 90}, {302, 50, 338, 90}},
        // The box's bottom (258) lies below the preview's inset (256): the top moves first, then
        // the preview keeps its 4 pixels.
        {"41 high on the box's bottom: the top moves", {100, 217, 140, 270}, {100, 218, 140, 256}},
        {"past the left: set onto the box, then 4 inside", {5, 50, 60, 90}, {24, 50, 58, 90}},
        {"squeezed at the left: minimum restored", {0, 50, 24, 90}, {24, 50, 30, 90}},
        {"drawn backwards: normalised", {137, 90, 100, 50}, {100, 50, 136, 90}},
    };
    for (const Case& c : cases) {
        AreaTrackers trackers{};
        trackers[0] = c.tracker;
        // No area has the index -1, so the value still standing afterwards shows that the callback
        // was not called.
        int removed = -1;
        ClampAreaTrackers(trackers, box, g, kAreaMinSize, [&](int k) { removed = k; });
        EXPECT_TRUE(Same(trackers[0], c.expected)) << c.name << ": " << Text(trackers[0]);
        EXPECT_EQ(removed, -1) << c.name;
    }
}

// The second rectangle starts at 400, beyond the picture's right edge at 340, so it is removed and
// the third takes its slot. The record has to shift in the same way, or tracker and record numbers
// would no longer name the same area.
TEST(MotionAreaRules, ADragOutOfThePictureRemovesTheAreaInTrackersAndRecord) {
    const AreaGeometry g = Geometry(320, 240);
    CMotionDetectionInfoEx info;
    AreaTrackers trackers{};
    const RECT rects[] = {{40, 40, 80, 80}, {400, 40, 440, 80}, {100, 100, 140, 140}};
    for (int k = 0; k < 3; ++k) {
        trackers[k] = rects[k];
        const RECT area = TrackerToArea(rects[k], g, 320);
        info.SetArea(2, k, &area);
    }
    // The callback is the only link to the record here: it deletes the same index that the
    // clamping has just dropped from the trackers.
    ClampAreaTrackers(trackers, AreaPressBox(g), g, kAreaMinSize, [&](int k) { info.DeleteElement(2, k); });
    EXPECT_EQ(CountTrackersInUse(trackers), 2);
    EXPECT_TRUE(Same(trackers[1], rects[2])) << "the later area moved down";
    IMGRECT r{};
    info.GetArea(2, 1, &r);
    // The third rectangle's left edge, 100, was stored as 100 - 20 = 80.
    EXPECT_EQ(r.left, 80) << "and in the record";
    info.GetArea(2, 2, &r);
    // The call before left a bottom of 140 - 20 = 120 in r, so the zero shows that slot 2 was read
    // and is free.
    EXPECT_EQ(r.bottom, 0);
}

TEST(MotionAreaRules, BoxesOfTheButtonsAndTheDrawing) {
    AreaGeometry unit = Geometry(360, 240, true);
    const RECT all = AreaDrawAll(unit, AreaButtonBox(unit, SIZE{360, 240}));
    EXPECT_EQ(all.right - all.left, 328) << "360 - 24 - 8 on the 360 unit";
    EXPECT_EQ(all.left, 24);
    EXPECT_EQ(all.bottom, 256);

    const AreaGeometry plain = Geometry(640, 480);
    EXPECT_EQ(AreaDrawAll(plain, AreaButtonBox(plain, SIZE{320, 480})).right, 336);
    // A bitmap of 386 is too wide for the preview and is halved: 386 / 2 = 193.
    EXPECT_EQ(AreaButtonBox(plain, SIZE{386, 240}).cx, 193);
    // No bitmap: the preview's size by model, whatever size the last picture had.
    const struct {
        AreaGeometry g;
        SIZE box;
    } empty[] = {
        {Geometry(640, 480), SIZE{320, 240}},
        {Geometry(720, 480, true), SIZE{360, 240}},
        {Geometry(320, 240), SIZE{320, 240}},
        {Geometry(340, 240, true), SIZE{360, 240}},
    };
    for (const auto& c : empty) {
        const SIZE box = AreaButtonBox(c.g, SIZE{});
        EXPECT_EQ(box.cx, c.box.cx) << c.g.picture.cx << " x " << c.g.picture.cy;
        EXPECT_EQ(box.cy, c.box.cy) << c.g.picture.cx << " x " << c.g.picture.cy;
    }

    // The right edge is the origin of 20 plus the preview's width, 360 or 320. The 640 wide
    // picture of the plain unit does not widen it.
    EXPECT_EQ(AreaPressBox(unit).right, 380);
    EXPECT_EQ(AreaPressBox(plain).right, 340);
    EXPECT_EQ(AreaDrawBox(unit, SIZE{}).right, 20 + 340 - 20) << "no bitmap on the 360 unit";
    // The drawing box takes the bitmap's full height, unhalved: 20 + 480 = 500.
    EXPECT_EQ(AreaDrawBox(plain, SIZE{320, 480}).bottom, 500);
}
