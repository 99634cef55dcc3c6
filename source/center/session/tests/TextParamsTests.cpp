/*
 * Checks how CTextParams turns an ordered list of keys and values into one line of text and back.
 * A pair is written as the key, a blank and the value in quotes; blanks, quotes, line feeds and
 * backticks inside either are escaped with a backtick, which leaves plain blanks free to separate
 * the parts. Two tables of cases drive the parameterized tests, one for the round trip and one for
 * reading, and single tests cover order, replacement and numbers.
 */
#include "source/center/session/TextParams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct EscapeCase {
    const char* name;
    std::string value;
    std::string written; // the value as it stands between its quotes
};

// Every escape and the edges where they meet, written and read back.
const EscapeCase kEscapeCases[] = {
    {"plain", "abc", "abc"},
    {"empty", "", ""},
    {"blank", "a b", "a`sb"},
    {"quote", "a\"b", "a`qb"},
    {"line feed", "a\nb", "a`nb"},
    {"backtick", "a`b", "a`tb"},
    {"blank and quote", "a \"b", "a`s`qb"},
    {"backtick before q", "`q", "`tq"},
    {"backtick before s", "`s", "`ts"},
    {"backtick before t", "`t", "`tt"},
    {"backtick before n", "`n", "`tn"},
    {"two backticks", "``", "`t`t"},
    {"lone quote", "\"", "`q"},
    {"only blanks", "   ", "`s`s`s"},
    {"carriage return and tab pass", "a\r\tb", "a\r\tb"},
    {"high bytes pass", "\xE9\xFF", "\xE9\xFF"},
    {"escape text itself", "`q`s`n`t", "`tq`ts`tn`tt"},
    {"trailing backtick", "abc`", "abc`t"},
    {"NUL byte", "a\0b"s, "a\0b"s},
};

class TextParamsEscape : public ::testing::TestWithParam<EscapeCase> {};

// Tries the escape functions alone, then through a whole object, where the case's text serves once
// as a value and once as a key. The empty case uses the key k instead.
TEST_P(TextParamsEscape, WritesAndReadsBack) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(CTextParams::Escape(c.value), c.written);
    EXPECT_EQ(CTextParams::Unescape(c.written), c.value);

    CTextParams params;
    params.SetValue("Key", c.value);
    params.SetValue(c.value.empty() ? "k" : c.value, "v"); // keys escape the same way
    std::string text;
    ASSERT_EQ(params.ToText(text), 1);
    // The 6 counts Key, the blank and the two quotes. For "a b", written in 4 characters, the
    // first 10 characters are compared.
    EXPECT_EQ(text.substr(0, 6 + c.written.size()), "Key \"" + c.written + "\"");

    CTextParams read;
    ASSERT_EQ(read.FromText(text), 1) << text;
    std::string value;
    ASSERT_TRUE(read.GetValue("Key", value));
    EXPECT_EQ(value, c.value);
    ASSERT_TRUE(read.GetValue(c.value.empty() ? "k" : c.value, value));
    EXPECT_EQ(value, "v");
}

