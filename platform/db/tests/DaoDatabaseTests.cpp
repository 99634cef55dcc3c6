/*
 * Checks the database wrapper and its prepared statements against real files in a temporary
 * station directory. The tests cover opening and creating, then bound values on their way in and
 * out, then failed queries, whose reason is read from the database object and not from the
 * statement.
 */
#include "platform/db/DaoDatabase.h"
#include "platform/db/Statement.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

using plat::db::Statement;

namespace {

// station must stay declared before file, whose initializer calls station.Root(). The path is only
// a name at first; no database exists until a test creates one.
struct DbFixture : ::testing::Test {
    testing_support::TempStation station;
    std::filesystem::path file = station.Root() / "site.db";
};

} // namespace

TEST_F(DbFixture, OpenNeverCreatesAFile) {
    CDaoDatabase db;
    EXPECT_FALSE(db.Open(file));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(db.GetLastError().empty());
}

TEST_F(DbFixture, CreateRefusesAnExistingFileAndOpenFindsItsTables) {
    {
        CDaoDatabase db;
        ASSERT_TRUE(db.Create(file));
        ASSERT_TRUE(db.Execute("CREATE TABLE Memo (ID INTEGER PRIMARY KEY AUTOINCREMENT, comment TEXT)"));
        EXPECT_TRUE(db.TableExists("memo"));
        EXPECT_FALSE(db.TableExists("SystemLog"));
    }
    // The block above has destroyed the first object, so this one finds the table through the file
    // alone.
    CDaoDatabase again;
    EXPECT_FALSE(again.Create(file));
    ASSERT_TRUE(again.Open(file));
    EXPECT_TRUE(again.TableExists("Memo"));
    EXPECT_FALSE(again.Open(file)) << "a second open on the same object";
}

TEST_F(DbFixture, AFileThatIsNoDatabaseDoesNotOpen) {
    station.WriteFile("site.db", std::string(200, 'x'));
    CDaoDatabase db;
    EXPECT_FALSE(db.Open(file));
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(DbFixture, BoundTextIsStoredAsItStandsAndNeverRunAsQuery) {
    CDaoDatabase db;
    ASSERT_TRUE(db.Create(file));
    ASSERT_TRUE(db.Execute("CREATE TABLE Memo (ID INTEGER PRIMARY KEY AUTOINCREMENT, comment TEXT)"));
    // Pasted into the INSERT, the quote and bracket would end the literal and the DROP would
    // follow. Bound as ?1 it must come back byte for byte, with the table still there.
    const std::string hostile = "x'); DROP TABLE Memo; --";
    Statement insert(db, "INSERT INTO Memo (comment) VALUES (?1)");
    ASSERT_TRUE(insert.IsValid());
    insert.Bind(1, hostile);
    ASSERT_EQ(insert.Step(), Statement::kDone);
    EXPECT_EQ(db.GetLastInsertId(), 1);
    EXPECT_EQ(db.GetChanges(), 1);

    Statement select(db, "SELECT ID, comment FROM Memo WHERE ID = ?1");
    select.Bind(1, int64_t{1});
    ASSERT_EQ(select.Step(), Statement::kRow);
    EXPECT_EQ(select.ColumnInt(0), 1);
    EXPECT_EQ(select.ColumnText(1), hostile);
    EXPECT_EQ(select.Step(), Statement::kDone);
    EXPECT_TRUE(db.TableExists("Memo"));
}

TEST_F(DbFixture, ABadQueryIsInvalidAndReportsWhy) {
    CDaoDatabase db;
    ASSERT_TRUE(db.Create(file));
    Statement bad(db, "SELECT * FROM Missing");
    EXPECT_FALSE(bad.IsValid());
    // Stepping a statement that failed to prepare must answer kError, and the reason from the
    // prepare must still be readable afterwards.
    EXPECT_EQ(bad.Step(), Statement::kError);
    EXPECT_NE(db.GetLastError().find("Missing"), std::string::npos);
    EXPECT_FALSE(db.Execute("NOT SQL"));
}
