// Error reports through the test mail server: the exact dialogue, AUTH LOGIN, STARTTLS, the
// header and body, every way the server can say no, cancelling, and mail over a dial-up provider.
#include "libs/statuslink/EmailReport.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/MailMessage.h"
#include "libs/statuslink/Smtp.h"
#include "libs/statuslink/tests/DialSupport.h"
#include "testing/NoticeRecorder.h"
#include "testing/smtpsink/SmtpSink.h"

#include "platform/net/TcpSocket.h"

#include <chrono>
#include <future>

#include <unistd.h>

using namespace osprane;
using namespace statuslink_test;
using testing_support::SmtpScript;
using testing_support::SmtpSink;

namespace {

// Sends error reports to a test SMTP server and compares what that server recorded, commands and
// data, with the expected dialogue. Port, TLS requirement and CA file reach the mailer through
// stored settings, written before the connection is made; the account, addresses and dial-up data
// travel in a settings record handed to the report. The script given to the server alters its
// replies to bring about a refusal or a fallback. Two cases drive the SMTP class directly to read
// its last error; the others go through the report and judge its return value, the operator's
// notices and the trace log.
std::string HostName() {
    // One byte more than gethostname is offered, and all zero, so the name ends in a zero even
    // where a long one is cut without a terminator.
    char name[81] = "";
    gethostname(name, 80);
    return name;
}

// Settings a report can go out with unchanged. The recipient list holds one entry with a display
// name and one bare address, so both forms pass through each dialogue. With auth false the account
// stays filled in and only the switch is 0.
tagSetupForQuillaComm MailSettings(bool auth) {
    tagSetupForQuillaComm settings{};
    WriteField(settings.szMailServer, "127.0.0.1");
    WriteField(settings.szReportMail, "Boss <boss@ex.com>;duty@example.com");
    WriteField(settings.szAdminMail, "station@example.com");
    settings.nSmtpAuth = auth ? 1 : 0;
    WriteField(settings.szMailUser, "Guest");
    WriteField(settings.szMailPassword, "9157");
    return settings;
}

// Holds what a mail case shares. Members are destroyed in reverse order, so the report goes before
// the settings it was handed a pointer to and before the server it talks to. The fixed zone and
// clock make the Date line a constant that kExpectedHead can spell out.
struct MailFixture : ::testing::Test {
    testing_support::TempStation station;
    ScopedTimeZone zone{"UTC"};
    ScopedClock clock{1700000000};
    testing_support::NoticeRecorder notices;
    std::unique_ptr<SmtpSink> sink;
    tagSetupForQuillaComm settings = MailSettings(true);
    CEmailReport report;

    void SetUp() override {
        // The dialogue's own cases run as against a server that cannot do TLS, with the requirement
        // turned off; SecureMail below keeps the default.
        plat::Settings::SetDword(plat::Hive::LocalMachine, kLinkSettingsKey, kMailRequireTlsValue, 0);
    }
    // Starts a server, stores its port and configures the report, in that order. A case that
    // changes the settings record does so before calling this. A second call replaces the server,
    // so the recorded sessions start again from none. The assertion leaves only this function, not
    // the case that called it.
    void UseSink(SmtpScript script = {}) {
        sink = std::make_unique<SmtpSink>(std::move(script));
        ASSERT_NE(sink->Port(), 0);
        plat::Settings::SetDword(plat::Hive::LocalMachine, kLinkSettingsKey,
                                 CEmailReport::kMailServerPortValue, sink->Port());
        report.SetConfigure(&settings);
    }
    // Waits for the session to be recorded, then insists that it is the only one, so an unwanted
    // second connection fails the case. After a failed wait it returns an empty session instead of
    // indexing into an empty vector.
    testing_support::SmtpSession OnlySession() {
        EXPECT_TRUE(sink->WaitSessions(1));
        const std::vector<testing_support::SmtpSession> sessions = sink->Sessions();
        EXPECT_EQ(sessions.size(), 1u);
        return sessions.empty() ? testing_support::SmtpSession{} : sessions[0];
    }
    std::string Trace() const {
        return testing_support::TempStation::ReadFile(station.Root() / "Logs" / "VTrace.txt");
    }
};

// The header of the fixture's report as the server receives it, up to the blank line.
const std::string kExpectedHead = "Date: Tue, 14 Nov 23 22:13:20 UTC\r\n"
                                  "From: station@example.com\r\n"
                                  "To: Boss <boss@ex.com>,<duty@example.com>\r\n"
                                  "Subject: S01[Lobby] error reported\r\n"
                                  "X-Mailer: CSMTP class for MFC\r\n"
                                  "\r\n";
// The data of the fixture's report: its dot line arrives as written, and the end marker's line
// break follows the one that ends the body.
const std::string kExpectedData = kExpectedHead + "Site : S01\r\n.\r\nCamera 3 Video loss\r\n\r\n";

} // namespace

