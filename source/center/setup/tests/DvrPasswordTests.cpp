// The keypad levels' password checks, the DPassword.dat image and the rights table.
#include "source/center/setup/DvrPassword.h"

#include "platform/tools/VProfile.h"
#include "source/center/setup/ScramblePassword.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using testing_support::TempStation;

// Writes small profiles into a temporary station. The framework builds a new fixture for each
// test, so no stored password carries over from one test to another.
class DvrPasswordTest : public ::testing::Test {
protected:
    // A profile with User and the stored forms of the given typed passwords (null: key missing).
    CVProfile Profile(const char* user, const char* level1, const char* level2, const char* level3) {
        // Keys are left out for null arguments rather than written empty, because a missing key
        // and an empty value mean different things to the reading code.
        std::string text = "[init]\r\n";
        if (user)
            text += std::string("User=") + user + "\r\n";
        // The array is in level order, but the keys are not: Level 1 is data2, Level 2 is data3
        // and Level 3 is data1. The table kDvrLevelRows makes that link.
        const char* typed[] = {level1, level2, level3};
        for (size_t i = 0; i < kDvrLevels; ++i)
            if (typed[i])
                text += std::string(kDvrLevelRows[i].key) + "=" + ScramblePassword(typed[i]) + "\r\n";
        return CVProfile(station.WriteFile("DPassword.ini", text).string());
    }
    TempStation station;
};

