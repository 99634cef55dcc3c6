// The local account file: three lines read whatever their line ends, written with CR LF between
// them and none after the last, owner-only, and never half-written.
#include "source/center/users/AccountFile.h"

#include "testing/FileSizeLimit.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

TEST(AccountFile, ReadsLinesWhateverTheirEnds) {
    testing_support::TempStation station;
    users::AccountFileLines lines;
    EXPECT_EQ(users::ReadAccountFile(lines), users::kAccountFileMissing);

    struct Case {
        const char* bytes;
        const char* line1;
        const char* line2;
        const char* line3;
    };
    const Case cases[] = {
        {"41424344", "41424344", "", ""},
        {"4142\r\nFALSE\r\n1", "4142", "FALSE", "1"},
        {"4142\nTRUE\n0\n", "4142", "TRUE", "0"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // Another spelling of the folder is found too.
        station.WriteFile("Data/A.dat", c.bytes);
        ASSERT_EQ(users::ReadAccountFile(lines), users::kAccountFileRead) << c.bytes;
        EXPECT_EQ(lines.line1, c.line1);
        EXPECT_EQ(lines.line2, c.line2);
        EXPECT_EQ(lines.line3, c.line3);
    }
}

TEST(AccountFile, WritesOwnerOnlyWithCrLfBetweenLines) {
    testing_support::TempStation station;
    const auto path = station.WriteFile("data/A.dat", "00FF\r\nTRUE\r\n2");
    ::chmod(path.c_str(), 0644);
    ASSERT_EQ(users::WriteAccountFile({"00FF", "FALSE", "1"}), 0);
    EXPECT_EQ(testing_support::TempStation::ReadFile(path), "00FF\r\nFALSE\r\n1");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AccountFile, AFailedWriteLeavesTheOldFile) {
    testing_support::TempStation station;
    const auto path = station.WriteFile("data/A.dat", "00FF\r\nTRUE\r\n2");
    {
        testing_support::ScopedFileSizeLimit limit(4);
        EXPECT_NE(users::WriteAccountFile({"00FF", "FALSE", "1"}), 0);
    }
    EXPECT_EQ(testing_support::TempStation::ReadFile(path), "00FF\r\nTRUE\r\n2");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

} // namespace
