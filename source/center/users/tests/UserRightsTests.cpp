// The psa1 word unpacked into one flag per right, as the variants of the station have them.
#include "source/center/users/UserRights.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One bit goes into a fresh object per round, then the whole list is asked, so two swapped masks
// fail in both rounds and not just in one.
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
    // The word just set did hold 0x0400, so an answer of false shows that the flags are consulted
    // and not a kept copy of the word.
    EXPECT_FALSE(rights.HasPsa1Right(0x0400));
}

TEST(UserRights, AnalyticsIsTakenOnlyWhereTheVariantHasIt) {
    struct Case {
        int oem, lite;
        bool takesAnalytics;
    };
    // 203 behaves like the plain 0 variant; 202 and lite do not take analytics. The word is 0xFFFF
    // in each case, so the variant alone decides the outcome.
    for (const Case& c : {Case{0, 0, true}, Case{203, 0, true}, Case{202, 0, false}, Case{0, 1, false}}) {
        CUserRights rights(c.oem, c.lite);
        rights.SetPsa1(0xFFFF);
        EXPECT_EQ(rights.m_bAnalytics != 0, c.takesAnalytics) << c.oem << " " << c.lite;
        EXPECT_TRUE(rights.m_bSnapshot) << "snapshot is taken in every variant";
        EXPECT_TRUE(rights.m_bSearch);
        // Where it is not taken, the flag keeps what it held.
        rights.m_bAnalytics = 1;
        // The expected value turns round here. With the flag preset to 1, a zero word clears it in
        // variants 0 and 203, while 202 and lite never touch it and the 1 survives.
        rights.SetPsa1(0);
        EXPECT_EQ(rights.m_bAnalytics != 0, !c.takesAnalytics) << c.oem << " " << c.lite;
        EXPECT_FALSE(rights.m_bSnapshot);
        // Reset has to clear what SetPsa1 leaves alone, or an object used again in 202 or lite
        // would carry an old analytics flag along.
        rights.Reset();
        EXPECT_FALSE(rights.m_bAnalytics);
    }
}

TEST(UserRights, PackingBackFollowsTheVariant) {
    struct Case {
        int oem, lite;
        uint16_t psa1In, psa1Out;
    };
    // The unused bits add up to 0x3400, and 0xFFFF less 0x3400 is 0xCBFF. Lite also loses
    // analytics, 0x8000, which gives 0x4BFF; 202 loses snapshot, 0x0800, as well, which gives
    // 0x43FF. Note that 202 does unpack snapshot into its flag and drops it on packing.
    const Case cases[] = {
        {0, 0, 0xFFFF, 0xCBFF},   // unused bits 0x0400, 0x1000, 0x2000 dropped
        {203, 0, 0xFFFF, 0xCBFF}, //
        {202, 0, 0xFFFF, 0x43FF}, // no snapshot, no analytics
        {0, 1, 0xFFFF, 0x4BFF},   // lite: no analytics
        {0, 0, 0x0020, 0x0020},   // the master flag travels
    };
    for (const Case& c : cases) {
        tagUSER_INFO in{};
        std::strcpy(in.name, "ann");
        std::strcpy(in.password, "Pw");
        std::strcpy(in.group, "night");
        in.psa = 0xA5C3;
        in.psa1 = c.psa1In;
        in.camstate = 0x8001;
        CUserRights rights(c.oem, c.lite);
        ASSERT_EQ(rights.FromRecord(in), 1);
        EXPECT_STREQ(rights.group, "night");
        tagUSER_INFO out;
        // Filling the output with 0x5A first makes a field that ToRecord skips visible. The empty
        // group below must therefore have been written.
        std::memset(&out, 0x5A, sizeof out);
        ASSERT_EQ(rights.ToRecord(out), 1);
        EXPECT_STREQ(out.name, "ann");
        EXPECT_STREQ(out.password, "Pw");
        // FromRecord did read "night" into the rights, so a round trip loses the group, and code
        // that needs it has to carry it over itself.
        EXPECT_STREQ(out.group, "") << "a record built from rights has no group";
        EXPECT_EQ(out.psa, 0xA5C3);
        EXPECT_EQ(out.camstate, 0x8001);
        EXPECT_EQ(out.psa1, c.psa1Out) << c.oem << " " << c.lite << " " << std::hex << c.psa1In;
    }
    // Lite: a blank object that unpacks the analytics bit keeps its flag clear.
    CUserRights lite(0, 1);
    lite.SetPsa1(PSA1_ANALYTICS);
    EXPECT_FALSE(lite.m_bAnalytics);
    EXPECT_EQ(lite.GetPsa1(), 0);
}

TEST(UserRights, EveryPsaBitHasOneFlagAndEveryCameraOne) {
    // Walking the table ties three things together for a right: its bit, its flag member, and the
    // word it is packed into. A new right with a wrong row fails here.
    for (const RIGHT_INFO& right : CUserRights::GetRightTable()) {
        CUserRights rights;
        if (right.word == RightWord::Psa)
            rights.SetPsa(right.bit);
        else
            rights.SetPsa1(right.bit);
        EXPECT_EQ(rights.*right.flag, 1) << std::hex << right.bit;
        EXPECT_EQ(right.word == RightWord::Psa ? rights.GetPsa() : rights.GetPsa1(), right.bit);
        // The other word must stay 0, which catches a flag that is packed into both words.
        EXPECT_EQ(right.word == RightWord::Psa ? rights.GetPsa1() : rights.GetPsa(), 0);
        // FlagOf has to return the address of the member inside this very object, so that writing
        // through it changes these rights.
        EXPECT_EQ(rights.FlagOf(right.word, right.bit), &(rights.*right.flag));
    }
    EXPECT_EQ(CUserRights::GetRightTable().size(), 29u) << "16 psa rights and 13 psa1 rights";
    CUserRights rights;
    rights.SetPsa(PSA_VIEW_LOG);
    EXPECT_TRUE(rights.m_bViewLog);
    EXPECT_TRUE(rights.HasPsaRight(PSA_VIEW_LOG));
    for (int camera = 0; camera < CUserRights::kCameras; ++camera) {
        // Camera n is bit n of a 16-bit word. With kCameras above 16 the cast would cut the bit
        // off and the checks below would fail.
        rights.SetCamState(static_cast<uint16_t>(1u << camera));
        for (int other = 0; other < CUserRights::kCameras; ++other)
            EXPECT_EQ(rights.m_bCamera[other], other == camera ? 1 : 0);
        EXPECT_EQ(rights.GetCamState(), 1u << camera);
    }
    rights.Reset();
    EXPECT_EQ(rights.GetPsa() | rights.GetPsa1() | rights.GetCamState(), 0);
}

TEST(UserRights, IsRightBitSetTakesRightsAbove15Modulo16) {
    struct Case {
        uint16_t word;
        int right;
        bool set;
    };
    // 21 modulo 16 is 5, and bit 5 is 0x0020, so right 21 is set in that word; 31 becomes 15, or
    // 0x8000, and 16 becomes 0. A negative right is refused before any wrapping: -1 is false even
    // in 0xFFFF.
    const Case cases[] = {
        {0x0020, 21, true}, {0x0020, 5, true},  {0x0020, 20, false}, {0x2000, 13, true}, {0x2000, 29, true},
        {0x8000, 31, true}, {0x0001, 16, true}, {0x0001, 0, true},   {0xFFFE, 0, false}, {0xFFFF, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRightBitSet(c.word, c.right), c.set) << std::hex << c.word << std::dec << " " << c.right;
}

} // namespace
