/*
 * Runs records through CfgFile in both directions and checks the result code of each step. A
 * record goes out through SetData and Save, and comes back through Load or LoadText followed by
 * GetData. Small tables tie each section and key to an array inside a plain struct, so a struct
 * and its table must change together. The tests also hold that a failed read leaves the caller's
 * record untouched, and that a save replaces its own sections while the others in the file stay.
 */
#include "platform/setupfiles/CfgFile.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using testing_support::TempStation;

// The four bytes fill offsets 0 to 3 and the numbers start at 4, so there is no padding and the
// whole struct can be compared with memcmp.
struct Adjust {
    uint8_t size[4];
    int32_t width[4];
};
// Each row gives section, key, element type, element count, byte offset in the struct and default
// text. The offsets are written by hand: a field moved in the struct needs its row changed too.
const CFGSCHEMAITEM kAdjust[] = {
    {"AdjustExt", "Size", CFG_TYPE_BYTE, 4, 0, ""},
    {"AdjustExt", "ImageSizeX", CFG_TYPE_INT32, 4, 4, ""},
};
struct Md {
    int32_t width[2];
    uint8_t area[2][6];
};
// CfgRawType(6) makes one element a block of six bytes, so a count of 2 covers all 12 bytes of
// area, from offset 8 to the end of the struct.
const CFGSCHEMAITEM kMd[] = {
    {"MDSetupExt", "WIDTH", CFG_TYPE_INT32, 2, 0, ""},
    {"MDSetupExt", "AREA", CfgRawType(6), 2, 8, ""},
};
// The named pad byte fills the gap before the 32-bit numbers, which puts them at offset 4 as the
// table says and leaves no unnamed byte in the comparisons.
struct Control {
    uint8_t use[3];
    uint8_t pad;
    int32_t number[3];
};
const CFGSCHEMAITEM kControl[] = {
    {"MotionControl", "CTRUSE", CFG_TYPE_BYTE, 3, 0, "0"},
    {"MotionControl", "CTRNUM", CFG_TYPE_INT32, 3, 4, "1"},
};

TEST(CfgFile, SchemasRoundTripAndOneFileKeepsBothSections) {
    TempStation station;
    const std::string path = (station.Root() / "CameraSetup.ini").string();
    // The values include the ends of the ranges: 0 and 255 for a byte, a negative number and the
    // largest int32.
    const Adjust adjust{{0, 2, 3, 255}, {320, -1, 720, 2147483647}};
    Md md{{352, 704}, {}};
    for (int i = 0; i < 6; ++i)
        md.area[1][i] = static_cast<uint8_t>(0xF0 + i);
    {
        CfgFile writer;
        ASSERT_EQ(writer.SetData(&adjust, kAdjust, 2), CFG_OK);
        ASSERT_EQ(writer.Save(path, true), CFG_OK);
    }
    {
        // A fresh writer knows nothing of the adjust section, so that section can survive only if
        // Save takes it over from the file already on disk.
        CfgFile writer;
        ASSERT_EQ(writer.SetData(&md, kMd, 2), CFG_OK);
        ASSERT_EQ(writer.Save(path, true), CFG_OK);
    }
    CfgFile reader;
    // Spelt another way: the lookup finds the file.
    ASSERT_EQ(reader.Load((station.Root() / "camerasetup.INI").string(), true), CFG_OK);
    Adjust a{};
    Md m{};
    ASSERT_EQ(reader.GetData(&a, kAdjust, 2, true), CFG_OK);
    ASSERT_EQ(reader.GetData(&m, kMd, 2, true), CFG_OK);
    EXPECT_EQ(std::memcmp(&a, &adjust, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&m, &md, sizeof m), 0);
}

TEST(CfgFile, MissingKeysTakeTheirDefaultsAndMissingSectionsAreRefused) {
    CfgFile file;
    ASSERT_EQ(file.LoadText("[MotionControl]\nCTRUSE=1\n"), CFG_OK);
    Control c;
    // The 0x5A fill tells a value that was written from one that was left alone, which a zeroed
    // record could not do for the default 0.
    std::memset(&c, 0x5A, sizeof c);
    ASSERT_EQ(file.GetData(&c, kControl, 2, true), CFG_OK);
    EXPECT_EQ(c.use[0], 1);
    EXPECT_EQ(c.use[1], 0); // the elements the key lacks take the default
    EXPECT_EQ(c.number[0], 1);
    EXPECT_EQ(c.number[2], 1);
    Adjust a;
    std::memset(&a, 0x5A, sizeof a);
    // Defaults cover missing keys, not a missing section: the call fails and the record keeps its
    // fill, even though the table holds defaults.
    EXPECT_EQ(file.GetData(&a, kAdjust, 2, true), CFG_ERR_SECTION);
    EXPECT_EQ(a.size[0], 0x5A);
}

