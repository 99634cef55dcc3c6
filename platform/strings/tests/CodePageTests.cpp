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

} // namespace
