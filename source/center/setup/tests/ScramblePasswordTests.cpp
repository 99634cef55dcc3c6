// The stored form of the recorder's passwords.
#include "source/center/setup/ScramblePassword.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The stored form draws on 64 characters: 26 capitals, 26 small letters, 10 digits, the dot and
// the slash. The star is not among them.
bool IsFormChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '/';
}

TEST(ScramblePassword, DeterministicPrintableAndDistinct) {
    const char* typed[] = {"1234", "1235", "a", "password with blanks", "\xc3\xa9t\xc3\xa9"};
    std::set<std::string> forms;
    for (const char* t : typed) {
        const std::string form = ScramblePassword(t);
        ASSERT_EQ(form.size(), kScrambledLength) << t;
        for (const char c : form)
            EXPECT_TRUE(IsFormChar(c)) << t;
        EXPECT_EQ(ScramblePassword(t), form) << "same text, same form";
        // A text as short as "a" may turn up in the form by chance, so only texts of four bytes or
        // more are searched for.
        if (std::string_view(t).size() >= 4) {
            EXPECT_EQ(form.find(t), std::string::npos) << "the typed text does not show through";
        }
        forms.insert(form);
    }
    EXPECT_EQ(forms.size(), std::size(typed));
}

TEST(ScramblePassword, EmptyTextAndTheMarkerMatchNoTypedPassword) {
    const std::string empty = ScramblePassword("");
    EXPECT_EQ(empty, std::string(kScrambledLength, '*'));
    EXPECT_NE(ScramblePassword("*"), empty);
    EXPECT_NE(ScramblePassword(kNoPasswordMarker), std::string(kNoPasswordMarker));
    // A marker shorter than a form can never equal one, whatever password was typed.
    EXPECT_LT(kNoPasswordMarker.size(), kScrambledLength);
}

} // namespace
