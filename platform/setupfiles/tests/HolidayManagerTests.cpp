#include "platform/setupfiles/HolidayManager.h"

#include <gtest/gtest.h>

// Each kind keeps its own list in insertion order; Clear empties all four; out-of-range kinds and
// indexes are refused without touching the caller's record.
TEST(HolidayManager, FourListsInInsertionOrder) {
    CHolidayManager manager;
    const tagHOLIDAY newYear{2024, 1, 1, {}}, christmas{2024, 12, 25, {}}, weekly{2024, 3, 4, {}};
    ASSERT_TRUE(manager.Insert(christmas, 1));
    ASSERT_TRUE(manager.Insert(newYear, 1));
    ASSERT_TRUE(manager.Insert(weekly, 3));
    EXPECT_FALSE(manager.Insert(weekly, 4));
    EXPECT_FALSE(manager.Insert(weekly, -1));
    EXPECT_EQ(manager.GetItemCount(0), 0);
    EXPECT_EQ(manager.GetItemCount(1), 2);
    EXPECT_EQ(manager.GetItemCount(3), 1);
    EXPECT_EQ(manager.GetItemCount(7), 0);

    tagHOLIDAY got{};
    ASSERT_TRUE(manager.GetItem(1, 1, got));
    EXPECT_EQ(got.wYear, 2024);
    EXPECT_EQ(got.byMonth, 1);
    EXPECT_EQ(got.byDay, 1);
    const tagHOLIDAY marker{1999, 9, 9, {}};
    got = marker;
    EXPECT_FALSE(manager.GetItem(1, 2, got));
    EXPECT_FALSE(manager.GetItem(4, 0, got));
    EXPECT_FALSE(manager.GetItem(1, -1, got));
    EXPECT_EQ(got.wYear, 1999);

    manager.Clear();
    for (int kind = 0; kind < HOLIDAY_KIND_COUNT; ++kind)
        EXPECT_EQ(manager.GetItemCount(kind), 0) << kind;
}