// Changing passwords takes two steps: PlanDvrPasswordChanges checks all levels and collects the
// new forms, then ApplyDvrPasswordPlan writes them. This keeps a refusal at a later level from
// leaving an earlier level already changed.
TEST_F(DvrPasswordTest, EveryLevelIsCheckedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        const char* user;                        // null: no User key (reads as the top user)
        const char* stored[3];                   // typed passwords already stored (null: none)
        // Each entry holds the old password, the new one and its confirmation, in that order.
        std::array<DVR_TYPED, kDvrLevels> typed; // Levels 1, 2, 3
        uint32_t message;                        // 0: accepted
        std::set<std::string> written;           // keys that get a new form
    };
    // The rows show who must give an old password. User3 may change Levels 1 and 2 without it, but
    // Level 3 asks for it whenever one is stored. User1 must give it for Level 1. The refusals are
    // 62030 and 62034 for a wrong old password, 62031 for an empty confirmation and 62033 for a
    // differing one.
    const Case cases[] = {
        {"top user sets Level 1 without its old password",
         nullptr,
         {"11", nullptr, "33"},
         {{{"", "12", "12"}, {}, {}}},
         0,
         {"data2"}},
        {"Level 3 always asks its old password",
         "User3",
         {nullptr, nullptr, "33"},
         {{{}, {}, {"", "34", "34"}}},
         62034,
         {}},
        {"Level 3 with the right old password",
         "User3",
         {nullptr, nullptr, "33"},
         {{{}, {}, {"33", "34", "34"}}},
         0,
         {"data1"}},
        {"Level 3 without a stored password",
         "User3",
         {nullptr, nullptr, nullptr},
         {{{}, {}, {"", "34", "34"}}},
         0,
         {"data1"}},
        {"empty new texts skip their levels",
         "User3",
         {"11", "22", "33"},
         {{{"x", "", ""}, {"", "", "y"}, {"bad", "", ""}}},
         0,
         {}},
        {"a new password equal to the stored one writes nothing",
         "User3",
         {nullptr, "22", nullptr},
         {{{}, {"", "22", "22"}, {}}},
         0,
         {}},
        {"Level 2's confirmation differs after Level 1 passed",
         "User3",
         {nullptr, nullptr, nullptr},
         {{{"", "12", "12"}, {"", "23", "24"}, {}}},
         62033,
         {}},
        {"a confirmation left empty",
         "User3",
         {nullptr, nullptr, nullptr},
         {{{"", "12", ""}, {}, {}}},
         62031,
         {}},
        {"a Level 1 operator gives a wrong old password",
         "User1",
         {"11", nullptr, nullptr},
         {{{"10", "12", "12"}, {}, {}}},
         62030,
         {}},
        {"a Level 1 operator gives the right one",
         "User1",
         {"11", nullptr, nullptr},
         {{{"11", "12", "12"}, {}, {}}},
         0,
         {"data2"}},
        {"a Level 2 operator on a level with no password",
         "User2",
         {nullptr, nullptr, nullptr},
         {{{}, {"", "23", "23"}, {}}},
         0,
         {"data3"}},
        {"all three levels at once",
         "User3",
         {"11", "22", "33"},
         {{{"", "12", "12"}, {"", "23", "23"}, {"33", "34", "34"}}},
         0,
         {"data1", "data2", "data3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVProfile profile = Profile(c.user, c.stored[0], c.stored[1], c.stored[2]);
        // Taken before planning, so a write by either step would show in the later comparison.
        const std::string before = TempStation::ReadFile(profile.GetProfileName());
        const DVR_PASSWORD_PLAN plan = PlanDvrPasswordChanges(profile, c.typed);
        EXPECT_EQ(plan.messageId, c.message);
        // failedLevel is negative exactly when the plan is accepted, in step with a message of 0.
        EXPECT_EQ(plan.failedLevel >= 0, c.message != 0);
        std::set<std::string> keys;
        for (const auto& [key, form] : plan.writes)
            keys.insert(key);
        // A refused plan must hold no writes at all: when Level 2's confirmation differs, the
        // valid new form for Level 1 is not kept either.
        EXPECT_EQ(keys, c.written);
        // Planning alone changes nothing; a refused plan writes nothing either.
        EXPECT_EQ(ApplyDvrPasswordPlan(profile, plan), c.message == 0);
        const std::string after = TempStation::ReadFile(profile.GetProfileName());
        // This covers refused plans and also accepted ones with nothing to store, such as a new
        // password equal to the stored one; the file must stay the same byte for byte.
        if (c.written.empty()) {
            EXPECT_EQ(after, before);
            continue;
        }
        // Each level must hold the new form if it was written, its earlier form if it had one, or
        // the marker for no password. Levels outside the plan are checked too, so a write to the
        // wrong key is noticed.
        for (size_t level = 0; level < kDvrLevels; ++level) {
            std::string expected(kNoPasswordMarker);
            if (c.written.count(kDvrLevelRows[level].key))
                expected = ScramblePassword(c.typed[level].newText);
            else if (c.stored[level])
                expected = ScramblePassword(c.stored[level]);
            EXPECT_EQ(ReadDvrStoredForm(profile, level), expected) << level;
        }
        for (const DVR_TYPED& t : c.typed) {
            if (!t.newText.empty()) {
                // The search includes the equals sign and the line end, so the digits of a short
                // password occurring inside a longer stored form do not count as a match.
                EXPECT_EQ(after.find("=" + t.newText + "\r\n"), std::string::npos)
                    << "no typed text is stored";
            }
        }
    }
}

// Levels are numbered from 0 here, so index 1 is Level 2. Its key is missing from this profile,
// and therefore any text opens it, even an empty one.
TEST_F(DvrPasswordTest, TheLevelsOpenWithTheirOwnPasswords) {
    CVProfile profile = Profile("User2", "11", nullptr, "33");
    EXPECT_EQ(ReadDvrUser(profile), "User2");
    // A missing file gives the top user, just like a missing User key.
    EXPECT_EQ(ReadDvrUser(CVProfile((station.Root() / "none.ini").string())), "User3");
    struct Case {
        size_t level;
        const char* typed;
        bool opens;
    };
    const Case cases[] = {
        {0, "11", true}, {0, "33", false},      {0, "", false},
        {1, "", true},   {1, "anything", true}, // no password set
        {2, "33", true}, {2, "11", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DvrPasswordOpens(ReadDvrStoredForm(profile, c.level), c.typed), c.opens)
            << c.level << " " << c.typed;
    // A hand-edited empty value is a password nothing opens, not "none set".
    CVProfile edited(station.WriteFile("edited.ini", "[init]\r\ndata1=\r\n").string());
    // Index 2 is Level 3, whose key is data1. Treating the empty value as no password would open
    // the level to any text.
    EXPECT_FALSE(DvrPasswordOpens(ReadDvrStoredForm(edited, 2), ""));
}

// The image is four fields of 260 bytes in the order User, data1, data2, data3. The passwords
// therefore appear as Level 3, Level 1 and Level 2, and the missing Level 1 is held as the marker,
// not as an empty field.
TEST_F(DvrPasswordTest, TheImageHoldsTheFourValuesInTheirFields) {
    CVProfile profile = Profile("User1", nullptr, "22", "33");
    tagDPASSWORD_IMAGE image;
    // The pattern shows that the builder clears the rest of each field itself; otherwise 0x5A
    // would remain after the text.
    std::memset(&image, 0x5A, sizeof(image));
    ASSERT_TRUE(BuildDvrPasswordImage(profile, image));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&image);
    const std::string fields[4] = {"User1", ScramblePassword("33"), std::string(kNoPasswordMarker),
                                   ScramblePassword("22")};
    for (size_t f = 0; f < 4; ++f) {
        const uint8_t* field = bytes + f * 260;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(field), fields[f].size()), fields[f]) << f;
        for (size_t i = fields[f].size(); i < 260; ++i)
            ASSERT_EQ(field[i], 0) << f << " " << i;
    }

    // No profile at all: the top user and no passwords.
    ASSERT_TRUE(BuildDvrPasswordImage(CVProfile((station.Root() / "none.ini").string()), image));
    EXPECT_STREQ(image.user, "User3");
    EXPECT_STREQ(image.data1, std::string(kNoPasswordMarker).c_str());

    // A value with no room for its terminating zero is never cut into the image.
    CVProfile longValue(
        station.WriteFile("long.ini", "[init]\r\ndata3=" + std::string(260, 'A') + "\r\n").string());
    // 260 characters would fill the field and leave no place for the zero. The build fails and
    // clears the whole image, so no half-filled record is left for a caller that ignores the
    // result.
    EXPECT_FALSE(BuildDvrPasswordImage(longValue, image));
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(image), [](uint8_t b) { return b == 0; }));
    CVProfile longest(
        station.WriteFile("longest.ini", "[init]\r\ndata3=" + std::string(259, 'A') + "\r\n").string());
    // 259 characters plus the zero fill the 260 bytes exactly, which is the longest value
    // accepted.
    EXPECT_TRUE(BuildDvrPasswordImage(longest, image));
    EXPECT_EQ(std::string(image.data3), std::string(259, 'A'));
}

