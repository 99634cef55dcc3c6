/*
 * Checks CFrameSlot, which holds one frame at a time, either composed with BeginFrame and the
 * Append calls or stored whole by StoreReceived. Taking a frame empties the slot and signals its
 * taken event, and a newer frame replaces one that nobody took. Lengths that are negative, too
 * large or at odds with the bytes given are refused.
 */
#include "source/center/session/FrameSlot.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The frame must hold at least the 12 header bytes; the size is not checked here.
tagSVC_FRAME_HEADER HeaderOf(const std::vector<uint8_t>& frame) {
    tagSVC_FRAME_HEADER header{};
    std::memcpy(&header, frame.data(), sizeof header);
    return header;
}

TEST(FrameSlot, ComposesAFrameAsOnTheWire) {
    CFrameSlot slot;
    ASSERT_EQ(slot.BeginFrame(200, 3, 2), 0);
    EXPECT_EQ(slot.AppendText("abc", 3), 0);
    const uint8_t bin[] = {9, 8};
    EXPECT_EQ(slot.AppendBinary(bin, 2), 0);
    // With true the header counts too: 12 + 3 + 2 = 17.
    EXPECT_EQ(slot.GetLength(true), 17);
    EXPECT_EQ(slot.GetLength(false), 5);

    std::vector<uint8_t> frame;
    ASSERT_TRUE(slot.TakeOutgoing(frame));
    const std::vector<uint8_t> expected = {200, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 'c', 9, 8};
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(slot.GetLength(true), 0);
    EXPECT_FALSE(slot.TakeOutgoing(frame));
    // A wait of 0 does not block, so the event must have been set by the take itself.
    EXPECT_EQ(slot.TakenEvent().Wait(0), plat::kWaitObject0);
}

TEST(FrameSlot, AppendAnswers) {
    CFrameSlot slot;
    // The two calls refuse differently: text answers 2 when nothing is begun and 1 for no bytes,
    // while binary answers -1 for both.
    EXPECT_EQ(slot.AppendText("a", 1), 2); // nothing begun
    EXPECT_EQ(slot.AppendBinary("a", 1), -1);
    ASSERT_EQ(slot.BeginFrame(1, 2, 2), 0);
    EXPECT_EQ(slot.AppendText("a", 0), 1);
    EXPECT_EQ(slot.AppendBinary("a", 0), -1);
    // Parts longer than the frame begun would run past its block.
    EXPECT_EQ(slot.AppendText("abcde", 5), -1);
    EXPECT_EQ(slot.AppendText("ab", 2), 0);
    // The refused append uses up no room, so the two bytes after it still fit. Then the part is
    // full and one more byte is refused.
    EXPECT_EQ(slot.AppendBinary("xyz", 3), -1);
    EXPECT_EQ(slot.AppendBinary("xy", 2), 0);
    EXPECT_EQ(slot.AppendBinary("z", 1), -1);
}

TEST(FrameSlot, RefusesBadLengths) {
    CFrameSlot slot;
    EXPECT_EQ(slot.BeginFrame(1, -1, 0), -1);
    EXPECT_EQ(slot.BeginFrame(1, 0, -5), -1);
    EXPECT_EQ(slot.BeginFrame(1, kMaxSvcFrameBody, 1), -1);
    EXPECT_EQ(slot.GetLength(true), 0);
}

TEST(FrameSlot, ASecondFrameReplacesAnUntakenOne) {
    CFrameSlot slot;
    ASSERT_EQ(slot.BeginFrame(1, 0, 0), 0);
    ASSERT_EQ(slot.BeginFrame(2, 0, 1), 0);
    slot.AppendBinary("x", 1);
    std::vector<uint8_t> frame;
    ASSERT_TRUE(slot.TakeOutgoing(frame));
    EXPECT_EQ(HeaderOf(frame).nCode, 2);
    EXPECT_EQ(frame.size(), 13u);
}

TEST(FrameSlot, KeepsAndHandsOutReceivedFrames) {
    CFrameSlot slot;
    const tagSVC_FRAME_HEADER empty{832, 0, 0};
    ASSERT_TRUE(slot.StoreReceived(empty, nullptr, 0));
    EXPECT_EQ(slot.GetLength(true), 12);
    tagSVC_FRAME_HEADER header{};
    // Filled beforehand, so an empty body afterwards shows that the take cleared it.
    std::vector<uint8_t> body{1, 2, 3};
    ASSERT_TRUE(slot.TakeReceived(header, body));
    EXPECT_EQ(header.nCode, 832);
    EXPECT_TRUE(body.empty());
    EXPECT_FALSE(slot.TakeReceived(header, body));

    const uint8_t bytes[] = {'h', 'i', 7};
    ASSERT_TRUE(slot.StoreReceived({434, 2, 1}, bytes, 3));
    ASSERT_TRUE(slot.StoreReceived({435, 2, 1}, bytes, 3)); // the newer frame replaces the older
    ASSERT_TRUE(slot.TakeReceived(header, body));
    EXPECT_EQ(header.nCode, 435);
    EXPECT_EQ(body, std::vector<uint8_t>(bytes, bytes + 3));
    EXPECT_EQ(slot.TakenEvent().Wait(0), plat::kWaitObject0);

    // Lengths that disagree with the body are not kept.
    EXPECT_FALSE(slot.StoreReceived({1, 2, 2}, bytes, 3));
    // Here -1 + 4 does equal the 3 bytes given, so the negative part must be refused on its own
    // account.
    EXPECT_FALSE(slot.StoreReceived({1, -1, 4}, bytes, 3));
    EXPECT_TRUE(slot.IsEmpty());

    // The body itself can be handed over instead of copied; a refused one stays with the caller.
    std::vector<uint8_t> given{'o', 'k', 1, 2};
    ASSERT_TRUE(slot.StoreReceived({436, 2, 2}, std::move(given)));
    EXPECT_EQ(slot.GetLength(false), 4);
    // std::move only permits the slot to take the bytes; a refusal must leave both of them in the
    // vector.
    std::vector<uint8_t> refused{1, 2};
    EXPECT_FALSE(slot.StoreReceived({1, 0, 3}, std::move(refused)));
    EXPECT_EQ(refused.size(), 2u);
    EXPECT_TRUE(slot.IsEmpty()); // a refused frame also drops the one held
    ASSERT_TRUE(slot.StoreReceived({436, 2, 2}, std::vector<uint8_t>{'o', 'k', 1, 2}));
    ASSERT_TRUE(slot.TakeReceived(header, body));
    EXPECT_EQ(body, (std::vector<uint8_t>{'o', 'k', 1, 2}));
}

} // namespace
