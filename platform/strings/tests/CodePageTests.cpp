#include "platform/strings/CodePage.h"

#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using testing_support::ScopedEnv;

class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { plat::SetAnsiCodePage(""); }
    ScopedEnv lcAll{"LC_ALL", std::nullopt};
    ScopedEnv lcMessages{"LC_MESSAGES", std::nullopt};
    ScopedEnv lang{"LANG", std::nullopt};
};

TEST_F(CodePageTest, LanguageChoosesTheWindowsPage) {
    struct Case {
        const char* language;
        const char* page;
    };
    const Case cases[] = {
        {"ko", "CP949"},     {"ko_KR", "CP949"},  {"ja_JP", "CP932"},  {"zh_CN", "CP936"},
        {"zh_TW", "CP950"},  {"ru_RU", "CP1251"}, {"pl_PL", "CP1250"}, {"en", "CP1252"},
        {"fr_FR", "CP1252"}, {"kok", "CP1252"},   {"", "CP1252"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::CodePageForLanguage(c.language), c.page) << c.language;
}

TEST_F(CodePageTest, TheLocaleDecidesUntilTheProgramSetsAPage) {
    ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
    EXPECT_EQ(plat::GetAnsiCodePage(), "CP949");
    EXPECT_TRUE(plat::SetAnsiCodePage("CP1252"));
    EXPECT_EQ(plat::GetAnsiCodePage(), "CP1252");
    EXPECT_FALSE(plat::SetAnsiCodePage("NO-SUCH-PAGE"));
    EXPECT_EQ(plat::GetAnsiCodePage(), "CP1252");
    EXPECT_TRUE(plat::SetAnsiCodePage(""));
    EXPECT_EQ(plat::GetAnsiCodePage(), "CP949");
}

TEST_F(CodePageTest, ConvertsFromThePage) {
    ASSERT_TRUE(plat::SetAnsiCodePage("CP1252"));
    EXPECT_EQ(plat::AnsiToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
    // 0x81 has no character in this page.
    EXPECT_EQ(plat::AnsiToUtf8("a\x81z"), "a?z");
    ASSERT_TRUE(plat::SetAnsiCodePage("CP949"));
    // "Hangul" (two syllables) in the Korean page.
    EXPECT_EQ(plat::AnsiToUtf8("\xC7\xD1\xB1\xDB"), "\xED\x95\x9C\xEA\xB8\x80");
    // A lead byte cut off by the field's end.
    EXPECT_EQ(plat::AnsiToUtf8("A\xC7"), "A?");
}

TEST_F(CodePageTest, FixedFieldsStopAtTheirZeroOrTheirBound) {
    ASSERT_TRUE(plat::SetAnsiCodePage("CP1252"));
    const char full[8] = {'S', 'I', 'T', 'E', '0', '0', '0', '1'}; // no zero anywhere
    const char shorter[8] = {'A', 'B', 0, 'X', 'Y', 'Z', 0, 0};
    struct Case {
        const char* field;
        size_t bound;
        const char* text;
    };
    const Case cases[] = {
        {full, 8, "SITE0001"}, {full, 4, "SITE"}, {shorter, 8, "AB"}, {shorter, 0, ""}, {nullptr, 8, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::FixedFieldToUtf8(c.field, c.bound), c.text) << c.bound;
}

// Repeats a text.
std::string Times(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// A text goes into a fixed field as far as whole characters fit in its bytes, counted in the
// encoding the field keeps: never a lead byte without its trail, in either form.
TEST_F(CodePageTest, TextsAreCutToAByteBoundAtACharacterBoundary) {
    const std::string e = "\xC3\xA9";           // é
    const std::string ga = "\xEA\xB0\x80";      // the syllable "ga"
    const std::string snowman = "\xE2\x98\x83"; // in no Windows page
    struct Case {
        const char* what;
        const char* page;
        std::string text;
        size_t bound;
        std::string kept;  // of the UTF-8 text
        std::string field; // in the page
    };
    const Case cases[] = {
        {"one byte a letter", "CP1252", std::string(56, 'x'), 55, std::string(55, 'x'), std::string(55, 'x')},
        {"an accented letter is one byte in the Western page", "CP1252", Times(e, 56), 55, Times(e, 55),
         std::string(55, '\xE9')},
        {"a syllable is two bytes in the Korean page", "CP949", Times(ga, 3), 5, Times(ga, 2),
         "\xB0\xA1\xB0\xA1"},
        {"a syllable that just fits", "CP949", "a" + ga, 3, "a" + ga, "a\xB0\xA1"},
        {"nothing fits", "CP949", ga, 1, "", ""},
        {"a character the page lacks is one byte", "CP1252", "a" + snowman + "b", 2, "a" + snowman, "a?"},
        {"a bound past the text keeps it all", "CP1252", "abc", 300, "abc", "abc"},
        {"no room", "CP1252", "abc", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plat::SetAnsiCodePage(c.page));
        EXPECT_EQ(c.text.substr(0, plat::FitUtf8(c.text, c.bound)), c.kept);
        EXPECT_EQ(plat::Utf8ToAnsiWithin(c.text, c.bound), c.field);
    }
    // UTF-8 as the field's own form, whatever the page.
    EXPECT_EQ(plat::FitUtf8(Times(e, 3), 5, "UTF-8"), 4u);
    EXPECT_EQ(plat::FitUtf8(Times(ga, 3), 8, "UTF-8"), 6u);
    // A text longer than the converter's buffer: the buffer is not the bound.
    ASSERT_TRUE(plat::SetAnsiCodePage("CP949"));
    EXPECT_EQ(plat::FitUtf8(Times(ga, 400), 601), 300u * ga.size());
    EXPECT_EQ(plat::Utf8ToAnsiWithin(Times(ga, 400), 601), Times("\xB0\xA1", 300));
}

} // namespace
