// The caption template's tokens, as both AVI makers burn them into their pictures.
#include "platform/media/CaptionText.h"

#include <gtest/gtest.h>

#include <string>

using plat::media::ExpandCaption;
using plat::media::kDefaultCaptionTemplate;

namespace {

// Wednesday 13 March 2024, 09:05:07.
constexpr SYSTEMTIME kFrameTime{2024, 3, 3, 13, 9, 5, 7, 0};

} // namespace

TEST(CaptionText, TokensAreReplacedAndEverythingElseIsKept) {
    struct Case {
        std::string captionTemplate;
        int camera;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {std::string(kDefaultCaptionTemplate), 3, "Gate", "[03][Wed Mar 13 2024][09:05:07]"},
        {"<NC> <NO>", 12, "Gate", "Gate 12"},
        {"<NO>-<NO>|<TM><TM>", 7, "", "07-07|09:05:0709:05:07"}, // every occurrence
        {"<NO>", 100, "", "100"},                                // two digits at least
        {"%s%n <NC> %x %%", 1, "Gate", "%s%n Gate %x %%"},       // nothing is taken as a format
        {"[<NC>]", 1, "<NC><NO>", "[<NC><NO>]"},                 // a name is not expanded again
        {"<nc> <NO", 1, "Gate", "<nc> <NO"},                     // tokens are exact
        {"", 1, "Gate", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandCaption(c.captionTemplate, c.camera, c.name, kFrameTime), c.expected)
            << c.captionTemplate;
}

TEST(CaptionText, TheDateAndTimeComeFromTheFramesFields) {
    const SYSTEMTIME early{2003, 1, 0, 5, 0, 0, 0, 0}; // a Sunday, midnight
    EXPECT_EQ(ExpandCaption("<DT> <TM>", 1, "", early), "Sun Jan 05 2003 00:00:00");
    const SYSTEMTIME late{2038, 12, 5, 31, 23, 59, 59, 999}; // a Friday
    EXPECT_EQ(ExpandCaption("<DT> <TM>", 1, "", late), "Fri Dec 31 2038 23:59:59");
}
