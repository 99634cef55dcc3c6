// Waits that keep the event loop turning: queued messages and timers are served meanwhile; with
// the manual clock a wait moves the clock on instead of sleeping.
#include "platform/ui/EventLoop.h"
#include "platform/base/Clock.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/UiTest.h"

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

TEST_F(EventLoopTest, WaitTimesOutOnTheTickCount) {
    plat::Event never(true);
    counter.SetTimer(2, 1000);
    EXPECT_EQ(ui::WaitPumping(never, 3000), plat::kWaitTimeout);
    EXPECT_EQ(counter.ticks, 3) << "timers kept firing during the wait";
    EXPECT_GE(plat::GetTickCount() - kStartTick, 3000u);
}

} // namespace
