// Dialling through the pseudo-terminal modem and the stand-in pppd: every step of a good dial, each
// way a dial fails, hang-ups from either end, and the connections of other programs.
#include "platform/base/Process.h"
#include "platform/dialup/LinkRecord.h"
#include "platform/dialup/PppDaemon.h"
#include "platform/dialup/tests/DialFixture.h"

#include <unistd.h>

#include <algorithm>

using namespace plat::dialup;
using dialup_test::DialFixture;
using dialup_testing::PtyModem;

namespace {

// A failed query is recorded but does not stop the test, which then goes on with a default status.
ConnectionStatus StatusOf(ConnHandle handle) {
    ConnectionStatus status;
    EXPECT_EQ(GetConnectStatus(handle, status), kOk);
    return status;
}

} // namespace

// Holds the login to look at a half-made link, then releases it and follows the link up to its
// hang-up.
TEST_F(DialFixture, AGoodDialPassesEveryStepAndHangsUp) {
    plat::Event holdLogin(true, false);
    UseModem({.expectUser = "Guest",
              .expectPassword = "9157",
              .holdLogin = &holdLogin,
              .remoteAddress = "192.168.55.1"});
    ConnHandle handle = 0;
    ASSERT_EQ(Dial(Params(), reports.Notifier(), handle), kOk);
    // The upper 32 bits of a handle are the process id of the program that dialled: for process
    // 4321, handle >> 32 is 4321.
    EXPECT_EQ(static_cast<int>(handle >> 32), ::getpid());
    // Held at the login: the link is being authenticated.
    ASSERT_EQ(modem->loginSeen.Wait(10000), plat::kWaitObject0);
    EXPECT_EQ(StatusOf(handle).state, kStateAuthenticate);
    std::vector<ActiveConnection> active;
    // A link is listed from before it is up, here while its login is still held.
    ASSERT_EQ(EnumConnections(active), kOk);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].handle, handle);
    EXPECT_EQ(active[0].entryName, "V Network");
    EXPECT_EQ(active[0].holder, 7u);
    EXPECT_TRUE(active[0].holderAlive);
    holdLogin.Set();

    ASSERT_TRUE(reports.WaitFinal());
    // Comparing the whole list checks the order as well, and that no step is missing or reported
    // twice.
    const std::vector<uint32_t> expected{kStateOpenPort,
                                         kStatePortOpened,
                                         kStateConnectDevice,
                                         kStateDeviceConnected,
                                         kStateAllDevicesConnected,
                                         kStateAuthenticate,
                                         kStateAuthenticated,
                                         kStateConnected};
    EXPECT_EQ(reports.States(), expected);
    const ConnectionStatus up = StatusOf(handle);
    EXPECT_EQ(up.state, kStateConnected);
    EXPECT_EQ(up.error, kOk);
    EXPECT_EQ(up.peerAddress, "192.168.55.1");
    EXPECT_EQ(up.deviceName, modem->Device());

    // The modem dialled the given number; the account reached the far end and never the arguments.
    const std::vector<std::string> commands = modem->Commands();
    // Searched for rather than compared by position, since other commands may come before the
    // dial.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "ATDT5551234"), commands.end());
    EXPECT_EQ(modem->LoginUser(), "Guest");
    EXPECT_EQ(modem->LoginPassword(), "9157");
    const std::vector<std::string> args = modem->DaemonArgs();
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args[0], modem->Device());
    // A running process shows its arguments to others through /proc, so the password has to reach
    // the daemon by the options file instead.
    for (const std::string& arg : args)
        EXPECT_EQ(arg.find("9157"), std::string::npos) << arg;
    // The options file with the password is gone once the link is up.
    for (const auto& file : std::filesystem::directory_iterator(RunFolder()))
        EXPECT_NE(file.path().extension(), ".options") << file.path();

    // Hanging up also gives up the handle: the status query and the second hang-up below both find
    // it invalid.
    EXPECT_EQ(HangUp(handle), kOk);
    ConnectionStatus gone;
    EXPECT_EQ(GetConnectStatus(handle, gone), kErrorInvalidHandle);
    ASSERT_EQ(EnumConnections(active), kOk);
    EXPECT_TRUE(active.empty());
    EXPECT_EQ(HangUp(handle), kErrorInvalidHandle);
}

