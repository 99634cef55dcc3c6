// Base64, recipients, headers and the dot-stuffing of mail bodies.
#include "libs/statuslink/Base64Dec.h"
#include "libs/statuslink/Base64Enc.h"
#include "libs/statuslink/MailMessage.h"
#include "libs/statuslink/Smtp.h"
#include "libs/statuslink/tests/TestSupport.h"

#include <gtest/gtest.h>

using namespace statuslink_test;

// Checks the text handling that outgoing mail rests on, with no server involved: Base64 both ways,
// cutting a recipient list, building and reading the header, doubling and restoring leading dots,
// and the refusals made before anything is sent. Recipients come before the rest, because both the
// header and the formatting refuse a message that has none. The message calls return 1 for success
// and 0 for refusal, and a refused call can still leave part of its work behind, as the recipient
// list shows.
TEST(Base64, TheStandardVectorsBothWays) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Guest", "R3Vlc3Q="},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(CBase64Enc(plain).GetResult(), encoded) << plain;
        EXPECT_EQ(CBase64Dec(encoded).GetResult(), plain) << encoded;
    }
    // The length is spelled out because the first byte is zero; built from the bare literal, the
    // string would be empty.
    const std::string bytes("\x00\xff\x80\x7f\x01", 5);
    EXPECT_EQ(CBase64Dec(CBase64Enc(bytes).GetResult()).GetResult(), bytes);
    EXPECT_EQ(CBase64Dec("Zm9v\r\nYmFy").GetResult(), "foobar")
        << "characters outside the alphabet are skipped";
    EXPECT_EQ(CBase64Dec("Zm8=Zm9v").GetResult(), "fo") << "padding ends the data";
    CBase64Enc encoder;
    EXPECT_EQ(encoder.GetResult(), "");
    encoder.Encode("a");
    // A second Encode replaces the first result: what remains is the encoding of "ab" alone, not
    // of "a" and "ab" joined.
    encoder.Encode("ab");
    EXPECT_EQ(encoder.GetResult(), "YWI=");
}

TEST(MailMessage, RecipientListsAreCutAtSemicolons) {
    CMailMessage message;
    ASSERT_EQ(message.AddMultipleRecipients("Chief Operator <chief@example.com>;duty@example.com"), 1);
    ASSERT_EQ(message.GetNumRecipients(), 2);
    std::string address, name;
    ASSERT_EQ(message.GetRecipient(address, name, 0), 1);
    EXPECT_EQ(address, "chief@example.com");
    // The name is everything before the bracket, its trailing space included.
    EXPECT_EQ(name, "Chief Operator ");
    ASSERT_EQ(message.GetRecipient(address, name, 1), 1);
    EXPECT_EQ(address, "duty@example.com");
    EXPECT_EQ(name, "");
    EXPECT_EQ(message.GetRecipient(address, name, 2), 0);
    EXPECT_EQ(message.GetRecipient(address, name, -1), 0);

    CMailMessage trailing;
    ASSERT_EQ(trailing.AddMultipleRecipients("a@example.com;"), 1);
    // The semicolon at the end opens one more piece, which is kept as an empty recipient.
    ASSERT_EQ(trailing.GetNumRecipients(), 2);
    trailing.GetRecipient(address, name, 1);
    EXPECT_EQ(address, "");

    CMailMessage bad;
    // "a@x" is added, then "b>c<d" fails because its closing bracket stands before the opening
    // one, and "e@x" is not reached. That leaves a count of 1.
    EXPECT_EQ(bad.AddMultipleRecipients("a@x;b>c<d;e@x"), 0);
    EXPECT_EQ(bad.GetNumRecipients(), 1) << "the pieces before stay";
    EXPECT_EQ(bad.AddMultipleRecipients("Name <open"), 0);
}

