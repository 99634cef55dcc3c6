/*
 * Checks the two counter logs and the paging that reads them, on a temporary station with a
 * hand-set clock. CounterPageOf turns an entry count and a page number into a distance back from
 * the end and a number of entries, which ReadLast then takes to fetch the page. CCounterLog keeps
 * one file, while CCounterLog2 picks a file by local date and needs CreateFolders before its
 * entries can be stored. Since entries take their time from the clock, the tests can expect exact
 * seconds and step over midnight.
 */
#include "source/center/setup/CounterLog.h"

#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono;

// m_station is constructed before SetUp runs, so the drive folders are created with the station
// already in place.
class CounterLogTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(plat::DriveFolder('c'));
        std::filesystem::create_directories(plat::DriveFolder('d'));
        plat::manual_clock::Enable(0, system_clock::time_point(seconds(kStart)));
    }
    // The manual clock is shared by the process, so leaving it enabled would freeze time for later
    // tests.
    void TearDown() override { plat::manual_clock::Disable(); }
    // One second before 22:00 UTC, which is 23:59:59 in the zone two hours ahead that the daily
    // test uses.
    static constexpr int64_t kStart = 1772402399; // 2026-03-01 21:59:59 UTC
    testing_support::TempStation m_station;
};

SYSTEMTIME Day(int year, int month, int day) {
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(year);
    st.wMonth = static_cast<uint16_t>(month);
    st.wDay = static_cast<uint16_t>(day);
    return st;
}

} // namespace

// Pages hold 30 entries, and page 0 is the newest. For 61 entries, page 1 goes back 60 and reads
// 30; page 2 would go back 90, is held to 61, and reads the 1 entry left.
TEST(CounterPage, PagesNewestFirst) {
    struct Case {
        int n, p;
        int pages, back, count;
    } cases[] = {{31, 0, 2, 30, 30}, {31, 1, 2, 31, 1}, {30, 0, 1, 30, 30}, {0, 0, 0, 0, 0},
                 {61, 1, 3, 60, 30}, {61, 2, 3, 61, 1}, {5, 0, 1, 5, 5}};
    for (const Case& c : cases) {
        const CounterPage page = CounterPageOf(c.n, c.p);
        EXPECT_EQ(page.pages, c.pages) << c.n << " " << c.p;
        EXPECT_EQ(page.back, c.back) << c.n << " " << c.p;
        EXPECT_EQ(page.count, c.count) << c.n << " " << c.p;
    }
}

TEST_F(CounterLogTest, ThirtyOneEntriesMakeTwoPages) {
    CCounterLog log;
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(log.Add("Door", i % 16, i), 1);
    ASSERT_EQ(log.GetCount(), 31);
    COUNTERINFO page[kCounterPageEntries] = {};
    const CounterPage first = CounterPageOf(31, 0);
    // Totals run from 0 to 30, so going back 30 starts at total 1 and leaves total 0 for the
    // second page.
    ASSERT_EQ(log.ReadLast(page, first.back, first.count), 30);
    EXPECT_EQ(page[0].total, 1);
    EXPECT_EQ(page[29].total, 30) << "the newest entry ends the page";
    EXPECT_EQ(page[29].time, static_cast<uint32_t>(kStart));
    const CounterPage second = CounterPageOf(31, 1);
    // Cleared so that leftovers of the first page cannot hide an extra entry read into page[1].
    std::memset(page, 0, sizeof page);
    ASSERT_EQ(log.ReadLast(page, second.back, second.count), 1);
    EXPECT_EQ(page[0].total, 0);
    EXPECT_EQ(page[1].time, 0u) << "the rest of the page stays zero";
}

// With 5 entries, a distance of 100 is held to 5 and reading starts at total 0. A count of 10 at
// distance 2 is held to 2, and negative values read nothing.
TEST_F(CounterLogTest, ReadLastReadsOnlyWholeEntriesInsideTheFile) {
    CCounterLog log;
    for (int i = 0; i < 5; ++i)
        log.Add("Gate", 0, i);
    struct Case {
        int back, count;
        int read, firstTotal;
    } cases[] = {{2, 2, 2, 3},     {2, 10, 2, 3},  {100, 3, 3, 0},
                 {100, 100, 5, 0}, {-3, 2, 0, -1}, {3, -1, 0, -1}};
    for (const Case& c : cases) {
        COUNTERINFO buffer[8];
        std::memset(buffer, 0xff, sizeof buffer);
        EXPECT_EQ(log.ReadLast(buffer, c.back, c.count), c.read) << c.back << " " << c.count;
        // Rows that read nothing have no first entry to compare.
        if (c.read > 0) {
            EXPECT_EQ(buffer[0].total, c.firstTotal);
        }
    }
}

TEST_F(CounterLogTest, NamesKeepTheirBoundsAndBadLengthsCountAsEmpty) {
    CCounterLog log;
    // 31 characters fit whole and longer names are cut there; the daily log cuts at 29.
    log.Add(std::string(31, 'a'), 0, 1);
    EXPECT_EQ(std::string(log.Entry().name), std::string(31, 'a'));
    log.Add(std::string(40, 'b'), 0, 1);
    EXPECT_EQ(std::string(log.Entry().name), std::string(31, 'b'));
    CCounterLog2 log2;
    log2.CreateFolders();
    log2.Add(std::string(40, 'c'), 0, 1);
    EXPECT_EQ(std::string(log2.Entry().name), std::string(29, 'c'));

    EXPECT_EQ(log.GetCount(), 2);
    // Three stray bytes leave a length that is not a whole number of entries, so the count drops
    // from 2 to 0.
    std::ofstream(plat::ToLocalPath(CCounterLog::kPath), std::ios::binary | std::ios::app) << "xyz";
    EXPECT_EQ(log.GetCount(), 0);
}

TEST_F(CounterLogTest, DailyFileFollowsTheLocalDate) {
    // POSIX zone strings count hours west of UTC, so the minus sign means east.
    testing_support::ScopedTimeZone zone("XST-2"); // two hours ahead of UTC
    CCounterLog2 log;
    // Add returns 1 even though the entry cannot be stored yet, so its result does not show that
    // the file was written; Append reports that.
    EXPECT_EQ(log.Add("Door", 3, 7), 1);
    EXPECT_EQ(log.Append(), 0) << "the folders are missing";
    ASSERT_TRUE(log.CreateFolders());
    EXPECT_TRUE(log.CreateFolders()) << "existing folders are no error";
    log.Add("Door", 3, 8); // 23:59:59 local on 1 March
    plat::manual_clock::SetNow(system_clock::time_point(seconds(kStart + 2)));
    log.Add("Door", 3, 9); // 00:00:01 local on 2 March
    // Only the entry with total 8 is in this file; total 7 was added before the folders existed
    // and is not stored later.
    EXPECT_EQ(log.GetCount(Day(2026, 3, 1)), 1);
    EXPECT_EQ(log.GetCount(Day(2026, 3, 2)), 1);
    EXPECT_EQ(CCounterLog2::DayFile(Day(2026, 3, 2)).filename(), "20260302.dat");
    COUNTERINFO2 entry{};
    ASSERT_EQ(log.ReadLast(&entry, 1, Day(2026, 3, 2), 1), 1);
    EXPECT_EQ(entry.total, 9);
    EXPECT_EQ(entry.camera, 3);
    EXPECT_EQ(entry.local.wHour, 0);
    EXPECT_EQ(entry.local.wSecond, 1);
    EXPECT_EQ(log.GetCount(Day(2026, 3, 3)), 0);
}
