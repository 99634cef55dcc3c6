// The current-screen option file and its rules: four bytes read whole or not at all, the quality
// list and the per-camera mono bits.
#include "source/center/setup/CurrentScreenCap.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::TempStation;

// Files of four bytes or more supply their first four and return 1. A missing or shorter file
// returns 0 and must not touch the buffer, so a caller's earlier options survive.
TEST(CurrentScreenCap, ReadsFourBytesOrLeavesTheBufferAlone) {
    TempStation station;
    struct Case {
        const char* name;
        const char* file; // null: no file
        std::string bytes;
        int read;
        std::string after; // the buffer after the call; it started as "zzzz"
    };
    const Case cases[] = {
        {"missing", nullptr, {}, 0, "zzzz"},
        {"four bytes", "Dizude/csCap.dat", std::string("\x50\x01\x05\x80", 4), 1,
         std::string("\x50\x01\x05\x80", 4)},
        {"found ignoring case", "dizude/CSCAP.DAT", "abcd", 1, "abcd"},
        {"longer file", "Dizude/csCap.dat", "abcdef", 1, "abcd"},
        {"short file", "Dizude/csCap.dat", "abc", 0, "zzzz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spellings are removed because the lookup ignores case: a file left from the row
        // before could otherwise be found by this one.
        std::filesystem::remove_all(station.Root() / "Dizude");
        std::filesystem::remove_all(station.Root() / "dizude");
        if (c.file)
            station.WriteFile(c.file, c.bytes);
        char buffer[4] = {'z', 'z', 'z', 'z'};
        EXPECT_EQ(ReadCurrentScreenCap(buffer), c.read);
        EXPECT_EQ(std::string(buffer, 4), c.after);
    }
    // A null buffer is refused with 0, as it is for writing.
    EXPECT_EQ(ReadCurrentScreenCap(nullptr), 0);
}

TEST(CurrentScreenCap, WriteReplacesTheFileWithFourBytes) {
    TempStation station;
    station.WriteFile("Dizude/csCap.dat", "old file, longer than four bytes");
    // Stored as 0x46 for 70, then 0x09, then the mask 0x8001 with its low byte first, 01 80.
    CURRENT_SCREEN_CAP cap{70, 9, 0x8001};
    ASSERT_EQ(WriteCurrentScreenCap(&cap), 1);
    // Comparing the whole content also proves that nothing of the longer old file remains after
    // the fourth byte.
    EXPECT_EQ(TempStation::ReadFile(station.Root() / "Dizude" / "csCap.dat"),
              std::string("\x46\x09\x01\x80", 4));

    // A station without the folder yet gets it.
    std::filesystem::remove_all(station.Root() / "Dizude");
    ASSERT_EQ(WriteCurrentScreenCap(&cap), 1);
    CURRENT_SCREEN_CAP back{};
    // Reading back through the other function ties both to the same layout.
    ASSERT_EQ(ReadCurrentScreenCap(&back), 1);
    EXPECT_EQ(std::memcmp(&back, &cap, sizeof cap), 0);
    EXPECT_EQ(WriteCurrentScreenCap(nullptr), 0);
}

// The list falls from 100 to 30 in steps of 5, so an index is (100 - quality) / 5: quality 70
// gives 6. A value between steps, such as 72, gives -1 and is not rounded.
TEST(CurrentScreenCap, QualityListAndMonoBits) {
    const std::vector<int> qualities(CurrentScreenQualities().begin(), CurrentScreenQualities().end());
    EXPECT_EQ(qualities, (std::vector<int>{100, 95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30}));
    const struct {
        int quality;
        int index;
    } indexes[] = {{100, 0}, {70, 6}, {75, 5}, {30, 14}, {72, -1}, {0, -1}, {255, -1}};
    for (const auto& c : indexes)
        EXPECT_EQ(CurrentScreenQualityIndex(c.quality), c.index) << c.quality;

    // Camera n is bit n-1, so camera 16 sets 0x8000. Cameras 0 and 17 return the mask unchanged
    // instead of shifting out of range.
    const struct {
        uint16_t mask;
        int camera;
        bool mono;
        uint16_t after;
    } bits[] = {
        {0x0000, 1, true, 0x0001},   {0x0001, 1, false, 0x0000}, {0x0000, 16, true, 0x8000},
        {0x8001, 16, false, 0x0001}, {0x0004, 3, true, 0x0004},  {0x1234, 0, true, 0x1234},
        {0x1234, 17, true, 0x1234},
    };
    for (const auto& c : bits) {
        EXPECT_EQ(WithMonoCamera(c.mask, c.camera, c.mono), c.after) << c.camera;
        // Asking about a camera outside 1 to 16 gives false whatever the mask holds, as with
        // 0x1234 and camera 17.
        EXPECT_EQ(IsMonoCamera(c.after, c.camera), c.mono && c.camera >= 1 && c.camera <= 16) << c.camera;
    }
}

} // namespace
