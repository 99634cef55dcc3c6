// The error history's keeping period, time taken and penalty, and the rows of one site.
#include "programs/statusmonitor/ErrorHistory.h"

#include "libs/statuslink/FixedText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fixed time keeps the results independent of the clock. It fits the records' 32-bit times with
// room for the hours added below.
constexpr time_t kNow = 1700000000;
constexpr int32_t kHour = 3600;

// A time of 0 stands for something that has not happened: not yet notified, or no action yet.
CSiteAutoCheckInfo Record(const char* code, int32_t occurred, int32_t notified = 0, int32_t action = 0) {
    CSiteAutoCheckInfo record{};
    osprane::WriteField(record.SiteItem.SiteInfo.szSiteID, code);
    record.tOccurrence = occurred;
    record.tNotified = notified;
    record.tAction = action;
    return record;
}

std::vector<int32_t> Occurrences(const CSiteAutoCheckInfoList& history) {
    std::vector<int32_t> times;
    for (const CSiteAutoCheckInfo& record : history)
        times.push_back(record.tOccurrence);
    return times;
}

// Age is counted from the occurrence, so a closed record goes no later than an open one of the
// same time. With one day kept, the records of 25 hours ago go and those of 23 and 2 hours ago
// stay.
TEST(ErrorHistoryKeeping, RecordsLeaveByAgeOfTheirOccurrence) {
    const int32_t now = static_cast<int32_t>(kNow);
    const int32_t ago25h = now - 25 * kHour;
    const int32_t ago23h = now - 23 * kHour;
    const int32_t ago2h = now - 2 * kHour;
    const struct {
        const char* name;
        // The third number is the amount to keep and the fourth its unit: 0 for hours, 1 for days,
        // 2 for ever.
        tagSetupForQuilla setup;
        std::vector<int32_t> kept;
    } cases[] = {
        // The two old records follow each other, one closed and one open: both go.
        {"one day", {30, 0, 1, 1, 12}, {ago23h, ago2h}},
        {"three hours", {30, 0, 3, 0, 12}, {ago2h}},
        {"exactly two hours is at the end", {30, 0, 2, 0, 12}, {}},
        {"keep for ever", {30, 0, 1, 2, 12}, {ago25h, ago25h, ago23h, ago2h}},
        {"an unknown unit keeps nothing", {30, 0, 5, 7, 12}, {}},
    };
    for (const auto& c : cases) {
        // The call removes records in place, so each case starts from the same four.
        CSiteAutoCheckInfoList history{Record("A1", ago25h, ago25h + 60, ago25h + kHour),
                                       Record("B2", ago25h), Record("A1", ago23h), Record("A1", ago2h)};
        const int removed = corvina::ExpireHistory(history, c.setup, kNow);
        EXPECT_EQ(c.kept, Occurrences(history)) << c.name;
        EXPECT_EQ(4 - static_cast<int>(c.kept.size()), removed) << c.name;
    }
    // Keeping for ever has no span at all, whatever the amount says. Two days give 172800 seconds.
    EXPECT_EQ(std::nullopt, corvina::KeepSpanSeconds({30, 0, 9, 2, 12}));
    EXPECT_EQ(2 * 86400, corvina::KeepSpanSeconds({30, 0, 2, 1, 12}));
}

// The time taken runs from the notice to the action; the minute between occurrence and notice does
// not count. Three and a half hours are 12600 seconds, over a standard time of 3 hours (10800) but
// within one of 4 (14400). Exactly 10800 is not yet late.
TEST(ErrorHistoryRepair, TimeTakenAndPenaltyAgainstTheStandardTime) {
    const int32_t ten = static_cast<int32_t>(kNow); // "10:00"
    // The last number is the standard time in hours, the one value that differs between these two
    // setups.
    const tagSetupForQuilla three{30, 0, 1, 1, 3};
    const tagSetupForQuilla four{30, 0, 1, 1, 4};
    const struct {
        const char* name;
        CSiteAutoCheckInfo record;
        const tagSetupForQuilla* setup;
        const char* taken;
        const char* penalty;
    } cases[] = {
        {"late by half an hour", Record("A1", ten - 60, ten, ten + 3 * kHour + 1800), &three, "0일 03:30:00",
         "적용"},
        {"within four hours", Record("A1", ten - 60, ten, ten + 3 * kHour + 1800), &four, "0일 03:30:00",
         "미적용"},
        {"exactly at the standard time", Record("A1", ten - 60, ten, ten + 3 * kHour), &three, "0일 03:00:00",
         "미적용"},
        {"over a day", Record("A1", ten - 60, ten, ten + 26 * kHour + 61), &three, "1일 02:01:01", "적용"},
        {"never notified", Record("A1", ten - 60, 0, ten + kHour), &three, "-", "-"},
        {"still open", Record("A1", ten - 60, ten, 0), &three, "-", "-"},
        {"no settings", Record("A1", ten - 60, ten, ten + kHour), nullptr, "0일 01:00:00", "-"},
        {"notified after the end", Record("A1", ten - 60, ten, ten - 30), &three, "-", "미적용"},
    };
    // Without settings the time taken can still be shown, but there is nothing to measure it
    // against, so the penalty is a dash. An action before its notice gives no time taken and no
    // penalty.
    for (const auto& c : cases) {
        EXPECT_EQ(c.taken, corvina::TimeTakenText(c.record)) << c.name;
        EXPECT_EQ(c.penalty, corvina::PenaltyText(c.record, c.setup)) << c.name;
    }
}

// The code must match in case as well, so the record of "a1" stays out although it is the newest.
TEST(ErrorHistoryRows, OneSiteNewestFirst) {
    const CSiteAutoCheckInfoList history{Record("A1", 1), Record("B2", 2), Record("A1", 3), Record("a1", 4)};
    std::vector<int32_t> shown;
    for (const CSiteAutoCheckInfo* record : corvina::HistoryOfSite(history, "A1"))
        shown.push_back(record->tOccurrence);
    EXPECT_EQ((std::vector<int32_t>{3, 1}), shown);
    // An empty code gives no rows; it does not mean all sites.
    EXPECT_TRUE(corvina::HistoryOfSite(history, "").empty());
}

} // namespace
