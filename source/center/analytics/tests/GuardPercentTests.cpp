/*
 * Checks the conversions between percentages and the settings they stand for, in both directions.
 * Each table row carries its own pair of functions. Whole-number division loses a little, so the
 * percentage coming back can be lower than the one put in, though both ends of a range return
 * exactly.
 */
#include "source/center/analytics/GuardPercent.h"

#include <gtest/gtest.h>

using namespace analytics;

// Size 33 gives 5 + 33 * 45 / 100 = 19, and back (19 - 5) * 100 / 45 = 31. A refresh of -1 passes
// through unchanged both ways.
TEST(GuardPercent, BothWays) {
    struct Case {
        const char* what;
        int (*toValue)(int);
        int (*toPercent)(int);
        int percent, value, percentBack;
    } cases[] = {
        {"refresh never", RefreshFromPercent, PercentFromRefresh, -1, -1, -1},
        {"refresh 0", RefreshFromPercent, PercentFromRefresh, 0, 1, 0},
        {"refresh 100", RefreshFromPercent, PercentFromRefresh, 100, 1800, 100},
        {"refresh 50", RefreshFromPercent, PercentFromRefresh, 50, 900, 49},
        {"size 0", BlockSizeFromPercent, PercentFromBlockSize, 0, 5, 0},
        {"size 100", BlockSizeFromPercent, PercentFromBlockSize, 100, 50, 100},
        {"size 33", BlockSizeFromPercent, PercentFromBlockSize, 33, 19, 31},
        {"scope 0", ScopeFromPercent, PercentFromScope, 0, 20, 0},
        {"scope 100", ScopeFromPercent, PercentFromScope, 100, 300, 100},
        {"scope 30", ScopeFromPercent, PercentFromScope, 30, 104, 30},
        {"weight 0", WeightFromPercent, PercentFromWeight, 0, 1, 0},
        {"weight 100", WeightFromPercent, PercentFromWeight, 100, 10, 100},
        {"weight 50", WeightFromPercent, PercentFromWeight, 50, 5, 44},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.toValue(c.percent), c.value) << c.what;
        EXPECT_EQ(c.toPercent(c.value), c.percentBack) << c.what;
    }
}

TEST(GuardPercent, SensitivityRunsDownwards) {
    struct Case {
        int percent;
        float fraction;
        int percentBack;
    } cases[] = {{100, 0.1f, 100}, {0, 0.97f, 0}, {50, 0.535f, 50}};
    for (const Case& c : cases) {
        EXPECT_NEAR(SensitivityFromPercent(c.percent), c.fraction, 1e-6f) << c.percent;
        EXPECT_EQ(PercentFromSensitivity(SensitivityFromPercent(c.percent)), c.percentBack) << c.percent;
    }
    // 0.5 is 0.4 above the lowest fraction, 45.98 percent of the 0.87 range. Cut to 45 and taken
    // from 100, that gives 55, where rounding would give 54.
    EXPECT_EQ(PercentFromSensitivity(0.5f), 55);
}
