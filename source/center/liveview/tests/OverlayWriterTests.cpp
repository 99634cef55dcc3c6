#include "source/center/liveview/tests/OverlayTestSupport.h"

#include <string>

namespace ex = overlay_expect;

namespace {

enum class Rule { Copy, Pick, Enlarge, Nothing };

struct TileCase {
    const char* name;
    int width, height, shift;
    bool fullScale, keepWidth, enlarged;
    Rule rule;
    // Copy: pixels [first, first + count) of every row at the origin moved right by dx.
    // Pick: count groups of four from pixel first, rows / rowStep as below.
    int dx, first, count, rows, rowStep;
};

// Lays the renderer out as the display window does and writes one picture into tile 5 at
// `origin`; answers the surface before the write.
OverlayTest::Picture WriteTile(const TileCase& c, const std::vector<BYTE>& picture, POINT origin) {
    EXPECT_TRUE(SetOverlayLayout(0, 0, 1360, 960, 1360, 960, c.width, c.height, c.fullScale, c.keepWidth));
    SetOverlayEnlargeSet(c.enlarged ? WORD{1u << 5} : WORD{0});
    SetOverlayTileOrigin(5, origin.x, origin.y);
    SetOverlayTileShift(5, c.shift);
    OverlayTest::Picture before;
    EXPECT_TRUE(ReadOverlaySurface(before.bytes, before.width, before.height, before.pitch));
    EXPECT_TRUE(CopyPictureToTile(picture.data(), 5, c.width, c.height));
    return before;
}

void Expect(OverlayTest::Picture& expected, const TileCase& c, const std::vector<BYTE>& picture, POINT o) {
    switch (c.rule) {
    case Rule::Copy:
        ex::Copy(expected, picture, c.width, o.x + c.dx, o.y, c.first, c.count, c.rows);
        break;
    case Rule::Pick:
        ex::Pick(expected, picture, c.width, o.x + c.dx, o.y, c.first, c.count, c.rows, c.rowStep);
        break;
    case Rule::Enlarge:
        ex::Enlarge(expected, picture, c.width, c.height, o.x, o.y);
        break;
    case Rule::Nothing:
        break;
    }
}

// Every rule of the writer: which pixels of which rows land where.
const TileCase kCases[] = {
    // name                 w    h  shift  full   keep   enl.   rule           dx  first count rows step
    {"176 enlarged twofold", 176, 6, 10, true, false, false, Rule::Enlarge, 0, 0, 0, 0, 1},
    {"enlarge-set tile 352", 352, 4, 10, true, false, true, Rule::Enlarge, 0, 0, 0, 0, 1},
    {"320 shift 10", 320, 6, 10, true, false, false, Rule::Copy, 10, 0, 320, 6, 1},
    {"360 cut to 340", 360, 6, 0, true, false, false, Rule::Copy, 0, 0, 340, 6, 1},
    {"360 cut, shift 10", 360, 6, 10, true, false, false, Rule::Copy, 10, 0, 340, 6, 1},
    {"352 shift -8", 352, 6, -8, true, false, false, Rule::Copy, 0, 8, 336, 6, 1},
    {"384 whole", 384, 6, 0, true, false, false, Rule::Copy, 0, 0, 384, 6, 1},
    {"720 half width", 720, 6, 0, true, false, false, Rule::Pick, 0, 0, 170, 6, 1},
    {"720 keep width", 720, 6, 0, true, true, false, Rule::Copy, 0, 0, 680, 6, 1},
    {"720 keep width, shift -8", 720, 6, -8, true, true, false, Rule::Copy, 0, 8, 704, 6, 1},
    {"704 half, shift 20", 704, 6, 20, true, false, false, Rule::Pick, 10, 0, 176, 6, 1},
    {"704 half, shift -8", 704, 6, -8, true, false, false, Rule::Pick, 0, 8, 172, 6, 1},
    {"400 in the enlarge set", 400, 6, 0, true, false, true, Rule::Pick, 0, 0, 100, 6, 1},
    {"quarter size 704", 704, 6, 20, false, false, false, Rule::Pick, 0, 0, 176, 3, 2},
    {"quarter size, enlarge set", 352, 6, 10, false, false, true, Rule::Copy, 0, 0, 352, 6, 1},
    {"width 0", 0, 6, 0, true, false, false, Rule::Nothing, 0, 0, 0, 0, 1},
};

} // namespace

