// Messages between windows and threads: posted messages are queued for the UI thread, sent
// messages from a worker are carried to the UI thread and answer the window's result.
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Sends and posts numbered messages to a window, from the UI thread and from workers, and reads
// back what its handlers recorded. Posted messages stay queued until the test runs the event loop,
// while a sent one holds its caller until the handler has answered. The handlers also note whether
// they ran on the UI thread, which must hold whichever thread the message came from. Destroyed
// windows, child lookup and activation messages are covered as well.
constexpr UINT kPing = WM_USER + 10;
constexpr UINT kAsk = WM_USER + 11;

class Receiver : public CWnd {
public:
    Receiver() {
        MapMessage(kPing, &Receiver::OnPing);
        MapMessage(kAsk, &Receiver::OnAsk);
    }
    // The count and the flag are atomic so that they can still be read properly if a handler ran
    // on a worker, which is the very case the flag is there to show.
    std::atomic<int> pings{0};
    // Starts as true and stays false after a single wrong call. It says nothing if no handler ran,
    // so the tests also check a count or an answer.
    std::atomic<bool> onUiThread{true};
    WPARAM lastW = 0;
    LPARAM lastL = 0;

private:
    LRESULT OnPing(WPARAM w, LPARAM l) {
        onUiThread = onUiThread && ui::IsUiThread();
        lastW = w;
        lastL = l;
        ++pings;
        return 0;
    }
    LRESULT OnAsk(WPARAM w, LPARAM l) {
        onUiThread = onUiThread && ui::IsUiThread();
        // The two parameters land in different digits: 7 and 5 give 705, while swapped they would
        // give 507.
        return static_cast<LRESULT>(w * 100 + static_cast<WPARAM>(l));
    }
};

class MessagingTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(receiver.Create(nullptr, "receiver", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    }
    Receiver receiver;
};

TEST_F(MessagingTest, PostFromWorkerArrivesOnUiThreadInOrder) {
    // The worker gets a copy of the handle and does not touch the CWnd object.
    const HWND h = receiver.m_hWnd;
    std::thread worker([h] {
        // The messages carry 1 and -1, 2 and -2, 3 and -3. Ending on 3 and -3 shows that the last
        // one posted ran last and that a negative lParam arrives intact.
        for (int i = 1; i <= 3; ++i)
            ::PostMessage(h, kPing, static_cast<WPARAM>(i), -i);
    });
    // After the join all three messages have been posted but no event loop has run, so the count
    // of 0 below does not depend on timing.
    worker.join();
    EXPECT_EQ(receiver.pings, 0) << "a posted message waits for the message loop";
    testing_ui::ProcessEvents();
    EXPECT_EQ(receiver.pings, 3);
    EXPECT_TRUE(receiver.onUiThread);
    EXPECT_EQ(receiver.lastW, 3u);
    EXPECT_EQ(receiver.lastL, -3);
}

TEST_F(MessagingTest, SendFromWorkerWaitsForTheAnswer) {
    const HWND h = receiver.m_hWnd;
    std::atomic<LRESULT> answer{-1};
    // Set after the answer is stored, so a loop that sees it may read the answer. The UI thread
    // cannot just join the worker, because the worker is waiting for this thread to serve its
    // message.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = ::SendMessage(h, kAsk, 7, 5);
        done = true;
    });
    // The UI thread serves the call while it runs its event loop; bounded by a count of rounds.
    for (int round = 0; round < 100000 && !done; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    EXPECT_EQ(answer, 705);
    EXPECT_TRUE(receiver.onUiThread);
}

TEST_F(MessagingTest, SendOnUiThreadRunsAtOnce) {
    // No events are processed here: the handler runs inside the call and answers 2 * 100 + 3.
    EXPECT_EQ(receiver.SendMessage(kAsk, 2, 3), 203);
}

TEST_F(MessagingTest, MessagesToAGoneWindowAreDropped) {
    const HWND h = receiver.m_hWnd;
    // The post is accepted while the window exists, and the window is destroyed before the loop
    // runs. The queued message must then be dropped and not reach the handler.
    EXPECT_TRUE(::PostMessage(h, kPing, 1, 1));
    receiver.DestroyWindow();
    EXPECT_FALSE(::IsWindow(h));
    testing_ui::ProcessEvents();
    EXPECT_EQ(receiver.pings, 0);
    EXPECT_FALSE(::PostMessage(h, kPing, 1, 1));
    // A handler that still ran would answer 101, so 0 shows that it was not called.
    EXPECT_EQ(::SendMessage(h, kAsk, 1, 1), 0);
}

TEST_F(MessagingTest, ChildLookupByIdAndFamily) {
    CWnd child1, child2;
    ASSERT_TRUE(child1.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &receiver, 101));
    ASSERT_TRUE(child2.Create(nullptr, nullptr, WS_CHILD, CRect(5, 0, 10, 5), &receiver, 102));
    EXPECT_EQ(receiver.GetDlgItem(101), &child1);
    EXPECT_EQ(receiver.GetDlgItem(102), &child2);
    EXPECT_EQ(receiver.GetDlgItem(103), nullptr);
    EXPECT_EQ(child2.GetParent(), &receiver);
    EXPECT_EQ(child1.GetDlgCtrlID(), 101);
    // The style tells the child's own WS_VISIBLE bit, which is set even though the parent was
    // created hidden.
    EXPECT_TRUE(child1.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(child2.GetStyle() & WS_VISIBLE);
    receiver.SetDlgItemText(101, "text");
    EXPECT_EQ(receiver.GetDlgItemText(101), "text");
    receiver.DestroyWindow();
    EXPECT_EQ(child1.m_hWnd, nullptr) << "children go with their parent";
}

} // namespace

namespace {

// A top-level window with a child that both record the activation messages they hear.
class ActivationRecorder : public CWnd {
public:
    ActivationRecorder() {
        MapMessage(WM_ACTIVATE, [this](WPARAM w, LPARAM) -> LRESULT {
            // Only the low word holds the activation state; Windows uses the high word to tell
            // whether the window is minimised.
            states.push_back(LOWORD(w));
            return 0;
        });
    }
    std::vector<WORD> states;
};

} // namespace

TEST_F(MessagingTest, ATopLevelWindowHearsOnceWhenItBecomesActiveAndWhenItStopsBeing) {
    ActivationRecorder first, second, child;
    ASSERT_TRUE(first.Create(nullptr, "first", WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 40), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &first, 7));
    ASSERT_TRUE(second.Create(nullptr, "second", WS_POPUP | WS_VISIBLE, CRect(50, 0, 90, 40), nullptr, 0));
    testing_ui::ProcessEvents();
    // Creating and showing the windows sends activation messages too, so they are cleared before
    // counting starts.
    first.states.clear();
    second.states.clear();

    first.SetForegroundWindow();
    testing_ui::ProcessEvents();
    ASSERT_EQ(first.states, std::vector<WORD>{WA_ACTIVE}) << "activated by a program, not by a click";
    EXPECT_EQ(second.states, std::vector<WORD>{WA_INACTIVE}) << "the window shown last was active";
    second.states.clear();

    second.SetForegroundWindow();
    testing_ui::ProcessEvents();
    // The first window's list was not cleared in between, so it must hold exactly one activation
    // followed by one deactivation.
    EXPECT_EQ(first.states, (std::vector<WORD>{WA_ACTIVE, WA_INACTIVE}));
    EXPECT_EQ(second.states, std::vector<WORD>{WA_ACTIVE});
    EXPECT_TRUE(child.states.empty()) << "a child window is not told of its window's activation";
}
