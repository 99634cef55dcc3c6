// The station's account file: its three lines read and written whole through a new file renamed
// over the old one, owner-only, and the password's check value (a salted hash, or the older hex
// form accepted once).
#include "source/center/users/AccountFile.h"
#include "source/center/users/AccountPassword.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using users::AccountCheck;
using users::AccountFileLines;

class AccountFileTest : public ::testing::Test {
protected:
    fs::path File() const { return station.Root() / "data" / "A.dat"; }
    testing_support::TempStation station;
};

TEST_F(AccountFileTest, ReadsTheLinesWhateverTheirEnds) {
    struct Case {
        const char* bytes;
        const char* line1;
        const char* line2;
        const char* line3;
    };
    const Case cases[] = {
        {"AB12", "AB12", "", ""},                     // the first run's file: line 1 alone
        {"AB12\r\nFALSE\r\n1", "AB12", "FALSE", "1"}, //
        {"AB12\nfalse\n0\n", "AB12", "false", "0"},   // LF only, a break after the last
        {"AB12\r\n\r\n", "AB12", "", ""},             //
        {"x\r\nTRUE\r\n0\r\nmore", "x", "TRUE", "0"}, // a fourth line is not read
        // A CR is a line end only before LF: a last line keeps it, as the writer wrote it.
        {"x\r\nTRUE\r\n0\r", "x", "TRUE", "0\r"},
    };
    for (const Case& c : cases) {
        station.WriteFile("data/A.dat", c.bytes);
        AccountFileLines lines;
        ASSERT_EQ(users::ReadAccountFile(lines), 0) << c.bytes;
        EXPECT_EQ(lines.line1, c.line1);
        EXPECT_EQ(lines.line2, c.line2);
        EXPECT_EQ(lines.line3, c.line3);
    }
    // Another spelling of the folder and the file is found.
    fs::remove_all(station.Root() / "data");
    station.WriteFile("DATA/a.DAT", "CD\r\nFALSE\r\n0");
    AccountFileLines lines;
    ASSERT_EQ(users::ReadAccountFile(lines), 0);
    EXPECT_EQ(lines.line1, "CD");
    fs::remove_all(station.Root() / "DATA");
    EXPECT_EQ(users::ReadAccountFile(lines), users::kAccountFileMissing);
    fs::create_directories(File());
    EXPECT_EQ(users::ReadAccountFile(lines), users::kAccountFileUnreadable);
}

TEST_F(AccountFileTest, WritesThreeLinesOwnerOnlyAndReplacesTheFileWhole) {
    ASSERT_EQ(users::WriteAccountFile({"HASH", "FALSE", "1"}), 0);
    EXPECT_EQ(testing_support::TempStation::ReadFile(File()), "HASH\r\nFALSE\r\n1");
    struct stat info {};
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(users::WriteAccountFile({"NEW", "", ""}), 0);
    EXPECT_EQ(testing_support::TempStation::ReadFile(File()), "NEW\r\n\r\n");
    // Only the account file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(File().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(AccountFileTest, AStopBetweenWriteAndRenameLeavesTheOldFile) {
    ASSERT_EQ(users::WriteAccountFile({"OLD", "TRUE", "0"}), 0);
    fs::path staged;
    ASSERT_EQ(users::StageAccountFile({"NEW", "FALSE", "1"}, staged), 0);
    ASSERT_TRUE(fs::exists(staged));
    // The program stops here: the account is the old one.
    AccountFileLines lines;
    ASSERT_EQ(users::ReadAccountFile(lines), 0);
    EXPECT_EQ(lines.line1, "OLD");
    // The next write replaces the leftover and the account.
    ASSERT_EQ(users::WriteAccountFile({"NEXT", "TRUE", "0"}), 0);
    ASSERT_EQ(users::ReadAccountFile(lines), 0);
    EXPECT_EQ(lines.line1, "NEXT");
    EXPECT_FALSE(fs::exists(staged));

    // A rename that cannot happen (a folder where the file belongs) changes nothing.
    fs::remove(File());
    fs::create_directories(File() / "inside");
    EXPECT_NE(users::WriteAccountFile({"X", "", ""}), 0);
    EXPECT_TRUE(fs::is_directory(File()));
    EXPECT_FALSE(fs::exists(staged));
}

TEST(AccountPassword, HashesAreSaltedAndCheckExactly) {
    const std::string line = users::MakeAccountPasswordLine("Secret");
    ASSERT_TRUE(users::IsHashedAccountLine(line));
    EXPECT_EQ(line.find("Secret"), std::string::npos);
    EXPECT_EQ(line.find("536563726574"), std::string::npos) << "not the hex of the password either";
    EXPECT_NE(users::MakeAccountPasswordLine("Secret"), line) << "a fresh salt each time";
    struct Case {
        const char* entered;
        AccountCheck result;
    };
    for (const Case& c : {Case{"Secret", AccountCheck::Right}, Case{"secret", AccountCheck::Wrong},
                          Case{"Secret ", AccountCheck::Wrong}, Case{"", AccountCheck::Wrong}})
        EXPECT_EQ(users::CheckAccountPassword(line, c.entered), c.result) << c.entered;
}

TEST(AccountPassword, TheOlderHexFormIsAcceptedAsSuch) {
    // "Secret" as upper-case hex.
    EXPECT_EQ(users::CheckAccountPassword("536563726574", "Secret"), AccountCheck::RightOldForm);
    EXPECT_EQ(users::CheckAccountPassword("536563726574", "secret"), AccountCheck::Wrong);
    EXPECT_EQ(users::CheckAccountPassword("", ""), AccountCheck::Wrong);
    // Broken hashed lines match nothing.
    for (const char* line : {"$pbkdf2-sha256$", "$pbkdf2-sha256$0$00$00", "$pbkdf2-sha256$1000$zz$00",
                             "$pbkdf2-sha256$1000$0011$0011", "$pbkdf2-sha256$99999999999$00$00"})
        EXPECT_EQ(users::CheckAccountPassword(line, "x"), AccountCheck::Wrong) << line;
}

} // namespace
