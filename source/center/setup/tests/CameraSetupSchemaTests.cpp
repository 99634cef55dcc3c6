// The camera setup sections read back what was written, keep each other in one file, take their
// defaults for missing keys and refuse values their keys cannot hold.
#include "source/center/setup/CameraSetupSchemas.h"
#include "source/center/setup/MotionRecords.h"

#include "platform/imaging/MotionDetectionInfoEx.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>

// The type word packs the value kind in its low 16 bits and the element size in its high 16 bits.
// Five elements of 256 bytes take 1280 bytes, so AREA must start at offset 128 for SENSITIVITY to
// follow at 1408 without a gap.
TEST(CameraSetupSchemas, AreaCarriesFiveElementsOf256BytesBeforeSensitivity) {
    const CFGSCHEMAITEM& area = MDSetupExtSchema[2];
    EXPECT_STREQ(area.key, "AREA");
    EXPECT_EQ(area.type & 0xFFFF, CFG_TYPE_RAW);
    EXPECT_EQ(area.type >> 16, 256u);
    EXPECT_EQ(area.count, 5u);
    EXPECT_EQ(area.offset + area.count * (area.type >> 16), 1408u);
    EXPECT_STREQ(MDSetupExtSchema[3].key, "SENSITIVITY");
    EXPECT_EQ(MDSetupExtSchema[3].offset, 1408u);
}

TEST(CameraSetupSchemas, MissingMotionControlKeysGiveTheirDefaults) {
    CfgFile file;
    // Camera 1 is set; cameras 2..16 are not named at all.
    ASSERT_EQ(file.LoadText("[MotionControl]\nCTRUSE=1\nCTRNUM=4\nHOUR=2\nMIN=30\nSEC=5\n"), CFG_OK);
    tagMOTION_CONTROL mc;
    // The 0xAB filling shows that GetData writes the defaults itself; a skipped field would keep
    // 171 instead of 0 or 1.
    std::memset(&mc, 0xAB, sizeof mc);
    ASSERT_EQ(file.GetData(&mc, MotionControlSchema, MotionControlSchemaCount, true), CFG_OK);
    EXPECT_EQ(mc.abUse[0], 1);
    EXPECT_EQ(mc.anNum[0], 4);
    EXPECT_EQ(mc.anMin[0], 30);
    for (int c = 1; c < 16; ++c) {
        EXPECT_EQ(mc.abUse[c], 0) << c;
        // The number defaults to 1 while the use flag and the times default to 0, so clearing the
        // record would not give the same result.
        EXPECT_EQ(mc.anNum[c], 1) << c;
        EXPECT_EQ(mc.anHour[c] + mc.anMin[c] + mc.anSec[c], 0) << c;
    }
}

// Each section is saved from its own CfgFile, so the second save knows nothing of the first
// section in memory. Both are read back only if that save keeps what the file already holds.
TEST(CameraSetupSchemas, BothSectionsOfCameraSetupSurviveTwoSaves) {
    testing_support::TempStation station;
    const std::string path = (station.Root() / "CameraSetup.ini").string();
    tagADJUST_EXT adjust{};
    for (int c = 0; c < 16; ++c) {
        adjust.abSize[c] = 2;
        adjust.anImageSizeX[c] = 640;
        adjust.anImageSizeY[c] = 480;
        // Gives the values 0 to 4 in turn, so neighbouring cameras differ and a shifted element
        // shows up.
        adjust.abRecQuality[c] = static_cast<uint8_t>(c % 5);
        adjust.anEmergencyFps[c] = -c; // a signed value comes back as it went
    }
    MDSetupEx md{};
    // Sets an entry at the far end of the areas, where a wrong element size or count would lose
    // it.
    md.rcArea[4][15] = IMGRECT{1, 2, 300, 200};
    md.bySensitivity[7] = 35;
    {
        CfgFile out;
        ASSERT_EQ(out.SetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount), CFG_OK);
        ASSERT_EQ(out.Save(path, true), CFG_OK);
    }
    {
        CfgFile out;
        ASSERT_EQ(out.SetData(&md, MDSetupExtSchema, MDSetupExtSchemaCount), CFG_OK);
        ASSERT_EQ(out.Save(path, true), CFG_OK);
    }
    CfgFile in;
    ASSERT_EQ(in.Load(path, true), CFG_OK);
    tagADJUST_EXT adjustBack{};
    MDSetupEx mdBack{};
    ASSERT_EQ(in.GetData(&adjustBack, AdjustExtSchema, AdjustExtSchemaCount, true), CFG_OK);
    ASSERT_EQ(in.GetData(&mdBack, MDSetupExtSchema, MDSetupExtSchemaCount, true), CFG_OK);
    // Comparing whole records also covers the fields left at zero, not just those set above.
    EXPECT_EQ(std::memcmp(&adjustBack, &adjust, sizeof adjust), 0);
    EXPECT_EQ(std::memcmp(&mdBack, &md, sizeof md), 0);
}

// LoadText accepts each of these texts; the refusal comes from GetData, which must check a value
// completely before it stores anything.
TEST(CameraSetupSchemas, AValueItsKeyCannotHoldLeavesTheRecordAsItWas) {
    const char* bad[] = {
        "[AdjustExt]\nSize=256\n",                                             // beyond a byte
        "[AdjustExt]\nImageSizeX=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\n", // 17 elements
        "[AdjustExt]\nRecQuality=-1\n",                                        // a byte is not negative
        "[AdjustExt]\nImageSizeY=12x\n",                                       // not a number
        "[MDSetupExt]\nAREA=00FF\n",                                           // an element of 2 bytes
    };
    for (const char* text : bad) {
        CfgFile file;
        ASSERT_EQ(file.LoadText(text), CFG_OK) << text;
        tagADJUST_EXT adjust;
        // A known pattern in both records makes any partial write visible.
        std::memset(&adjust, 0x5A, sizeof adjust);
        MDSetupEx md;
        std::memset(&md, 0x5A, sizeof md);
        // The section name in the text picks the record and schema to read; the other record is
        // not passed to GetData.
        const bool adjustSection = std::strstr(text, "AdjustExt") != nullptr;
        const int result = adjustSection ? file.GetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount, true)
                                         : file.GetData(&md, MDSetupExtSchema, MDSetupExtSchemaCount, true);
        EXPECT_NE(result, CFG_OK) << text;
        // Every byte is checked because a list can fail late: of the 17 ImageSizeX values the
        // first 16 would fit, and even those must not be stored.
        for (size_t i = 0; i < sizeof adjust; ++i)
            ASSERT_EQ(reinterpret_cast<const uint8_t*>(&adjust)[i], 0x5A) << text;
        for (size_t i = 0; i < sizeof md; ++i)
            ASSERT_EQ(reinterpret_cast<const uint8_t*>(&md)[i], 0x5A) << text;
    }
}
