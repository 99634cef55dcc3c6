/*
 * Tests ASCII lower-casing and the value of a hex digit, mainly with characters that border the
 * accepted ranges.
 */
#include "platform/base/Ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(Ascii, OnlyAsciiLettersChangeCase) {
    EXPECT_EQ(plat::ToLowerAscii("DATA\\Time.INX"), "data\\time.inx");
    // '@' and '[' are the neighbours of 'A' and 'Z': a range one too wide would turn them into '`'
    // and '{'.
    EXPECT_EQ(plat::ToLowerAscii("@[`{09"), "@[`{09");
    // Code-page bytes (an upper-case A with grave in Latin-1) are left as they are.
    EXPECT_EQ(plat::ToLowerAscii("\xC0Z"), "\xC0z");
    EXPECT_EQ(plat::ToLowerAscii(""), "");
}

TEST(Ascii, HexDigitsOfEitherCase) {
    struct Case {
        char c;
        int value;
    };
    const Case cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15},  {'A', 10},
                          {'F', 15}, {'g', -1}, {'G', -1}, {'/', -1},  {':', -1},
                          {'@', -1}, {'`', -1}, {' ', -1}, {'\0', -1}, {'\xFF', -1}};
    for (const Case& c : cases)
        EXPECT_EQ(plat::HexDigitValue(c.c), c.value) << static_cast<int>(c.c);
}

} // namespace
