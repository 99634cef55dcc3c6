// The command port's grammar: which form a slot's text has (and when it is still incomplete), the
// fields of the playback forms and the thousandths.
#include "programs/common/commandport/CommandPortText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cmdport::Form;

// "find," or "fdip," with the moment of 2006-05-12 21:12:54 camera 5.
std::string Playback(const char* word, const char* thousandths, char option, const std::string& site) {
    // With a 5-character word and 3 characters of thousandths, the thousandths land at 28, the
    // option at 32 and the site at 34. An empty site therefore gives 34 characters, and the length
    // cases below count from there.
    return std::string(word) + "2006,05,12,21,12,54,05," + thousandths + "," + option + "," + site;
}

TEST(CommandPortText, FormsByTable) {
    const std::string timeJump = "history,2006,05,12,21,12,54,05";
    // At 29 characters no rule would take this text and at 31 it would be text-data, so the rows
    // built on it need exactly 30.
    ASSERT_EQ(timeJump.size(), 30u);
    struct Case {
        const char* name;
        std::string text;
        bool ended;
        Form form;
        std::string siteId;
        std::string text0;
    };
    // The word rules are tried before the length rules: the "find" row has 38 characters, which
    // also lies in the text-data range of 31 to 54, and only that order makes it Find. Eight
    // characters of site make a "view," text 13 long, over kViewMaxLength, so the form stays View
    // but names no site. The 55-character row (30 + 1 + 24) is one past text-data and matches no
    // rule. The 501-character row is dropped although it has not ended, because that limit is
    // checked first.
    const Case cases[] = {
        {"view with 4-character site", "view,ST01", true, Form::View, "ST01", ""},
        {"view with 7 characters", "view,ABCDEFG", true, Form::View, "ABCDEFG", ""},
        {"view with 8 characters", "view,ABCDEFGH", true, Form::View, "", ""},
        {"view alone", "view,", true, Form::View, "", ""},
        {"view still arriving", "view,ST", false, Form::Keep, "", ""},
        {"View in other case", "View,ST01", true, Form::Keep, "", ""},
        {"find", Playback("find,", "000", 'n', "ST01"), true, Form::Find, "",
         Playback("find,", "000", 'n', "ST01")},
        {"find cut to 41", Playback("find,", "000", 'n', "ABCDEFGHIJK"), true, Form::Find, "",
         Playback("find,", "000", 'n', "ABCDEFG")},
        {"fdip still arriving", Playback("fdip,", "000", 'a', "10.0.0.1").substr(0, 20), false, Form::Keep,
         "", ""},
        {"fdip ended", Playback("fdip,", "000", 'a', "10.0.0.1"), true, Form::Fdip, "",
         Playback("fdip,", "000", 'a', "10.0.0.1")},
        {"fdip of 135 is whole", Playback("fdip,", "000", 'a', std::string(101, 'x')), false, Form::Fdip, "",
         Playback("fdip,", "000", 'a', std::string(101, 'x'))},
        {"time jump", timeJump, true, Form::TimeJump, "", timeJump},
        {"any 30 characters", std::string(30, 'z'), true, Form::TimeJump, "", std::string(30, 'z')},
        {"text-data", timeJump + ",QTX1,500", true, Form::Qtx, "", timeJump + ",QTX1,500"},
        {"text-data of 55 is nothing", timeJump + "," + std::string(24, 'q'), true, Form::Keep, "", ""},
        {"100 characters stay", std::string(100, 'k'), true, Form::Keep, "", ""},
        {"500 characters stay", std::string(500, 'k'), true, Form::Keep, "", ""},
        {"501 characters go", std::string(501, 'k'), false, Form::Drop, "", ""},
    };
    for (const Case& c : cases) {
        const cmdport::ParsedCommand parsed = cmdport::ParseCommandText(c.text, c.ended);
        // Both strings are compared in each row, so a field the form must leave empty is checked
        // too.
        EXPECT_EQ(parsed.form, c.form) << c.name;
        EXPECT_EQ(parsed.siteId, c.siteId) << c.name;
        EXPECT_EQ(parsed.text, c.text0) << c.name;
    }
}

