// The memo and system-log stores on a recorder database, without the network.
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LocalClock.h"
#include "libs/statuslink/MemoManager.h"
#include "libs/statuslink/SystemLogManager.h"
#include "libs/statuslink/tests/TestSupport.h"
#include "testing/TempStation.h"
#include "testing/statussite/FakeRecorderDb.h"

#include <gtest/gtest.h>

using namespace statuslink_test;
using namespace statussite;

namespace {

// The station is declared before the database, so its folder is still there when the database
// object is destroyed. A failed assertion in SetUp keeps the test body from running on a database
// that was never made.
struct StoreFixture : ::testing::Test {
    testing_support::TempStation station;
    ScopedTimeZone zone{"UTC"};
    CDaoDatabase db;
    void SetUp() override { ASSERT_TRUE(CreateRecorderDatabase(db, station.Root() / "site.db")); }
};

} // namespace

TEST(SystemLogManager, EventTexts) {
    struct Case {
        int code;
        const char* text;
    };
    for (const Case c :
         {Case{1, "System Start"}, Case{2, "System shutdown"}, Case{3, "System reboot"},
          Case{4, "Setup Open"}, Case{5, "Setup Close"}, Case{6, "Upgrade start"}, Case{7, "Upgrade stop"},
          Case{8, "Search Open"}, Case{9, "Search Close"}, Case{10, "Unknown event"},
          Case{16, "Zuzera connected"}, Case{17, "Zuzera disconnected"}, Case{0, "Unknown event"},
          Case{-1, "Unknown event"}}) {
        // The old text must be overwritten even for codes without a name. Codes 10, 0 and -1 check
        // the gap after 9 and the values below 1.
        std::string text = "stale";
        CSystemLogManager::ConvertEventToString(c.code, text);
        EXPECT_EQ(text, c.text) << c.code;
    }
}

TEST_F(StoreFixture, OpeningNeedsADatabaseWithTheTable) {
    CMemoManager memos;
    EXPECT_EQ(memos.CreateAndLoad(nullptr, 1), 109);
    // The second argument decides whether the database is opened or merely remembered. A manager
    // that already holds one refuses the next call with 111, though the same call succeeds on a
    // new manager, so it stays closed and WriteMemo gives 112.
    EXPECT_EQ(memos.CreateAndLoad(&db, 0), 0);
    EXPECT_FALSE(memos.IsOpenDB()) << "stored, not opened";
    EXPECT_EQ(memos.CreateAndLoad(&db, 1), 111);
    EXPECT_EQ(memos.WriteMemo("s", "c", nullptr), 112);

    // This database has no tables, so opening fails with 113. The manager must stay closed, and
    // later calls must return their own codes.
    CDaoDatabase bare;
    ASSERT_TRUE(bare.Create(station.Root() / "bare.db"));
    CSystemLogManager logs;
    EXPECT_EQ(logs.CreateAndLoad(&bare, 1), 113);
    EXPECT_FALSE(logs.IsOpen());
    EXPECT_EQ(logs.WriteSystemLog(1, "x"), 115);
    EXPECT_EQ(logs.DeleteSysLog(1), 100);
    // The failed open also has to name its method in the station's trace file.
    const std::string trace = testing_support::TempStation::ReadFile(station.Root() / "Logs" / "VTrace.txt");
    EXPECT_NE(trace.find("CSystemLogManager::CreateAndLoad()"), std::string::npos);
}

