// How the PPP daemon is started and followed: its arguments, the options file, its log and its
// exit codes.
#include "platform/dialup/PppDaemon.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace plat::dialup;

namespace {

// The strings are compared by content and as whole arguments, so a longer option that merely
// contains the word does not match.
bool Has(const std::vector<std::string>& args, const char* word) {
    return std::find(args.begin(), args.end(), word) != args.end();
}

} // namespace

// The device and the speed come first, and the two file options with their paths come last. Some
// options are switched on by a bit and others by its absence: with 0 the compression refusals
// appear, while defaultroute and refuse-pap go.
TEST(PppDaemonArgs, TheEntryOptionsBecomeDaemonOptions) {
    const std::vector<std::string> all = PppDaemon::Arguments("/dev/ttyUSB0", 0x4E18, "/run/l", "/run/o");
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], "/dev/ttyUSB0");
    EXPECT_EQ(all[1], "115200");
    EXPECT_TRUE(Has(all, "nodetach"));
    EXPECT_TRUE(Has(all, "defaultroute"));
    EXPECT_TRUE(Has(all, "refuse-pap"));
    EXPECT_TRUE(Has(all, "refuse-chap"));
    EXPECT_FALSE(Has(all, "novj"));
    EXPECT_FALSE(Has(all, "nobsdcomp"));
    // Has would also accept a repeated option, so the count is checked on its own.
    EXPECT_EQ(std::count(all.begin(), all.end(), "refuse-pap"), 1);
    // Counted from the end, so that options added in the middle do not move these checks.
    EXPECT_EQ(all[all.size() - 4], "logfile");
    EXPECT_EQ(all[all.size() - 3], "/run/l");
    EXPECT_EQ(all[all.size() - 2], "file");
    EXPECT_EQ(all[all.size() - 1], "/run/o");

    const std::vector<std::string> none = PppDaemon::Arguments("/dev/x", 0, "l", "o");
    EXPECT_TRUE(Has(none, "novj"));
    EXPECT_TRUE(Has(none, "nobsdcomp"));
    EXPECT_TRUE(Has(none, "nodeflate"));
    EXPECT_FALSE(Has(none, "defaultroute"));
    EXPECT_FALSE(Has(none, "refuse-pap"));
}

// Quote puts a backslash before an inner quote or backslash, so a b"c\d stays one word. It gives
// no value for text with a control character: a line break would end the line in the options file
// and make "connect /bin/sh" an option.
TEST(PppDaemonArgs, AccountWordsAreQuotedAndCannotAddOptions) {
    EXPECT_EQ(PppDaemon::Quote("Guest"), "\"Guest\"");
    EXPECT_EQ(PppDaemon::Quote("a b\"c\\d"), "\"a b\\\"c\\\\d\"");
    // An empty word is valid and becomes a pair of quotes, which differs from the refusal below.
    EXPECT_EQ(PppDaemon::Quote(""), "\"\"");
    EXPECT_FALSE(PppDaemon::Quote("pass\nconnect /bin/sh"));
    // The length is given because a plain C string would stop at the zero byte and pass only "a".
    EXPECT_FALSE(PppDaemon::Quote(std::string("a\0b", 3)));
    EXPECT_FALSE(PppDaemon::Quote("tab\there"));
}

TEST(PppDaemonLog, EachKnownLineTellsItsStep) {
    struct Case {
        const char* line;
        PppDaemon::LogEvent::Kind kind;
        const char* address;
    };
    const Case cases[] = {
        {"Connect: ppp0 <--> /dev/ttyUSB0", PppDaemon::LogEvent::kStarted, ""},
        {"PAP authentication succeeded", PppDaemon::LogEvent::kAuthenticated, ""},
        {"CHAP authentication succeeded", PppDaemon::LogEvent::kAuthenticated, ""},
        {"PAP authentication failed", PppDaemon::LogEvent::kAuthFailed, ""},
        {"remote IP address 192.168.55.1", PppDaemon::LogEvent::kConnected, "192.168.55.1"},
        {"remote IP address   10.0.0.1 junk", PppDaemon::LogEvent::kConnected, "10.0.0.1"},
        {"Modem hangup", PppDaemon::LogEvent::kHungUp, ""},
        {"local  IP address 10.64.64.2", PppDaemon::LogEvent::kNone, ""},
        {"", PppDaemon::LogEvent::kNone, ""},
    };
    for (const Case& c : cases) {
        const PppDaemon::LogEvent event = PppDaemon::ParseLogLine(c.line);
        EXPECT_EQ(event.kind, c.kind) << c.line;
        EXPECT_EQ(event.address, c.address) << c.line;
    }
}

// Both 1 and 127, the shell's code for a command it cannot find, come out as a daemon that did not
// start.
TEST(PppDaemonLog, ExitCodesAreDialErrors) {
    EXPECT_EQ(PppDaemon::ErrorOfExit(19), kErrorAuthenticationFailure);
    EXPECT_EQ(PppDaemon::ErrorOfExit(16), kErrorRemoteDisconnection);
    EXPECT_EQ(PppDaemon::ErrorOfExit(10), kErrorPppTimeout);
    EXPECT_EQ(PppDaemon::ErrorOfExit(7), kErrorPortNotAvailable);
    EXPECT_EQ(PppDaemon::ErrorOfExit(1), kErrorPppNotStarted);
    EXPECT_EQ(PppDaemon::ErrorOfExit(127), kErrorPppNotStarted);
}
