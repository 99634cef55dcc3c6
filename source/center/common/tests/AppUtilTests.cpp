/*
 * Checks the program folder's paths and the length of the message pump's wait without real time
 * passing. The fixture installs a hook that notes each wait asked for and moves a manual clock by
 * a fixed step, which makes the number of turns exact. Start has to run before PumpMessages;
 * TearDown puts the earlier hook and the clock back.
 */
#include "source/center/common/AppUtil.h"

#include "platform/base/Clock.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

constexpr size_t kMaxTurns = 1000;

// Drives PumpMessages with a manual tick count: each turn of the event loop moves it by step.
class PumpTest : public ::testing::Test {
protected:
    void Start(uint32_t tick, uint32_t step) {
        plat::manual_clock::Enable(tick, std::chrono::system_clock::time_point{});
        m_previous = SetMessagePumpHook([this, step](uint32_t waitMs) {
            waits.push_back(waitMs);
            if (waits.size() > kMaxTurns) {
                ADD_FAILURE() << "the wait does not end";
                // The jump carries the tick past the awaited time, so a faulty wait ends as a
                // failure instead of hanging the run.
                plat::manual_clock::Advance(0x7FFFFFFF);
                return;
            }
            plat::manual_clock::Advance(step);
        });
    }
    void TearDown() override {
        SetMessagePumpHook(m_previous);
        plat::manual_clock::Disable();
    }
    std::vector<uint32_t> waits;

private:
    MessagePumpHook m_previous;
};

} // namespace

TEST(AppUtil, TheProgramFolderIsTheStationRoot) {
    testing_support::TempStation station;
    EXPECT_EQ(GetAppDirectory(), station.Root().string());
    station.WriteFile("Data/A.dat", "x");
    EXPECT_EQ(LocalFilePath(GetAppDirectory() + "\\data\\a.DAT"), station.Root() / "Data" / "A.dat");
    EXPECT_EQ(LocalFilePath(GetAppDirectory() + "\\data\\New.dat"), station.Root() / "Data" / "New.dat");
}

TEST_F(PumpTest, ZeroReturnsAfterTheFirstTurnInWhichTheTickMoved) {
    Start(5000, 1);
    PumpMessages(0);
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_EQ(plat::GetTickCount(), 5001u);
}

TEST_F(PumpTest, WaitsUntilMoreThanTheTimeHasPassed) {
    Start(5000, 30);
    PumpMessages(100);
    // 30, 60, 90 are not past 100; 120 is.
    EXPECT_EQ(waits.size(), 4u);
    // The wait asked for is the time left plus one: 100 - 0 + 1, and on the fourth turn 100 - 90 +
    // 1.
    EXPECT_EQ(waits.front(), 101u);
    EXPECT_EQ(waits.back(), 11u);
}

TEST_F(PumpTest, TheTickCountWrapIsHarmless) {
    Start(0xFFFFFFF0u, 10);
    PumpMessages(25);
    EXPECT_EQ(waits.size(), 3u);
    // 16 ticks reach the wrap and 14 follow: 30 in all, the first multiple of 10 past 25.
    EXPECT_EQ(plat::GetTickCount(), 0x0000000Eu);
}
