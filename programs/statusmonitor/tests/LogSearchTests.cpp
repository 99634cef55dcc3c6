// The time range of a log search: picked local times, and open ends.
#include "programs/statusmonitor/LogSearch.h"

#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class LogSearchRange : public ::testing::Test {
protected:
    void SetUp() override {
        // In this notation the sign is reversed: KST-9 is nine hours ahead of UTC.
        m_tz.emplace("TZ", "KST-9");
        tzset();
    }
    void TearDown() override {
        // Ends the override first, so that tzset picks up the zone that was set before.
        m_tz.reset();
        tzset();
    }

private:
    std::optional<testing_support::ScopedEnv> m_tz;
};

TEST_F(LogSearchRange, OpenEndsGiveZeroAndPickedEndsTheirLocalTime) {
    const corvina::PickedTime start{2024, 3, 5, 9, 0, 0}; // 00:00 UTC
    // One second short of a full day: 1709596800 + 86399 = 1709683199.
    const corvina::PickedTime end{2024, 3, 6, 8, 59, 59};
    struct Case {
        bool fromStart;
        bool toEnd;
        int32_t from;
        int32_t to;
    };
    const Case cases[] = {
        {false, false, 1709596800, 1709683199},
        {true, false, 0, 1709683199},
        {false, true, 1709596800, 0},
        {true, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Both picked times are passed every time; an open end overrides its picked time with 0.
        SEARCH_TIME_NET range = corvina::SearchRange(c.fromStart, start, c.toEnd, end);
        EXPECT_EQ(c.from, range.tFrom) << c.fromStart << c.toEnd;
        EXPECT_EQ(c.to, range.tTo) << c.fromStart << c.toEnd;
    }
}

} // namespace
