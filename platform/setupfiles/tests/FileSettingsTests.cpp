// Settings files of fixed records: written whole and atomically, read whole, damaged files refused.
#include "platform/setupfiles/FileSettings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(FileSettings, RecordsAppendedAreReadBackWithTheirVersion) {
    testing_support::TempStation station;
    const std::string path = (station.Root() / "jobs" / "JobData.dat").string();
    {
        CFileSettings file;
        // Initiate opens only a file that exists, so the first attempt fails. Create then makes
        // the file along with its "jobs" folder, which nothing else here has made.
        EXPECT_FALSE(file.Initiate(path));
        ASSERT_TRUE(file.Create(path));
        EXPECT_TRUE(file.SetVersionSettings(1, 0));
        const uint8_t a[4] = {1, 2, 3, 4};
        const uint8_t b[2] = {9, 8};
        EXPECT_TRUE(file.AppendSettings(a, sizeof a));
        EXPECT_TRUE(file.AppendSettings(b, sizeof b));
        // Release comes before the second object opens the path, so what is read back has gone
        // through the disk.
        EXPECT_TRUE(file.Release());
    }
    CFileSettings file;
    ASSERT_TRUE(file.Initiate(path));
    int major = 0;
    // The minor version starts at 9 so that the expected 0 must have been written by the call.
    int minor = 9;
    file.GetVersionSettings(&major, &minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
    std::vector<uint8_t> bytes;
    // Records are stored end to end with no borders between them: 4 and 2 bytes come back as one
    // run of 6. A caller must know the sizes to split them again.
    ASSERT_TRUE(file.ReadSettings(bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 9, 8}));
    EXPECT_TRUE(file.ReadSettings(bytes, 2));
    EXPECT_EQ(bytes.size(), 2u);
    // Asking for 7 bytes when 6 are held is refused, not answered with a shorter read.
    EXPECT_FALSE(file.ReadSettings(bytes, 7));

    // Emptied and released: the file holds no record, but it is still a good file.
    EXPECT_TRUE(file.EmptySettings());
    EXPECT_TRUE(file.Release());
    ASSERT_TRUE(file.Initiate(path));
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(FileSettings, DamagedFilesAreRefusedAndLeftAsTheyAre) {
    testing_support::TempStation station;
    const auto local = station.Root() / "bad.dat";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The explicit length of 16 is needed because the header holds zero bytes, at which a plain
    // string would end. The length field at byte 8 says 2, so exactly two bytes must follow: "ab"
    // fits, "abc" is one too many, and a stated 16 with two bytes present is too few.
    const std::string goodHead("DZFS\x01\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00", 16);
    const Case cases[] = {
        {"short", std::string("DZFS", 4)},
        {"another magic", "XXXX" + goodHead.substr(4) + "ab"},
        {"length beyond the file",
         goodHead.substr(0, 8) + std::string("\x10\x00\x00\x00", 4) + goodHead.substr(12) + "ab"},
        {"length short of the file", goodHead + "abc"},
    };
    for (const Case& c : cases) {
        {
            // The inner scope closes the stream, so all bytes are on disk before Initiate reads
            // them.
            std::ofstream out(local, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        CFileSettings file;
        EXPECT_FALSE(file.Initiate(local.string())) << c.name;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(testing_support::TempStation::ReadFile(local), c.bytes) << c.name;
    }
    {
        std::ofstream out(local, std::ios::binary | std::ios::trunc);
        // The same header with its two bytes is accepted, which shows that the refusals above come
        // from the damage alone.
        out << goodHead << "ab";
    }
    CFileSettings file;
    EXPECT_TRUE(file.Initiate(local.string()));
}

TEST(FileSettings, WindowsPathsGoThroughTheDriveMap) {
    testing_support::TempStation station;
    CFileSettings file;
    // The drive letter is mapped to the station's "drives/c" folder, so the station must exist
    // before the file is created.
    ASSERT_TRUE(file.Create("C:\\vdb\\JobData.dat"));
    const uint8_t a = 7;
    file.AppendSettings(&a, 1);
    ASSERT_TRUE(file.Release());
    EXPECT_TRUE(std::filesystem::exists(station.Root() / "drives" / "c" / "vdb" / "JobData.dat"));
}
