// The text area editor's geometry: areas as rectangles and back, outcodes, the separation of an
// area drawn over, around or inside the other, clipping into the text box with its snap to 4,
// the typing limits and the removal of the last area.
#include "source/center/setup/TextAreaRules.h"

#include <gtest/gtest.h>

#include <ostream>

// gtest's EXPECT_EQ needs an equality operator for RECT, which is a plain struct. It stands
// outside the anonymous namespace so that argument-dependent lookup finds it from inside gtest.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// gtest picks up PrintTo by the argument's type, so a failed comparison shows four edges instead
// of raw bytes.
void PrintTo(const RECT& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
void PrintTo(const TextArea& a, std::ostream* os) {
    *os << a.chars << "x" << a.lines << " at " << a.x << "," << a.y;
}

namespace {

constexpr uint32_t kUnit360 = kWideTextCaptureUnit;

// A character cell is 6 wide and 10 high, and the editor's rectangles lie 10 to the right of and
// below the stored position. For {5, 2, 100, 40} that gives left 110, top 50, right 110 + 5 * 6 =
// 140 and bottom 50 + 2 * 10 = 70.
TEST(TextAreaRules, AreasMapToRectanglesAndBack) {
    const struct {
        TextArea area;
        RECT rect;
    } cases[] = {
        {{54, 21, 10, 10}, {20, 20, 344, 230}}, // the default area on the 360 unit
        {{51, 21, 10, 10}, {20, 20, 326, 230}},
        {{5, 2, 100, 40}, {110, 50, 140, 70}},
        {{0, 21, 10, 10}, {0, 0, 0, 0}}, // no characters: no rectangle
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextAreaToRect(c.area), c.rect);
        // An area without characters maps to the empty rectangle, which loses its line count and
        // position, so the way back is checked for the other cases alone.
        if (c.area.chars) {
            EXPECT_EQ(RectToTextArea(c.rect), c.area);
        }
    }
    // A drawn rectangle keeps whole characters and lines.
    EXPECT_EQ(RectToTextArea(RECT{20, 20, 80, 65}), (TextArea{10, 4, 10, 10}));

    tagTEXT_OVERLAY o{};
    // Index 1 writes the nArea2 fields and must leave index 0 at zero, which the last of these
    // checks proves.
    SetTextArea(o, 1, {7, 3, 40, 50});
    EXPECT_EQ(o.nArea2Chars, 7);
    EXPECT_EQ(o.nArea2Y, 50);
    EXPECT_EQ(GetTextArea(o, 1), (TextArea{7, 3, 40, 50}));
    EXPECT_EQ(GetTextArea(o, 0), TextArea{});

    // The wide box holds exactly 54 characters, 20 + 54 * 6 = 344. The other is 308 wide, so 51
    // characters end at 326 and 2 remain unused.
    EXPECT_EQ(TextBox(true), (RECT{20, 20, 344, 230}));
    EXPECT_EQ(TextBox(false), (RECT{20, 20, 328, 230}));
    EXPECT_EQ(TextPressBox(SIZE{360, 240}, true), (RECT{10, 10, 350, 250}));
    EXPECT_EQ(TextPressBox(SIZE{320, 240}, false), (RECT{10, 10, 330, 250}));
}

// An outcode combines one horizontal and one vertical flag, so a point off a corner carries two.
// The edges belong to the rectangle, right and bottom included: (200,160) gives 0 and (150,161) is
// already below.
TEST(TextAreaRules, OutcodesAndTrimSides) {
    const RECT t{100, 100, 200, 160};
    const struct {
        POINT p;
        int code;
    } points[] = {
        {{50, 50}, kOutLeft | kOutAbove},
        {{250, 50}, kOutRight | kOutAbove},
        {{250, 200}, kOutRight | kOutBelow},
        {{50, 200}, kOutLeft | kOutBelow},
        {{150, 130}, 0},
        {{100, 100}, 0},
        {{200, 160}, 0},
        {{150, 161}, kOutBelow},
    };
    for (const auto& c : points)
        EXPECT_EQ(AreaOutcode(c.p, t), c.code) << c.p.x << "," << c.p.y;

    // The side is the one where s sticks out furthest beyond t. In the first case s starts at 40
    // against 100, a reach of 60 to the left, and no other side reaches out. With no overhang at
    // all the answer is None.
    const struct {
        RECT s;
        TrimSide side;
    } sides[] = {
        {{40, 120, 130, 140}, TrimSide::Left},   {{120, 50, 180, 130}, TrimSide::Top},
        {{150, 110, 260, 150}, TrimSide::Right}, {{120, 130, 180, 220}, TrimSide::Bottom},
        {{70, 70, 230, 130}, TrimSide::Left}, // left, top and right reach 30: the first wins
        {{110, 110, 190, 150}, TrimSide::None},
    };
    for (const auto& c : sides)
        EXPECT_EQ(ChooseTrimSide(c.s, t), c.side);
}

// A trim moves the one edge of the drawn area that faces the other area, to 10 beyond that area's
// edge: 200 + 10 = 210 on the right, 100 - 10 = 90 on the left. Because edges count as inside,
// merely touching is trimmed too, while a gap of 5 is left alone and not widened to 10.
TEST(TextAreaRules, AnAreaDrawnOverAroundOrInsideTheOther) {
    const RECT t{100, 100, 200, 160};
    const struct {
        const char* what;
        RECT s;
        Separation result;
        RECT sAfter;
        RECT tAfter;
    } cases[] = {
        {"over, reaching furthest right: kept 10 right of it",
         {150, 110, 260, 150},
         Separation::Trimmed,
         {210, 110, 260, 150},
         t},
        {"over, reaching furthest left", {40, 120, 130, 140}, Separation::Trimmed, {40, 120, 90, 140}, t},
        {"over, reaching furthest up", {120, 50, 180, 130}, Separation::Trimmed, {120, 50, 180, 90}, t},
        {"over, reaching furthest down", {120, 130, 180, 220}, Separation::Trimmed, {120, 170, 180, 220}, t},
        {"touching its right edge", {200, 100, 250, 160}, Separation::Trimmed, {210, 100, 250, 160}, t},
        {"around: the other is removed",
         {90, 90, 210, 170},
         Separation::OtherEmptied,
         {90, 90, 210, 170},
         {}},
        {"inside: the drawn one goes", {110, 110, 190, 150}, Separation::SelectedEmptied, {}, t},
        {"the same rectangle counts as inside", t, Separation::SelectedEmptied, {}, t},
        {"wholly right", {205, 100, 260, 160}, Separation::Apart, {205, 100, 260, 160}, t},
        {"wholly left", {10, 10, 90, 90}, Separation::Apart, {10, 10, 90, 90}, t},
        {"wholly above", {100, 10, 200, 90}, Separation::Apart, {100, 10, 200, 90}, t},
        {"wholly below", {100, 170, 200, 200}, Separation::Apart, {100, 170, 200, 200}, t},
    };
    for (const auto& c : cases) {
        // SeparateAreas changes both rectangles in place, so each case works on fresh copies and t
        // stays intact for the next one.
        RECT s = c.s, other = t;
        EXPECT_EQ(SeparateAreas(s, other), c.result) << c.what;
        EXPECT_EQ(s, c.sAfter) << c.what;
        EXPECT_EQ(other, c.tAfter) << c.what;
    }
}

// The edge pulled back to the box stays there and the opposite edge takes up the snap. From
// 250..350 the right edge goes to 328, the width of 78 becomes 76, and the left edge lands on 252.
// When no edge was pulled in, the right or bottom one moves: 100..150 becomes 100..148. A height
// of 4 left after clipping is raised to 8.
TEST(TextAreaRules, ClipPullsIntoTheBoxAndSnapsToFour) {
    const struct {
        const char* what;
        bool unit360;
        RECT drawn;
        RECT clipped;
    } cases[] = {
        {"past the right edge: back to it, the left edge moved right",
         false,
         {250, 50, 350, 90},
         {252, 50, 328, 90}},
        {"past the right edge on the 360 unit: reaches picture x 334",
         true,
         {300, 50, 400, 90},
         {300, 50, 344, 90}},
        {"past the left edge: the right edge snaps", false, {0, 40, 50, 80}, {20, 40, 48, 80}},
        {"above the box and too low: the minimum kept", false, {100, -30, 150, 24}, {100, 20, 148, 28}},
        {"past the bottom: the top moves down", false, {100, 200, 140, 250}, {100, 202, 140, 230}},
        {"drawn backwards", false, {150, 90, 100, 50}, {100, 50, 148, 90}},
    };
    for (const auto& c : cases) {
        TextTrackers tr;
        tr.rect[0] = c.drawn;
        tr.minSize[0] = SIZE{kTextDrawnMin, kTextDrawnMin};
        // The result is a bit mask of removed areas, bit 0 for the first and bit 1 for the second,
        // so 0 means that both were kept.
        EXPECT_EQ(ClipAreas(tr, TextBox(c.unit360)), 0u) << c.what;
        EXPECT_EQ(tr.rect[0], c.clipped) << c.what;
    }

    // Wholly outside the box: removed, and no longer selected or hovered.
    TextTrackers out;
    out.rect[1] = RECT{400, 40, 450, 80};
    // Both indices point at the area about to vanish. They have to fall back to -1, or they would
    // go on naming an empty rectangle.
    out.selected = out.hovered = 1;
    EXPECT_EQ(ClipAreas(out, TextBox(false)), 2u);
    EXPECT_FALSE(TextRectInUse(out.rect[1]));
    EXPECT_EQ(out.selected, -1);
    EXPECT_EQ(out.hovered, -1);
}

// The snap to 4 comes before the separation. The surrounding area shrinks from 90 to 88 and ends
// at 118, but the trimmed one keeps its width of 160 - 110 = 50, which is no multiple of 4. In the
// last case the trim would start the area at 110, past its right edge, so nothing is left of it.
TEST(TextAreaRules, ClipKeepsTheSelectedAreaOffTheOther) {
    const RECT first{40, 40, 100, 100};
    const struct {
        const char* what;
        RECT second;
        unsigned removed;
        RECT firstAfter;
        RECT secondAfter;
        int selected;
    } cases[] = {
        {"over: trimmed 10 clear", {80, 60, 160, 100}, 0u, first, {110, 60, 160, 100}, 1},
        {"around: the first removed", {30, 30, 120, 120}, 1u, {}, {30, 30, 118, 118}, 1},
        {"inside: gone", {52, 52, 88, 88}, 2u, first, {}, -1},
        {"trimmed below its minimum: gone", {95, 40, 104, 100}, 2u, first, {}, -1},
    };
    for (const auto& c : cases) {
        TextTrackers tr;
        tr.rect = {first, c.second};
        tr.minSize[1] = SIZE{kTextDrawnMin, kTextDrawnMin};
        tr.selected = 1;
        EXPECT_EQ(ClipAreas(tr, TextBox(false)), c.removed) << c.what;
        EXPECT_EQ(tr.rect[0], c.firstAfter) << c.what;
        EXPECT_EQ(tr.rect[1], c.secondAfter) << c.what;
        EXPECT_EQ(tr.selected, c.selected) << c.what;
    }
    // One tracker only (OEM variant 202): the second rectangle is never looked at.
    TextTrackers one;
    one.count = 1;
    // The second rectangle surrounds the first, so if it were looked at the first could not
    // survive.
    one.rect = {first, RECT{30, 30, 120, 120}};
    one.selected = 0;
    EXPECT_EQ(ClipAreas(one, TextBox(false)), 0u);
    EXPECT_EQ(one.rect[0], first);
}

// The limit is the whole cells between the area's left or top edge and the box: (328 - 20) / 6 =
// 51 characters, (230 - 20) / 10 = 21 lines. An area further right and down moves that limit to 10
// before its own edge: (190 - 20) / 6 = 28 and (140 - 20) / 10 = 12. This holds even though the
// two share no rows here.
TEST(TextAreaRules, TypedSizesAreCutToTheLimit) {
    TextTrackers tr;
    tr.rect[0] = RECT{20, 20, 80, 60};
    tr.selected = 0;
    const struct {
        const char* what;
        RECT other;
        bool unit360;
        int chars, charsKept;
        int lines, linesKept;
    } cases[] = {
        {"alone", {}, false, 80, 51, 50, 21},
        {"alone on the 360 unit", {}, true, 80, 54, 50, 21},
        {"within the limit", {}, false, 10, 10, 3, 3},
        {"0 becomes 1", {}, false, 0, 1, 0, 1},
        {"another area to the right and below", {200, 150, 260, 200}, false, 80, 28, 50, 12},
        {"another area to the left and above limits nothing", {5, 5, 15, 15}, false, 80, 51, 50, 21},
    };
    for (const auto& c : cases) {
        tr.rect[1] = c.other;
        EXPECT_EQ(LimitTypedChars(tr, c.chars, c.unit360), c.charsKept) << c.what;
        EXPECT_EQ(LimitTypedLines(tr, c.lines), c.linesKept) << c.what;
    }

    // Stored positions are 10 less than the editor's, so the limits are x 10 to 328 and y 10 to
    // 210. The position is held first and the size is then cut to the room left: from x 328 to the
    // edge at 334 one character fits. No unit is passed, so up to 54 characters are accepted
    // whatever the unit.
    const struct {
        TextArea typed;
        TextArea stored;
    } stores[] = {
        {{60, 30, 0, 0}, {54, 21, 10, 10}},
        {{54, 21, 328, 210}, {1, 1, 328, 210}},
        {{10, 5, 400, 300}, {1, 1, 328, 210}},
        {{20, 5, 100, 100}, {20, 5, 100, 100}},
    };
    for (const auto& c : stores)
        EXPECT_EQ(LimitStoredArea(c.typed), c.stored);
}

TEST(TextAreaRules, RemovingTheLastAreaRestoresTheDefaults) {
    for (const uint32_t unit : {kUnit360, 0x2002u}) {
        tagTEXT_OVERLAY o{};
        o.nCamera = 4;
        o.nBrightness = 9;
        SetTextArea(o, 0, {5, 2, 100, 40});
        SetTextArea(o, 1, {6, 3, 20, 150});
        TextTrackers tr;
        // The trackers are built from the record because ClearTextArea takes both, and they must
        // describe the same two areas.
        tr.rect = {TextAreaToRect(GetTextArea(o, 0)), TextAreaToRect(GetTextArea(o, 1))};

        EXPECT_FALSE(ClearTextArea(tr, o, 1, unit));
        EXPECT_EQ(GetTextArea(o, 1), TextArea{});
        EXPECT_EQ(o.nBrightness, 9) << "one area left: nothing else changes";

        // True reports that the last area went and the defaults came back. Area 1 is 54 or 51
        // characters wide by unit and the brightness is 122 again, but the camera number survives.
        EXPECT_TRUE(ClearTextArea(tr, o, 0, unit));
        EXPECT_EQ(GetTextArea(o, 0), (TextArea{unit == kUnit360 ? 54 : 51, 21, 10, 10}));
        EXPECT_EQ(o.nBrightness, 122);
        EXPECT_EQ(o.nCamera, 4);
    }
}

} // namespace
