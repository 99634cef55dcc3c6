/*
 * These tests check which setup tabs a site may use, judged by its version text and by the cameras
 * the user has rights to. Versions compare by number first, then by patch level and then by alpha
 * level, and spacing, hyphens and letter case around the level words do not matter. Text that
 * holds no version counts as older than any real one. The tab rule and the general version gates
 * are tested separately, yet both draw the line at the same release, 4.010 Patch 1.
 */
#include "source/center/setup/SetupSheetTabs.h"
#include "source/center/setup/SetupVersion.h"

#include <gtest/gtest.h>

namespace {

// The tab opens from 4.010 Patch 2 on. Levels are compared as numbers, since as text "Patch 10"
// would sort before "Patch 2" and "10.0" before "4.010".
TEST(SetupSheetTabs, ThirdTabGreyedForOldSites) {
    const struct {
        const char* version;
        bool greyed;
    } cases[] = {
        {"4.010 Patch 1", true},
        {"4.010", true},
        {"4.000", true},
        {"", true},
        {"garbage", true},
        {"4.010 Patch2", false},
        {"4.020", false},
        {"4.120 Patch6", false},
        {"10.0", false},
        {"4.010 Patch 2", false},
        {"4.010 Patch 10", false},
        {"4.010 Patch1", true},
        {"4.010-Patch-2", false},
        {"4.010 patch 1", true},
        {"4.010 Patch 1 Alpha 3", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsThirdTabGreyed(c.version), c.greyed) << c.version;
}

TEST(SetupSheetTabs, AllowedCameraNeedsUseAndRight) {
    uint8_t bytes[16] = {};
    // A rights mask of -1 has every bit set, so this fails only because no camera is in use.
    EXPECT_FALSE(HasAllowedCamera(bytes, -1));
    bytes[3] = 0x10;
    EXPECT_TRUE(HasAllowedCamera(bytes, -1));
    // The one camera in use is index 3, which needs bit 0x0008; 0x0007 covers indexes 0 to 2 only.
    EXPECT_FALSE(HasAllowedCamera(bytes, 0x0007));
    EXPECT_TRUE(HasAllowedCamera(bytes, 0x0008));
    EXPECT_EQ(SetupStartPage(true), 5);
    EXPECT_EQ(SetupStartPage(false), 6);
}

TEST(SetupVersion, GatesAgainstTheEdgeCases) {
    const struct {
        const char* site;
        const char* required;
        bool atLeast;
    } atLeast[] = {
        {"4.120", "4.120 Alpha4", true},
        {"4.120 Alpha3", "4.120 Alpha4", false},
        {"4.120 Alpha4", "4.120 Alpha4", true},
        {"4.120 Patch1", "4.120", true},
        {"4.030-Patch4-Alpha15", "4.030", true},
        {"4.030-Patch4-Alpha15", "4.030 Patch4", false},
        {"", "4.030", false},
        {"4.120 Patch2 Alpha4", "4.120 Patch2 Alpha4", true},
        {"4.120 Patch2 Alpha3", "4.120 Patch2 Alpha4", false},
        {"10.0", "4.120 Alpha5", true},
        // A level written apart from its word reads as one written with it.
        {"4.120 Patch 2", "4.120 Patch2", true},
        {"4.120 Patch 1", "4.120 Patch2", false},
        {"4.120 Patch 10", "4.120 Patch2", true},
        {"4.120 Patch 2 Alpha 3", "4.120 Patch2 Alpha4", false},
        {"4.120 Patch 2 Alpha 5", "4.120 Patch2 Alpha4", true},
        {"4.120 Patch1 Alpha 3", "4.120 Patch1 Alpha3", true},
        {"4.120 Patch", "4.120", true},
    };
    for (const auto& c : atLeast)
        EXPECT_EQ(IsSiteVersionAtLeast(c.site, c.required), c.atLeast) << c.site << " vs " << c.required;

    // Text gates: the named version itself stays on the old side; "10.0" is not older than "4.025".
    const struct {
        const char* site;
        bool above4010p1;
        bool below4025;
    } text[] = {
        {"4.010 Patch 1", false, true}, {"4.010 Patch1", false, true},
        {"4.010 PATCH 1", false, true}, {"4.010", false, true},
        {"4.010 Patch 0", false, true}, {"4.010 Patch 1 Alpha 2", false, true},
        {"4.010 Patch2", true, true},   {"4.010 Patch 2", true, true},
        {"4.010-Patch-2", true, true},  {"4.010 Patch 10", true, true},
        {"4.010 Patch10", true, true},  {"4.020", true, true},
        {"4.025", true, false},         {"4.120", true, false},
        {"10.0", true, false},          {"", false, true},
    };
    for (const auto& c : text) {
        EXPECT_EQ(IsSiteVersionAbove(c.site, kVersionOldTabs), c.above4010p1) << c.site;
        // At most is the exact opposite of above, so each version falls on one side of the gate
        // and never on both.
        EXPECT_EQ(IsSiteVersionAtMost(c.site, kVersionOldTabs), !c.above4010p1) << c.site;
        EXPECT_EQ(IsSiteVersionBelow(c.site, kVersionBackupSettings), c.below4025) << c.site;
    }
}

} // namespace
