// The maker's frame queue: order, positions, ownership.
#include "libs/avimake/DBFrameBuffQueue.h"

#include <gtest/gtest.h>

namespace {

int g_freed = 0;
// Counts its calls so that a test can tell how many items the queue released itself. The counter
// is shared by the whole program, so a test that checks it sets it to 0 first.
void FreeInt(void* item) {
    ++g_freed;
    delete static_cast<int*>(item);
}

// Positions count from 1 here, and the item stays in the queue.
int ValueAt(CDBFrameBuffQueue& q, int position) {
    void* item = nullptr;
    return q.GetPositionItem(&item, position) ? *static_cast<int*>(item) : -1;
}

} // namespace

TEST(DBFrameBuffQueue, ItemsGoInAtTheirPositionAndComeOutInOrder) {
    CDBFrameBuffQueue q(FreeInt);
    q.AddItem(new int(1));
    q.AddItem(new int(2));
    q.AddItem(new int(3));
    // From 1 2 3 the four insertions give 0 1 2 3, then 0 1 2 3 9, then 0 1 5 2 3 9, and at last
    // -1 in front.
    q.AddItemPos(new int(0), 0);   // first
    q.AddItemPos(new int(9), 99);  // past the count: last
    q.AddItemPos(new int(5), 2);   // becomes index 2
    q.AddItemPos(new int(-1), -4); // 0 or less: first
    EXPECT_EQ(q.GetItemCount(), 7);
    const int expected[] = {-1, 0, 1, 5, 2, 3, 9};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ValueAt(q, i + 1), expected[i]) << i;
    // Starts as a non-null value, so the null found below must have been written by the failed
    // call.
    void* item = reinterpret_cast<void*>(1);
    EXPECT_EQ(q.GetPositionItem(&item, 0), 0);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(q.GetPositionItem(&item, 8), 0);

    ASSERT_EQ(q.GetItem(&item), 1);
    EXPECT_EQ(*static_cast<int*>(item), -1);
    delete static_cast<int*>(item); // the caller owns what it takes out
    EXPECT_EQ(q.GetItemCount(), 6);
}

TEST(DBFrameBuffQueue, WhatIsLeftIsReleasedThroughTheFreeFunction) {
    g_freed = 0;
    {
        CDBFrameBuffQueue q(FreeInt);
        for (int i = 0; i < 200; ++i)
            q.AddItem(new int(i));
        EXPECT_EQ(q.RemoveAll(), 1);
        EXPECT_EQ(g_freed, 200);
        EXPECT_EQ(q.GetItemCount(), 0);
        q.AddItem(new int(7));
    }
    // 200 items went through RemoveAll and one more through the destructor at the end of the
    // block.
    EXPECT_EQ(g_freed, 201);
    CDBFrameBuffQueue empty;
    void* item = reinterpret_cast<void*>(1);
    EXPECT_EQ(empty.GetItem(&item), 0);
    EXPECT_EQ(item, nullptr);
}