TEST_F(MailFixture, AReportGoesOutWithTheExactDialogue) {
    UseSink();
    ASSERT_EQ(report.SendEmail("S01[Lobby] error reported", "Site : S01\r\n.\r\nCamera 3 Video loss"), 1);
    const testing_support::SmtpSession session = OnlySession();
    // AUTH LOGIN sends user and password as separate Base64 lines, which the server hands back
    // decoded in authUser and authPassword. RCPT TO carries the bare address; the display name
    // appears only in the To header.
    const std::vector<std::string> expected{"EHLO " + HostName(),
                                            "AUTH LOGIN",
                                            "R3Vlc3Q=",
                                            "OTE1Nw==",
                                            "MAIL From: <station@example.com>",
                                            "RCPT TO: <boss@ex.com>",
                                            "RCPT TO: <duty@example.com>",
                                            "DATA",
                                            "QUIT"};
    EXPECT_EQ(session.commands, expected);
    EXPECT_EQ(session.authUser, "Guest");
    EXPECT_EQ(session.authPassword, "9157");
    EXPECT_FALSE(session.tls);
    EXPECT_EQ(session.data, kExpectedData);
    EXPECT_TRUE(notices.Notices().empty());
    // The log says the account went out unencrypted, and never shows it.
    const std::string trace = Trace();
    EXPECT_NE(trace.find("offers no STARTTLS"), std::string::npos);
    // Searched for in plain and in Base64 form, because the encoded line gives the password away
    // just as well.
    EXPECT_EQ(trace.find("9157"), std::string::npos);
    EXPECT_EQ(trace.find("OTE1Nw=="), std::string::npos);
}

// With the requirement off, a certificate that does not verify still carries the dialogue.
TEST_F(MailFixture, AServerThatOffersStartTlsGetsTheAccountEncrypted) {
    UseSink({.offerStartTls = true});
    ASSERT_EQ(report.SendEmail("S01[Lobby] error reported", "Site : S01\r\n.\r\nCamera 3 Video loss"), 1);
    const testing_support::SmtpSession session = OnlySession();
    // Guards the four indexed reads below; a dialogue that broke off early fails here instead of
    // reading past the end.
    ASSERT_GE(session.commands.size(), 4u);
    EXPECT_EQ(session.commands[0], "EHLO " + HostName());
    EXPECT_EQ(session.commands[1], "STARTTLS");
    // The greeting is repeated because what the server offered before encryption no longer counts
    // once TLS is up.
    EXPECT_EQ(session.commands[2], "EHLO " + HostName());
    EXPECT_EQ(session.commands[3], "AUTH LOGIN");
    EXPECT_TRUE(session.tls);
    EXPECT_TRUE(session.authOverTls);
    EXPECT_EQ(session.authPassword, "9157");
    EXPECT_EQ(session.data, kExpectedData);
    EXPECT_NE(Trace().find("could not be verified"), std::string::npos) << "the test's own certificate";
}