TEST(CfgFile, HostileFilesAreRefusedAndChangeNothing) {
    // Each row expects one code from loading and one from reading. Text that breaks the line form
    // fails at load and leaves no section behind, so the read reports CFG_ERR_SECTION. Text that
    // is well formed but does not fit the table loads and fails at the read: four values for three
    // elements, or 256 for a byte.
    const struct {
        const char* name;
        std::string text;
        int load, get;
    } cases[] = {
        {"too many elements", "[MotionControl]\nCTRUSE=1,1,1,1\n", CFG_OK, CFG_ERR_FORMAT},
        {"byte out of range", "[MotionControl]\nCTRUSE=256\n", CFG_OK, CFG_ERR_FORMAT},
        {"not a number", "[MotionControl]\nCTRNUM=1,x\n", CFG_OK, CFG_ERR_FORMAT},
        {"key before a section", "CTRUSE=1\n", CFG_ERR_FORMAT, CFG_ERR_SECTION},
        {"open section", "[MotionControl\nCTRUSE=1", CFG_ERR_FORMAT, CFG_ERR_SECTION},
        {"line without end is read", "[MotionControl]\nCTRUSE=0,1", CFG_OK, CFG_OK},
        {"overlong line", "[MotionControl]\nCTRUSE=" + std::string(CfgFile::kMaxLineLength, '1'),
         CFG_ERR_TOO_BIG, CFG_ERR_SECTION},
        {"huge file", std::string(CfgFile::kMaxFileSize + 1, '\n'), CFG_ERR_TOO_BIG, CFG_ERR_SECTION},
        {"huge count", "[MotionControl]\nCTRUSE=" + std::string(20000, ','), CFG_OK, CFG_ERR_FORMAT},
        // Names that are empty once trimmed could not be written back in a form this reader takes.
        {"key empty once trimmed", "[MotionControl]\n\r=1\n", CFG_ERR_FORMAT, CFG_ERR_SECTION},
        {"key of blanks", "[MotionControl]\n \t =1\n", CFG_ERR_FORMAT, CFG_ERR_SECTION},
        {"section name of blanks", "[ ]\n[MotionControl]\nCTRUSE=1\n", CFG_ERR_FORMAT, CFG_ERR_SECTION},
        {"section name of a CR", "[\r]\n[MotionControl]\nCTRUSE=1\n", CFG_ERR_FORMAT, CFG_ERR_SECTION},
    };
    for (const auto& c : cases) {
        CfgFile file;
        EXPECT_EQ(file.LoadText(c.text), c.load) << c.name;
        Control record;
        std::memset(&record, 0x5A, sizeof record);
        // The copy reveals partial writes. In "CTRNUM=1,x" the use bytes have a default and the
        // first number is good, yet neither may reach the record once the x is refused.
        const Control before = record;
        EXPECT_EQ(file.GetData(&record, kControl, 2, true), c.get) << c.name;
        if (c.get != CFG_OK) {
            EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << c.name;
        }
    }
}

TEST(CfgFile, SaveKeepsOtherSectionsAndFailureKeepsTheFile) {
    TempStation station;
    const auto path =
        station.WriteFile("DisplaySetup.ini", "; the site's\n[Other]\nA=1\n[SetupEtc]\nDISABLE_LIVE=0\n");
    const uint8_t on = 1;
    const CFGSCHEMAITEM etc[] = {{"SetupEtc", "DISABLE_LIVE", CFG_TYPE_BYTE, 1, 0, ""}};
    CfgFile writer;
    ASSERT_EQ(writer.SetData(&on, etc, 1), CFG_OK);
    ASSERT_EQ(writer.Save(path.string(), true), CFG_OK);
    // The section named in the table is updated in place and the other one is carried over, but
    // the comment line is not kept.
    EXPECT_EQ(TempStation::ReadFile(path), "[Other]\nA=1\n[SetupEtc]\nDISABLE_LIVE=1\n");
    EXPECT_EQ(writer.Save((station.Root() / "missing" / "x.ini").string(), true), CFG_ERR_OPEN);
    CfgFile reader;
    EXPECT_EQ(reader.Load((station.Root() / "none.ini").string(), false), CFG_ERR_OPEN);
    // Type 9 is not one the schema knows, so SetData refuses the table itself.
    const CFGSCHEMAITEM bad[] = {{"S", "K", 9, 1, 0, ""}};
    EXPECT_EQ(writer.SetData(&on, bad, 1), CFG_ERR_SCHEMA);
}

} // namespace
