/*
 * Drives a CGateDetector with small synthetic pictures and reads back its placement, tracks and
 * count. The Gate helper brings the detector to the state the motion tests need: enabled, line
 * set, learning started and two plain pictures processed. A test then passes one picture per step,
 * with a one-block square moved along the row of the gate's ends, and compares the count or the
 * tracks. The setter test works on a bare detector, since it passes no pictures.
 */
#include "source/center/analytics/GateDetector.h"
#include "source/center/analytics/tests/SyntheticPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A 200 x 100 picture with a gate from (40, 50) to (160, 50): its box is (10, 20)-(180, 70),
// blocks of 10 pixels, the start in block (3, 3), the end in block (15, 3), length 12.
struct Gate {
    CGateDetector gate;
    // The clock is fixed so that results don't depend on real time. Learning starts after the line
    // is set, and both pictures passed here are plain, so a square drawn later is what differs
    // from them.
    explicit Gate(analytics::Point start = {40, 50}, analytics::Point end = {160, 50}) {
        gate.SetClock([] { return 100u; });
        gate.Enable(true);
        gate.SetLine(start, end, 200, 100);
        gate.StartLearning();
        SyntheticPicture grey(200, 100);
        Process(grey);
        Process(grey);
    }
    int Process(const SyntheticPicture& p) { return gate.Process(p.Data(), p.width, p.height, p.bpp); }
    // A square filling block (column, 3) of the gate's grid.
    int SquareAt(int column) { return Process(SyntheticPicture(200, 100).Square(10 + column * 10, 50, 10)); }
};

} // namespace

TEST(GateDetector, PlacementAroundTheLine) {
    Gate g;
    EXPECT_EQ(g.gate.GetRect(), (analytics::Rect{10, 20, 180, 70}));
    EXPECT_EQ(g.gate.GetStartBlock(), (analytics::Point{3, 3}));
    EXPECT_EQ(g.gate.GetEndBlock(), (analytics::Point{15, 3}));
    EXPECT_DOUBLE_EQ(g.gate.GetLength(), 12.0);
    analytics::Point start, end;
    g.gate.GetLine(start, end);
    EXPECT_EQ(start, (analytics::Point{40, 50}));
    EXPECT_EQ(end, (analytics::Point{160, 50}));

    // Near the picture's edges the box is held inside it.
    CGateDetector edge;
    edge.Enable(true);
    edge.SetLine({5, 5}, {195, 95}, 200, 100);
    // The far edges are the last pixel, 199 and 99, not the picture's width and height.
    EXPECT_EQ(edge.GetRect(), (analytics::Rect{0, 0, 199, 99}));
}

// The scope is in pixels and a block is 10 wide: scope 60 allows steps of 6 blocks, scope 15 only
// 1.5, so steps of 2 lose the square. Column 10 is 7 blocks from the start in column 3, too far to
// begin a track at scope 60.
TEST(GateDetector, CountsASquareFollowedFromStartPastTheEnd) {
    struct Case {
        const char* what;
        int scope;
        int weight;
        std::vector<int> columns;
        int count;
    } cases[] = {
        {"steps of two blocks", 60, 1, {4, 6, 8, 10, 12, 14, 15, 15}, 1},
        {"steps beyond the scope", 15, 1, {4, 6, 8, 10, 12, 14, 15}, 0},
        {"below the weight", 60, 2, {4, 6, 8, 10, 12, 14, 15}, 0},
        {"first seen too far from the start", 60, 1, {10, 12, 14, 15}, 0},
        {"going backwards", 60, 1, {15, 14, 12, 10, 8, 6, 4}, 0},
        {"twice", 60, 1, {4, 8, 12, 15, -1, 4, 8, 12, 15}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gate g;
        g.gate.SetScope(c.scope);
        g.gate.SetWeight(c.weight);
        for (int column : c.columns) {
            // A negative column stands for a plain picture. In the row "twice" it ends the first
            // pass, so the second is counted on its own.
            if (column < 0)
                EXPECT_EQ(g.Process(SyntheticPicture(200, 100)), 0);
            else
                EXPECT_EQ(g.SquareAt(column), 1);
        }
        // Process gave 1 for every square, also in the rows expecting 0 here, so its result does
        // not tell whether a crossing was counted.
        EXPECT_EQ(g.gate.GetCount(), c.count);
    }
}

TEST(GateDetector, TracksFollowTheSquareAndFreeWhenQuiet) {
    Gate g;
    g.SquareAt(5);
    EXPECT_EQ(g.gate.GetTrack(0), (analytics::Point{5, 3}));
    EXPECT_EQ(g.gate.GetTrack(1), (analytics::Point{-1, -1}));
    g.Process(SyntheticPicture(200, 100));
    // A single plain picture frees the track; (-1, -1) marks a free one.
    EXPECT_EQ(g.gate.GetTrack(0), (analytics::Point{-1, -1}));
}

TEST(GateDetector, EndsInOneBlockFollowNothing) {
    // Both points fall in one block of 10 pixels, so the length is 0 and no track starts, not even
    // for a square on that block.
    Gate g({40, 50}, {42, 52});
    EXPECT_EQ(g.gate.GetLength(), 0.0);
    for (int column : {2, 3, 4, 5})
        g.SquareAt(column);
    EXPECT_EQ(g.gate.GetCount(), 0);
    for (int t = 0; t < CGateDetector::kTracks; ++t)
        EXPECT_EQ(g.gate.GetTrack(t), (analytics::Point{-1, -1}));
}

TEST(GateDetector, ScopeAndCountingSetters) {
    CGateDetector g;
    EXPECT_EQ(g.GetBlockWidth(), 5);
    EXPECT_DOUBLE_EQ(g.GetMaxStep(), 6.0);
    g.SetScope(100);
    EXPECT_DOUBLE_EQ(g.GetMaxStep(), 10.0);
    // SetScope does not keep the exact number: 100 reads back as 105. SetStoredScope below is the
    // setter that preserves it.
    EXPECT_EQ(g.GetScope(), 105);
    // A stored scope reads back as itself, whatever the block, also the values outside the page's
    // range that a site's file may hold.
    for (int block : {5, 7, 49}) {
        g.SetBlockSize(block, block);
        for (int scope : {20, 105, 299, 300, 0, -1, -33, INT32_MIN, INT32_MAX}) {
            g.SetStoredScope(scope);
            EXPECT_EQ(g.GetScope(), scope) << block << " " << scope;
        }
    }
    g.SetCounting(40, 3, 8, 9);
    EXPECT_EQ(g.GetBlockWidth(), 8);
    EXPECT_EQ(g.GetBlockHeight(), 9);
    EXPECT_EQ(g.GetWeight(), 3);
    // The largest step is the scope divided by twice the block width: 40 / (2 * 8) = 2.5 blocks.
    EXPECT_DOUBLE_EQ(g.GetMaxStep(), 40.0 / 16.0);
}
