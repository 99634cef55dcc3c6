/*
 * Checks the page layout that CLayoutTable holds for each language name, both by its named members
 * and by the numbers GetValue takes. TableFor builds the tables by lending a name to the global
 * g_strLanguage while the constructor runs. The Expected constants give the first entry of each
 * group, and a separate test works out the repeated entries from there by their pitch. The
 * remaining tests compare whole tables, look for faces that overlap in the bitmap, and clear a
 * filled table.
 */
#include "source/center/look/LayoutTable.h"

#include "source/center/common/LanguageName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Values = std::vector<int32_t>;

// The order is that of the numbered values, seven to a group. The header takes values 0 to 8, so
// Send begins at 9, Close at 16 and Help at 23.
Values Group(const LAYOUT_GROUP& g) {
    return {g.x, g.y, g.bx, g.by, g.cx, g.cy, g.shown};
}

// The constructor picks the layout by the global language name, so the name is set just for that
// call and then put back. Other tests therefore see the global unchanged, but two threads must not
// do this at once.
CLayoutTable TableFor(const char* language) {
    const std::string old = g_strLanguage;
    g_strLanguage = language;
    CLayoutTable table;
    g_strLanguage = old;
    return table;
}

// What the layout of one language group gives.
struct Expected {
    // Where Send stands on the page. Close and Help follow from it, 74 and 148 further right.
    int32_t commandX, commandY;
    // Places of the first faces in the bitmap, not on the page.
    POINT send, close, help;
    // Page positions of the first entry of each row; the later ones follow by a fixed pitch.
    POINT division, divisionCamera, modemCamera;
    // The left column of camera buttons; the right one is 26 further on.
    int32_t cameraX;
    POINT keypad, firstKey;
};

// Also what a name outside the known ones gets, so this is the fallback layout.
constexpr Expected kEnglish = {530,        552,        {1, 321}, {164, 374}, {327, 374}, {80, 75},
                               {105, 180}, {160, 338}, 406,      {637, 397}, {672, 404}};
// Differs from kEnglish only in the height of the command row, 547 instead of 552.
constexpr Expected kSpanish = {530,        547,        {1, 321}, {164, 374}, {327, 374}, {80, 75},
                               {105, 180}, {160, 338}, 406,      {637, 397}, {672, 404}};
constexpr Expected kChinese = {530,        514,        {1, 374}, {164, 374}, {327, 374}, {80, 75},
                               {105, 180}, {160, 313}, 406,      {637, 353}, {672, 360}};
// Differs from kChinese only in the Help cell, at y 480 instead of 374.
constexpr Expected kTaiwanese = {530,        514,        {1, 374}, {164, 374}, {327, 480}, {80, 75},
                                 {105, 180}, {160, 313}, 406,      {637, 353}, {672, 360}};
// A command row at x 600 instead of 530 goes with a header value of -70, which is the difference
// between the two.
constexpr Expected kJapanese = {600,        507,        {1, 427}, {164, 427}, {327, 427}, {108, 75},
                                {133, 180}, {188, 313}, 476,      {760, 373}, {795, 380}};
// Holds the same numbers as kEnglish, so these checks can't tell the two layouts apart.
constexpr Expected kRussian = {530,        552,        {1, 321}, {164, 374}, {327, 374}, {80, 75},
                               {105, 180}, {160, 338}, 406,      {637, 397}, {672, 404}};
constexpr Expected kKorean = {600,        509,        {164, 268}, {421, 256}, {164, 215}, {108, 60},
                              {133, 165}, {188, 313}, 476,        {705, 353}, {740, 360}};
// Send and Close have strips of their own at y 534, while Help uses the same cell as English.
constexpr Expected kPortuguese = {530,        545,        {1, 534}, {164, 534}, {327, 374}, {80, 75},
                                  {105, 180}, {160, 338}, 406,      {637, 397}, {672, 404}};

} // namespace

