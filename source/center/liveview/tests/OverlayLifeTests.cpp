#include "source/center/liveview/tests/OverlayTestSupport.h"

#include <string>

// The video memory decides the surface: sizes are tried from 1536 x 1152 down, n x 384 by n x 288
// before n x 320 by n x 240, and the first that fits is kept; with none, 320 x 240 is the probed
// size and nothing is made.
TEST_F(OverlayTest, NegotiationTakesTheLargestSizeTheMemoryHolds) {
    struct Case {
        DWORD memory;
        bool created;
        SIZE probed;
    };
    const Case cases[] = {
        {kOverlayDefaultVideoMemory, true, {1536, 1152}},
        {1536 * 1152 * 2 - 1, true, {1280, 960}},
        {1280 * 960 * 2, true, {1280, 960}},
        {1152 * 864 * 2, true, {1152, 864}},
        {1000 * 720 * 2, true, {960, 720}},
        {700 * 576 * 2, true, {640, 480}},
        {384 * 288 * 2, true, {384, 288}},
        {320 * 240 * 2, true, {320, 240}},
        {320 * 240 * 2 - 1, false, {320, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory);
        SetVideoMemory(c.memory);
        EXPECT_EQ(InitOverlay(), c.created);
        const OverlayState s = GetOverlayState();
        EXPECT_EQ(s.created, c.created);
        EXPECT_EQ(s.probed.cx, c.probed.cx);
        EXPECT_EQ(s.probed.cy, c.probed.cy);
        EXPECT_EQ(s.surface.cx, c.created ? c.probed.cx : 0);
        DWORD total = 0, free = 0;
        ASSERT_TRUE(QueryOverlayVideoMemory(&total, &free));
        EXPECT_EQ(total, c.memory);
        EXPECT_EQ(free, c.memory - (c.created ? DWORD(c.probed.cx * c.probed.cy * 2) : 0));
        ReleaseOverlay();
        EXPECT_EQ(GetOverlayState().probed.cx, c.probed.cx); // the probed size stays
        EXPECT_FALSE(QueryOverlayVideoMemory(&total, &free));
    }
}

// Which divisions fit: 16 cells of 384 x 288 in 1536 x 1152 but not in 1280 x 960, where 9 still
// do; a width above 384 counts half. The first question probes and leaves nothing made.
TEST_F(OverlayTest, FitsDivisionByProbedSize) {
    struct Case {
        DWORD memory;
        int cameras, width, height;
        bool fits;
    };
    const Case cases[] = {
        {kOverlayDefaultVideoMemory, 16, 384, 288, true},
        {kOverlayDefaultVideoMemory, 16, 720, 288, true},
        {kOverlayDefaultVideoMemory, 16, 388, 289, false},
        {1280 * 960 * 2, 16, 384, 288, false},
        {1280 * 960 * 2, 10, 384, 288, false},
        {1280 * 960 * 2, 9, 384, 288, true},
        {1280 * 960 * 2, 16, 720, 240, false},
        {1280 * 960 * 2, 16, 640, 240, true},
        {1280 * 960 * 2, 4, 384, 288, true},
        {384 * 288 * 2, 1, 384, 288, false},
        {384 * 288 * 2, 1, 192, 144, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory) + " " + std::to_string(c.cameras) + " " +
                     std::to_string(c.width) + "x" + std::to_string(c.height));
        ResetOverlayForTests();
        SetVideoMemory(c.memory);
        EXPECT_EQ(OverlayFitsDivision(c.cameras, c.width, c.height), c.fits);
        EXPECT_FALSE(GetOverlayState().created);
        EXPECT_FALSE(QueryOverlayVideoMemory(nullptr, nullptr));
    }
}

// Without overlay support nothing is made, nothing is probed and no division fits.
TEST_F(OverlayTest, NoOverlaySupport) {
    SetOverlaySupportForTests(false);
    EXPECT_FALSE(InitOverlay());
    EXPECT_EQ(GetOverlayState().probed.cx, 0);
    EXPECT_FALSE(ShowOverlayArea(RECT{0, 0, 680, 480}, 680, 480));
    ReleaseOverlay();
    for (int cameras = 1; cameras <= 16; ++cameras)
        EXPECT_FALSE(OverlayFitsDivision(cameras, 384, 288)) << cameras;
    EXPECT_EQ(GetOverlayState().probed.cx, 0);
}

