// The poll that drops a silent link, the reloads that wait for an idle link, the check period and
// the command-line flag.
#include "programs/statusmonitor/FrameRules.h"

#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace {

// Ticks until the poll drops the link, at most limit.
int TicksUntilDrop(CActivityMonitor& monitor, int limit) {
    // Counts from 1, so the result is the number of the tick that dropped the link and 0 stays
    // free to mean that no drop came within the limit.
    for (int tick = 1; tick <= limit; ++tick)
        if (corvina::Poll(monitor) == corvina::PollResult::Drop)
            return tick;
    return 0;
}

TEST(LinkPoll, SiteSilentFromTheConnectIsDroppedOnTheFourthTick) {
    CActivityMonitor monitor;
    corvina::StartPolling(monitor);
    // Three ticks pass with Continue and the fourth drops. The limit of 10 lets a late drop show
    // up as its own number.
    EXPECT_EQ(4, TicksUntilDrop(monitor, 10));
    // The drop resets the monitor.
    int count = -1;
    // count went in as -1, so the 0 below proves that the call wrote it and that the drop cleared
    // the silent ticks.
    EXPECT_EQ(0, monitor.GetActiveState(count));
    EXPECT_EQ(0, count);
}

TEST(LinkPoll, EveryReplyStartsTheCountAgain) {
    CActivityMonitor monitor;
    corvina::StartPolling(monitor);
    // Three ticks use up all the patience there is: without the packet that follows, the next tick
    // would drop the link.
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(corvina::PollResult::Continue, corvina::Poll(monitor));
    // Activity clears the whole count and does not merely grant one more tick, hence four further
    // ticks below.
    monitor.SetActivity(1); // a packet arrived
    EXPECT_EQ(4, TicksUntilDrop(monitor, 10));
}

TEST(LinkPoll, StartingAgainClearsWhatAnEarlierLinkCounted) {
    CActivityMonitor monitor;
    corvina::StartPolling(monitor);
    corvina::Poll(monitor);
    corvina::Poll(monitor);
    // Had the two ticks above survived, the drop would come on the second tick and not on the
    // fourth.
    corvina::StartPolling(monitor);
    EXPECT_EQ(4, TicksUntilDrop(monitor, 10));
}

// Requests are flags, not a queue: asking for both yields one action, the dial-up one, and the
// site list request is dropped with it.
TEST(PendingListReloads, DialUpReloadWinsAndBothAreCleared) {
    struct Case {
        bool siteList;
        bool dialUp;
        corvina::PendingReloads::Action expected;
    };
    using Action = corvina::PendingReloads::Action;
    const Case cases[] = {
        {false, false, Action::None},
        {true, false, Action::SiteList},
        {false, true, Action::DialUpSettings},
        {true, true, Action::DialUpSettings},
    };
    for (const Case& c : cases) {
        corvina::PendingReloads reloads;
        if (c.siteList)
            reloads.RequestSiteList();
        if (c.dialUp)
            reloads.RequestDialUpSettings();
        EXPECT_EQ(c.siteList || c.dialUp, reloads.Pending());
        // Take hands out the action and clears both flags in one step, which is why a second Take
        // gives None even when both were requested.
        EXPECT_EQ(c.expected, reloads.Take());
        EXPECT_FALSE(reloads.Pending());
        EXPECT_EQ(Action::None, reloads.Take());
    }
}

TEST(PendingListReloads, WaitForAnIdleLinkAndClosedCheckDialogs) {
    // Both arguments must be false; either one alone is enough to hold a reload back.
    EXPECT_TRUE(corvina::PendingReloads::CanApply(false, false));
    EXPECT_FALSE(corvina::PendingReloads::CanApply(true, false));
    EXPECT_FALSE(corvina::PendingReloads::CanApply(false, true));
}

TEST(CheckPeriod, ValueTimesUnitWithUnknownUnitsAsMinutes) {
    struct Case {
        int32_t value;
        int32_t unit;
        int64_t seconds;
    };
    // Units 0, 1 and 2 multiply by 60, 3600 and 86400, so 2 of unit 1 is 7200. Units 3 and -1 fall
    // back to minutes, giving 5 * 60 = 300, and a value of 0 stays 0.
    const Case cases[] = {
        {30, 0, 1800}, {2, 1, 7200}, {1, 2, 86400}, {5, 3, 300}, {5, -1, 300}, {0, 1, 0},
    };
    for (const Case& c : cases) {
        tagSetupForQuilla setup{};
        setup.nCheckPeriod = c.value;
        setup.nCheckPeriodUnit = c.unit;
        EXPECT_EQ(c.seconds, corvina::CheckPeriodSeconds(setup)) << c.value << " unit " << c.unit;
    }
}

TEST(CommandLine, DirectConnectFlagInAnyCaseAnywhere) {
    struct Case {
        const char* line;
        bool expected;
    };
    // A slash directly followed by d in either case is enough, whatever stands around the pair; "d
    // /e" has both characters but not side by side.
    const Case cases[] = {
        {"/d", true}, {"/D", true}, {"corvina /Direct", true}, {"x/dy", true},
        {"", false},  {"/", false}, {"d /e", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, corvina::AsksDirectConnect(c.line)) << c.line;
}

} // namespace

namespace {

TEST(RecordTime, EndAdvancesByTheCountedSecondsInTheChosenFormat) {
    // Held in an optional so that the test can end the override before its last tzset, which an
    // ordinary local would not allow.
    std::optional<testing_support::ScopedEnv> tz;
    tz.emplace("TZ", "UTC0");
    tzset();
    // 2024-03-05 06:07:08 and 06:17:08 UTC.
    const REC_STATUS status{1709618828, 1709619428, 1};
    struct Case {
        int seconds;
        int format;
        const char* text;
    };
    // The counted seconds move the end only: 06:17:08 plus 60 gives 06:18:08 while the start
    // stays. Formats 0, 1 and 2 order the date as year/month/day, month/day/year and
    // day/month/year.
    const Case cases[] = {
        {0, 0, "2024/03/05 - 06:07:08 ~ 2024/03/05 - 06:17:08"},
        {5, 0, "2024/03/05 - 06:07:08 ~ 2024/03/05 - 06:17:13"},
        {60, 1, "03/05/2024 - 06:07:08 ~ 03/05/2024 - 06:18:08"},
        {1, 2, "05/03/2024 - 06:07:08 ~ 05/03/2024 - 06:17:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, corvina::RecordTimeText(status, c.seconds, c.format));
    // Times the site did not send: the counted seconds never become a date of 1970.
    EXPECT_EQ("- ~ -", corvina::RecordTimeText(REC_STATUS{0, 0, 1}, 1468, 0));
    // Each end is judged by itself: a start that was sent is still printed, and 5 counted seconds
    // do not turn a zero end into a time.
    EXPECT_EQ("2024/03/05 - 06:07:08 ~ -", corvina::RecordTimeText(REC_STATUS{1709618828, 0, 1}, 5, 0));
    // The override has to end before tzset, or the library would read the test's zone once more.
    tz.reset();
    tzset();
}

} // namespace