TEST(LayoutTable, EachLanguageTakesItsGroupsValues) {
    // Names are compared letter by letter: "Korean" has its own layout, while "korean", "Español"
    // and the empty name fall back to English. French takes the Spanish numbers and Polish the
    // Russian ones.
    const struct {
        const char* language;
        const Expected& expected;
    } cases[] = {
        {"English", kEnglish},       {"Spanish", kSpanish},   {"French", kSpanish},
        {"Francais", kEnglish},      {"Español", kEnglish},   {"Chinese", kChinese},
        {"Taiwanese", kTaiwanese},   {"Japanese", kJapanese}, {"Russian", kRussian},
        {"Polish", kRussian},        {"Korean", kKorean},     {"korean", kEnglish},
        {"Portuguese", kPortuguese}, {"German", kEnglish},    {"", kEnglish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("language \"") + c.language + "\"");
        const Expected& e = c.expected;
        const CLayoutTable t = TableFor(c.language);
        EXPECT_EQ(Group(t.m_SendButton), (Values{e.commandX, e.commandY, e.send.x, e.send.y, 54, 52, 1}));
        EXPECT_EQ(Group(t.m_CloseButton),
                  (Values{e.commandX + 74, e.commandY, e.close.x, e.close.y, 54, 52, 1}));
        EXPECT_EQ(Group(t.m_HelpButton),
                  (Values{e.commandX + 148, e.commandY, e.help.x, e.help.y, 54, 52, 1}));
        EXPECT_EQ(t.m_aDivisionButton[0].x, e.division.x);
        EXPECT_EQ(t.m_aDivisionButton[0].y, e.division.y);
        EXPECT_EQ(t.m_aDivisionCamera[0].x, e.divisionCamera.x);
        EXPECT_EQ(t.m_aDivisionCamera[0].y, e.divisionCamera.y);
        EXPECT_EQ(t.m_aModemCamera[0].x, e.modemCamera.x);
        EXPECT_EQ(t.m_aModemCamera[0].y, e.modemCamera.y);
        EXPECT_EQ(t.m_aCameraButton[0].x, e.cameraX);
        // Entry 8 is the ninth camera, the first one of the second column.
        EXPECT_EQ(t.m_aCameraButton[8].x, e.cameraX + 26);
        EXPECT_EQ(t.m_KeypadPiece.x, e.keypad.x);
        EXPECT_EQ(t.m_KeypadPiece.y, e.keypad.y);
        EXPECT_EQ(t.m_aKeypadKey[0].x, e.firstKey.x);
        EXPECT_EQ(t.m_aKeypadKey[0].y, e.firstKey.y);
        const Values header(t.m_anHeader, t.m_anHeader + CLayoutTable::kHeaderValues);
        // The last three values are worked out from the command row. For Japanese, with the row at
        // 600, 507, they are -70, 557 - 507 = 50 and 1; for English, at 530, 552, they are 0, 5
        // and 1.
        EXPECT_EQ(header,
                  (Values{100, 1, 13, 28, 880, 660, e.commandX == 600 ? -70 : 0, 557 - e.commandY, 1}));
        // The bounds are the two ends of the list above: 5 for a row at y 552 and 50 for one at
        // 507.
        EXPECT_GE(header[7], 5);
        EXPECT_LE(header[7], 50);
    }
}

TEST(LayoutTable, NamesNoComparisonKnowsTakeTheEnglishTableWhole) {
    // Compares all values and not just the first entries, so a name that matched some group
    // halfway would show. A change of case, a trailing space or a longer name is enough to miss
    // the match.
    const CLayoutTable english = TableFor("English");
    for (const char* other : {"Francais", "Español", "english", "ENGLISH", "Korean ", "Chinese-Simplified"}) {
        const CLayoutTable table = TableFor(other);
        for (int k = 0; k < CLayoutTable::GetValueCount(); ++k)
            ASSERT_EQ(table.GetValue(k), english.GetValue(k)) << other << " value " << k;
    }
}

TEST(LayoutTable, TaiwaneseDiffersFromChineseOnlyInTheHelpCell) {
    const CLayoutTable chinese = TableFor("Chinese"), taiwanese = TableFor("Taiwanese");
    std::vector<int> differ;
    for (int k = 0; k < CLayoutTable::GetValueCount(); ++k)
        if (chinese.GetValue(k) != taiwanese.GetValue(k))
            differ.push_back(k);
    // The header fills values 0 to 8, Send 9 to 15 and Close 16 to 22. Help begins at 23, and its
    // by is the fourth of the seven, 26.
    EXPECT_EQ(differ, (std::vector<int>{26})) << "value 26 is the y of the Help cell";
    EXPECT_EQ(taiwanese.m_HelpButton.by, 480);
    EXPECT_EQ(chinese.m_HelpButton.by, 374);
}

