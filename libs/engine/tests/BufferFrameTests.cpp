/*
 * Runs the engine's frame buffers on small heap-allocated items: a heap that gives the greatest
 * first, a write buffer that puts late frames back in time order, two pre-alarm buffers that drop
 * old frames, and the now-screen queues. The helpers stamp each frame with a known time, and the
 * tests read that time back to tell which frame came out. A frame passes to the buffer only when
 * the insert answers BUF_OK; refused and removed frames are the test's to free. Frames still held
 * at the end are left to the buffers.
 */
#include "libs/engine/BufferHeapTree.h"
#include "libs/engine/BufferNowScreen.h"
#include "libs/engine/BufferPreAlarm.h"
#include "libs/engine/BufferPreAlarm2.h"
#include "libs/engine/BufferWrite.h"
#include "libs/engine/VFrameManager.h"
#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class IntHeap : public CBufferHeapTree {
public:
    // Clears the heap while the object is still an IntHeap; once this destructor has ended,
    // virtual calls no longer reach its CompareItem.
    ~IntHeap() override { Destroy(); }
    // A positive result ranks a above b. Plain subtraction cannot overflow for the values 0 to 8
    // used here.
    int CompareItem(void* a, void* b) override { return *static_cast<int*>(a) - *static_cast<int*>(b); }
};

void FreeInt(void* item) {
    delete static_cast<int*>(item);
}

// A first-generation frame stamped at GMT seconds and hundredths.
CVFrame* Frame1(uint32_t seconds, uint8_t hundredths = 0) {
    auto* f = new CVFrame;
    f->Create(8);
    tagBOX_INDEX h{};
    h.dwDataLen = 8;
    h.FrameID.dwTime = seconds;
    h.FrameID.byCSec = hundredths;
    f->SetIndex(&h);
    return f;
}

// Consumes the frame: the stamp is read first, then the frame is deleted, so the caller must not
// touch it again.
uint32_t Seconds(CVFrame* f) {
    const uint32_t s = f->GetIndex()->FrameID.dwTime;
    delete f;
    return s;
}

CVFrame2* Frame2(const CVTime& t) {
    CSIBoxIndex h;
    // The time is split into a day number and the hundredths of a second within that day.
    h.FrameID.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()), 0);
    h.dwDataLen = 8;
    auto* f = new CVFrame2;
    f->Create(&h, nullptr);
    return f;
}

} // namespace

TEST(HeapTree, LeavesGreatestFirst) {
    IntHeap heap;
    ASSERT_EQ(heap.Create(8, sizeof(int), FreeInt), BUF_OK);
    for (int v : {5, 1, 8, 3, 7, 2, 6, 4})
        ASSERT_EQ(heap.AddHeap(new int(v)), BUF_OK);
    // Eight items fill the heap, so the ninth is refused and must be deleted here.
    int* extra = new int(0);
    EXPECT_EQ(heap.AddHeap(extra), BUF_ERR_FULL);
    delete extra;
    for (int v = 8; v >= 1; --v) {
        void* out = nullptr;
        ASSERT_EQ(heap.RemoveHeap(&out), BUF_OK);
        EXPECT_EQ(*static_cast<int*>(out), v);
        delete static_cast<int*>(out);
    }
    void* out = nullptr;
    EXPECT_EQ(heap.RemoveHeap(&out), BUF_ERR_EMPTY);
    // The numbers fit a heap with its root at index 0: (4 - 1) / 2 = 1 for the parent, 2 * 1 + 1 =
    // 3 for the first child.
    EXPECT_EQ(CBufferHeapTree::GetParent(4), 1);
    EXPECT_EQ(CBufferHeapTree::GetTopWindow(1), 3);
}

