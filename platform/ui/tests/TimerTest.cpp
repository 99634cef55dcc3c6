// Timers by window and id, driven by the manual clock.
#include "platform/base/Clock.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/UiTest.h"

#include <vector>

namespace {

// Records each timer expiry with its id and the tick count at that moment, so the tests can
// compare both order and exact time. The fixture creates one window per test, the tests set timers
// on it, and AdvanceTime moves the manual clock, which leads expiries into OnTimer. An optional
// hook runs after the recording, so a handler can act on its own timer without losing the entry.
class Ticker : public CWnd {
public:
    std::vector<std::pair<UINT_PTR, uint32_t>> fired; // id, tick count at expiry
    std::function<void(UINT_PTR)> onTimer;

protected:
    void OnTimer(UINT_PTR id) override {
        fired.emplace_back(id, plat::GetTickCount());
        if (onTimer)
            onTimer(id);
    }
};

class TimerTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(ticker.Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    }
    Ticker ticker;
};

TEST_F(TimerTest, FiresEachPeriodAtItsTime) {
    ticker.SetTimer(7, 100);
    testing_ui::AdvanceTime(99);
    EXPECT_TRUE(ticker.fired.empty());
    // The clock now stands at 350: expiries fell at 100, 200 and 300, each stamped with its own
    // due time rather than the end of the advance.
    testing_ui::AdvanceTime(251);
    ASSERT_EQ(ticker.fired.size(), 3u);
    EXPECT_EQ(ticker.fired[0], std::make_pair(UINT_PTR{7}, kStartTick + 100));
    EXPECT_EQ(ticker.fired[2], std::make_pair(UINT_PTR{7}, kStartTick + 300));
    EXPECT_EQ(plat::GetTickCount(), kStartTick + 350);
}

TEST_F(TimerTest, TwoTimersInterleaveByDueTime) {
    ticker.SetTimer(1, 30);
    ticker.SetTimer(2, 50);
    testing_ui::AdvanceTime(100);
    std::vector<UINT_PTR> order;
    for (auto& f : ticker.fired)
        order.push_back(f.first);
    // Timer 1 is due at 30, 60 and 90, timer 2 at 50 and 100; an expiry due exactly when the
    // advance ends still counts.
    EXPECT_EQ(order, (std::vector<UINT_PTR>{1, 2, 1, 1, 2}));
}

TEST_F(TimerTest, SettingAgainRestartsAndKillStops) {
    ticker.SetTimer(3, 100);
    testing_ui::AdvanceTime(80);
    ticker.SetTimer(3, 100); // restarts from now
    testing_ui::AdvanceTime(80);
    EXPECT_TRUE(ticker.fired.empty());
    // Set again at 80, the timer is due at 180, so nothing had fired at 160.
    testing_ui::AdvanceTime(20);
    EXPECT_EQ(ticker.fired.size(), 1u);
    EXPECT_TRUE(ticker.KillTimer(3));
    EXPECT_FALSE(ticker.KillTimer(3));
    testing_ui::AdvanceTime(1000);
    EXPECT_EQ(ticker.fired.size(), 1u);
}

TEST_F(TimerTest, HandlerMayKillItsOwnTimerAndShortPeriodsAreRaised) {
    ticker.onTimer = [this](UINT_PTR id) { ticker.KillTimer(id); };
    ticker.SetTimer(4, 0);
    // Asked before the clock moves, because the handler kills the timer at its first expiry.
    EXPECT_EQ(ui::TimerService::Period(ticker.m_hWnd, 4), ui::TimerService::kMinimumPeriod);
    testing_ui::AdvanceTime(1000);
    ASSERT_EQ(ticker.fired.size(), 1u);
    EXPECT_EQ(ticker.fired[0].second, kStartTick + ui::TimerService::kMinimumPeriod);
}

TEST_F(TimerTest, TimersEndWithTheWindow) {
    ticker.SetTimer(5, 10);
    // Kept from before the destruction, so the timer can still be looked up by the window's
    // handle.
    const HWND h = ticker.m_hWnd;
    ticker.DestroyWindow();
    EXPECT_FALSE(ui::TimerService::IsSet(h, 5));
    testing_ui::AdvanceTime(100);
    EXPECT_TRUE(ticker.fired.empty());
}

} // namespace
