/*
 * Exercises a fixed-capacity ring of item pointers that can be filled and emptied from both ends:
 * creation, refusal codes, order across the wrap, status, resizing, bulk release and sorting. The
 * fixture gives each test its own ring. Add allocates an int and hands it over at the newest end,
 * Take removes from the oldest end and frees it, so together they work the ring as a queue. An
 * item belongs to the ring once an add answers BUF_OK and to the test again once it is removed.
 * What the ring releases itself goes through FreeInt, whose shared counter is reset before each
 * test.
 */
#include "libs/engine/BufferBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Items are ints on the heap; the free function counts what the buffer releases.
int g_released = 0;
void FreeInt(void* item) {
    ++g_released;
    delete static_cast<int*>(item);
}

class Ring : public ::testing::Test {
protected:
    void SetUp() override { g_released = 0; }
    // Also runs after tests that never created the ring or already destroyed it, so Destroy has to
    // accept both states.
    void TearDown() override { ring.Destroy(); }

    long Add(int v) {
        int* item = new int(v);
        const long rc = ring.AddFirst(item);
        // A refused item is still the caller's. It is deleted directly, not through FreeInt, so
        // g_released counts only what the ring releases.
        if (rc != BUF_OK)
            delete item;
        return rc;
    }
    int Take() {
        // If the removal fails, the null start value makes Take answer -1, which no test expects,
        // and the delete of null does nothing.
        void* item = nullptr;
        EXPECT_EQ(ring.RemoveLast(&item), BUF_OK);
        const int v = item ? *static_cast<int*>(item) : -1;
        delete static_cast<int*>(item);
        return v;
    }
    long Status(long kind) {
        long v = -1;
        EXPECT_EQ(ring.GetBufferStatus(kind, &v), BUF_OK);
        return v;
    }

    CBufferBase ring;
};

} // namespace

TEST_F(Ring, CreateRefusesBadArgumentsAndStaysNotCreated) {
    struct Case {
        long maximum;
        unsigned long itemSize;
        long expected;
    };
    // The accepted row comes last because all rows share one ring: after each refusal the count
    // query must still find a ring that was never created.
    const Case cases[] = {{0, 4, BUF_ERR_BAD_ARGUMENT},
                          {-1, 4, BUF_ERR_BAD_ARGUMENT},
                          {3, 0, BUF_ERR_BAD_ARGUMENT},
                          {3, 4, BUF_OK}};
    for (const auto& c : cases) {
        EXPECT_EQ(ring.Create(c.maximum, c.itemSize, FreeInt), c.expected) << c.maximum << " " << c.itemSize;
        long v = 0;
        EXPECT_EQ(ring.GetBufferStatus(BUF_STATUS_COUNT, &v),
                  c.expected == BUF_OK ? BUF_OK : BUF_ERR_NOT_CREATED);
    }
}

