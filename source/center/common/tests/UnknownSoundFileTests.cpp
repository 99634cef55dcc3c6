#include "source/center/common/UnknownSoundFile.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::TempStation;

// The file is read field over field: whatever length it has, its bytes replace the setting's from
// the path's start, and what it lacks keeps the setting held before (never "no sound" for a cut
// file). Bytes past the record say nothing.
TEST(UnknownSoundFile, AFileOfAnyLengthGivesTheBytesItHolds) {
    const std::string kFullPath(unknownsound::kPathBytes - 1, 'p');
    const std::string whole = unknownsound::FileBytes({"D:\\wav\\door.wav", 42});
    ASSERT_EQ(whole.size(), unknownsound::kFileBytes);
    struct Case {
        const char* name;
        std::string bytes;
        const char* path;
        int seconds;
    };
    const Case cases[] = {
        {"empty", "", "C:\\old\\bell.wav", 9},
        {"a drive letter without its NUL", "D:\\", "D:\\old\\bell.wav", 9},
        {"the path and its NUL", whole.substr(0, 16), "D:\\wav\\door.wav", 9},
        {"the path field, no duration", whole.substr(0, 260), "D:\\wav\\door.wav", 9},
        {"the whole record", whole, "D:\\wav\\door.wav", 42},
        {"a longer file", whole + std::string(40, 'x'), "D:\\wav\\door.wav", 42},
        {"no sound chosen", unknownsound::FileBytes({"", 0}), "", 0},
        // A damaged field without its NUL gives the path the page writes back, not one byte more.
        {"a path field without its NUL", std::string(260, 'p') + '\x05', kFullPath.c_str(), 5},
    };
    TempStation station;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = station.WriteFile("Data/Unknown_soundfile.dat", c.bytes);
        unknownsound::Setting setting{"C:\\old\\bell.wav", 9};
        ASSERT_TRUE(unknownsound::Read(file, setting));
        EXPECT_EQ(setting.path, c.path);
        EXPECT_EQ(setting.seconds, c.seconds);
    }
    unknownsound::Setting kept{"C:\\old\\bell.wav", 9};
    EXPECT_FALSE(unknownsound::Read(station.Root() / "Data" / "missing.dat", kept));
    EXPECT_EQ(kept.path, "C:\\old\\bell.wav");
    EXPECT_EQ(kept.seconds, 9);
}

// The written record: the path cut to its field with room for the NUL, the seconds in a byte.
TEST(UnknownSoundFile, TheRecordKeepsItsFieldsInTheirBounds) {
    const std::string longPath(300, 'p');
    const std::string bytes = unknownsound::FileBytes({longPath, 300});
    ASSERT_EQ(bytes.size(), unknownsound::kFileBytes);
    EXPECT_EQ(bytes.substr(0, 259), longPath.substr(0, 259));
    EXPECT_EQ(bytes[259], '\0');
    EXPECT_EQ(static_cast<unsigned char>(bytes[260]), 255);
}

} // namespace
