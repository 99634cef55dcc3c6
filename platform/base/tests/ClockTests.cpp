/*
 * Tests the tick count and the wall clock, both as real clocks and under manual control. The
 * manual clock is state shared by the whole process, so every test runs in a fixture that turns it
 * off afterwards.
 */
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

// Leaves the real clock on whatever a test does.
class ManualClockTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT leaves the test body early, so a manual clock cannot leak
    // into the next test.
    void TearDown() override { plat::manual_clock::Disable(); }
};

TEST_F(ManualClockTest, RealTickCountMovesForward) {
    ASSERT_FALSE(plat::manual_clock::IsEnabled());
    const uint32_t first = plat::GetTickCount();
    std::this_thread::sleep_for(5ms);
    // Differences are taken modulo 2^32, as callers must.
    const uint32_t elapsed = plat::GetTickCount() - first;
    // The lower bound is 1 rather than 5, which leaves room for a coarse tick; the upper one is
    // wide so that a busy machine still passes.
    EXPECT_GE(elapsed, 1u);
    EXPECT_LT(elapsed, 60u * 1000u);
}

TEST_F(ManualClockTest, RealNowIsTheWallClock) {
    const auto before = system_clock::now();
    const auto now = plat::Now();
    const auto after = system_clock::now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST_F(ManualClockTest, DrivesTickCountAndNow) {
    const auto start = system_clock::time_point(std::chrono::seconds(1'000'000'000));
    plat::manual_clock::Enable(1000, start);
    EXPECT_TRUE(plat::manual_clock::IsEnabled());
    EXPECT_EQ(plat::GetTickCount(), 1000u);
    EXPECT_EQ(plat::Now(), start);
    plat::manual_clock::Advance(250);
    EXPECT_EQ(plat::GetTickCount(), 1250u);
    EXPECT_EQ(plat::Now(), start + 250ms);
    // The two setters are independent: the tick count drops to 7 while the wall clock goes an hour
    // ahead.
    plat::manual_clock::SetTickCount(7);
    plat::manual_clock::SetNow(start + 1h);
    EXPECT_EQ(plat::GetTickCount(), 7u);
    EXPECT_EQ(plat::Now(), start + 1h);
}

TEST_F(ManualClockTest, TickCountWrapsAt32Bits) {
    const auto start = system_clock::time_point(std::chrono::seconds(1'000'000'000));
    plat::manual_clock::Enable(0xFFFFFFF0u, start);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, which leaves 0x10 in 32 bits.
    plat::manual_clock::Advance(0x20);
    EXPECT_EQ(plat::GetTickCount(), 0x10u);
    // The wall clock does not wrap with it.
    EXPECT_EQ(plat::Now(), start + 32ms);
    // Elapsed time across the wrap, computed the way callers do.
    EXPECT_EQ(plat::GetTickCount() - 0xFFFFFFF0u, 0x20u);
}

TEST_F(ManualClockTest, DisableReturnsToTheRealClocks) {
    plat::manual_clock::Enable(5, system_clock::time_point{});
    plat::manual_clock::Disable();
    EXPECT_FALSE(plat::manual_clock::IsEnabled());
    // Forty years of 365 days after the 1970 epoch falls in late 2009. The manual clock stood at
    // the epoch itself, so only a return to the real time can pass.
    EXPECT_GT(plat::Now(), system_clock::time_point{} + 24h * 365 * 40);
}

TEST_F(ManualClockTest, AdvanceFromSeveralThreadsAddsUp) {
    plat::manual_clock::Enable(0, system_clock::time_point{});
    std::thread a([] {
        for (int i = 0; i < 1000; ++i)
            plat::manual_clock::Advance(1);
    });
    std::thread b([] {
        for (int i = 0; i < 1000; ++i)
            plat::manual_clock::Advance(2);
    });
    // These reads overlap the advances, and their values depend on timing, so only the total after
    // both joins is checked: 1000 * 1 + 1000 * 2 = 3000.
    for (int i = 0; i < 1000; ++i)
        (void)plat::GetTickCount();
    a.join();
    b.join();
    EXPECT_EQ(plat::GetTickCount(), 3000u);
    EXPECT_EQ(plat::Now(), system_clock::time_point{} + 3000ms);
}

} // namespace
