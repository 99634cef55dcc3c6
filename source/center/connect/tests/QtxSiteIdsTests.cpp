// The connection limit of maxconn.dat: made with "5" on a new station, read from its first five
// bytes, and kept at the default for anything outside 1 to 256.
#include "source/center/connect/QtxSiteIds.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class ConnectionLimitTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return station.Root() / "Data" / "maxconn.dat"; }
    std::string Bytes() const { return testing_support::TempStation::ReadFile(File()); }

    testing_support::TempStation station;
    CQtxSiteIds ids;
};

TEST_F(ConnectionLimitTest, ANewStationGetsTheFileOfFiveSites) {
    EXPECT_EQ(ids.GetConnectionLimit(), 4);
    EXPECT_EQ(ids.LoadConnectionLimit(), 4);
    EXPECT_EQ(Bytes(), std::string("5\0\0\0\0", 5));
    const auto stamp = std::filesystem::last_write_time(File());
    CQtxSiteIds again;
    EXPECT_EQ(again.LoadConnectionLimit(), 4) << "the file it made reads back as five sites";
    EXPECT_EQ(std::filesystem::last_write_time(File()), stamp) << "an existing file is not rewritten";
}

TEST_F(ConnectionLimitTest, TheNumberInTheFirstFiveBytesGivesTheLimit) {
    struct Case {
        std::string file;
        int index;
    };
    const Case cases[] = {
        {"1", 0},
        {"16", 15},
        {"256", 255},
        {"257", 4},
        {"0", 4},
        {"300", 4},
        {"-3", 4},
        {"", 4},
        {"abc", 4},
        {" 7\r\n", 6},
        {"8 sites", 7},
        {"00012", 11},
        {"000123", 11}, // only five bytes are read
        {"123456", 4},  // 12345
        {std::string("9\0"
                     "99",
                     4),
         8},
    };
    for (const Case& c : cases) {
        station.WriteFile("Data/maxconn.dat", c.file);
        ids = CQtxSiteIds{};
        EXPECT_EQ(ids.LoadConnectionLimit(), c.index) << c.file;
        EXPECT_EQ(ids.GetConnectionLimit(), c.index) << c.file;
        EXPECT_EQ(Bytes(), c.file) << "the file is only read";
    }
}

TEST_F(ConnectionLimitTest, AFileThatCannotBeReadKeepsTheDefaultAndStays) {
    station.WriteFile("Data/maxconn.dat", "2");
    ASSERT_EQ(ids.LoadConnectionLimit(), 1);
    std::filesystem::remove(File());
    std::filesystem::create_directories(File()); // a folder in the file's place
    EXPECT_EQ(ids.LoadConnectionLimit(), 4) << "each load starts again from the default";
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

} // namespace