// Dial itself succeeds in each case, and the failure arrives later through the notifier.
TEST_F(DialFixture, EachFailureOfTheDialIsItsError) {
    struct Case {
        const char* name;
        PtyModem::Script script;
        long error;
    };
    const Case cases[] = {
        {"busy", {.dialAnswer = "BUSY"}, kErrorLineBusy},
        {"no carrier", {.dialAnswer = "NO CARRIER"}, kErrorNoCarrier},
        {"no dial tone", {.dialAnswer = "NO DIALTONE"}, kErrorNoDialTone},
        {"no answer", {.dialAnswer = "NO ANSWER"}, kErrorNoAnswer},
        {"modem error", {.dialAnswer = "ERROR"}, kErrorHardwareFailure},
        {"silent modem", {.answerAt = false}, kErrorHardwareFailure},
        {"account refused", {.peer = PtyModem::Peer::kDeny}, kErrorAuthenticationFailure},
        {"wrong password", {.expectUser = "Guest", .expectPassword = "other"}, kErrorAuthenticationFailure},
        {"no negotiation", {.peer = PtyModem::Peer::kNoReply}, kErrorPppTimeout},
        {"far end hangs up", {.peer = PtyModem::Peer::kHangUp}, kErrorRemoteDisconnection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, because the final event and the last error of the case before would
        // otherwise still be there.
        dialup_test::Reports caseReports;
        UseModem(c.script);
        ConnHandle handle = 0;
        ASSERT_EQ(Dial(Params(), caseReports.Notifier(), handle), kOk);
        ASSERT_TRUE(caseReports.WaitFinal());
        EXPECT_EQ(caseReports.LastError(), static_cast<uint32_t>(c.error));
        // The error can also be read from the handle after the report, until the handle is hung
        // up.
        EXPECT_EQ(StatusOf(handle).error, c.error);
        EXPECT_EQ(HangUp(handle), kOk);
    }
}

// Bad parameters are refused by the return value of Dial, with no report and no work on the modem.
TEST_F(DialFixture, ADialThatCannotStartSaysSoAtOnce) {
    UseModem();
    // Starts at a value other than 0, so the check below proves that a refused dial clears it.
    ConnHandle handle = 99;
    DialParams params = Params();
    params.entryName = "No Such Entry";
    EXPECT_EQ(Dial(params, reports.Notifier(), handle), kErrorCannotFindEntry);
    EXPECT_EQ(handle, 0u);
    // The number becomes part of the ATDT line, where the text after the digits could act as a
    // further modem command.
    EXPECT_EQ(Dial(Params("123;ATZ"), reports.Notifier(), handle), kErrorInvalidParameter);
    params = Params();
    // A line break could end the password's line in the options file and start another option;
    // pppd's "connect" option runs a command.
    params.password = "9157\nconnect /bin/sh";
    EXPECT_EQ(Dial(params, reports.Notifier(), handle), kErrorInvalidParameter);
    EXPECT_TRUE(reports.All().empty());
    EXPECT_EQ(modem->Dials(), 0);
}

// Unlike bad parameters, a missing daemon or modem does not make Dial fail: it returns kOk and the
// error comes by report.
TEST_F(DialFixture, MissingPieces) {
    UseModem();
    // No PPP daemon where the settings say.
    plat::Settings::SetString(plat::Hive::LocalMachine, kSettingsKey, kPppdPathValue,
                              (station.Root() / "no-pppd").string());
    ConnHandle handle = 0;
    ASSERT_EQ(Dial(Params(), reports.Notifier(), handle), kOk);
    ASSERT_TRUE(reports.WaitFinal());
    EXPECT_EQ(reports.LastError(), static_cast<uint32_t>(kErrorPppNotStarted));
    HangUp(handle);

    // An entry whose modem is gone.
    Entry entry;
    ASSERT_EQ(GetEntry("V Network", entry), kOk);
    // A path in the station's own folder where no device exists.
    entry.deviceName = (station.Root() / "ttyGone").string();
    ASSERT_EQ(SetEntry(entry), kOk);
    dialup_test::Reports gone;
    ASSERT_EQ(Dial(Params(), gone.Notifier(), handle), kOk);
    ASSERT_TRUE(gone.WaitFinal());
    EXPECT_EQ(gone.LastError(), static_cast<uint32_t>(kErrorDeviceDoesNotExist));
    // Only the attempt to open the port is reported, never kStatePortOpened.
    EXPECT_EQ(gone.States(), std::vector<uint32_t>{kStateOpenPort});
    HangUp(handle);
}

// The second dial is accepted and then fails by report, while the first link stays up and the
// modem sees a single ATDT.
TEST_F(DialFixture, AModemInUseIsNotDialledTwice) {
    UseModem();
    ConnHandle first = 0, second = 0;
    ASSERT_EQ(Dial(Params(), reports.Notifier(), first), kOk);
    ASSERT_TRUE(reports.WaitFinal());
    ASSERT_EQ(StatusOf(first).state, kStateConnected);
    // A separate recorder, since the fixture's one already holds the final report of the first
    // dial.
    dialup_test::Reports other;
    ASSERT_EQ(Dial(Params(), other.Notifier(), second), kOk);
    ASSERT_TRUE(other.WaitFinal());
    EXPECT_EQ(other.LastError(), static_cast<uint32_t>(kErrorPortNotAvailable));
    EXPECT_EQ(StatusOf(first).state, kStateConnected);
    EXPECT_EQ(modem->Dials(), 1);
    HangUp(second);
    HangUp(first);
}

// The gate keeps the modem from answering, so the hang-up meets a dial that is still waiting for
// its result.
TEST_F(DialFixture, HangingUpInTheMiddleOfADialEndsItWithoutAReport) {
    plat::Event holdDial(true, false);
    UseModem({.holdDial = &holdDial});
    ConnHandle handle = 0;
    ASSERT_EQ(Dial(Params(), reports.Notifier(), handle), kOk);
    ASSERT_EQ(modem->dialed.Wait(10000), plat::kWaitObject0);
    EXPECT_EQ(StatusOf(handle).state, kStateConnectDevice);
    EXPECT_EQ(HangUp(handle), kOk);
    // The three steps up to the hold are the whole list: a hang-up from this side adds neither
    // kStateDisconnected nor an error.
    const std::vector<uint32_t> expected{kStateOpenPort, kStatePortOpened, kStateConnectDevice};
    EXPECT_EQ(reports.States(), expected);
    EXPECT_EQ(reports.LastError(), 0u);
    // The modem belongs to the fixture and would outlive the local holdDial, which its thread may
    // still be waiting on.
    modem.reset(); // before its gate goes
}

TEST_F(DialFixture, TheFarEndHangingUpEndsTheLink) {
    UseModem();
    ConnHandle handle = 0;
    ASSERT_EQ(Dial(Params(), reports.Notifier(), handle), kOk);
    ASSERT_TRUE(reports.WaitFinal());
    ASSERT_EQ(StatusOf(handle).state, kStateConnected);
    // Must come before the hang-up: the event is still set from the connect, and a reset
    // afterwards could wipe out the disconnect report.
    reports.Rearm();
    modem->HangUpLink();
    ASSERT_TRUE(reports.WaitFinal());
    EXPECT_EQ(reports.States().back(), kStateDisconnected);
    EXPECT_EQ(StatusOf(handle).state, kStateDisconnected);
    std::vector<ActiveConnection> active;
    EnumConnections(active);
    EXPECT_TRUE(active.empty());
    // A link ended by the far end leaves the list, but its handle stays valid until it is hung up
    // here.
    EXPECT_EQ(HangUp(handle), kOk);
}

// Two sleeping children play the owner and the daemon, so either can be ended on its own and the
// effect on the list seen.
TEST_F(DialFixture, ConnectionsOfOtherProgramsAreListedAndCanBeEnded) {
    // Another program of the station (a child here) holds a link carried by a daemon (another child).
    const int owner = plat::LaunchProcess("/bin/sleep", {"30"});
    const int daemon = plat::LaunchProcess("/bin/sleep", {"30"});
    ASSERT_GT(owner, 0);
    ASSERT_GT(daemon, 0);
    LinkRecord record;
    record.ownerPid = owner;
    record.number = 1;
    // Process ids are used again by the system; the start time tells this process from a later one
    // with the same id.
    record.ownerStart = PppDaemon::ProcessStartTime(owner);
    record.entryName = "V Network";
    record.deviceName = "/dev/ttyUSB0";
    record.holder = 42;
    record.daemonPid = daemon;
    record.daemonStart = PppDaemon::ProcessStartTime(daemon);
    ASSERT_TRUE(record.Save());
    // And a record left by a program that is gone with its daemon.
    LinkRecord stale = record;
    // Both ids are just under 2^31, far above the highest id Linux gives out, so no such process
    // can exist.
    stale.ownerPid = 0x7FFFFFF0;
    stale.daemonPid = 0x7FFFFFF1;
    ASSERT_TRUE(stale.Save());

    std::vector<ActiveConnection> active;
    // Listing also tidies up: the stale record is skipped and its file removed, while the live one
    // is kept.
    ASSERT_EQ(EnumConnections(active), kOk);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].holderPid, owner);
    EXPECT_EQ(active[0].holder, 42u);
    EXPECT_TRUE(active[0].holderAlive);
    EXPECT_FALSE(std::filesystem::exists(stale.Path()));

    // With its program gone the link is left over.
    ::kill(owner, SIGKILL);
    // Reaps the child; until then a killed process stays in the process table as a zombie.
    plat::WaitProcess(owner, 5000);
    ASSERT_EQ(EnumConnections(active), kOk);
    // The daemon still runs, so the link stays listed though its owner is gone.
    ASSERT_EQ(active.size(), 1u);
    EXPECT_FALSE(active[0].holderAlive);

    // The handle comes from the list and not from a Dial in this program, and still ends the link.
    EXPECT_EQ(HangUp(active[0].handle), kOk);
    // The daemon would sleep for 30 seconds, so an exit within 5 shows that the hang-up ended it.
    EXPECT_TRUE(plat::WaitProcess(daemon, 5000).has_value());
    EXPECT_FALSE(std::filesystem::exists(record.Path()));
    EXPECT_EQ(HangUp(active[0].handle), kErrorInvalidHandle);
}
