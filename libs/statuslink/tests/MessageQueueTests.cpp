/*
 * Checks the path of a window message from posting to handling, through a window that records what
 * reaches it. PostMessage only queues; the message runs when the thread that owns the window calls
 * PumpMessages, while SendMessage on that thread runs the handler directly. The free functions
 * share one queue per thread, so the fixture drains it before each test; leftovers would upset the
 * counts that PumpMessages returns. The last test fills a queue object of its own instead.
 */
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <memory>
#include <thread>

using namespace osprane;
using statuslink_test::RecorderWindow;

namespace {

// Each test starts with an empty queue on its thread.
struct MessageQueueTest : ::testing::Test {
    void SetUp() override { statuslink_test::DrainMessages(); }
};

} // namespace

TEST_F(MessageQueueTest, APostFromAWorkerIsHandledOnTheWindowsThread) {
    RecorderWindow window;
    std::thread::id handledOn;
    window.hook = [&](UINT, WPARAM, LPARAM) { handledOn = std::this_thread::get_id(); };
    const HWND hwnd = window.GetSafeHwnd();
    std::thread worker([hwnd] {
        EXPECT_TRUE(PostMessage(hwnd, 0x500, 7, -3));
        EXPECT_EQ(SendMessage(hwnd, 0x501, 1, 2), 0) << "a send from another thread is posted";
    });
    // The join can come before the pump only because the worker's send returns 0 without waiting
    // for the handler; a blocking send would leave both threads waiting for each other.
    worker.join();
    EXPECT_TRUE(window.messages.empty()) << "nothing runs before the owner pumps";
    ASSERT_TRUE(statuslink_test::PumpUntil([&] { return window.messages.size() == 2; }));
    EXPECT_EQ(window.messages[0].message, 0x500u);
    EXPECT_EQ(window.messages[0].wParam, 7u);
    EXPECT_EQ(window.messages[0].lParam, -3);
    EXPECT_EQ(window.messages[1].message, 0x501u);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST_F(MessageQueueTest, ASendOnTheOwnThreadIsHandledAtOnce) {
    RecorderWindow window;
    SendMessage(window.GetSafeHwnd(), 0x502, 0, 0);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(SendMessage(0, 0x502, 0, 0), 0);
    EXPECT_FALSE(PostMessage(0, 0x502, 0, 0));
}

TEST_F(MessageQueueTest, MessagesForAWindowThatIsGoneAreDropped) {
    auto window = std::make_unique<RecorderWindow>();
    const HWND hwnd = window->GetSafeHwnd();
    ASSERT_TRUE(PostMessage(hwnd, 0x503, 0, 0));
    window.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, 0x503, 0, 0));
    RecorderWindow next;
    EXPECT_NE(next.GetSafeHwnd(), hwnd) << "handles are not reused";
    // The result counts messages taken off the queue, not messages handled: 1 here, although no
    // window received it.
    EXPECT_EQ(PumpMessages(0), 1) << "the stale message is taken off and dropped";
    EXPECT_TRUE(next.messages.empty());
}

TEST_F(MessageQueueTest, APumpHandlesOnlyWhatWasWaitingWhenItBegan) {
    RecorderWindow window;
    const HWND hwnd = window.GetSafeHwnd();
    // Handling a message posts another, so a pump that ran until the queue was empty would never
    // return. Two are handled and two new ones wait for the next pump.
    window.hook = [hwnd](UINT message, WPARAM, LPARAM) { PostMessage(hwnd, message, 0, 0); };
    PostMessage(hwnd, 0x504, 0, 0);
    PostMessage(hwnd, 0x504, 0, 0);
    EXPECT_EQ(PumpMessages(0), 2);
    EXPECT_EQ(window.messages.size(), 2u);
    PumpMessages(0);
    window.hook = nullptr;
    PumpMessages(0);
}

TEST_F(MessageQueueTest, TheWakeDescriptorIsReadableWhileMessagesWait) {
    RecorderWindow window;
    PumpMessages(0);
    pollfd fd{MessageWakeFd(), POLLIN, 0};
    PostMessage(window.GetSafeHwnd(), 0x505, 0, 0);
    ASSERT_EQ(poll(&fd, 1, 0), 1);
    EXPECT_EQ(PumpMessages(0), 1);
    EXPECT_EQ(PumpMessages(0), 0);
    fd.revents = 0;
    EXPECT_EQ(poll(&fd, 1, 0), 0) << "an empty queue does not wake the loop";
}

TEST_F(MessageQueueTest, AFullQueueRefusesFurtherPosts) {
    MessageQueue queue;
    for (size_t i = 0; i < MessageQueue::kMaxMessages; ++i)
        ASSERT_TRUE(queue.Post(MSG{0, 1, 0, 0}));
    EXPECT_FALSE(queue.Post(MSG{0, 1, 0, 0}));
    MSG message;
    // Taking one message off frees one slot.
    EXPECT_TRUE(queue.Get(message, 0));
    EXPECT_TRUE(queue.Post(MSG{0, 1, 0, 0}));
}