// A set drops duplicates, so a box used by two functions or by both levels would make it smaller
// than two per function.
TEST(DvrRights, TheRowsGiveEachFunctionItsTwoBoxesOnce) {
    std::set<int> boxes;
    for (const DVR_RIGHT_ROW& row : kDvrRightRows) {
        boxes.insert(row.level1Box);
        boxes.insert(row.level2Box);
    }
    EXPECT_EQ(boxes.size(), 2 * kDvrRightsSize);
    // The lowest and highest numbers fix the range the boxes lie in, 1347 to 1374.
    EXPECT_EQ(*boxes.begin(), 1347);
    EXPECT_EQ(*boxes.rbegin(), 1374);
    // Looking rows up by their constants checks the table's order, which the set above cannot see.
    EXPECT_EQ(kDvrRightRows[kDvrRightDivision].level1Box, 1351);
    EXPECT_EQ(kDvrRightRows[kDvrRightSecureSearch].level2Box, 1374);
    // The lock does not follow the size of the model number: 1004 is locked while 1000 is not, and
    // 5000 is free above the locked 4000.
    for (int32_t model : {1004, 3000, 4000})
        EXPECT_TRUE(IsDvrDivisionLocked(model));
    for (int32_t model : {2000, 1000, 5000})
        EXPECT_FALSE(IsDvrDivisionLocked(model));
}

} // namespace