TEST(LayoutTable, PagesReadTheSameValuesByNumber) {
    for (const char* language : {"English", "Japanese", "Korean"}) {
        SCOPED_TRACE(language);
        const CLayoutTable t = TableFor(language);
        // Value 15, the shown flag that closes the group, is passed over here. Moving any member
        // of the table shifts these numbers for whoever reads by number.
        EXPECT_EQ((Values{t.GetValue(9), t.GetValue(10), t.GetValue(11), t.GetValue(12), t.GetValue(13),
                          t.GetValue(14)}),
                  (Values{t.m_SendButton.x, t.m_SendButton.y, t.m_SendButton.bx, t.m_SendButton.by, 54, 52}));
        EXPECT_EQ(
            (Values{t.GetValue(16), t.GetValue(17), t.GetValue(18), t.GetValue(19), t.GetValue(20),
                    t.GetValue(21)}),
            (Values{t.m_CloseButton.x, t.m_CloseButton.y, t.m_CloseButton.bx, t.m_CloseButton.by, 54, 52}));
        for (int n = 1; n <= 16; ++n) {
            const LAYOUT_GROUP& camera = t.m_aCameraButton[n - 1];
            // Camera 1 has its bx at 168 and each further camera lies seven values on, so camera
            // 16 has its bx at 168 + 105 = 273.
            EXPECT_EQ((Values{t.GetValue(168 + 7 * (n - 1)), t.GetValue(169 + 7 * (n - 1)),
                              t.GetValue(170 + 7 * (n - 1)), t.GetValue(171 + 7 * (n - 1))}),
                      (Values{camera.bx, camera.by, 16, 16}))
                << "camera " << n;
        }
        EXPECT_EQ((Values{t.GetValue(296), t.GetValue(297), t.GetValue(298), t.GetValue(299), t.GetValue(300),
                          t.GetValue(301)}),
                  (Values{t.m_KeypadPiece.x, t.m_KeypadPiece.y, 234, 1, 99, 105}));
        // A number below zero or past the last value gives 0, even one far outside the table.
        EXPECT_EQ(t.GetValue(-1), 0);
        EXPECT_EQ(t.GetValue(CLayoutTable::GetValueCount()), 0);
        EXPECT_EQ(t.GetValue(1 << 30), 0);
    }
}

TEST(LayoutTable, RepeatedEntriesFollowTheirPitch) {
    for (const char* language : {"English", "Korean"}) {
        SCOPED_TRACE(language);
        const CLayoutTable t = TableFor(language);
        for (int k = 0; k < CLayoutTable::kDivisionButtons; ++k) {
            const LAYOUT_GROUP& d = t.m_aDivisionButton[k];
            EXPECT_EQ(d.x, t.m_aDivisionButton[0].x + 38 * k);
            EXPECT_EQ(d.y, t.m_aDivisionButton[0].y);
            // The strips lie two to a row. One is 3 * 35 = 105 wide from x 1, so after one free
            // pixel the next starts at 107. Button 3 is odd and in the second row: 107, 102 + 37 =
            // 139.
            EXPECT_EQ((Values{d.bx, d.by, d.cx, d.cy, d.shown}),
                      (Values{k % 2 ? 107 : 1, 102 + 37 * (k / 2), 35, 36, 1}));
        }
        for (int n = 0; n < 16; ++n) {
            // The division cameras stand in two rows of eight, and the modem cameras in one row of
            // sixteen. Camera index 9 is thus 21 right and 23 down among the first, and 189 right
            // among the second.
            EXPECT_EQ(t.m_aDivisionCamera[n].x, t.m_aDivisionCamera[0].x + 21 * (n % 8));
            EXPECT_EQ(t.m_aDivisionCamera[n].y, t.m_aDivisionCamera[0].y + 23 * (n / 8));
            EXPECT_EQ(t.m_aModemCamera[n].x, t.m_aModemCamera[0].x + 21 * n);
            EXPECT_EQ(t.m_aModemCamera[n].y, t.m_aModemCamera[0].y);
            const LAYOUT_GROUP& c = t.m_aCameraButton[n];
            // These run down before they run across: index 9 is the second button of the right
            // column, at y 24 + 34 = 58.
            EXPECT_EQ(c.x, t.m_aCameraButton[0].x + 26 * (n / 8));
            EXPECT_EQ(c.y, 24 + 34 * (n % 8));
            // Three strip columns, 49 apart: three faces of 16 make 48, plus one free pixel. The
            // rows are 17 apart for the same reason.
            EXPECT_TRUE(c.bx == 421 || c.bx == 470 || c.bx == 519) << c.bx;
            EXPECT_EQ((c.by - 101) % 17, 0);
        }
        const LAYOUT_KEY& first = t.m_aKeypadKey[0];
        // Key 0 stands alone on top, and the other twelve form four rows of three below it. The
        // steps are uneven, so they are listed: key 5 has column (5 - 1) % 3 = 1 and row (5 - 1) /
        // 3 = 1, which puts it 1 right and 36 down.
        for (int k = 1; k < CLayoutTable::kKeypadKeys; ++k) {
            const LAYOUT_KEY& key = t.m_aKeypadKey[k];
            EXPECT_EQ(key.x - first.x, (Values{-25, 1, 26})[(k - 1) % 3]) << "key " << k;
            EXPECT_EQ(key.y - first.y, (Values{18, 36, 55, 73})[(k - 1) / 3]) << "key " << k;
            EXPECT_TRUE(key.cx == 27 || key.cx == 28);
            EXPECT_TRUE(key.cy == 18 || key.cy == 19);
            EXPECT_EQ(key.shown, 1);
        }
    }
    const CLayoutTable english = TableFor("English");
    // The same rules in plain numbers: 180 + 23 = 203, 160 + 21 * 15 = 475 and 404 + 73 = 477.
    EXPECT_EQ(english.m_aDivisionCamera[8].y, 203);
    EXPECT_EQ(english.m_aModemCamera[15].x, 475);
    EXPECT_EQ(english.m_aKeypadKey[12].y, 477);
    EXPECT_EQ((Values{english.m_aKeypadKey[1].x, english.m_aKeypadKey[2].x, english.m_aKeypadKey[3].x}),
              (Values{647, 673, 698}));
}

