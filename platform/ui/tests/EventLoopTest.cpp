// Waits that keep the event loop turning: queued messages and timers are served meanwhile; with
// the manual clock a wait moves the clock on instead of sleeping.
#include "platform/ui/EventLoop.h"
#include "platform/base/Clock.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace {

class Counter : public CWnd {
public:
    int posted = 0;
    int ticks = 0;
    Counter() {
        MapMessage(WM_USER + 1, [this](WPARAM, LPARAM) -> LRESULT {
            ++posted;
            return 0;
        });
        MapMessage(WM_USER + 2, [](WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w) + 1; });
    }

protected:
    void OnTimer(UINT_PTR) override { ++ticks; }
};

class EventLoopTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(counter.Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    }
    Counter counter;
};

TEST_F(EventLoopTest, ATurnServesMessagesAndTimersAndMovesTheManualClock) {
    counter.PostMessage(WM_USER + 1);
    counter.SetTimer(1, 100);
    ui::EventLoopTurn(250);
    EXPECT_EQ(counter.posted, 1);
    EXPECT_EQ(counter.ticks, 2);
    EXPECT_EQ(plat::GetTickCount(), kStartTick + 250);
}

TEST_F(EventLoopTest, WaitEndsWhenAWorkerSetsTheEvent) {
    plat::Event done(true);
    std::thread worker([&] { done.Set(); });
    EXPECT_EQ(ui::WaitPumping(done, plat::kInfinite), plat::kWaitObject0);
    worker.join();
}

// The UI thread waits for a worker that sends to one of its windows first: the wait serves the send,
// so neither waits for the other.
TEST_F(EventLoopTest, AWaitServesTheSendOfTheWorkerItWaitsFor) {
    plat::Event done(true);
    std::atomic<LRESULT> answer{-1};
    const HWND window = counter.m_hWnd;
    std::thread worker([&] {
        answer = ::SendMessage(window, WM_USER + 2, 41, 0);
        done.Set();
    });
    // Bounded on the manual tick count, which each turn of the wait moves on.
    const uint32_t result = ui::WaitPumping(done, 600000);
    // Should the wait not have served it, the send is served here so that the test fails, not hangs.
    for (int turn = 0; !done.IsSet() && turn < 100000; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    EXPECT_EQ(result, plat::kWaitObject0);
    EXPECT_EQ(answer.load(), 42);
}

TEST_F(EventLoopTest, WaitTimesOutOnTheTickCount) {
    plat::Event never(true);
    counter.SetTimer(2, 1000);
    EXPECT_EQ(ui::WaitPumping(never, 3000), plat::kWaitTimeout);
    EXPECT_EQ(counter.ticks, 3) << "timers kept firing during the wait";
    EXPECT_GE(plat::GetTickCount() - kStartTick, 3000u);
}

} // namespace
