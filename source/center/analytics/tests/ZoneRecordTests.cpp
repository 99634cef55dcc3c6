/*
 * Checks the zone arithmetic through small tables of rectangles, counts and expected results, each
 * row carrying its own inputs so that a failure names its case. The clamping tests go from one
 * rectangle to a whole array tied to a setup record, where dropping a rectangle must also reset
 * that zone's settings. Records are filled with a known byte first, so a field that was reset and
 * one that was left alone can be told apart. The last test covers block counts and percents,
 * including values that would not fit an int.
 */
#include "source/center/analytics/ZoneRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace analytics;

// The box covers x 10 to 330 and y 10 to 250. When a far edge is pulled in, the near edge absorbs
// the cut to steps of 4: 300 to 400 becomes 300 to 330, 30 wide, then 28 wide, so left moves to
// 302 and right stays at 330.
TEST(ZoneRecord, ClampZone) {
    const Point origin{10, 10};
    const Size box{320, 240};
    const Size minimum{8, 8};
    struct Case {
        const char* what;
        Rect in;
        Size capture;
        bool kept;
        Rect out;
    } cases[] = {
        {"wholly left and above", {-50, -50, 5, 5}, {360, 240}, false, {}},
        {"wholly below", {50, 260, 90, 300}, {360, 240}, false, {}},
        {"left edge pulled in, then off the margin", {0, 20, 50, 60}, {360, 240}, true, {14, 20, 50, 60}},
        {"sides cut to steps of 4", {100, 100, 117, 130}, {360, 240}, true, {100, 100, 116, 128}},
        {"inverted", {117, 130, 100, 100}, {360, 240}, true, {100, 100, 116, 128}},
        {"against the far edges", {300, 200, 400, 300}, {360, 240}, true, {302, 202, 330, 246}},
        {"narrow at the right edge keeps the minimum",
         {325, 50, 400, 80},
         {360, 240},
         true,
         {322, 50, 330, 78}},
        {"a 4CIF capture is shown halved", {300, 100, 400, 140}, {704, 480}, true, {302, 100, 330, 140}},
        {"a 320-wide capture limits the right edge",
         {300, 100, 400, 140},
         {320, 240},
         true,
         {302, 100, 326, 140}},
    };
    for (const Case& c : cases) {
        // ClampZone changes the rectangle in place, so it works on a copy. The result is compared
        // only for zones that are kept; out is just a filler in the rows that expect false.
        Rect r = c.in;
        EXPECT_EQ(ClampZone(r, origin, box, c.capture, minimum), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(r, c.out) << c.what;
        }
    }
}

TEST(ZoneRecord, ClampZonesClearsZonesOutside) {
    tagZONE_SETUP record;
    // Every int now reads 0x11111111, which differs from the expected defaults 10, 5 and 0, so a
    // reset field shows.
    std::memset(&record, 0x11, sizeof record);
    Rect rects[kZones] = {};
    rects[0] = {100, 100, 140, 140};
    rects[1] = {500, 500, 600, 600};
    EXPECT_TRUE(ClampZones(rects, record, {10, 10}, {320, 240}, {360, 240}, {8, 8}));
    EXPECT_EQ(rects[0], (Rect{100, 100, 140, 140}));
    EXPECT_EQ(rects[1], Rect{});
    EXPECT_EQ(record.dwell[1], 10);
    EXPECT_EQ(record.percent[1], 5);
    EXPECT_EQ(record.output[1], 0);
    EXPECT_EQ(record.reserved2[1], 0);
    EXPECT_EQ(record.camera[1], 0);
    EXPECT_EQ(ZoneName(record, 1), "");
    EXPECT_EQ(record.dwell[0], 0x11111111) << "a zone kept keeps its values";
    // Zone 2 was an empty rectangle before the call, and its record must stay untouched; only a
    // zone that had a rectangle and lost it, like zone 1, is reset.
    EXPECT_EQ(record.reserved2[2], 0x11111111);
}

TEST(ZoneRecord, NamesKeepTheirField) {
    tagZONE_SETUP record;
    // Reading must stop at the field's 20 characters by itself. Writing keeps 19 and a closing
    // NUL, and the first character of the next name proves that nothing ran over.
    std::memset(&record, 'q', sizeof record); // no NUL anywhere
    EXPECT_EQ(ZoneName(record, 3), std::string(20, 'q'));
    SetZoneName(record, 3, std::string(128, 'n'));
    EXPECT_EQ(ZoneName(record, 3), std::string(19, 'n'));
    EXPECT_EQ(record.name[3][19], '\0');
    EXPECT_EQ(record.name[4][0], 'q');
}

TEST(ZoneRecord, BlockCountArithmetic) {
    // Blocks are counted whole along each side: 99 by 50 pixels give 9 by 5, so 45, where the area
    // alone would suggest 49. 5 percent of 45 is 2.25, which becomes 2.
    EXPECT_EQ(ZoneBlocks({10, 10, 109, 60}), 45);
    EXPECT_EQ(BlockCountFromPercent(45, 5), 2);
    EXPECT_EQ(BlockCountFromPercent(40, 5), 2);
    EXPECT_EQ(BlockCountFromPercent(98, 50), 49);
    // Zones and percents as a damaged AstraZone.DAT gives them.
    const struct {
        Rect rect;
        int blocks;
    } read[] = {
        {{INT32_MIN, 0, INT32_MAX, 100}, INT32_MAX}, // a width beyond an int
        {{0, 0, 2000000000, 2000000000}, INT32_MAX}, // a count beyond an int
        {{100, 10, 10, 60}, 0},                      // right before left
        {{10, 60, 109, 10}, 0},                      // bottom above top
        {{-2147483000, -2147483000, -2147482000, -2147482900}, 1000},
    };
    for (const auto& c : read)
        EXPECT_EQ(ZoneBlocks(c.rect), c.blocks) << c.rect.left << " " << c.rect.right;
    // Products that leave the int range stop at its nearer end instead of wrapping.
    EXPECT_EQ(BlockCountFromPercent(INT32_MAX, INT32_MAX), INT32_MAX);
    EXPECT_EQ(BlockCountFromPercent(INT32_MAX, INT32_MIN), INT32_MIN);
    struct Case {
        int count, position, delta, blocks, percent;
        ZoneCount out;
    } cases[] = {
        {2, 3, 1, 40, 5, {3, 8}},                                   // up: 7.5 rounds to 8
        {3, 2, -1, 40, 8, {2, 5}},                                  // down to the position
        {2, 2, -1, 40, 5, {2, 5}},                                  // down where the position does not move
        {1, 5, -1, 40, 3, {0, 0}},                                  // the position ran ahead: one down
        {0, 5, -1, 40, 0, {0, 0}}, {50, 50, 1, 40, 100, {40, 100}}, // beyond the blocks: all of them
        {1, 2, 1, 0, 5, {2, 5}},                                    // no block: the percent stays
    };
    for (const Case& c : cases) {
        // With 40 blocks, 3 blocks are 7.5 percent and give 8, and 2 give 5. With no blocks there
        // is nothing to divide by, so the percent passed in comes back.
        const ZoneCount z = SpinZoneCount(c.count, c.position, c.delta, c.blocks, c.percent);
        EXPECT_EQ(z.blocks, c.out.blocks) << c.count << " " << c.position << " " << c.delta;
        EXPECT_EQ(z.percent, c.out.percent) << c.count << " " << c.position << " " << c.delta;
    }
}
