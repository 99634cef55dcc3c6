#include "source/center/session/FrameQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> FrameOf(int n) {
    return std::vector<uint8_t>(size_t(1 + n % 7), static_cast<uint8_t>(n));
}

int Push(CFrameQueue& q, int n) {
    const std::vector<uint8_t> f = FrameOf(n);
    return q.Push(f.data(), int32_t(f.size()), n);
}

TEST(FrameQueue, HoldsAtMost249Frames) {
    CFrameQueue q;
    for (int i = 1; i <= CFrameQueue::kCapacity; ++i)
        ASSERT_EQ(Push(q, i), i);
    EXPECT_EQ(Push(q, 250), 0);
    EXPECT_EQ(q.GetCount(), 249);
    // Every frame comes out, oldest first, with its tag and bytes; a pop answers the frames held
    // before it.
    std::vector<uint8_t> frame;
    int32_t tag = 0;
    for (int i = 1; i <= CFrameQueue::kCapacity; ++i) {
        ASSERT_EQ(q.Pop(frame, tag), CFrameQueue::kCapacity - i + 1);
        EXPECT_EQ(tag, i);
        EXPECT_EQ(frame, FrameOf(i));
    }
    EXPECT_EQ(q.Pop(frame, tag), 0);
    // Room again: the ring goes on past its end.
    for (int i = 0; i < CFrameQueue::kCapacity; ++i)
        ASSERT_EQ(Push(q, 300 + i), i + 1);
    EXPECT_EQ(Push(q, 0), 0);
    ASSERT_EQ(q.Pop(frame, tag), CFrameQueue::kCapacity);
    EXPECT_EQ(tag, 300);
}

// The newest frame is handed out at once, not kept until another is pushed behind it; a pop of an
// empty queue hands out nothing.
TEST(FrameQueue, TheNewestFrameIsHandedOutAtOnce) {
    CFrameQueue q;
    std::vector<uint8_t> frame{9};
    int32_t tag = -1;
    EXPECT_EQ(q.Pop(frame, tag), 0);
    EXPECT_EQ(frame, std::vector<uint8_t>{9}); // nothing handed out
    EXPECT_EQ(tag, -1);
    EXPECT_EQ(q.DropOldest(), 0);
    ASSERT_EQ(Push(q, 1), 1);
    EXPECT_EQ(q.Pop(frame, tag), 1);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(frame, FrameOf(1));
    EXPECT_EQ(q.GetCount(), 0);
    EXPECT_EQ(q.Pop(frame, tag), 0);
    ASSERT_EQ(Push(q, 2), 1);
    EXPECT_EQ(q.DropOldest(), 1);
    EXPECT_EQ(q.Pop(frame, tag), 0);
    EXPECT_EQ(frame, FrameOf(1));
}

TEST(FrameQueue, DropOldestAndRemoveAll) {
    CFrameQueue q;
    for (int i = 1; i <= 3; ++i)
        Push(q, i);
    EXPECT_EQ(q.DropOldest(), 3);
    std::vector<uint8_t> frame;
    int32_t tag = 0;
    ASSERT_EQ(q.Pop(frame, tag), 2);
    EXPECT_EQ(tag, 2);
    q.RemoveAll();
    EXPECT_EQ(q.GetCount(), 0);
    EXPECT_EQ(q.Pop(frame, tag), 0);
    // After RemoveAll the queue starts over at its first slot, whole again.
    for (int i = 1; i <= CFrameQueue::kCapacity; ++i)
        ASSERT_EQ(Push(q, i), i);
    EXPECT_EQ(Push(q, 0), 0);
}

TEST(FrameQueue, ADisabledQueueRefusesEveryPush) {
    CFrameQueue q;
    q.Disable();
    EXPECT_FALSE(q.IsEnabled());
    EXPECT_EQ(Push(q, 1), 0);
    EXPECT_EQ(q.GetCount(), 0);
    q.Enable();
    EXPECT_EQ(Push(q, 1), 1);
    // Nothing to push is refused too.
    EXPECT_EQ(q.Push(nullptr, 4, 0), 0);
    const uint8_t byte = 1;
    EXPECT_EQ(q.Push(&byte, 0, 0), 0);
    EXPECT_EQ(q.Push(&byte, -1, 0), 0);
}

TEST(FrameQueue, AFramePushedWholeIsHeldAsItsOwnBlock) {
    CFrameQueue q;
    std::vector<uint8_t> first = FrameOf(1);
    const uint8_t* bytes = first.data();
    ASSERT_EQ(q.Push(std::move(first), 1), 1);
    // Pushed blocks count and fill the queue as copies do.
    for (int i = 2; i <= CFrameQueue::kCapacity; ++i) {
        std::vector<uint8_t> f = FrameOf(i);
        ASSERT_EQ(q.Push(std::move(f), i), i);
    }
    // A refused frame stays with the caller as it was.
    std::vector<uint8_t> refused = FrameOf(250);
    EXPECT_EQ(q.Push(std::move(refused), 250), 0);
    EXPECT_EQ(refused, FrameOf(250));
    // The block itself went into the queue and comes out again, oldest first.
    std::vector<uint8_t> out;
    int32_t tag = 0;
    ASSERT_EQ(q.Pop(out, tag), CFrameQueue::kCapacity);
    EXPECT_EQ(out.data(), bytes);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(out, FrameOf(1));
    for (int i = 2; i <= CFrameQueue::kCapacity; ++i) {
        ASSERT_EQ(q.Pop(out, tag), CFrameQueue::kCapacity - i + 1);
        EXPECT_EQ(tag, i);
        EXPECT_EQ(out, FrameOf(i));
    }
    // An empty frame is refused, and so is every frame while the queue is disabled.
    std::vector<uint8_t> empty;
    EXPECT_EQ(q.Push(std::move(empty), 1), 0);
    q.Disable();
    std::vector<uint8_t> off = FrameOf(3);
    EXPECT_EQ(q.Push(std::move(off), 3), 0);
    EXPECT_EQ(off, FrameOf(3));
}

} // namespace