TEST(LayoutTable, EveryLanguagesFacesHaveTheirOwnPlaceInTheBitmap) {
    // A rectangle in the bitmap, with right and bottom just past its last pixel.
    struct Strip {
        std::string name;
        int32_t left, top, right, bottom;
    };
    std::vector<Strip> strips;
    // Adds a strip of three faces unless the very same rectangle is already there, as languages
    // share many cells. A strip that is merely shifted or of another size is kept, and the
    // comparison below then finds the overlap.
    const auto add = [&](const std::string& name, int32_t bx, int32_t by, int32_t cx, int32_t cy) {
        const Strip s{name, bx, by, bx + 3 * cx, by + cy};
        for (const Strip& other : strips)
            if (other.left == s.left && other.top == s.top && other.right == s.right &&
                other.bottom == s.bottom)
                return; // the same face serves both
        strips.push_back(s);
    };
    for (const char* language :
         {"English", "Spanish", "Chinese", "Taiwanese", "Japanese", "Russian", "Korean", "Portuguese"}) {
        const CLayoutTable t = TableFor(language);
        const std::string l = language;
        add(l + " send", t.m_SendButton.bx, t.m_SendButton.by, 54, 52);
        add(l + " close", t.m_CloseButton.bx, t.m_CloseButton.by, 54, 52);
        add(l + " help", t.m_HelpButton.bx, t.m_HelpButton.by, 54, 52);
        for (const LAYOUT_GROUP& d : t.m_aDivisionButton)
            add(l + " division", d.bx, d.by, d.cx, d.cy);
        for (const LAYOUT_GROUP& c : t.m_aCameraButton)
            add(l + " camera", c.bx, c.by, c.cx, c.cy);
        // Taken at 28 by 19, the largest a key gets, so smaller keys are checked as if they had
        // that room.
        for (const LAYOUT_KEY& k : t.m_aKeypadKey)
            add(l + " key", k.bx, k.by, 28, 19);
        // Added directly, because it is one picture and not three faces. It enters once for each
        // language, and the same test below lets those repeats pass.
        strips.push_back({"keypad piece", t.m_KeypadPiece.sx, t.m_KeypadPiece.sy,
                          t.m_KeypadPiece.sx + t.m_KeypadPiece.cx, t.m_KeypadPiece.sy + t.m_KeypadPiece.cy});
    }
    for (size_t i = 0; i < strips.size(); ++i)
        for (size_t j = i + 1; j < strips.size(); ++j) {
            const Strip &a = strips[i], &b = strips[j];
            const bool same =
                a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
            const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            EXPECT_TRUE(same || !overlap) << a.name << " and " << b.name;
        }
}

TEST(LayoutTable, ClearZeroesEveryValue) {
    // A filled table is needed: one that was zero from the start would pass even if Clear did
    // nothing.
    CLayoutTable t = TableFor("Korean");
    t.Clear();
    for (int k = 0; k < CLayoutTable::GetValueCount(); ++k)
        ASSERT_EQ(t.GetValue(k), 0) << k;
}