// The layout keeps its rectangle and sizes; a picture above 384 x 288 halves the cell unless the
// width is kept. A new negotiation brings every value back to its start.
TEST_F(OverlayTest, LayoutAndReset) {
    ASSERT_TRUE(InitOverlay());
    struct Case {
        int width, height;
        bool keepWidth;
        SIZE cell;
    };
    for (const Case& c : {Case{720, 576, false, {360, 288}}, Case{720, 576, true, {720, 576}},
                          Case{704, 240, false, {352, 240}}, Case{352, 480, false, {352, 240}},
                          Case{384, 288, false, {384, 288}}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_TRUE(SetOverlayLayout(10, 20, 690, 500, 1020, 720, c.width, c.height, false, c.keepWidth));
        const OverlayState s = GetOverlayState();
        EXPECT_EQ(s.cell.cx, c.cell.cx);
        EXPECT_EQ(s.cell.cy, c.cell.cy);
        EXPECT_EQ(s.picture.cx, c.width);
        EXPECT_EQ(s.dest.right, 690);
        EXPECT_EQ(s.source.right, 1020);
        EXPECT_EQ(s.source.bottom, 720);
        EXPECT_FALSE(s.fullScale);
        EXPECT_EQ(s.keepWidth, c.keepWidth);
    }
    SetOverlayEnlargeSet(0x8001);
    EXPECT_EQ(GetOverlayState().enlarge, 0x8001);
    ASSERT_TRUE(InitOverlay());
    const OverlayState s = GetOverlayState();
    EXPECT_EQ(s.enlarge, 0);
    EXPECT_TRUE(s.fullScale);
    EXPECT_EQ(s.source.right, 360);
    EXPECT_EQ(s.source.bottom, 240);
    EXPECT_EQ(s.picture.cx, 320);
    EXPECT_EQ(s.cell.cx, 360);
}

// Showing sets the shown part of the surface: the whole area, or a zoom region.
TEST_F(OverlayTest, ShowAreaAndRegion) {
    EXPECT_FALSE(ShowOverlayArea(RECT{0, 0, 680, 480}, 680, 480)); // nothing made yet
    ASSERT_TRUE(InitOverlay());
    ASSERT_TRUE(ShowOverlayArea(RECT{13, 28, 693, 508}, 680, 480));
    RECT source{};
    EXPECT_EQ(GetOverlaySourceRect(&source), &source);
    EXPECT_EQ(source.right, 680);
    EXPECT_EQ(source.bottom, 480);
    EXPECT_TRUE(GetOverlayState().shown);
    EXPECT_EQ(GetOverlayState().dest.left, 13);
    ASSERT_TRUE(ShowOverlayRegion(RECT{13, 28, 693, 508}, 0, 0, RECT{34, 24, 646, 456}));
    GetOverlaySourceRect(&source);
    EXPECT_EQ(source.left, 34);
    EXPECT_EQ(source.bottom, 456);
    ReleaseOverlay();
    EXPECT_FALSE(GetOverlayState().shown);
}

// A lost surface is rebuilt by the next show, which shows it with the part asked for. A second
// loss within the same show is not retried, the next show is.
TEST_F(OverlayTest, LostSurfaceIsRebuiltByTheNextShow) {
    ASSERT_TRUE(InitOverlay());
    LoseOverlaySurfaceForTests(1);
    ASSERT_TRUE(ShowOverlayArea(RECT{0, 0, 680, 480}, 680, 480));
    RECT source{};
    GetOverlaySourceRect(&source);
    EXPECT_EQ(source.right, 680);
    EXPECT_EQ(source.bottom, 480);

    LoseOverlaySurfaceForTests(2);
    EXPECT_FALSE(ShowOverlayRegion(RECT{0, 0, 680, 480}, 680, 480, RECT{10, 10, 330, 250}));
    ASSERT_TRUE(ShowOverlayRegion(RECT{0, 0, 680, 480}, 680, 480, RECT{10, 10, 330, 250}));
    EXPECT_TRUE(GetOverlayState().created);
    EXPECT_TRUE(GetOverlayState().shown);
}