// Each picture lands byte for byte where its rule puts it, and nothing else of the surface
// changes.
TEST_F(OverlayTest, TileWritesFollowTheirRules) {
    ASSERT_TRUE(InitOverlay());
    const POINT origin{400, 300};
    for (const TileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> picture = Noise(std::max(c.width, 1), c.height);
        Picture expected = WriteTile(c, picture, origin);
        Expect(expected, c, picture, origin);
        const Picture after = Surface();
        EXPECT_TRUE(after.bytes == expected.bytes);
        EXPECT_EQ(GetOverlayState().picture.cx, c.width);
        EXPECT_EQ(GetOverlayState().cell.cy, c.height);
        ClearOverlaySurface();
    }
}

// The same rules near the surface's edges and past them: what lies on the surface is written as
// before, the rest is dropped, and nothing outside the written run changes.
TEST_F(OverlayTest, TileWritesAreClippedToTheSurface) {
    ASSERT_TRUE(InitOverlay());
    const SIZE size = GetOverlayState().surface;
    ASSERT_EQ(size.cx, 1536);
    ASSERT_EQ(size.cy, 1152);
    struct EdgeCase {
        int caseIndex; // into kCases
        POINT origin;
    };
    const EdgeCase edges[] = {
        {2, {1500, 1148}},  // 320 shift 10: past the right and the bottom
        {2, {-40, -3}},     // left of and above the surface
        {5, {1530, 0}},     // negative shift at the right edge
        {7, {1400, 1150}},  // half width at the corner
        {0, {1450, 1145}},  // enlarged at the corner
        {0, {-100, -4}},    // enlarged from outside
        {13, {1500, 1151}}, // quarter size on the last row
        {14, {2000, 5000}}, // wholly outside
    };
    for (const EdgeCase& e : edges) {
        const TileCase& c = kCases[e.caseIndex];
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(e.origin.x) + "," +
                     std::to_string(e.origin.y));
        const std::vector<BYTE> picture = Noise(c.width, c.height, 11);
        Picture expected = WriteTile(c, picture, e.origin);
        Expect(expected, c, picture, e.origin);
        EXPECT_TRUE(Surface().bytes == expected.bytes);
        ClearOverlaySurface();
    }
}

// Twofold enlargement of an 8 x 2 picture, worked out by hand: luma between pixels and between
// rows is the mean of its neighbours, the last group repeats its last luma, the last row is its
// own next row, and chroma is never averaged.
TEST_F(OverlayTest, EnlargementBytesOfASmallPicture) {
    ASSERT_TRUE(InitOverlay());
    const std::vector<BYTE> picture = {
        10, 100, 20, 110, 30, 120, 40, 130, 50, 140, 60, 150, 70, 160, 80, 170, // row 0
        12, 1,   24, 2,   36, 3,   48, 4,   60, 5,   72, 6,   84, 7,   96, 8,   // row 1
    };
    SetOverlayTileOrigin(3, 20, 10);
    SetOverlayTileShift(3, 10); // not applied to enlarged pictures
    ASSERT_TRUE(CopyPictureToTile(picture.data(), 3, 8, 2));
    const std::vector<std::vector<BYTE>> rows = {
        {10, 100, 15, 110, 20, 100, 25, 110, 30, 120, 35, 130, 40, 120, 45, 130,
         50, 140, 55, 150, 60, 140, 65, 150, 70, 160, 75, 170, 80, 160, 80, 170},
        {11, 100, 16, 110, 22, 100, 27, 110, 33, 120, 38, 130, 44, 120, 49, 130,
         55, 140, 60, 150, 66, 140, 71, 150, 77, 160, 82, 170, 88, 160, 92, 170},
        {12, 1, 18, 2, 24, 1, 30, 2, 36, 3, 42, 4, 48, 3, 54, 4,
         60, 5, 66, 6, 72, 5, 78, 6, 84, 7, 90, 8, 96, 7, 96, 8},
        {12, 1, 18, 2, 24, 1, 30, 2, 36, 3, 42, 4, 48, 3, 51, 4,
         60, 5, 66, 6, 72, 5, 78, 6, 84, 7, 90, 8, 96, 7, 96, 8},
    };
    const Picture s = Surface();
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        const auto start = s.bytes.begin() + static_cast<long>((10 + r) * static_cast<size_t>(s.pitch) + 40);
        EXPECT_EQ(std::vector<BYTE>(start, start + 32), rows[r]);
        // The pixel pair before and after the tile stays black.
        EXPECT_EQ(std::vector<BYTE>(start - 4, start), std::vector<BYTE>({0x00, 0x80, 0x00, 0x80}));
        EXPECT_EQ(std::vector<BYTE>(start + 32, start + 36), std::vector<BYTE>({0x00, 0x80, 0x00, 0x80}));
    }
}