TEST(CommandPortText, TaggedViewCam) {
    struct Case {
        const char* name;
        std::string text;
        Form form;
        std::string siteId;
        uint16_t mask;
    };
    // Character i of the camera list sets bit i: "11" at the front gives 0x0003, and fifteen zeros
    // before "11" give 0x8000, since the 17th character is not read. Keep needs a missing closing
    // or type tag; the row with its type tags reversed has them present, so it is dropped rather
    // than left waiting.
    const Case cases[] = {
        {"two cameras",
         "<cmd><cmd_type>viewcam</cmd_type><server_id>ST01</server_id><cam_list>1100000000000000</cam_list></"
         "cmd>",
         Form::ViewCam, "ST01", 0x0003},
        {"only the first 16 count",
         "<cmd><cmd_type>viewcam</cmd_type><server_id>ST01</server_id><cam_list>00000000000000011</"
         "cam_list></cmd>",
         Form::ViewCam, "ST01", 0x8000},
        {"server id over 7 matches nothing",
         "<cmd><cmd_type>viewcam</cmd_type><server_id>ABCDEFGH</server_id><cam_list>1</cam_list></cmd>",
         Form::ViewCam, "", 0x0001},
        {"no closing cmd yet", "<cmd><cmd_type>viewcam</cmd_type><server_id>ST01", Form::Keep, "", 0},
        {"closed without the site tags", "<cmd><cmd_type>viewcam</cmd_type></cmd>", Form::Drop, "", 0},
        {"another type",
         "<cmd><cmd_type>other</cmd_type><server_id>S</server_id><cam_list>1</cam_list></cmd>", Form::Drop,
         "", 0},
        {"tags in the wrong order",
         "<cmd></cmd_type>viewcam<cmd_type><server_id>S</server_id><cam_list>1</cam_list></cmd>", Form::Drop,
         "", 0},
        {"a command after other text",
         "x<cmd><cmd_type>viewcam</cmd_type><server_id>ST01</server_id><cam_list>1</cam_list></cmd>",
         Form::Drop, "", 0},
        {"an unfinished command after other text", "Body: <cmd><cmd_type>viewcam", Form::Drop, "", 0},
    };
    for (const Case& c : cases) {
        // Passing false shows that the tagged form does not depend on the text having ended: it
        // carries its own closing tag and is examined before that flag.
        const cmdport::ParsedCommand parsed = cmdport::ParseCommandText(c.text, false);
        EXPECT_EQ(parsed.form, c.form) << c.name;
        EXPECT_EQ(parsed.siteId, c.siteId) << c.name;
        EXPECT_EQ(parsed.cameraMask, c.mask) << c.name;
    }
}

// Texts that begin as an HTTP request does, and commands and texts that only resemble one.
TEST(CommandPortText, HttpRequestsAreKnownByTheirFirstWord) {
    // The match is on case and on the trailing space, so "PUT " alone counts while "post /
    // HTTP/1.1" does not. The GET row holds "view," further in and is still a request.
    const struct {
        const char* text;
        bool http;
    } cases[] = {
        {"POST / HTTP/1.1\r\n", true},
        {"GET /view,ST01 HTTP/1.1", true},
        {"OPTIONS * HTTP/1.1", true},
        {"PUT ", true},
        {"POST", false}, // not yet: a method is followed by a space
        {"post / HTTP/1.1", false},
        {"view,ST01", false},
        {"history,2006,05,12,21,12,54,05", false},
        {"<cmd><cmd_type>viewcam</cmd_type>", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cmdport::IsHttpRequest(c.text), c.http) << c.text;
}

TEST(CommandPortText, PlaybackFields) {
    cmdport::PlaybackFields find;
    ASSERT_TRUE(cmdport::ParseFindFields(Playback("find,", "250", 'p', "ST01"), find));
    EXPECT_EQ(find.moment, "2006,05,12,21,12,54,05");
    EXPECT_EQ(find.thousandths, 250);
    EXPECT_EQ(find.option, 'p');
    EXPECT_EQ(find.site, "ST01");
    EXPECT_EQ(cmdport::TimeJumpTextOf(find.moment), "history,2006,05,12,21,12,54,05");
    // One below kFindMinLength. The length is checked before any field is written, so find keeps
    // its earlier values.
    EXPECT_FALSE(cmdport::ParseFindFields(Playback("find,", "000", 'n', ""), find)) << "34 characters";

    cmdport::PlaybackFields fdip;
    ASSERT_TRUE(cmdport::ParseFdipFields(Playback("fdip,", "000", 'a', "192.168.10.20"), fdip));
    EXPECT_EQ(fdip.site, "192.168.10.20");
    EXPECT_EQ(fdip.option, 'a');
    // 34 + 102 characters, one over kFdipMaxLength. Unlike "find,", this form is not cut to length
    // first, so a longer text is refused.
    EXPECT_FALSE(cmdport::ParseFdipFields(Playback("fdip,", "000", 'a', std::string(102, 'x')), fdip))
        << "136 characters";

    cmdport::QtxFields qtx;
    // The id starts at 31, after the one separator character, and runs to the next comma; its
    // blanks are trimmed. " 120" has four characters but is trimmed before its length is checked,
    // so it still reads as 120.
    ASSERT_TRUE(cmdport::ParseQtxFields("history,2006,05,12,21,12,54,05, POS7 , 120", qtx));
    EXPECT_EQ(qtx.timeJump, "history,2006,05,12,21,12,54,05");
    EXPECT_EQ(qtx.qtxId, "POS7");
    EXPECT_EQ(qtx.thousandths, 120);
    // The same object is used again, so this also shows that a text without a second comma resets
    // the thousandths from 120 to 0.
    ASSERT_TRUE(cmdport::ParseQtxFields("history,2006,05,12,21,12,54,05,POS7", qtx));
    EXPECT_EQ(qtx.qtxId, "POS7");
    EXPECT_EQ(qtx.thousandths, 0);
}

TEST(CommandPortText, Thousandths) {
    struct Case {
        const char* text;
        int value;
    };
    // Reading stops at the first character that is no digit: "7x" gives 7, "-12" and "abc" give 0.
    // "1000" is refused for its four characters, not cut to 100.
    const Case cases[] = {{"000", 0}, {"999", 999}, {"5", 5},    {" 42", 42}, {"-12", 0},
                          {"abc", 0}, {"", 0},      {"1000", 0}, {"7x", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(cmdport::ParseThousandths(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