TEST(WriteBuffer, WithoutSecondBufferAFullHeapRefuses) {
    CBufferWrite buffer;
    // With 0 for the second buffer there is nowhere to move a frame to, so the third insert is
    // refused instead of pushing frame 10 out.
    ASSERT_EQ(buffer.Create(2, 0, 0), BUF_OK);
    int moved = -1, over = -1;
    EXPECT_EQ(buffer.Insert(Frame1(10), &moved, &over), BUF_OK);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(buffer.Insert(Frame1(11), &moved, &over), BUF_OK);
    CVFrame* third = Frame1(12);
    EXPECT_EQ(buffer.Insert(third, &moved, &over), BUF_ERR_FULL);
    delete third;
    CVFrame* out = nullptr;
    ASSERT_EQ(buffer.Remove(&out), BUF_OK); // the heap itself: earliest first
    EXPECT_EQ(Seconds(out), 10u);
}

// The heap reorders a window of frames; once full, every insert pushes the earliest frame into
// the second buffer, from which Remove takes them in frame-id order.
TEST(WriteBuffer, ReordersAndMovesTheEarliestOut) {
    CBufferWrite buffer;
    ASSERT_EQ(buffer.Create(3, 9, 2), BUF_OK);
    CVFrame* out = nullptr;
    int moved = -1, over = -1;
    // The first three fill the heap. Then 15 pushes out 11, 14 pushes out 12, 16 pushes out 13, 17
    // pushes out 14 and 18 pushes out 15, which leaves 16, 17 and 18 in the heap.
    const uint32_t arrivals[] = {13, 11, 12, 15, 14, 16, 17, 18};
    const int expectMoved[] = {0, 0, 0, 1, 1, 1, 1, 1};
    // Before the moves at indexes 3 to 7 the second buffer holds 0, 1, 2, 3 and 4 frames, so the
    // flag first rises at index 6, where 3 is above 2.
    const int expectOver[] = {0, 0, 0, 0, 0, 0, 1, 1}; // count before the move above 2
    for (size_t i = 0; i < std::size(arrivals); ++i) {
        // Three frames sit in the heap, yet Remove finds nothing: with a second buffer it takes
        // frames only from there.
        if (i == 3) {
            EXPECT_EQ(buffer.Remove(&out), BUF_ERR_EMPTY); // nothing moved yet
        }
        ASSERT_EQ(buffer.Insert(Frame1(arrivals[i]), &moved, &over), BUF_OK);
        EXPECT_EQ(moved, expectMoved[i]) << i;
        EXPECT_EQ(over, expectOver[i]) << i;
    }
    for (uint32_t s = 11; s <= 15; ++s) {
        ASSERT_EQ(buffer.Remove(&out), BUF_OK);
        EXPECT_EQ(Seconds(out), s);
    }
}

TEST(WriteBuffer, IsBufferFullReportsAboveThirtyPercent) {
    CBufferWrite buffer;
    ASSERT_EQ(buffer.Create(1, 9, 100), BUF_OK);
    long out = -1;
    // The heap holds one frame; each later insert moves one into the second buffer.
    const long expected[] = {0, 0, 0, 0, 0, 4}; // second buffer holds 0, 0, 1, 2, 3, 4 frames
    for (long held = 0; held <= 5; ++held) {
        // The query comes before the insert, so each round sees exactly held frames: one in the
        // heap and the rest moved. Three moved frames still answer 0, four answer 4.
        ASSERT_EQ(buffer.IsBufferFull(&out), BUF_OK);
        EXPECT_EQ(out, expected[held]) << held << " frames";
        int moved = 0, over = 0;
        ASSERT_EQ(buffer.Insert(Frame1(static_cast<uint32_t>(100 + held)), &moved, &over), BUF_OK);
    }
    CBufferWrite notCreated;
    EXPECT_EQ(notCreated.IsBufferFull(&out), BUF_ERR_NOT_CREATED);
}

