/*
 * Checks the capture code's time conversions, its timer queue, its debug text sink and BoardWait.
 * The timer and wait tests run on the manual clock, so time moves only when a test advances it,
 * and an edge such as 999 against 1000 ms can be hit exactly without sleeping. The queue, the sink
 * and the clock are shared by the whole process, so whatever a test installs has to be taken out
 * again before the next one runs.
 */
#include "platform/base/Clock.h"
#include "platform/capture/BoardWait.h"
#include "platform/capture/DebugOutput.h"
#include "platform/capture/FileTime.h"
#include "platform/capture/TimerQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace plat::capture;

TEST(FileTimeTest, ConvertsToCalendarTime) {
    struct Case {
        uint64_t units;
        SYSTEMTIME expected;
    };
    const Case cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {116'444'736'000'000'000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},
        // 2026-01-01 00:00:01.234 UTC, a Thursday.
        {134'116'992'012'340'000ull, {2026, 1, 4, 1, 0, 0, 1, 234}},
        // 2024-02-29 23:59:59.999, a leap day.
        {133'537'247'999'990'000ull, {2024, 2, 4, 29, 23, 59, 59, 999}},
    };
    for (const Case& c : cases) {
        const FILETIME ft = FileTimeFromUnits(c.units);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.units;
        EXPECT_EQ(st.wYear, c.expected.wYear) << c.units;
        EXPECT_EQ(st.wMonth, c.expected.wMonth) << c.units;
        EXPECT_EQ(st.wDayOfWeek, c.expected.wDayOfWeek) << c.units;
        EXPECT_EQ(st.wDay, c.expected.wDay) << c.units;
        EXPECT_EQ(st.wHour, c.expected.wHour) << c.units;
        EXPECT_EQ(st.wMinute, c.expected.wMinute) << c.units;
        EXPECT_EQ(st.wSecond, c.expected.wSecond) << c.units;
        EXPECT_EQ(st.wMilliseconds, c.expected.wMilliseconds) << c.units;
        // Units are 100 ns, so dividing by 10'000'000 gives whole seconds since 1601 and drops the
        // fraction: 13'411'699'201 for the third case, without its 234 ms.
        EXPECT_EQ(SystemTimeSeconds(st), static_cast<int64_t>(c.units / 10'000'000)) << c.units;
    }
    // A value with the top bit set is out of range and must be refused, as must a null input.
    const FILETIME bad = FileTimeFromUnits(1ull << 63);
    SYSTEMTIME st{};
    EXPECT_FALSE(FileTimeToSystemTime(&bad, &st));
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &st));
}

TEST(FileTimeTest, FromTimePointCountsFrom1601) {
    // 1970 lies 11'644'473'600 s after 1601, so this moment is 13'411'699'201.234 s, the same
    // instant as the third case above.
    const auto t = std::chrono::system_clock::time_point(std::chrono::seconds(1'767'225'601)) +
                   std::chrono::milliseconds(234);
    EXPECT_EQ(FileTimeUnits(FileTimeFromTimePoint(t)), 134'116'992'012'340'000ull);
}

class TimerQueueTest : public ::testing::Test {
protected:
    void SetUp() override { plat::manual_clock::Enable(5000, std::chrono::system_clock::now()); }
    void TearDown() override {
        // The queue outlives the test while its callbacks refer to the test's locals, so both ids
        // are removed even when an assertion ended the test early.
        TimerQueue::Instance().Kill(7);
        TimerQueue::Instance().Kill(8);
        plat::manual_clock::Disable();
    }
};

TEST_F(TimerQueueTest, RunsEachPeriodWhenDispatched) {
    int runs = 0;
    ASSERT_TRUE(TimerQueue::Instance().Set(7, 1000, [&] { ++runs; }));
    EXPECT_FALSE(TimerQueue::Instance().Set(8, 0, [&] { ++runs; }));
    plat::manual_clock::Advance(999);
    TimerQueue::Instance().Dispatch();
    EXPECT_EQ(runs, 0);
    plat::manual_clock::Advance(1);
    TimerQueue::Instance().Dispatch();
    TimerQueue::Instance().Dispatch(); // once per period, however often dispatched
    EXPECT_EQ(runs, 1);
    // The first run came at tick 6000. This one comes at 9500 and sets the next for 10500, so 999
    // ms later nothing is due; a fixed grid of 7000, 8000, 9000, 10000 would have run again.
    plat::manual_clock::Advance(3500); // fell behind: runs once, next period from now
    TimerQueue::Instance().Dispatch();
    EXPECT_EQ(runs, 2);
    plat::manual_clock::Advance(999);
    TimerQueue::Instance().Dispatch();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(TimerQueue::Instance().Kill(7));
    EXPECT_FALSE(TimerQueue::Instance().IsSet(7));
    plat::manual_clock::Advance(5000);
    TimerQueue::Instance().Dispatch();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(TimerQueue::Instance().Kill(7));
}

TEST_F(TimerQueueTest, ATimerMayKillItselfOrAnother) {
    int runs7 = 0, runs8 = 0;
    // Both timers fall due in the same dispatch. Timer 7 removes itself while its own callback is
    // running, and timer 8 must not run although it was already due.
    TimerQueue::Instance().Set(7, 10, [&] {
        ++runs7;
        TimerQueue::Instance().Kill(7);
        TimerQueue::Instance().Kill(8);
    });
    TimerQueue::Instance().Set(8, 10, [&] { ++runs8; });
    plat::manual_clock::Advance(10);
    TimerQueue::Instance().Dispatch();
    plat::manual_clock::Advance(10);
    TimerQueue::Instance().Dispatch();
    EXPECT_EQ(runs7, 1);
    EXPECT_EQ(runs8, 0);
}

TEST(DebugOutputTest, TextsReachTheSinkOnlyWhenOneIsInstalled) {
    std::vector<std::string> texts;
    OutputDebugStringA("before\n");
    auto previous = SetDebugSink([&](const std::string& t) { texts.push_back(t); });
    OutputDebugStringA("waveOutOpen fail\n");
    OutputDebugStringA(nullptr);
    SetDebugSink(previous);
    OutputDebugStringA("after\n");
    EXPECT_EQ(texts, (std::vector<std::string>{"waveOutOpen fail\n"}));
}

TEST(BoardWaitTest, UnderTheManualClockTheBoardDoesNotMove) {
    plat::manual_clock::Enable(100, std::chrono::system_clock::now());
    BoardWait(60'000); // would take a minute on the real clock
    EXPECT_EQ(plat::GetTickCount(), 100u);
    plat::manual_clock::Disable();
}

} // namespace