// Fills write the word 0x80008000 over width / 2 pixel pairs of each row from the tile's origin,
// clipped at the edges; a width or height of 0 does nothing and is false.
TEST_F(OverlayTest, BlackFills) {
    ASSERT_TRUE(InitOverlay());
    const std::vector<BYTE> picture = Noise(1536, 1152, 3);
    struct FillCase {
        POINT origin;
        int width, height;
        bool result;
    };
    const FillCase fills[] = {
        {{100, 50}, 340, 240, true},  {{100, 50}, 5, 3, true},    // an odd width leaves its last pixel
        {{1530, 1150}, 40, 10, true}, {{-6, -2}, 20, 5, true},    // clipped
        {{100, 50}, 0, 240, false},   {{100, 50}, 340, 0, false}, // nothing
        {{100, 50}, -4, 8, false},
    };
    for (const FillCase& f : fills) {
        SCOPED_TRACE(std::to_string(f.origin.x) + "," + std::to_string(f.origin.y) + " " +
                     std::to_string(f.width) + "x" + std::to_string(f.height));
        // Paint noise over the whole surface through a full-width tile first, so black shows.
        SetOverlayLayout(0, 0, 1536, 1152, 1536, 1152, 1536, 1152, true, true);
        SetOverlayTileOrigin(0, 0, 0);
        SetOverlayTileShift(0, 0);
        ASSERT_TRUE(CopyPictureToTile(picture.data(), 0, 1536, 1152));
        Picture expected = Surface();
        SetOverlayTileOrigin(9, f.origin.x, f.origin.y);
        EXPECT_EQ(ClearOverlayTile(9, f.width, f.height), f.result);
        if (f.result)
            ex::Black(expected, f.origin.x, f.origin.y, f.width, f.height);
        EXPECT_TRUE(Surface().bytes == expected.bytes);
    }
    ASSERT_TRUE(ClearOverlaySurface());
    Picture black = Surface();
    for (size_t i = 0; i < black.bytes.size(); ++i)
        ASSERT_EQ(black.bytes[i], i % 2 == 0 ? 0x00 : 0x80) << i;
}

// A null picture, a tile outside 0..15 and a renderer without a surface.
TEST_F(OverlayTest, CopyWithoutPictureTileOrSurface) {
    const std::vector<BYTE> picture = Noise(352, 240);
    EXPECT_FALSE(CopyPictureToTile(picture.data(), 0, 352, 240)); // not initialised
    EXPECT_FALSE(ClearOverlayTile(0, 340, 240));
    EXPECT_FALSE(ClearOverlaySurface());
    ASSERT_TRUE(InitOverlay());
    const Picture before = Surface();
    EXPECT_TRUE(CopyPictureToTile(nullptr, 0, 704, 480)); // sizes taken, nothing written
    EXPECT_EQ(GetOverlayState().picture.cx, 704);
    EXPECT_EQ(GetOverlayState().cell.cy, 480);
    EXPECT_FALSE(CopyPictureToTile(picture.data(), 16, 352, 240));
    EXPECT_FALSE(CopyPictureToTile(picture.data(), -1, 352, 240));
    EXPECT_FALSE(ClearOverlayTile(16, 340, 240));
    EXPECT_EQ(SetOverlayTileOrigin(16, 5, 5), 16);
    EXPECT_EQ(SetOverlayTileShift(-1, 5), -1);
    EXPECT_TRUE(Surface().bytes == before.bytes);
    ReleaseOverlay();
    EXPECT_FALSE(CopyPictureToTile(picture.data(), 0, 352, 240));
}
