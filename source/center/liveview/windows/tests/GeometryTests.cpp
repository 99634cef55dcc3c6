// The display window's arithmetic as tables: grid, cells, tiles, logos, recorded sizes, texts,
// the live zoom steps, the playback zoom of the shown part, brightness levels, PTZ zones and the
// dome packet.
#include "source/center/liveview/windows/VideoDisplayGeometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace videodisplay;

namespace {

// RECT is a plain structure without a comparison of its own, so its four edges are compared one by
// one.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const RECT& got, const RECT& want) {
    // Returns an assertion result rather than a bool, so that a failing table row prints both
    // rectangles instead of just "false".
    if (SameRect(got, want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << got.left << "," << got.top << "," << got.right << "," << got.bottom << " want "
           << want.left << "," << want.top << "," << want.right << "," << want.bottom;
}

} // namespace

TEST(VideoDisplayGeometry, DivisionsGridSidesAndLogoPositions) {
    // The mask holds one bit per camera, side is the number of cells along the grid's edge, and
    // logos lists the grid positions, counted row by row from 0, that are free to show a logo.
    struct Case {
        int division;
        WORD mask;
        int side;
        std::vector<int> logos;
    };
    // Logos run from the first position after the cameras to the end of the grid: 0x0FFF is twelve
    // cameras, so a 4 x 4 grid keeps 12 to 15. Divisions 6 and 10 have a lowest starting position,
    // 5 and 7 in these rows, however few cameras there are.
    const Case cases[] = {
        {9, 0x001F, 3, {5, 6, 7, 8}}, // five cameras: a 3 x 3 grid, logos after them
        {6, 0x0003, 4, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}, // two cameras count as five
        {4, 0x0000, 2, {0, 1, 2, 3}},                            // no camera: every cell
        {4, 0x000F, 2, {}},                                      // a full grid
        {16, 0x0FFF, 4, {12, 13, 14, 15}},
        {10, 0x0001, 4, {7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {13, 0x1FFF, 4, {}}, // 13 + 3 fills the grid
        {1, 0x0001, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("division " + std::to_string(c.division) + " mask " + std::to_string(c.mask));
        EXPECT_EQ(GridSide(c.division), c.side);
        EXPECT_EQ(LogoPositions(c.division, c.mask), c.logos);
    }
    // The camera count is rounded up to the next square layout, with 4 as the smallest: five
    // cameras already need 9 cells and ten need 16. No cameras and one camera still give 4, never
    // 1.
    const int counts[][2] = {{0, 4}, {1, 4}, {4, 4}, {5, 9}, {9, 9}, {10, 16}, {16, 16}};
    for (const auto& [cameras, division] : counts)
        EXPECT_EQ(DivisionForCount(cameras), division) << cameras;
}

TEST(VideoDisplayGeometry, CellRectsFollowTheMaskInCameraOrder) {
    RECT rects[kCells];
    // Five cameras (1, 3, 4, 8, 12) of a 9-cell layout over 880 x 660: 293 x 220 cells.
    const WORD mask = 0x111A;
    ASSERT_TRUE(ComputeCellRects(9, mask, 880, 660, rects));
    EXPECT_TRUE(RectIs(rects[1], {0, 0, 293, 220}));
    EXPECT_TRUE(RectIs(rects[3], {293, 0, 586, 220}));
    EXPECT_TRUE(RectIs(rects[4], {586, 0, 879, 220}));
    // Camera 8 is the fourth in the mask, so it takes position 3, the start of the second row. The
    // position follows the order within the mask, not the camera number.
    EXPECT_TRUE(RectIs(rects[8], {0, 220, 293, 440}));
    EXPECT_TRUE(RectIs(rects[12], {293, 220, 586, 440}));
    // A camera outside the mask gets an empty rectangle.
    EXPECT_TRUE(RectIs(rects[0], {0, 0, 0, 0}));
    // The hit test finds cameras by their cells, edges included (the first camera wins a shared edge).
    EXPECT_EQ(HitTestCell(rects, mask, {100, 100}), 1);
    // x 293 is the right edge of camera 1 and the left edge of camera 3. Both contain it, and the
    // lower camera number is the answer.
    EXPECT_EQ(HitTestCell(rects, mask, {293, 10}), 1);
    EXPECT_EQ(HitTestCell(rects, mask, {300, 300}), 12);
    // This point lies in the third column of the second row, position 5, which none of the five
    // cameras fills; kCells is the answer for no camera.
    EXPECT_EQ(HitTestCell(rects, mask, {700, 300}), kCells);

    // Divisions 6, 10 and 13 leave the cells as they were.
    for (int division : {6, 10, 13}) {
        // Filled with a recognisable value first, so a rectangle written in spite of the false
        // result would show up.
        RECT kept[kCells];
        for (RECT& r : kept)
            r = {1, 2, 3, 4};
        EXPECT_FALSE(ComputeCellRects(division, 0x3, 880, 660, kept));
        EXPECT_TRUE(RectIs(kept[0], {1, 2, 3, 4}));
    }
}

TEST(VideoDisplayGeometry, TileOriginsGiveCamerasOutsideTheMaskThePositionsLeft) {
    POINT o[kCells];
    // The mask's cameras are placed first and the others follow in number order: camera 0 gets
    // position 2, camera 2 position 3, and so on up to camera 8 at position 8. Cameras 9 to 15
    // find the nine positions taken and stay at (0, 0).
    TileOrigins(9, 0x0012, 340, 240, 1, 1, o); // cameras 1 and 4 take positions 0 and 1
    const POINT want[kCells] = {{680, 0}, {0, 0},     {0, 240},   {340, 240}, {340, 0}, {680, 240},
                                {0, 480}, {340, 480}, {680, 480}, {0, 0},     {0, 0},   {0, 0},
                                {0, 0},   {0, 0},     {0, 0},     {0, 0}};
    for (int n = 0; n < kCells; ++n) {
        EXPECT_EQ(o[n].x, want[n].x) << "camera " << n;
        EXPECT_EQ(o[n].y, want[n].y) << "camera " << n;
    }
    // Halved tiles of a quarter-size overlay.
    TileOrigins(4, 0x0003, 340, 240, 2, 2, o);
    EXPECT_EQ(o[1].x, 170);
    EXPECT_EQ(o[2].y, 120);
    // The array still holds origins from the call before, so the zeros expected here must be
    // written by this call: division 6 has no tile positions.
    TileOrigins(6, 0x0003, 340, 240, 1, 1, o);
    for (const POINT& p : o)
        EXPECT_TRUE(p.x == 0 && p.y == 0);
}

TEST(VideoDisplayGeometry, VisibleCellsAndTileShifts) {
    // Live view draws a cell only while fewer than `division` cameras of the mask come before it.
    EXPECT_TRUE(IsCellVisible(3, 0x000F, 4, false));
    EXPECT_FALSE(IsCellVisible(4, 0x001F, 4, false));
    EXPECT_TRUE(IsCellVisible(4, 0x001F, 4, true));
    // The shift depends on the picture width: 20 columns for 640 and 704, 10 for the narrower
    // widths listed, but none at all for 360 and 720.
    const int shifts[][2] = {{352, 10}, {704, 20}, {360, 0},  {720, 0},
                             {320, 10}, {384, 10}, {640, 20}, {176, 10}};
    for (const auto& [width, shift] : shifts)
        EXPECT_EQ(TileShift(width), shift) << width;
}

TEST(VideoDisplayGeometry, AZoomedPictureShowsItsOwnColumns) {
    // 340 (680) columns from the left, unless the picture with its shift ends before them.
    const struct {
        int width, height;
        RECT source;
    } cases[] = {
        {360, 240, {0, 0, 340, 240}},  {352, 240, {0, 0, 340, 240}},  {720, 480, {0, 0, 680, 480}},
        {704, 480, {0, 0, 680, 480}},  {176, 144, {10, 0, 186, 144}}, {320, 240, {10, 0, 330, 240}},
        {640, 480, {20, 0, 660, 480}},
    };
    for (const auto& c : cases) {
        const RECT r = ZoomedPictureSource(c.width, c.height);
        EXPECT_TRUE(r.left == c.source.left && r.top == c.source.top && r.right == c.source.right &&
                    r.bottom == c.source.bottom)
            << c.width << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

// The part of a cell's picture its view shows, and where in the cell: the mosaic's cut, a small
// picture doubled, a wide one halved, the zoomed cell's own columns, the plane's edge, pixel pairs.
TEST(VideoDisplayGeometry, TheViewOfATileShowsThePartOfThePictureWrittenThere) {
    // The surface that the tiles are written to; a picture reaching beyond its right edge is cut
    // there.
    constexpr SIZE kPlane{1536, 1152};
    // A tile lists its origin and shift, then three flags (enlarged, full scale, zoomed) and the
    // plane's size. The source is the view on the plane and the cell its place on screen; the
    // results are the part of the picture seen and where that part lands in the cell.
    struct Case {
        const char* what;
        TilePlacement tile;
        int width, height;
        RECT source, cell;
        bool shows;
        RECT picture, place;
    };
    // In the first case the picture is written at 340 + 10 = 350. The view ends at 680, so 330
    // columns are seen, and the 10 missing ones become 10 x 440 / 340 = 12 screen pixels, which
    // puts the left edge at 452. At the plane's edge, 1536 - 1210 leaves 326 columns. In the
    // pixel-pair case the view starts at plane column 1, so the picture starts at its column 2,
    // plane column 4, and lands at 3 x 440 / 340 = 3.
    const Case cases[] = {
        {"mosaic cut, shifted by 10",
         {{340, 0}, 10, false, true, false, kPlane},
         352,
         288,
         {340, 0, 680, 240},
         {440, 0, 880, 330},
         true,
         {0, 0, 330, 240},
         {452, 0, 880, 330}},
        {"a 360-wide picture less its 20 right-hand columns",
         {{0, 240}, 0, false, true, false, kPlane},
         360,
         240,
         {0, 240, 340, 480},
         {0, 330, 440, 660},
         true,
         {0, 0, 340, 240},
         {0, 330, 440, 660}},
        {"under 192 wide: doubled",
         {{0, 0}, 10, false, true, false, kPlane},
         176,
         144,
         {0, 0, 340, 240},
         {0, 0, 440, 330},
         true,
         {0, 0, 170, 120},
         {0, 0, 440, 330}},
        {"an enlarged tile doubles up to 384",
         {{0, 0}, 10, true, true, false, kPlane},
         352,
         288,
         {0, 0, 340, 240},
         {0, 0, 440, 330},
         true,
         {0, 0, 170, 120},
         {0, 0, 440, 330}},
        {"over 384 wide: halved",
         {{0, 0}, 0, false, true, false, kPlane},
         720,
         480,
         {0, 0, 340, 240},
         {0, 0, 440, 330},
         true,
         {0, 0, 680, 240},
         {0, 0, 440, 330}},
        {"720 wide halved less its 40 right-hand columns, the view wider than the tile",
         {{0, 0}, 0, false, true, false, kPlane},
         720,
         480,
         {0, 0, 400, 240},
         {0, 0, 400, 240},
         true,
         {0, 0, 680, 240},
         {0, 0, 340, 240}},
        {"1080 wide halved less its 40 right-hand columns",
         {{0, 0}, 0, false, true, false, kPlane},
         1080,
         480,
         {0, 0, 600, 240},
         {0, 0, 600, 240},
         true,
         {0, 0, 1040, 240},
         {0, 0, 520, 240}},
        {"704 wide halved whole",
         {{0, 0}, 0, false, true, false, kPlane},
         704,
         480,
         {0, 0, 400, 240},
         {0, 0, 400, 240},
         true,
         {0, 0, 704, 240},
         {0, 0, 352, 240}},
        {"zoomed, keeping the width",
         {{0, 0}, 20, false, true, true, kPlane},
         704,
         480,
         {0, 0, 680, 480},
         {0, 0, 880, 660},
         true,
         {0, 0, 660, 480},
         {25, 0, 880, 660}},
        {"zoomed picture narrower than the view",
         {{0, 0}, 10, false, true, true, kPlane},
         320,
         240,
         {10, 0, 330, 240},
         {0, 0, 880, 660},
         true,
         {0, 0, 320, 240},
         {0, 0, 880, 660}},
        {"not full scale: quarter size",
         {{0, 0}, 0, false, false, false, kPlane},
         704,
         480,
         {0, 0, 340, 240},
         {0, 0, 440, 330},
         true,
         {0, 0, 680, 480},
         {0, 0, 440, 330}},
        {"cut at the plane's right edge",
         {{1200, 0}, 10, false, true, false, kPlane},
         352,
         288,
         {1200, 0, 1540, 240},
         {0, 0, 340, 240},
         true,
         {0, 0, 326, 240},
         {10, 0, 336, 240}},
        {"a view starting inside a pixel pair",
         {{0, 0}, 0, false, true, false, kPlane},
         176,
         144,
         {1, 0, 341, 240},
         {0, 0, 440, 330},
         true,
         {2, 0, 170, 120},
         {3, 0, 438, 330}},
        {"a view beside the picture",
         {{0, 0}, 10, false, true, false, kPlane},
         352,
         288,
         {400, 0, 740, 240},
         {0, 0, 440, 330},
         false,
         {},
         {}},
        {"no plane",
         {{0, 0}, 10, false, true, false, {0, 0}},
         352,
         288,
         {0, 0, 340, 240},
         {0, 0, 440, 330},
         false,
         {},
         {}},
    };
    for (const Case& c : cases) {
        // Created anew for each case, so a result left from the case before cannot pass for this
        // one.
        PicturePart part{};
        ASSERT_EQ(TilePicturePart(c.tile, c.width, c.height, c.source, c.cell, part), c.shows) << c.what;
        // Without a visible part there are no rectangles to compare; only the false result counts.
        if (!c.shows)
            continue;
        EXPECT_TRUE(RectIs(part.picture, c.picture)) << c.what;
        EXPECT_TRUE(RectIs(part.place, c.place)) << c.what;
    }
}

TEST(VideoDisplayGeometry, RecordedSizeTable) {
    // Indexes 1 to 11 name a fixed size, whatever the picture; 0 and 12 lie outside the table and
    // fall back on the picture's own size. In that fallback 640 x 240 is doubled in height, but
    // 352 x 240 is kept as it is.
    const struct {
        int index;
        SIZE picture;
        SIZE want;
    } cases[] = {
        {1, {352, 240}, {160, 120}},  {2, {352, 240}, {192, 144}},  {3, {352, 240}, {320, 240}},
        {4, {352, 240}, {384, 288}},  {5, {352, 240}, {640, 480}},  {6, {352, 240}, {720, 480}},
        {7, {352, 240}, {768, 576}},  {8, {352, 240}, {640, 240}},  {9, {352, 240}, {720, 240}},
        {10, {352, 240}, {768, 288}}, {11, {352, 240}, {360, 240}}, {0, {352, 240}, {352, 240}},
        {12, {704, 480}, {704, 480}}, {0, {640, 240}, {640, 480}}, // a field picture counts as a frame
    };
    for (const auto& c : cases) {
        const SIZE got = RecordedSize(c.index, c.picture);
        EXPECT_EQ(got.cx, c.want.cx) << c.index;
        EXPECT_EQ(got.cy, c.want.cy) << c.index;
    }
}

TEST(VideoDisplayGeometry, CaptionsAndTimeLines) {
    // Cameras count from 0 inside the program and from 1 on screen, with two digits. The brackets
    // belong to the name and go with it when the name is null.
    EXPECT_EQ(FormatCaption(0, "Gate"), "C01[Gate]");
    EXPECT_EQ(FormatCaption(11, "Current screen"), "C12[Current screen]");
    EXPECT_EQ(FormatCaption(4, nullptr), "C05");
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 7;
    t.wHour = 9;
    t.wMinute = 5;
    t.wSecond = 2;
    // The line starts with a blank, and the date and time fields are padded with zeros.
    EXPECT_EQ(FormatTimeLine(t), " 2024/03/07-09:05:02");
    // The optional number is padded with a blank instead of a zero, so the line keeps its length
    // from one digit to two.
    EXPECT_EQ(FormatTimeLine(t, 3), " 2024/03/07-09:05:02- 3");
    EXPECT_EQ(FormatTimeLine(t, 12), " 2024/03/07-09:05:02-12");
}

TEST(VideoDisplayGeometry, RightClickZoomStepsOfALivePicture) {
    // A 320 x 240 picture zoomed over a 640 x 480 live area.
    const RECT live{0, 0, 640, 480};
    const SIZE picture{320, 240};
    // The first step centres the picture at its own size: (640 - 320) / 2 = 160 and (480 - 240) /
    // 2 = 120. Each later step adds 40 on the left and right and 30 above and below, with text one
    // point taller, until the next one would fill the area; that one takes the whole area with
    // text 18, and the following click starts over.
    const struct {
        RECT rect;
        int textHeight;
    } steps[] = {
        {{160, 120, 480, 360}, 10}, {{120, 90, 520, 390}, 11}, {{80, 60, 560, 420}, 12},
        {{40, 30, 600, 450}, 13},   {{0, 0, 640, 480}, 18},    {{160, 120, 480, 360}, 10},
    };
    // A picture that fills the live area is the state from which the cycle begins.
    RECT current = live;
    int textHeight = 18;
    for (const auto& s : steps) {
        const ZoomStep step = NextLiveZoomStep(current, textHeight, live, picture);
        EXPECT_TRUE(RectIs(step.rect, s.rect));
        EXPECT_EQ(step.textHeight, s.textHeight);
        // Each result is the next call's input, since the step is found from the current rectangle
        // and text height alone.
        current = step.rect;
        textHeight = step.textHeight;
    }
    // A 704 x 240 field picture is shown at double height.
    EXPECT_TRUE(RectIs(CentredPicture({13, 28, 893, 688}, {704, 240}), {101, 118, 805, 598}));
}

// The steps never leave the live area: a tall picture fills the area once a step would be as high
// as it, and a picture larger than the area is shown cut to it.
TEST(VideoDisplayGeometry, LiveZoomStepsStayInsideTheLiveArea) {
    const RECT live{15, 28, 895, 688}; // 880 x 660
    // From {63, 40, 847, 676} another step would be 636 + 60 = 696 high, more than the area's 660,
    // so the whole area is taken although the width of 864 would still fit. The 1280 x 720 picture
    // is larger than the area from the start: its first step is cut to the area but still has the
    // first step's text height of 10.
    const struct {
        SIZE picture;
        RECT current;
        RECT next;
        int textHeight;
    } cases[] = {
        {{704, 576}, {103, 70, 807, 646}, {63, 40, 847, 676}, 11},
        {{704, 576}, {63, 40, 847, 676}, {15, 28, 895, 688}, 18},
        {{704, 576}, {15, 28, 895, 688}, {103, 70, 807, 646}, 10},
        {{1280, 720}, {15, 28, 895, 688}, {15, 28, 895, 688}, 10},
    };
    for (const auto& c : cases) {
        // The text height going in is 10 in each case, so 11 shows a normal step, 18 the full area
        // and 10 a fresh start.
        const ZoomStep step = NextLiveZoomStep(c.current, 10, live, c.picture);
        EXPECT_TRUE(RectIs(step.rect, c.next)) << c.picture.cx << " x " << c.picture.cy;
        EXPECT_EQ(step.textHeight, c.textHeight) << c.picture.cx << " x " << c.picture.cy;
    }
}

TEST(VideoDisplayGeometry, ZoomSourceRectZoomsInOutAndPans) {
    const RECT display{0, 0, 640, 480};
    const SIZE cif{320, 240};
    // x and y are the mouse point in the display window, and drag is the point where a pan began.
    // The source rectangle goes in and, when the call returns true, comes back changed.
    struct Case {
        const char* what;
        RECT source;
        int x, y, mode;
        POINT drag;
        bool changes;
        RECT want;
    };
    // Zooming out moves each edge by the same 17 and 12. An edge that would pass 0 stops there and
    // the opposite edge takes the rest: from {0, 12, 200, 200} the right edge moves 34, to 234.
    // The last pan asks for 320 x 80 / 640 = 40 to the right, which would end at 370, so the
    // window stops at 340 and keeps its width of 80.
    const Case cases[] = {
        // A click in the middle zooms in evenly by 17 and 12.
        {"in, centre", {0, 0, 340, 240}, 320, 240, kZoomIn, {0, 0}, true, {17, 12, 323, 228}},
        // Left of centre: the shift 340 x 160 / 640 = 85 passes 17, so both shifts become the steps.
        {"in, left", {0, 0, 340, 240}, 160, 240, kZoomIn, {0, 0}, true, {0, 0, 306, 216}},
        // Right of centre and below: the window moves right and down.
        {"in, right below", {0, 0, 340, 240}, 480, 360, kZoomIn, {0, 0}, true, {34, 24, 340, 240}},
        {"in, too small", {0, 0, 80, 60}, 320, 240, kZoomIn, {0, 0}, false, {0, 0, 80, 60}},
        {"out, inside", {17, 12, 323, 228}, 0, 0, kZoomOut, {0, 0}, true, {0, 0, 340, 240}},
        {"out, at the left edge", {0, 12, 200, 200}, 0, 0, kZoomOut, {0, 0}, true, {0, 0, 234, 212}},
        {"out, already whole", {0, 0, 352, 240}, 0, 0, kZoomOut, {0, 0}, false, {0, 0, 352, 240}},
        {"pan, small drag", {50, 50, 150, 150}, 100, 100, kZoomPan, {104, 103}, false, {50, 50, 150, 150}},
        // A drag of 64 pixels left moves the 100-wide window 10 right.
        {"pan", {50, 50, 150, 150}, 36, 100, kZoomPan, {100, 100}, true, {60, 50, 160, 150}},
        {"pan past the edge", {250, 50, 330, 150}, 0, 100, kZoomPan, {320, 100}, true, {260, 50, 340, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call changes the rectangle in place, so it works on a copy; for the refused cases
        // the copy must come back as it went in.
        RECT r = c.source;
        EXPECT_EQ(ZoomSourceRect(display, cif, r, c.x, c.y, c.mode, c.drag), c.changes);
        EXPECT_TRUE(RectIs(r, c.want));
    }
    // Shifts are scaled by the display window's size, so with an empty window there is nothing to
    // scale by and the call must decline.
    RECT r{0, 0, 340, 240};
    EXPECT_FALSE(ZoomSourceRect(RECT{0, 0, 0, 0}, cif, r, 0, 0, kZoomIn, {0, 0})) << "an empty window";
}

TEST(VideoDisplayGeometry, BrightnessLevelsOfTheSpinner) {
    // One level is 5 spinner units from 100, cut towards zero and held between -2 and 2: 97 is 3
    // below and stays at 0, 95 gives -1, and 80 would be -4 but ends at -2.
    const int levels[][2] = {{80, -2}, {90, -2}, {95, -1}, {100, 0}, {97, 0}, {105, 1}, {110, 2}, {120, 2}};
    for (const auto& [value, level] : levels)
        EXPECT_EQ(BrightnessLevelFromSpinner(value), level) << value;
    // Only this direction can be exact, because several spinner values share a level: each level
    // must survive the way to the spinner and back.
    for (int level = -2; level <= 2; ++level)
        EXPECT_EQ(BrightnessLevelFromSpinner(SpinnerFromBrightnessLevel(level)), level);
}

TEST(VideoDisplayGeometry, PtzZonesSpeedsAndPackets) {
    // Speed and zone are found separately. The point (300, 300) lies in the stop zone but still
    // has a speed of 140, because the box without a speed (-1) is smaller than that zone.
    const struct {
        POINT p;
        int speed;
        std::vector<BYTE> moves;
        int cursor;
    } cases[] = {
        {{700, 100}, 255, {kMoveRight, kMoveUp}, 4227},
        {{700, 210}, 255, {kMoveRight, kMoveUp}, 4227}, // 201..219: the first zone wins
        {{700, 300}, 255, {kMoveRight}, 4224},
        {{700, 500}, 255, {kMoveRight, kMoveDown}, 4223},
        {{100, 100}, 255, {kMoveLeft, kMoveUp}, 4234},
        {{100, 300}, 255, {kMoveLeft}, 4231},
        {{100, 600}, 255, {kMoveLeft, kMoveDown}, 4225},
        {{440, 100}, 230, {kMoveUp}, 4236},
        {{400, 330}, -1, {kMoveStop}, 4235}, // inside the centre box: no speed
        {{300, 300}, 140, {kMoveStop}, 4235},
        {{440, 500}, 170, {kMoveDown}, 4232},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_EQ(PtzSpeed(c.p), c.speed);
        const PtzZone* zone = PtzZoneAt(c.p);
        // Stops the test here, because the zone is read through the pointer below.
        ASSERT_NE(zone, nullptr);
        // A zone has a fixed number of move slots, and 0xFF marks one that is not used. Dropping
        // these leaves one move for a straight direction and two for a diagonal.
        std::vector<BYTE> moves;
        for (BYTE m : zone->moves)
            if (m != 0xFF)
                moves.push_back(m);
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(zone->cursor, c.cursor);
    }
    // No zone is a valid answer, given as null, so a caller has to check before it reads the
    // moves.
    EXPECT_EQ(PtzZoneAt({295, 100}), nullptr) << "between the columns";
    EXPECT_EQ(PtzZoneAt({700, 700}), nullptr) << "below the zones";

    const DomePacket speed = MakeDomePacket(3, kDomeSpeed, 255, 255);
    // Five bytes are followed by their sum and then by 0xFF up to 16 bytes. The sum is 2 + 3 + 14
    // + 255 + 255 = 529, and one byte keeps 529 - 512 = 17.
    const DomePacket want = {2,    3,    14,   255,  255,  static_cast<BYTE>(2 + 3 + 14 + 255 + 255),
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(speed, want);
    const DomePacket stop = MakeDomePacket(16, kDomeMove, kMoveStop, 0);
    // Here the sum is 19 and fits in the byte: 2, the address 16, and 1 from the command and its
    // two values together.
    EXPECT_EQ(stop[5], 2 + 16 + 1);
}
