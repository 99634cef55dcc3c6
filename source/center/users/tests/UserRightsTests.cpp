// The psa1 word unpacked into one flag per right, as the variants of the station have them.
#include "source/center/users/UserRights.h"

#include <gtest/gtest.h>

namespace {

TEST(UserRights, EachPsa1BitSetsItsOwnFlag) {
    const uint16_t bits[] = {PSA1_TEXT_OVERLAY, PSA1_SEARCH, PSA1_PTZ,         PSA1_VIRTUAL_RULER,
                             PSA1_MAIN_SCREEN,  PSA1_MASTER, PSA1_INCAMEO_PTZ, PSA1_DISCONNECT_CLIENTS,
                             PSA1_PANIC,        PSA1_QTX,    PSA1_SNAPSHOT,    PSA1_ALARM_BUTTON,
                             PSA1_ANALYTICS};
    for (uint16_t bit : bits) {
        CUserRights rights;
        rights.SetPsa1(bit);
        for (uint16_t other : bits)
            EXPECT_EQ(rights.HasPsa1Right(other), other == bit) << std::hex << bit << " " << other;
    }
    CUserRights rights;
    rights.SetPsa1(PSA1_SEARCH);
    EXPECT_TRUE(rights.m_bSearch);
    rights.SetPsa1(PSA1_ALARM_BUTTON); // a later word replaces every flag
    EXPECT_FALSE(rights.m_bSearch);
    EXPECT_TRUE(rights.m_bAlarmButton);
    // The bits without a right set nothing.
    rights.SetPsa1(0x0400 | 0x1000 | 0x2000);
    for (uint16_t bit : bits)
        EXPECT_FALSE(rights.HasPsa1Right(bit)) << std::hex << bit;
    EXPECT_FALSE(rights.HasPsa1Right(0x0400));
}

TEST(UserRights, AnalyticsIsTakenOnlyWhereTheVariantHasIt) {
    struct Case {
        int oem, lite;
        bool takesAnalytics;
    };
    for (const Case& c : {Case{0, 0, true}, Case{203, 0, true}, Case{202, 0, false}, Case{0, 1, false}}) {
        CUserRights rights(c.oem, c.lite);
        rights.SetPsa1(0xFFFF);
        EXPECT_EQ(rights.m_bAnalytics != 0, c.takesAnalytics) << c.oem << " " << c.lite;
        EXPECT_TRUE(rights.m_bSnapshot) << "snapshot is taken in every variant";
        EXPECT_TRUE(rights.m_bSearch);
        // Where it is not taken, the flag keeps what it held.
        rights.m_bAnalytics = 1;
        rights.SetPsa1(0);
        EXPECT_EQ(rights.m_bAnalytics != 0, !c.takesAnalytics) << c.oem << " " << c.lite;
        EXPECT_FALSE(rights.m_bSnapshot);
        rights.Reset();
        EXPECT_FALSE(rights.m_bAnalytics);
    }
}

} // namespace