TEST(PreAlarm, RemoveTimeDropsTheFramesUpToTheLimit) {
    CBufferPreAlarm buffer;
    ASSERT_EQ(buffer.Create(10, sizeof(CVFrame)), BUF_OK);
    for (uint32_t s : {100, 101, 102, 103})
        ASSERT_EQ(buffer.Insert(Frame1(s)), BUF_OK);
    long removed = -1;
    EXPECT_EQ(buffer.RemoveTime(99, &removed), BUF_OK);
    EXPECT_EQ(removed, 0);
    // The limit is inclusive: 101 drops 100 and 101, while 99 above dropped nothing.
    EXPECT_EQ(buffer.RemoveTime(101, &removed), BUF_OK);
    EXPECT_EQ(removed, 2);
    CVFrame* out = nullptr;
    ASSERT_EQ(buffer.Remove(&out), BUF_OK);
    EXPECT_EQ(Seconds(out), 102u); // the order stays
    // Only 103 is left after 102 was taken out, hence one removal.
    EXPECT_EQ(buffer.RemoveTime(1000, &removed), BUF_OK);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(buffer.Remove(&out), BUF_ERR_EMPTY);
}

TEST(PreAlarm2, RemoveTimeByFrameTime) {
    CBufferPreAlarm2 buffer;
    ASSERT_EQ(buffer.Create(190, 190), BUF_OK);
    const CVTime base(2024, 5, 1, 12, 0, 4, 0);
    // CVTime counts in hundredths of a second, so s * 100 spaces the frames one second apart.
    for (int s = 0; s < 4; ++s)
        ASSERT_EQ(buffer.Insert(Frame2(base + s * 100)), BUF_OK); // 12:00:04 .. 12:00:07
    CVTime limit(2024, 5, 1, 12, 0, 10, 0);
    limit = limit - 600; // six seconds before 12:00:10
    long removed = -1;
    // The limit is 12:00:04 exactly and includes the frame stamped with that time; :05, :06 and
    // :07 stay.
    EXPECT_EQ(buffer.RemoveTime(limit, &removed), BUF_OK);
    EXPECT_EQ(removed, 1);
    CVFrame2* out = nullptr;
    ASSERT_EQ(buffer.Remove(&out), BUF_OK);
    EXPECT_EQ(out->GetIndex()->GetFrameTime(), base + 100);
    out->Destroy();
    delete out;
    // Midnight of the next day is later than both remaining frames although its time of day is
    // smaller, so the day has to count in the comparison.
    CVTime late(2024, 5, 2, 0, 0, 0, 0);
    EXPECT_EQ(buffer.RemoveTime(late, &removed), BUF_OK);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(buffer.Insert(nullptr), BUF_ERR_NULL);
}

TEST(NowScreen, LatestFramesInArrivalOrder) {
    CBufferNowScreen2 queue;
    CVFrame2* refused = Frame2(CVTime(2024, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(queue.Insert(refused), BUF_ERR_NOT_CREATED); // the frame stays the caller's
    refused->Destroy();
    delete refused;
    ASSERT_EQ(queue.Create(2), BUF_OK);
    const CVTime t(2024, 1, 1, 0, 0, 0, 0);
    ASSERT_EQ(queue.Insert(Frame2(t)), BUF_OK);
    ASSERT_EQ(queue.Insert(Frame2(t + 1)), BUF_OK);
    CVFrame2* third = Frame2(t + 2);
    // A full queue refuses the new frame rather than dropping its oldest, so the first frame is
    // still the next one out.
    EXPECT_EQ(queue.Insert(third), BUF_ERR_FULL);
    third->Destroy();
    delete third;
    CVFrame2* out = nullptr;
    ASSERT_EQ(queue.Delete(&out), BUF_OK);
    EXPECT_EQ(out->GetIndex()->GetFrameTime(), t);
    out->Destroy();
    delete out;

    CBufferNowScreen first;
    ASSERT_EQ(first.Create(4), BUF_OK);
    ASSERT_EQ(first.Insert(Frame1(5)), BUF_OK); // released by the destructor
    EXPECT_EQ(CVFrameManager::Instance().Create(0, 0), 0);
}