TEST_F(StoreFixture, AWrittenMemoIsReadBackWithItsIdTimeAndCutTexts) {
    ScopedClock clock(1700000000);
    CMemoManager memos;
    ASSERT_EQ(memos.CreateAndLoad(&db, 1), 0);
    MEMO memo{};
    // The subject of 60 characters is accepted and comes back cut to 55. The check passes an
    // explicit length, so it does not rely on a terminating zero in the field.
    ASSERT_EQ(memos.WriteMemo(std::string(60, 's'), "note", &memo), 0);
    EXPECT_EQ(memo.nID, 1);
    EXPECT_EQ(memo.tTime, 1700000000);
    EXPECT_EQ(std::string(memo.szSubject, 55), std::string(55, 's')) << "cut to its field";
    EXPECT_EQ(osprane::ReadField(memo.szComment), "note");
    // A comment is treated differently from a subject: at 256 characters the whole memo is refused
    // and no row is added, which the count of 1 confirms.
    EXPECT_EQ(memos.WriteMemo("s", std::string(256, 'c'), &memo), 100) << "longer than the column";
    EXPECT_EQ(CountRows(db, "Memo"), 1);
}

TEST_F(StoreFixture, DeletesReportWhetherARowWent) {
    CMemoManager memos;
    CSystemLogManager logs;
    ASSERT_EQ(memos.CreateAndLoad(&db, 1), 0);
    ASSERT_EQ(logs.CreateAndLoad(&db, 1), 0);
    EXPECT_EQ(memos.DeleteMemo(1), 100) << "nothing to delete";
    EXPECT_EQ(logs.DeleteSysLog(1), 100) << "empty log";
    // The rows go in directly, past the managers, and the returned ids are used to aim the
    // deletes.
    const int memo = AddMemoRow(db, 1600000000, "s", "c");
    const int entry = AddLogRow(db, 1600000000, 1, "c");
    AddLogRow(db, 1600000000, 2, "c");
    EXPECT_EQ(memos.DeleteMemo(memo + 1), 100);
    EXPECT_EQ(memos.DeleteMemo(memo), 0);
    // The log holds two entries, so entry + 1 exists; entry + 7 lies beyond both and must match
    // nothing.
    EXPECT_EQ(logs.DeleteSysLog(entry + 7), 100);
    EXPECT_EQ(logs.DeleteSysLog(entry), 0);
    EXPECT_EQ(CountRows(db, "Memo"), 0);
    EXPECT_EQ(CountRows(db, "SystemLog"), 1);
}

TEST_F(StoreFixture, LogEntriesAreWrittenNowAndFoundByTheirIdText) {
    ScopedClock clock(1700000000);
    CSystemLogManager logs;
    ASSERT_EQ(logs.CreateAndLoad(&db, 1), 0);
    ASSERT_EQ(logs.WriteSystemLog(16, "station 10.0.0.1"), 0);
    ASSERT_EQ(logs.WriteSystemLog(17, "station 10.0.0.1"), 0);
    EXPECT_EQ(logs.WriteSystemLog(1, std::string(256, 'x')), 114);
    EXPECT_EQ(CountRows(db, "SystemLog"), 2);
    // Find removes the entry whose id equals the text, and it returns 0 whether or not a row
    // matched. The row count is therefore the real check: this text leaves both entries, and "2"
    // leaves one.
    EXPECT_EQ(logs.Find("unused", "1 OR 1=1"), 0);
    EXPECT_EQ(CountRows(db, "SystemLog"), 2) << "the text is an id, never part of the query";
    EXPECT_EQ(logs.Find("unused", "2"), 0);
    EXPECT_EQ(CountRows(db, "SystemLog"), 1);
}

TEST_F(StoreFixture, TheRecordersTimeIsLocalTime) {
    // This zone replaces the fixture's UTC until the test ends. In July it is two hours ahead of
    // UTC, so 04:26:40 is stored as 06:26:40.
    ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    const time_t summer = 1690000000; // 2023-07-22 04:26:40 UTC
    EXPECT_EQ(osprane::ToDbDateText(summer), "2023-07-22 06:26:40");
    EXPECT_EQ(osprane::FromDbDateText("2023-07-22 06:26:40"), summer);
    // Only a complete date and time is accepted: a missing time or one extra character gives no
    // value instead of a guess.
    EXPECT_FALSE(osprane::FromDbDateText("2023-07-22"));
    EXPECT_FALSE(osprane::FromDbDateText("2023-07-22 06:26:40x"));
}
