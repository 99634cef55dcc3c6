// Window timers of the library on the manual clock and on the real one.
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/tests/TestSupport.h"
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <memory>

using namespace osprane;
using namespace statuslink_test;

TEST(TimerService, TimersFireAtTheirDueTimesOnTheManualClock) {
    ScopedClock clock(1700000000);
    RecorderWindow window;
    std::vector<uint32_t> ticks;
    // The hook notes the clock inside the handler, which shows whether each tick is handled at its
    // own due time.
    window.hook = [&](UINT message, WPARAM, LPARAM) {
        if (message == WM_TIMER)
            ticks.push_back(plat::GetTickCount());
    };
    const uint32_t start = plat::GetTickCount();
    EXPECT_EQ(SetTimer(window.GetSafeHwnd(), 7, 300), 7u);
    EXPECT_TRUE(IsTimerSet(window.GetSafeHwnd(), 7));
    AdvanceManualTimers(299);
    EXPECT_TRUE(ticks.empty());
    AdvanceManualTimers(1);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(window.messages.back().wParam, 7u);
    // The clock stands at start + 300 and moves to start + 1200. Ticks at 600, 900 and 1200 prove
    // that it stops at each due time; one jump to the end would record 1200 for all three.
    AdvanceManualTimers(900);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{start + 300, start + 600, start + 900, start + 1200}));
    EXPECT_EQ(plat::GetTickCount(), start + 1200);

    // Restarting sets a new due time; killing ends it.
    AdvanceManualTimers(100);
    // Set again at start + 1300, the timer falls due at 1600 instead of 1500. The next 299 ms pass
    // the old due time without a tick.
    SetTimer(window.GetSafeHwnd(), 7, 300);
    AdvanceManualTimers(299);
    EXPECT_EQ(ticks.size(), 4u);
    AdvanceManualTimers(1);
    EXPECT_EQ(ticks.size(), 5u);
    EXPECT_TRUE(KillTimer(window.GetSafeHwnd(), 7));
    EXPECT_FALSE(KillTimer(window.GetSafeHwnd(), 7));
    AdvanceManualTimers(1000);
    EXPECT_EQ(ticks.size(), 5u);
}

TEST(TimerService, ShortPeriodsAreRaisedAndGoneWindowsHaveNoTimers) {
    ScopedClock clock(1700000000);
    auto window = std::make_unique<RecorderWindow>();
    // The handle is kept because it is used after the window is gone, when SetTimer must refuse it
    // with 0.
    const HWND handle = window->GetSafeHwnd();
    // A period of 0 is raised to kMinimumTimerPeriod, so the first tick comes exactly then and not
    // before.
    SetTimer(handle, 1, 0);
    AdvanceManualTimers(kMinimumTimerPeriod - 1);
    EXPECT_EQ(window->Count(WM_TIMER), 0u);
    AdvanceManualTimers(1);
    EXPECT_EQ(window->Count(WM_TIMER), 1u);
    window.reset();
    AdvanceManualTimers(100); // nothing to deliver to
    EXPECT_EQ(SetTimer(handle, 1, 100), 0u);
}

TEST(TimerService, ADispatchingWaitMovesTheManualClockAndFiresWhatFallsDue) {
    ScopedClock clock(1700000000);
    RecorderWindow window;
    // Within the 1000 ms wait the timer falls due at 400 and 800; the next due time, 1200, lies
    // outside it.
    SetTimer(window.GetSafeHwnd(), 3, 400);
    const uint32_t start = plat::GetTickCount();
    DelayDispatching(1000);
    EXPECT_EQ(plat::GetTickCount(), start + 1000);
    EXPECT_EQ(window.Count(WM_TIMER), 2u);
    KillAllTimers(window.GetSafeHwnd());
    EXPECT_FALSE(IsTimerSet(window.GetSafeHwnd(), 3));
}

TEST(TimerService, OnTheRealClockTheServiceWakesTheWindowsThread) {
    DrainMessages();
    RecorderWindow window;
    SetTimer(window.GetSafeHwnd(), 9, 20);
    // Waiting for two ticks shows that the timer repeats. The pump's own time limit keeps a silent
    // timer from hanging the test.
    EXPECT_TRUE(PumpUntil([&] { return window.Count(WM_TIMER) >= 2; }));
    KillTimer(window.GetSafeHwnd(), 9);
}