TEST_F(MailFixture, AServerWithoutEhloIsGreetedWithHeloAndRepliesCutInPiecesAreRead) {
    // With AUTH switched off, MAIL follows the greeting directly and is the third command, after
    // the refused EHLO and the HELO.
    settings.nSmtpAuth = 0;
    UseSink({.knowsEhlo = false, .splitReplies = true});
    ASSERT_EQ(report.SendEmail("S01[Lobby] error reported", "Site : S01\r\n.\r\nCamera 3 Video loss"), 1);
    const testing_support::SmtpSession session = OnlySession();
    ASSERT_GE(session.commands.size(), 3u);
    EXPECT_EQ(session.commands[0], "EHLO " + HostName());
    EXPECT_EQ(session.commands[1], "HELO " + HostName());
    EXPECT_EQ(session.commands[2], "MAIL From: <station@example.com>");
    EXPECT_EQ(session.data, kExpectedData);
}

// The server reads the data by CRLF lines, ends it at a line that is a single dot and takes the first
// dot off every other line that starts with one. Whatever the body holds, it arrives whole and as
// written (its line breaks as CRLF), the dialogue goes on in step, and the mail is reported sent.
TEST_F(MailFixture, EveryBodyArrivesWholeAndAsWritten) {
    struct Case {
        const char* name;
        std::string body;
        std::string received; // the body as the server hands it on
    };
    // A body without a final line break gains one, and one that has it gains none: "a\r\n.\r\nb"
    // is received with CRLF added, "a\r\nb\r\n" unchanged. An empty body therefore arrives as a
    // single CRLF. The check below adds one more CRLF for the end marker.
    const Case cases[] = {
        {"ends in a dot line", "Site : S01\r\nCamera 3 Video loss\r\n.",
         "Site : S01\r\nCamera 3 Video loss\r\n.\r\n"},
        {"a line that starts with a dot", "a\r\n.x\r\nb", "a\r\n.x\r\nb\r\n"},
        {"starts with a dot", ".x\r\n..y", ".x\r\n..y\r\n"},
        {"a lone dot", ".", ".\r\n"},
        {"a lone dot line inside", "a\r\n.\r\nb", "a\r\n.\r\nb\r\n"},
        {"bare line feeds", "a\nb\n.\nc\n", "a\r\nb\r\n.\r\nc\r\n"},
        {"bare carriage returns", "a\rb\r.", "a\r\nb\r\n.\r\n"},
        {"CRLF already", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"empty", "", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each body keeps the count of sessions at one, as OnlySession demands.
        UseSink();
        EXPECT_EQ(report.SendEmail("S01[Lobby] error reported", c.body), 1);
        const testing_support::SmtpSession session = OnlySession();
        EXPECT_EQ(session.data, kExpectedHead + c.received + "\r\n");
        ASSERT_GE(session.commands.size(), 2u);
        // Had a dot line in the body ended the data early, the lines behind it would have been
        // read as commands and would stand between DATA and QUIT.
        EXPECT_EQ(session.commands[session.commands.size() - 2], "DATA") << "nothing after the data but QUIT";
        EXPECT_EQ(session.commands.back(), "QUIT");
        EXPECT_TRUE(notices.Notices().empty());
    }
}

TEST_F(MailFixture, EachRefusalOfTheServerIsItsLastError) {
    struct Case {
        const char* name;
        SmtpScript script;
        const char* lastError;
    };
    // The rows follow the order of the dialogue, each breaking it at a later step. The HELO row
    // also needs EHLO unknown, since HELO is sent only as the fallback. A refused greeting gives a
    // fixed text, while the other errors begin with the server's own reply code.
    const Case cases[] = {
        {"greeting", {.greeting = "421 busy"}, "Server didn't respond."},
        {"helo", {.knowsEhlo = false, .heloReply = "500 no"}, "500:server error"},
        {"auth", {.authReply = "502 not here"}, "502:Not support to Authentication"},
        {"password", {.authFinal = "535 wrong"}, "535:Auth failed.."},
        {"sender", {.mailReply = "550 no such sender"}, "550:server error"},
        {"data", {.dataReply = "554 no"}, "554:server not ready for data"},
        {"end of data", {.endReply = "552 too big"}, "552:server error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the client, so the server outlives the connection to it.
        SmtpSink caseSink(c.script);
        CSMTP smtp("127.0.0.1", caseSink.Port());
        smtp.SetAuthMode(1);
        CMailMessage message;
        message.m_sFrom = "station@example.com";
        message.AddRecipient("chief@example.com");
        // Used directly, the SMTP class is given the account already in Base64, whereas the report
        // takes it plain from its settings.
        message.m_sAuthUser = "R3Vlc3Q=";
        message.m_sAuthPassword = "OTE1Nw==";
        message.m_sBody = "body";
        // A refusal can make either the connect or the sending fail. The branch lets both end at
        // the same check of the last error.
        if (smtp.Connect()) {
            EXPECT_EQ(smtp.SendMessageA(&message), 0);
        }
        EXPECT_EQ(smtp.GetLastError(), c.lastError);
    }
}

TEST_F(MailFixture, TheUserIsToldWhenTheServerCannotBeReachedOrRefusesTheMail) {
    UseSink({.greeting = "421 busy"});
    EXPECT_EQ(report.SendEmail("subject", "body"), 0);
    // A server that turns the connection away is reported as a failed connection, while a refusal
    // of the mail itself gets the text for a failed sending further down.
    ASSERT_EQ(notices.Errors(), std::vector<std::string>{"연결실패"});

    UseSink({.mailReply = "550 no"});
    EXPECT_EQ(report.SendEmail("subject", "body"), 0);
    EXPECT_EQ(notices.Errors().back(), "메일 전송 실패.");
    // The session has to be recorded before its commands are read, and QUIT is expected even
    // though the mail was refused.
    EXPECT_TRUE(sink->WaitSessions(1));
    EXPECT_EQ(sink->Sessions()[0].commands.back(), "QUIT") << "the dialogue still ends";

    UseSink({.quitReply = "500 what"});
    EXPECT_EQ(report.SendEmail("subject", "body"), 1) << "the server took the mail; QUIT takes nothing back";
    // Notices add up over the three servers: one for the greeting and one for the refused sender.
    // A count still at 2 shows that the bad QUIT reply told the operator nothing; it is found only
    // in the trace.
    EXPECT_EQ(notices.Errors().size(), 2u);
    EXPECT_NE(Trace().find("did not end the dialogue"), std::string::npos);
}

TEST_F(MailFixture, SettingsThatCannotMakeAMailSendNothing) {
    UseSink();
    // Every try starts from settings that work, spoils them through the callback and uses a new
    // report, so nothing carries over from one try to the next.
    const auto tryWith = [&](const std::function<void(tagSetupForQuillaComm&)>& change) {
        tagSetupForQuillaComm changed = MailSettings(true);
        change(changed);
        CEmailReport other;
        other.SetConfigure(&changed);
        return other.SendEmail("subject", "body");
    };
    // An entry need not be empty to be refused: these values are merely too short. The password is
    // the one that is blank.
    EXPECT_EQ(tryWith([](auto& s) { WriteField(s.szReportMail, "a@b"); }), 0);
    EXPECT_EQ(tryWith([](auto& s) { WriteField(s.szMailServer, "abc"); }), 0);
    EXPECT_EQ(tryWith([](auto& s) { WriteField(s.szMailUser, "ab"); }), 0);
    EXPECT_EQ(tryWith([](auto& s) { WriteField(s.szMailPassword, ""); }), 0);
    // The mail settings stay good here; the dial-up data alone stops the mail.
    EXPECT_EQ(tryWith([](auto& s) {
                  s.nModemMailing = 1;
                  WriteField(s.szProviderPhone, "12");
                  WriteField(s.szProviderUser, "user");
                  WriteField(s.szProviderPassword, "pw");
              }),
              0);
    // A report that was never given settings refuses as well.
    CEmailReport unset;
    EXPECT_EQ(unset.SendEmail("subject", "body"), 0);
    // One short wait after all the tries covers them together: the server is listening, so any try
    // that had connected would show up as a session.
    EXPECT_FALSE(sink->WaitSessions(1, 200));
    // Unusable settings are turned down without a notice, unlike a server that cannot be reached.
    EXPECT_TRUE(notices.Notices().empty());
}

TEST_F(MailFixture, ATrailingSemicolonGivesAnEmptyRecipientAndTheMailGoesOn) {
    WriteField(settings.szReportMail, "chief@example.com;");
    // The server's 501 to a recipient does not fail the report: SendEmail still returns 1 and the
    // data is delivered.
    UseSink({.rcptReply = "501 bad address"});
    ASSERT_EQ(report.SendEmail("subject", "body"), 1);
    const testing_support::SmtpSession session = OnlySession();
    EXPECT_NE(std::find(session.commands.begin(), session.commands.end(), "RCPT TO: <>"),
              session.commands.end());
    // The last eight characters are the four of "body", the CRLF that ends it and the CRLF of the
    // end marker.
    EXPECT_EQ(session.data.substr(session.data.size() - 8), "body\r\n\r\n");
}

TEST_F(MailFixture, CancellingDuringTheConnectSendsNothingAndSaysNothing) {
    UseSink();
    RecorderWindow owner;
    // The hook runs on the thread that calls SendEmail, so the cancel comes from inside the mail's
    // own wait.
    owner.hook = [&](UINT message, WPARAM, LPARAM) {
        if (message == WM_USER + 7)
            report.CancelSendMail();
    };
    // Posted rather than sent: the message stays queued until SendEmail handles messages while it
    // waits. A direct send would run the cancel before the mail had begun.
    PostMessage(owner.GetSafeHwnd(), WM_USER + 7, 0, 0); // handled while the greeting is awaited
    EXPECT_EQ(report.SendEmail("subject", "body"), 0);
    EXPECT_TRUE(notices.Notices().empty());
    const testing_support::SmtpSession session = OnlySession();
    // A cancelled mail still closes the dialogue properly, with QUIT last and no DATA before it.
    EXPECT_EQ(session.commands.back(), "QUIT");
    EXPECT_TRUE(session.data.empty());
    EXPECT_EQ(std::count(session.commands.begin(), session.commands.end(), "DATA"), 0);
}

TEST_F(MailFixture, ACancelAskedBeforeTheMailStartsEndsThatMailAndNoOther) {
    // A server that takes the connection and never greets: a mail that goes on waits a reply's
    // whole limit for it, then says the server cannot be reached.
    plat::net::TcpListener silent;
    // Port 0 lets the system choose a free port, which is then stored for the mailer as UseSink
    // does for its own server.
    ASSERT_EQ(silent.Listen("127.0.0.1", 0), plat::net::kNetOk);
    plat::Settings::SetDword(plat::Hive::LocalMachine, kLinkSettingsKey, CEmailReport::kMailServerPortValue,
                             silent.Port());
    report.SetConfigure(&settings);
    // The window's close comes while it starts the mail's worker, before the worker sends.
    report.CancelSendMail();
    // Returning 0 is not proof enough, since a reply that never comes also ends in 0; the missing
    // notice tells the cancel from the time limit.
    EXPECT_EQ(report.SendEmail("subject", "body"), 0);
    EXPECT_TRUE(notices.Notices().empty()) << "the mail was cancelled, not left to wait for the server";

    // The cancel was that mail's: the next one goes out.
    UseSink();
    // The same report object is used again, so a cancel request left standing would stop this mail
    // too.
    EXPECT_EQ(report.SendEmail("subject", "body"), 1);
    EXPECT_EQ(OnlySession().commands.back(), "QUIT");
}

TEST_F(MailFixture, CancellingWhileAServerKeepsSilentEndsTheWaitAtOnce) {
    // A server that takes the connection and never greets.
    plat::net::TcpListener silent;
    ASSERT_EQ(silent.Listen("127.0.0.1", 0), plat::net::kNetOk);
    plat::Settings::SetDword(plat::Hive::LocalMachine, kLinkSettingsKey, CEmailReport::kMailServerPortValue,
                             silent.Port());
    report.SetConfigure(&settings);
    // The window is created inside the task because posted messages go to the thread that made it,
    // and that thread must be the one waiting in SendEmail. Should the assertion below fail, the
    // future's destructor still waits for the task, so the locals captured by reference outlive
    // it.
    auto sending = std::async(std::launch::async, [&] {
        RecorderWindow owner;
        owner.hook = [&](UINT message, WPARAM, LPARAM) {
            if (message == WM_USER + 7)
                report.CancelSendMail();
        };
        PostMessage(owner.GetSafeHwnd(), WM_USER + 7, 0, 0); // handled while the greeting is awaited
        return report.SendEmail("subject", "body");
    });
    // Far less than one reply's limit: the cancel, not the limit, ends the wait.
    ASSERT_EQ(sending.wait_for(std::chrono::milliseconds(CSMTP::kReplyTimeoutMs / 4)),
              std::future_status::ready);
    // The cancelled mail reports 0, and the operator sees nothing although the server never
    // answered.
    EXPECT_EQ(sending.get(), 0);
    EXPECT_TRUE(notices.Notices().empty());
}

// Adds the mail side to the dial-up station. The clock is not fixed here, so the case compares no
// Date line.
struct DialMail : DialStation {
    ScopedTimeZone zone{"UTC"};
    testing_support::NoticeRecorder notices;
};

TEST_F(DialMail, AReportOverADialUpProviderHangsUpAfterwards) {
    // The user and password the modem expects must match the provider fields filled in below, or
    // the login fails and no mail goes out.
    auto& modem = AddModem({.expectUser = "provider-user", .expectPassword = "provider-pw"});
    SmtpSink sink;
    plat::Settings::SetDword(plat::Hive::LocalMachine, kLinkSettingsKey, kMailRequireTlsValue, 0);
    plat::Settings::SetDword(plat::Hive::LocalMachine, kLinkSettingsKey, CEmailReport::kMailServerPortValue,
                             sink.Port());
    // Only the provider login is under test, so the mail account stays switched off.
    tagSetupForQuillaComm settings = MailSettings(false);
    settings.nModemMailing = 1;
    WriteField(settings.szProviderPhone, "5550100");
    WriteField(settings.szProviderUser, "provider-user");
    WriteField(settings.szProviderPassword, "provider-pw");
    CEmailReport report;
    report.SetConfigure(&settings);
    ASSERT_EQ(report.SendEmail("subject", "body"), 1);
    EXPECT_TRUE(modem.linkUp.IsSet());
    EXPECT_EQ(modem.LoginUser(), "provider-user");
    // The link has to be down by the time SendEmail returns; linkUp above shows that it had been
    // up.
    EXPECT_EQ(ActiveLinks(), 0u) << "hung up after the mail";
    ASSERT_TRUE(sink.WaitSessions(1));
    EXPECT_TRUE(sink.Sessions()[0].quit);

    // A provider that turns the account down: no mail, nothing shown.
    modems.clear();
    AddModem({.peer = dialup_testing::ModemPeer::kDeny});
    EXPECT_EQ(report.SendEmail("subject", "body"), 0);
    // Asks for two sessions because the first mail already left one with this server; a second
    // would mean the refused dial-up still led to a connection.
    EXPECT_FALSE(sink.WaitSessions(2, 200));
    EXPECT_TRUE(notices.Notices().empty());
    EXPECT_EQ(ActiveLinks(), 0u);
}

namespace {

// Replaces the base's SetUp without calling it, so the setting that turns the TLS requirement off
// is not written.
struct SecureMail : MailFixture {
    void SetUp() override {} // the requirement as it stands by default
};

} // namespace

TEST_F(SecureMail, NoAccountOrMailGoesToAServerWithoutATrustedCertificate) {
    struct Case {
        const char* name;
        SmtpScript script;
        // Decides whether an authority that did not sign this server's certificate is put in the
        // trusted file.
        bool otherCaTrusted;
        const char* lastError;
        std::vector<std::string> commands; // all the server saw
    };
    const std::string ehlo = "EHLO " + HostName();
    // No row reaches AUTH LOGIN. The first two stop because STARTTLS is not on offer. The last two
    // send it and then stop at the certificate, without the second EHLO that a good TLS start is
    // followed by.
    const Case cases[] = {
        {"no STARTTLS offered", {}, false, CSMTP::kNoStartTls, {ehlo}},
        {"no EHLO, so no STARTTLS", {.knowsEhlo = false}, false, CSMTP::kNoStartTls, {ehlo}},
        {"self-signed certificate", {.offerStartTls = true}, true, CSMTP::kUntrusted, {ehlo, "STARTTLS"}},
        {"an authority not trusted here",
         {.offerStartTls = true, .signedByTestCa = true},
         false,
         CSMTP::kUntrusted,
         {ehlo, "STARTTLS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSink caseSink(c.script);
        // The trusted file holds another authority than the one that signed the certificate.
        SmtpSink other({.offerStartTls = true, .signedByTestCa = true});
        // The file is written anew for each row; whether the client is pointed at it depends on
        // the row.
        const auto caFile = station.Root() / "other-ca.pem";
        ASSERT_TRUE(other.WriteCaFile(caFile));
        plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kMailCaFileValue,
                                  c.otherCaTrusted ? caFile.string() : "");
        CSMTP smtp("127.0.0.1", caseSink.Port());
        // Authentication is on, so a client that went further than it may would show the account
        // in the session.
        smtp.SetAuthMode(1);
        EXPECT_EQ(smtp.Connect(), 0);
        EXPECT_EQ(smtp.GetLastError(), c.lastError);
        // Must succeed before the first session is indexed below.
        ASSERT_TRUE(caseSink.WaitSessions(1));
        const testing_support::SmtpSession session = caseSink.Sessions()[0];
        EXPECT_EQ(session.commands, c.commands);
        EXPECT_TRUE(session.authUser.empty());
        EXPECT_TRUE(session.data.empty());
    }
    // The report says so to the operator, as for any connect that fails.
    UseSink({.offerStartTls = true});
    EXPECT_EQ(report.SendEmail("subject", "body"), 0);
    // The operator gets the plain text for a failed connection; the certificate as the cause is
    // not named in the notice.
    EXPECT_EQ(notices.Errors(), std::vector<std::string>{"연결실패"});
    EXPECT_TRUE(OnlySession().authPassword.empty());
}

TEST_F(SecureMail, AServerCertifiedByATrustedAuthorityGetsTheAccountAndTheMail) {
    UseSink({.offerStartTls = true, .signedByTestCa = true});
    // The server must be running first, since it supplies the authority its certificate was signed
    // with. The path is stored before the report connects, so that the check can find it.
    const auto caFile = station.Root() / "sink-ca.pem";
    ASSERT_TRUE(sink->WriteCaFile(caFile));
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kMailCaFileValue, caFile.string());
    ASSERT_EQ(report.SendEmail("S01[Lobby] error reported", "Site : S01\r\n.\r\nCamera 3 Video loss"), 1);
    const testing_support::SmtpSession session = OnlySession();
    EXPECT_TRUE(session.tls);
    EXPECT_TRUE(session.authOverTls);
    EXPECT_EQ(session.authUser, "Guest");
    EXPECT_EQ(session.authPassword, "9157");
    EXPECT_EQ(session.data, kExpectedData);
    EXPECT_TRUE(session.quit);
    // The warning that the case with the requirement turned off expects must be missing here: this
    // certificate was verified, not merely tolerated.
    EXPECT_EQ(Trace().find("could not be verified"), std::string::npos);
}
