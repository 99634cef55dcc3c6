#include "source/center/liveview/MosaicMasks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace liveview;

TEST(MosaicMasks, BitCountsAndPositions) {
    EXPECT_EQ(CountBitsUpTo(0x0024, 1), 0);
    EXPECT_EQ(CountBitsUpTo(0x0024, 2), 1);
    EXPECT_EQ(CountBitsUpTo(0x0024, 5), 2);
    EXPECT_EQ(CountBitsUpTo(0xFFFF, 15), 16);
    EXPECT_EQ(CountBitsUpTo(0xFFFF, 40), 16);
    EXPECT_EQ(CountBitsUpTo(0xFFFF, -1), 0);
    EXPECT_EQ(NthSetBit(0x01DC, 1), 2);
    EXPECT_EQ(NthSetBit(0x01DC, 4), 6);
    EXPECT_EQ(NthSetBit(0x01DC, 6), 8);
    EXPECT_EQ(NthSetBit(0x01DC, 7), kNoCell);
    EXPECT_EQ(NthSetBit(0x01DC, 0), kNoCell);
    EXPECT_EQ(NthSetBit(0x8000, 1), 15);
    EXPECT_EQ(LowestFreeCell(0x0000), 0);
    EXPECT_EQ(LowestFreeCell(0x00DF), 5);
    EXPECT_EQ(LowestFreeCell(0x7FFF), 15);
    EXPECT_EQ(LowestFreeCell(0xFFFF), kNoCell);
}

// Nine used cells: site A has cells 0, 1 and 5, site B cells 2, 3, 4, 6, 7 and 8.
TEST(MosaicMasks, EachSiteIsAskedForAsManyCamerasAsItHasCellsAmongTheFirst) {
    struct Case {
        int count;
        std::vector<uint16_t> cells;
        std::vector<uint16_t> cameras;
        std::vector<uint16_t> asked;
    };
    const Case cases[] = {
        // The lowest-numbered selected cameras of each site.
        {9, {0x0023, 0x01DC}, {0x0007, 0x003F}, {0x0007, 0x003F}},
        {4, {0x0023, 0x01DC}, {0x0007, 0x003F}, {0x0003, 0x0003}},
        {2, {0x0023, 0x01DC}, {0x0007, 0x003F}, {0x0003, 0x0000}},
        {16, {0x0023, 0x01DC}, {0x0007, 0x003F}, {0x0007, 0x003F}},
        // Scattered camera numbers: A selected 2, 9 and 12; B selected 0, 3, 4, 5, 10 and 15.
        {4, {0x0023, 0x01DC}, {0x1204, 0x8439}, {0x0204, 0x0009}},
        // A site with fewer selected cameras than cells (a seventeenth camera took none) is asked
        // nothing; a site without cells among the first count neither.
        {9, {0x0023, 0x01DC}, {0x0003, 0x003F}, {0x0000, 0x003F}},
        {3, {0x01C0, 0x003F}, {0x0007, 0x003F}, {0x0000, 0x0007}},
        {0, {0x0023, 0x01DC}, {0x0007, 0x003F}, {0x0000, 0x0000}},
    };
    for (const Case& c : cases) {
        const auto asked = CurrentScreenRequestMasks(c.count, 0x01FF, c.cells, c.cameras);
        for (size_t s = 0; s < kMosaicCells; ++s)
            EXPECT_EQ(asked[s], s < c.asked.size() ? c.asked[s] : 0) << "count " << c.count << " site " << s;
    }
}

} // namespace