// Every operation of a buffer that was never created answers 1004; positions answer 1002.
TEST_F(Ring, NotCreatedAndPositionAnswers) {
    void* out = nullptr;
    long v = 0;
    // A stack variable will do here only because both adds are refused; an accepted item would
    // later be deleted by the ring.
    int item = 1;
    EXPECT_EQ(ring.AddFirst(&item), BUF_ERR_NOT_CREATED);
    EXPECT_EQ(ring.AddLast(&item), BUF_ERR_NOT_CREATED);
    EXPECT_EQ(ring.RemoveFirst(&out), BUF_ERR_NOT_CREATED);
    EXPECT_EQ(ring.RemoveLast(&out), BUF_ERR_NOT_CREATED);
    // Kind 3 and the null pointer are each refused on a created ring too, with other codes; the
    // not-created answer has to win over both.
    EXPECT_EQ(ring.GetBufferStatus(3, nullptr), BUF_ERR_NOT_CREATED);
    EXPECT_EQ(ring.SetBufferStatus(BUF_STATUS_MAXIMUM, 5), BUF_ERR_NOT_CREATED);
    EXPECT_EQ(ring.RemoveAll(nullptr), BUF_ERR_NOT_CREATED);
    EXPECT_EQ(ring.Sort(nullptr), BUF_ERR_NOT_CREATED);
    BUFPOSITION pos = nullptr;
    EXPECT_EQ(ring.SetItem(pos, &item), BUF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(ring.GetItem(pos, &out), BUF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(ring.GetPrevItemPos(&pos), BUF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(ring.GetNextItemPos(&pos), BUF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(ring.GetFirstItemPos(&pos), BUF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(ring.GetLastItemPos(&pos), BUF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(v, 0);
}

TEST_F(Ring, HoldsExactlyItsMaximum) {
    ASSERT_EQ(ring.Create(3, sizeof(int), FreeInt), BUF_OK);
    EXPECT_EQ(ring.AddFirst(nullptr), BUF_ERR_NULL); // not full yet: the null item is the fault
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Add(i), BUF_OK);
    EXPECT_EQ(Add(3), BUF_ERR_FULL);
    // With three of three held, fullness is tested before the pointer, so the same null item that
    // gave BUF_ERR_NULL above now gives BUF_ERR_FULL.
    EXPECT_EQ(ring.AddFirst(nullptr), BUF_ERR_FULL);
    EXPECT_EQ(ring.AddLast(nullptr), BUF_ERR_FULL);
    EXPECT_EQ(Status(BUF_STATUS_FULL), 1);
    EXPECT_EQ(Status(BUF_STATUS_COUNT), 3);
}

TEST_F(Ring, EmptyRemovalsLeaveTheOutPointer) {
    ASSERT_EQ(ring.Create(2, sizeof(int), FreeInt), BUF_OK);
    int marker = 0;
    // Starting from a non-null address makes any write visible, even one that would only clear the
    // pointer.
    void* out = &marker;
    EXPECT_EQ(ring.RemoveFirst(&out), BUF_ERR_EMPTY);
    EXPECT_EQ(ring.RemoveLast(&out), BUF_ERR_EMPTY);
    EXPECT_EQ(out, &marker);
    EXPECT_EQ(Status(BUF_STATUS_EMPTY), 1);
}

// Many rounds move head and tail across the end of the slot array.
TEST_F(Ring, FirstInFirstOutAcrossTheWrap) {
    ASSERT_EQ(ring.Create(4, sizeof(int), FreeInt), BUF_OK);
    // Thirty values pass through room for four, so slots are reused many times; the two counters
    // prove that 0 to 29 come out with no gap or swap.
    int next = 0, expected = 0;
    for (int round = 0; round < 10; ++round) {
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(Add(next++), BUF_OK);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Take(), expected++);
    }
}

// AddLast puts an item back at the oldest end; RemoveFirst takes the newest.
TEST_F(Ring, BothEnds) {
    ASSERT_EQ(ring.Create(4, sizeof(int), FreeInt), BUF_OK);
    Add(1);
    Add(2);
    // From oldest to newest the ring now holds 0 1 2, so RemoveFirst must give 2 and the two Takes
    // 0 and then 1.
    ring.AddLast(new int(0));
    void* newest = nullptr;
    ASSERT_EQ(ring.RemoveFirst(&newest), BUF_OK);
    EXPECT_EQ(*static_cast<int*>(newest), 2);
    delete static_cast<int*>(newest);
    EXPECT_EQ(Take(), 0);
    EXPECT_EQ(Take(), 1);
}

TEST_F(Ring, StatusKinds) {
    ASSERT_EQ(ring.Create(5, sizeof(int), FreeInt), BUF_OK);
    Add(7);
    Add(8);
    struct Case {
        long kind;
        long value;
    };
    const Case cases[] = {
        {BUF_STATUS_EMPTY, 0}, {BUF_STATUS_FULL, 0}, {BUF_STATUS_COUNT, 2}, {BUF_STATUS_MAXIMUM, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(Status(c.kind), c.value) << "kind " << c.kind;
    long v = 0;
    // The out pointer is valid here, so the kind alone causes these two refusals.
    EXPECT_EQ(ring.GetBufferStatus(3, &v), BUF_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ring.GetBufferStatus(9, &v), BUF_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ring.GetBufferStatus(BUF_STATUS_COUNT, nullptr), BUF_ERR_NULL);
    // The count follows from the items held and cannot be set, unlike the maximum.
    EXPECT_EQ(ring.SetBufferStatus(BUF_STATUS_COUNT, 3), BUF_ERR_BAD_ARGUMENT);
}

TEST_F(Ring, NewMaximumKeepsTheOrder) {
    ASSERT_EQ(ring.Create(3, sizeof(int), FreeInt), BUF_OK);
    // Wrap the ring first so the resize has to put the items in order.
    Add(0);
    Add(1);
    Take();
    Add(2);
    Add(3); // held: 1 2 3, across the wrap
    // Three items do not fit in two slots. A maximum of 0 is below the count as well, but is
    // refused as a bad argument instead.
    EXPECT_EQ(ring.SetBufferStatus(BUF_STATUS_MAXIMUM, 2), BUF_ERR_BELOW_COUNT);
    EXPECT_EQ(ring.SetBufferStatus(BUF_STATUS_MAXIMUM, 0), BUF_ERR_BAD_ARGUMENT);
    // A maximum equal to the count is allowed and leaves the ring full.
    EXPECT_EQ(ring.SetBufferStatus(BUF_STATUS_MAXIMUM, 3), BUF_OK);
    EXPECT_EQ(Status(BUF_STATUS_FULL), 1);
    ASSERT_EQ(ring.SetBufferStatus(BUF_STATUS_MAXIMUM, 6), BUF_OK);
    EXPECT_EQ(Status(BUF_STATUS_MAXIMUM), 6);
    // Three more items fill the new room, 3 + 3 = 6, so 7 is refused and the Takes give 1 to 6:
    // the old items in order, then the new ones.
    for (int v = 4; v < 7; ++v)
        EXPECT_EQ(Add(v), BUF_OK);
    EXPECT_EQ(Add(7), BUF_ERR_FULL);
    for (int v = 1; v < 7; ++v)
        EXPECT_EQ(Take(), v);
}

TEST_F(Ring, RemoveAllAndRecreateReleaseTheItems) {
    ASSERT_EQ(ring.Create(4, sizeof(int), FreeInt), BUF_OK);
    // Emptying a ring that holds nothing succeeds and releases nothing; the later count of 2 would
    // be off otherwise.
    EXPECT_EQ(ring.RemoveAll(nullptr), BUF_OK);
    Add(1);
    Add(2);
    EXPECT_EQ(ring.RemoveAll(nullptr), BUF_OK);
    EXPECT_EQ(g_released, 2);
    EXPECT_EQ(Status(BUF_STATUS_EMPTY), 1);
    Add(3);
    // Creating over a live ring releases what it still holds: item 3 takes the counter from 2 to
    // 3.
    ASSERT_EQ(ring.Create(2, sizeof(int), FreeInt), BUF_OK);
    EXPECT_EQ(g_released, 3);
    Add(4);
    ring.Destroy();
    EXPECT_EQ(g_released, 4);
    EXPECT_EQ(ring.RemoveAll(nullptr), BUF_ERR_NOT_CREATED);
}

namespace {
// The sort passes addresses of slots, and each slot holds a pointer to an int, hence the double
// dereference. The difference of the two comparisons gives -1, 0 or 1 and cannot overflow as x - y
// could.
int CompareInts(const void* a, const void* b) {
    const int x = **static_cast<int* const*>(a);
    const int y = **static_cast<int* const*>(b);
    return (x > y) - (x < y);
}
} // namespace

TEST_F(Ring, SortOrdersTheHeldItemsAcrossTheWrap) {
    ASSERT_EQ(ring.Create(5, sizeof(int), FreeInt), BUF_OK);
    EXPECT_EQ(ring.Sort(nullptr), BUF_ERR_NULL);
    // Two adds and two takes move the start forward by two, so the five values that follow fill
    // the ring across the end of its slots.
    Add(9);
    Add(9);
    Take();
    Take();
    for (int v : {5, 1, 4, 2, 3})
        Add(v);
    ASSERT_EQ(ring.Sort(CompareInts), BUF_OK);
    // Sorting puts the smallest item at the oldest end, where Take reads first.
    for (int v = 1; v <= 5; ++v)
        EXPECT_EQ(Take(), v);
}