// GoogleTest takes only letters, digits and underscores in these names, so "line feed" becomes
// "line_feed". The names must still differ after that.
INSTANTIATE_TEST_SUITE_P(Cases, TextParamsEscape, ::testing::ValuesIn(kEscapeCases), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(TextParams, WritesPairsInOrderWithSingleBlanks) {
    CTextParams params;
    params.SetValue("Version", "1.0");
    params.SetValue("SiteCode", "site 7");
    // Above the largest int32_t, so a signed conversion would show as a negative number.
    params.SetUInt("Count", 4000000000u);
    std::string text;
    params.ToText(text);
    EXPECT_EQ(text, "Version \"1.0\" SiteCode \"site`s7\" Count \"4000000000\"");

    CTextParams empty;
    // The string still holds the line from above, so an empty result shows that ToText overwrites
    // it.
    empty.ToText(text);
    EXPECT_EQ(text, "");
}

TEST(TextParams, ReplacesInPlace) {
    CTextParams params;
    params.SetValue("a", "1");
    params.SetValue("b", "2");
    params.SetValue("a", "3");
    std::string text;
    params.ToText(text);
    EXPECT_EQ(text, "a \"3\" b \"2\"");
    EXPECT_EQ(params.GetCount(), 2);
}

struct ReadCase {
    const char* name;
    std::string text;
    int result;
    std::string pairs; // what ToText writes after reading, when the read succeeds
};

// The text is cut at blanks into key and value in turn, so "1 2" in quotes fails: its first part
// has no closing quote. A lone quote counts as both ends and gives an empty value. A quote between
// other characters stays and is written back as `q.
const ReadCase kReadCases[] = {
    {"one pair", "a \"1\"", 1, "a \"1\""},
    {"runs of blanks", "  a   \"1\"    b  \"2\"  ", 1, "a \"1\" b \"2\""},
    {"key twice keeps the first place", "a \"1\" b \"2\" a \"3\"", 1, "a \"3\" b \"2\""},
    {"value of one quote", "a \"", 1, "a \"\""},
    {"extra quotes are removed", "a \"\"\"x\"\"", 1, "a \"x\""},
    {"inner quote stays", "a \"x\"y\"", 1, "a \"x`qy\""},
    {"keys compare exactly", "A \"1\" a \"2\"", 1, "A \"1\" a \"2\""},
    {"empty text", "", 0, ""},
    {"only blanks", "    ", 0, ""},
    {"key without value", "a \"1\" b", 0, ""},
    {"single key", "a", 0, ""},
    {"unquoted value", "a 1", 0, ""},
    {"value open at the start only", "a \"1", 0, ""},
    {"value closed at the end only", "a 1\"", 0, ""},
    {"blank inside a value", "a \"1 2\"", 0, ""},
    {"failure after good pairs", "a \"1\" b 2", 0, ""},
};

class TextParamsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextParamsRead, ReadsOrFailsEmpty) {
    const ReadCase& c = GetParam();
    CTextParams params;
    // An earlier pair that must be gone whether the read succeeds or fails; after a failure, good
    // pairs read before the bad one must be gone as well.
    params.SetValue("old", "x");
    EXPECT_EQ(params.FromText(c.text), c.result);
    std::string text;
    params.ToText(text);
    EXPECT_EQ(text, c.pairs);
    if (c.result == 0) {
        EXPECT_EQ(params.GetCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextParamsRead, ::testing::ValuesIn(kReadCases), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(TextParams, FourCharacterValueOfTheEdgeCase) {
    // a, blank, quote, b is written a`s`qb and comes back as it was.
    CTextParams params;
    params.SetValue("k", "a \"b");
    std::string text;
    params.ToText(text);
    EXPECT_EQ(text, "k \"a`s`qb\"");
    CTextParams read;
    ASSERT_EQ(read.FromText(text), 1);
    std::string value;
    read.GetValue("k", value);
    EXPECT_EQ(value, "a \"b");
}

TEST(TextParams, GetIntReadsLikeADecimalRead) {
    CTextParams params;
    // The value of b is two blanks and -7x once unescaped: leading blanks are skipped and reading
    // stops at the x. Numbers out of range are held at the int32_t limits, and text without
    // leading digits gives 0.
    ASSERT_EQ(params.FromText(
                  "a \"42\" b \"`s`s-7x\" c \"x1\" d \"+5\" e \"99999999999\" f \"-99999999999\" g \"\""),
              1);
    const std::pair<const char*, int32_t> cases[] = {{"a", 42},        {"b", -7},        {"c", 0}, {"d", 5},
                                                     {"e", INT32_MAX}, {"f", INT32_MIN}, {"g", 0}};
    for (const auto& [key, expected] : cases) {
        // A start value that no case expects, so a result of 0 must have been written by GetInt.
        // It returns true for x1 and the empty value too: the result tells that the key exists,
        // not that a number was found.
        int32_t value = 12345;
        ASSERT_TRUE(params.GetInt(key, value)) << key;
        EXPECT_EQ(value, expected) << key;
    }
    int32_t untouched = 3;
    EXPECT_FALSE(params.GetInt("missing", untouched));
    EXPECT_EQ(untouched, 3);
}

} // namespace