TEST(MailMessage, TheHeaderCarriesDateSenderRecipientsAndSubject) {
    ScopedTimeZone zone("UTC");
    ScopedClock clock(1700000000);
    CMailMessage message;
    message.m_sFrom = "station@example.com";
    // The CR and the LF each turn into a space in the finished header, which keeps the Bcc text
    // inside the subject instead of making it a header line.
    message.m_sSubject = "S01[Lobby] error\r\nBcc: someone@else";
    EXPECT_EQ(message.EncodeHeader(), 0) << "no recipients";
    message.AddMultipleRecipients("Chief <chief@example.com>;duty@example.com");
    ASSERT_EQ(message.EncodeHeader(), 1);
    EXPECT_EQ(message.m_sHeader, "Date: Tue, 14 Nov 23 22:13:20 UTC\r\n"
                                 "From: station@example.com\r\n"
                                 "To: Chief <chief@example.com>,<duty@example.com>\r\n"
                                 "Subject: S01[Lobby] error  Bcc: someone@else\r\n");
    EXPECT_EQ(message.m_tDateTime, 1700000000);

    CMailMessage read;
    // The line break put in front lets the Date be found although it is the first field; the same
    // header without it fails below.
    read.m_sHeader = "\r\n" + message.m_sHeader + "Cc: cc@example.com\r\n";
    ASSERT_EQ(read.DecodeHeader(), 1);
    EXPECT_EQ(read.m_sFrom, "station@example.com");
    EXPECT_EQ(read.GetNumRecipients(), 2) << "the To line is one piece: it holds no semicolon";
    CMailMessage missing;
    missing.m_sHeader = message.m_sHeader; // its Date stands first, after no line break
    EXPECT_EQ(missing.DecodeHeader(), 0);
}

TEST(MailMessage, LineEndsBecomeCrlfAndLeadingDotsAreDoubledAndRestored) {
    struct Case {
        const char* plain;
        const char* stuffed;
        const char* restored; // what a server makes of the stuffed body
    };
    // CRLF counts as one line end, and a lone CR or LF as one each: in "b\r\r\n" the first CR
    // gives one break and the CRLF another, hence "b\r\n\r\n". Only a dot at the start of a line
    // is doubled, so "c." stays as it is.
    const Case cases[] = {
        {"line1\r\n.\r\nline3", "line1\r\n..\r\nline3", "line1\r\n.\r\nline3"},
        {".\r\nfirst", "..\r\nfirst", ".\r\nfirst"},
        {"a\r\n.\r\n.\r\nb", "a\r\n..\r\n..\r\nb", "a\r\n.\r\n.\r\nb"},
        {"a\r\n.b\r\nc.\r\n", "a\r\n..b\r\nc.\r\n", "a\r\n.b\r\nc.\r\n"},
        {"last\r\n.", "last\r\n..", "last\r\n."},
        {"..x", "...x", "..x"},
        {"a\n.\nb", "a\r\n..\r\nb", "a\r\n.\r\nb"},
        {"a\r.\rb\r\r\n", "a\r\n..\r\nb\r\n\r\n", "a\r\n.\r\nb\r\n\r\n"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CMailMessage message;
        message.m_sBody = c.plain;
        message.EncodeBody();
        EXPECT_EQ(message.m_sBody, c.stuffed) << c.plain;
        message.DecodeBody();
        EXPECT_EQ(message.m_sBody, c.restored) << c.plain;
    }
}

TEST(MailMessage, FormattingRefusesLineBreaksInAddressesAndEndsTheBody) {
    CSMTP smtp("localhost");
    CMailMessage message;
    message.m_sFrom = "station@example.com";
    message.m_sBody = "text";
    EXPECT_EQ(smtp.FormatMailMessage(&message), 0) << "no recipients";
    // Passed on as it stands, the text after the line break would reach the server as a command
    // line of its own.
    message.AddRecipient("a@example.com\r\nRCPT TO: <spam@example.com>");
    EXPECT_EQ(smtp.FormatMailMessage(&message), 0);
    CMailMessage good;
    good.m_sFrom = "station@example.com";
    good.AddRecipient("a@example.com");
    good.m_sBody = "text";
    ASSERT_EQ(smtp.FormatMailMessage(&good), 1);
    // A body that does not end in a line break is given one.
    EXPECT_EQ(good.m_sBody, "text\r\n");
    // A bare LF, without a CR, is enough for a refusal.
    good.m_sFrom = "x\nMAIL FROM: <y>";
    EXPECT_EQ(smtp.FormatMailMessage(&good), 0);
    EXPECT_EQ(smtp.SendMessageA(&good), 0);
    EXPECT_EQ(smtp.GetLastError(), "Must be connected");
    // Disconnecting with no connection open counts as success.
    EXPECT_EQ(smtp.Disconnect(), 1);
    EXPECT_EQ(smtp.GetPort(), 25u);
    // With no host name the call changes nothing, so the port stays 25 rather than becoming 99.
    smtp.SetServerProperties(nullptr, 99);
    EXPECT_EQ(smtp.GetPort(), 25u);
    smtp.SetServerProperties("mail.example.com", 587);
    EXPECT_EQ(smtp.GetServerHostName(), "mail.example.com");
    EXPECT_EQ(smtp.GetPort(), 587u);
    EXPECT_FALSE(smtp.GetMailerName().empty());
}
