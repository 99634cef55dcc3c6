// The dial-up controller over the pseudo-terminal modem and the stand-in pppd: the entry it makes,
// its status texts, dials that work and fail, hang-ups in the middle, and links of other users.
#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/RasController.h"
#include "libs/statuslink/tests/DialSupport.h"
#include "libs/statuslink/tests/SiteFixture.h"
#include "platform/dialup/PhoneBook.h"

#include <set>
#include <thread>

using namespace osprane;
using namespace statuslink_test;
using dialup_testing::ModemPeer;
namespace dialup = plat::dialup;

namespace {

constexpr const char* kConnectedText = "Connect to remote server successfully!\nPlease wait...";
// A bound on a wait for the modem, far beyond any machine's load: only a modem that never sees the
// hang-up reaches it.
constexpr uint32_t kLinkEndMs = 60000;

dialup::Entry ReadEntry() {
    dialup::Entry entry;
    EXPECT_EQ(dialup::GetEntry(CRasController::kEntryName, entry), dialup::kOk);
    return entry;
}

bool Dialled(const dialup_testing::PtyModem& modem, const std::string& number) {
    for (const std::string& command : modem.Commands())
        if (command == "ATDT" + number)
            return true;
    return false;
}

// A dial-up layer whose device listing fails in a chosen way.
class ListingFails : public CRasConnection {
public:
    explicit ListingFails(int count) : m_count(count) {}
    int CountModems() override { return m_count; }
    int ListModems(std::vector<std::string>&) override { return 0; }

private:
    int m_count;
};

} // namespace

TEST_F(DialStation, ACallIsMadeOnTheFirstModemAndHungUp) {
    AddModem({.expectUser = "Guest", .expectPassword = "9157"});
    auto& second = AddModem();
    CRasController controller;
    ASSERT_EQ(controller.Connect("5551234", "Guest", "9157"), 1) << controller.GetStatusText();
    EXPECT_EQ(controller.GetStatusText(), kConnectedText);
    EXPECT_EQ(controller.GetModemNameText(), modems[0]->Device());
    EXPECT_EQ(controller.GetCurrentModemName(), modems[0]->Device());
    EXPECT_EQ(controller.GetFarEndAddress(), "192.168.55.1");
    const dialup::Entry entry = ReadEntry();
    EXPECT_EQ(entry.deviceName, modems[0]->Device());
    EXPECT_EQ(entry.localPhoneNumber, "5551234");
    EXPECT_EQ(entry.netProtocols, dialup::kNetProtocolIp);
    EXPECT_EQ(entry.framingProtocol, dialup::kFramingPpp);
    EXPECT_EQ(entry.options, CRasController::kEntryOptions);
    EXPECT_TRUE(Dialled(*modems[0], "5551234"));
    EXPECT_EQ(second.Dials(), 0);
    EXPECT_EQ(ActiveLinks(), 1u);

    controller.DisConnect();
    EXPECT_EQ(ActiveLinks(), 0u);
}

TEST_F(DialStation, AnEntryWithAnotherNumberIsKeptAndTheCallUsesTheGivenOne) {
    auto& modem = AddModem();
    dialup::Entry entry;
    entry.name = CRasController::kEntryName;
    entry.deviceType = dialup::kDeviceTypeModem;
    entry.deviceName = modem.Device();
    entry.localPhoneNumber = "1111";
    entry.options = 0x10;
    ASSERT_EQ(dialup::SetEntry(entry), dialup::kOk);
    CRasController controller;
    ASSERT_EQ(controller.Connect("2222", "Guest", "9157"), 1);
    EXPECT_TRUE(Dialled(modem, "2222"));
    EXPECT_EQ(ReadEntry().localPhoneNumber, "1111");
    EXPECT_EQ(ReadEntry().options, 0x10u);
    controller.DisConnect();
}

TEST_F(DialStation, AFailedDialKeepsItsFirstErrorAndHangsUp) {
    struct Case {
        const char* name;
        dialup_testing::ModemScript script;
        uint32_t error;
    };
    const Case cases[] = {
        {"busy", {.dialAnswer = "BUSY"}, dialup::kErrorLineBusy},
        {"no answer", {.dialAnswer = "NO ANSWER"}, dialup::kErrorNoAnswer},
        {"wrong password", {.peer = ModemPeer::kDeny}, dialup::kErrorAuthenticationFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case dials through a new modem, whose device need not be the one the entry of the
        // case before names: without an entry the controller makes one for the modem it finds.
        modems.clear();
        ForgetEntries();
        AddModem(c.script);
        CRasController controller;
        EXPECT_EQ(controller.Connect("5551234", "Guest", "9157"), 0);
        EXPECT_EQ(CRasConnection::DialError(), c.error);
        EXPECT_EQ(ActiveLinks(), 0u);
        controller.DisConnect();
    }
}

TEST_F(DialStation, DisConnectWhileTheAccountIsCheckedEndsTheWait) {
    auto& modem = AddModem({.holdLogin = &holdLogin});
    CRasController controller;
    RecorderWindow window;
    int looks = 0;
    bool hungUpWhileVerifying = false;
    // A handler that runs inside the dial's wait, as an owner's would.
    window.hook = [&](UINT message, WPARAM, LPARAM) {
        if (message != WM_USER + 1)
            return;
        if (controller.GetStatusText() == "Verifying the user name and password...") {
            hungUpWhileVerifying = true;
            controller.DisConnect();
        } else if (++looks < 100000)
            PostMessage(window.GetSafeHwnd(), WM_USER + 1, 0, 0);
    };
    PostMessage(window.GetSafeHwnd(), WM_USER + 1, 0, 0);
    EXPECT_EQ(controller.Connect("5551234", "Guest", "9157"), 0);
    EXPECT_TRUE(hungUpWhileVerifying);
    EXPECT_EQ(ActiveLinks(), 0u);
    EXPECT_FALSE(modem.linkUp.IsSet());
}

// A handler that runs inside the dial's wait and ends the attempt: the dial stops, its call is
// hung up and the connect fails, with nothing freed under the dial.
TEST_F(DialStation, AStatusClientDisconnectedDuringItsDialFailsCleanly) {
    auto& modem = AddModem({.holdLogin = &holdLogin});
    RecorderWindow window;
    CClientDizudeController client;
    bool disconnected = false;
    int looks = 0;
    window.hook = [&](UINT message, WPARAM, LPARAM) {
        if (message != WM_USER + 1 || disconnected)
            return;
        if (modem.loginSeen.Wait(20) == plat::kWaitObject0) {
            disconnected = true;
            client.Disconnect();
        } else if (++looks < 1000) {
            PostMessage(window.GetSafeHwnd(), WM_USER + 1, 0, 0);
        }
    };
    PostMessage(window.GetSafeHwnd(), WM_USER + 1, 0, 0);
    EXPECT_EQ(client.ConnectTo("10.9.9.9", 8084, &window, 1, "5551234"), 106);
    EXPECT_TRUE(disconnected);
    EXPECT_FALSE(client.IsConnecting());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(ActiveLinks(), 0u);
    EXPECT_FALSE(modem.linkUp.IsSet());
    EXPECT_EQ(window.Count(WM_SOCKET_CONNECT), 0u);
}

TEST_F(DialStation, ALinkThatAnotherUserHoldsIsLeftAlone) {
    auto& modem = AddModem();
    CRasController holder;
    ASSERT_EQ(holder.Connect("5551234", "Guest", "9157"), 1);
    CRasController other;
    EXPECT_EQ(other.Connect("5559999", "Guest", "9157"), 0);
    EXPECT_EQ(other.GetStatusText(), "V Network is in use by another connection!");
    other.DisConnect(); // hangs up nothing of the holder's
    EXPECT_EQ(ActiveLinks(), 1u);
    EXPECT_EQ(modem.Dials(), 1);

    holder.DisConnect();
    EXPECT_EQ(ActiveLinks(), 0u);
    ASSERT_EQ(other.Connect("5559999", "Guest", "9157"), 1);
    other.DisConnect();
}

TEST_F(DialStation, ALinkLeftOverByAGoneControllerIsHungUpAndTheNextCallDials) {
    auto& modem = AddModem();
    {
        CRasController gone;
        ASSERT_EQ(gone.Connect("5551234", "Guest", "9157"), 1);
        // Deleted without DisConnect: its link stays up.
    }
    EXPECT_EQ(ActiveLinks(), 1u);
    CRasController next;
    EXPECT_EQ(next.Connect("5551234", "Guest", "9157"), 0);
    EXPECT_EQ(ActiveLinks(), 0u);
    // The modem takes commands again once it has seen the line dropped. The next call opens the
    // line again, so it waits for that: a call made before the modem has looked would find it still
    // on the old link.
    ASSERT_EQ(modem.linkEnded.Wait(kLinkEndMs), plat::kWaitObject0);
    EXPECT_EQ(next.Connect("5551234", "Guest", "9157"), 1);
    next.DisConnect();
}

TEST_F(DialStation, TheDialCanRunOnTheControllersThread) {
    AddModem({.remoteAddress = "10.1.2.3"});
    // The thread dials the number of the entry.
    dialup::Entry entry;
    entry.name = CRasController::kEntryName;
    entry.deviceType = dialup::kDeviceTypeModem;
    entry.deviceName = modems[0]->Device();
    entry.localPhoneNumber = "5550000";
    ASSERT_EQ(dialup::SetEntry(entry), dialup::kOk);
    CRasController controller;
    plat::Event done(true, false);
    controller.SetCompletionEvent(&done);
    ASSERT_EQ(controller.CreateDialUpEntry(), 1);
    ASSERT_TRUE(controller.CreateVThread());
    ASSERT_EQ(done.Wait(20000), plat::kWaitObject0);
    EXPECT_EQ(controller.GetThreadResult(), 1);
    EXPECT_TRUE(controller.WaitForEnd(5000));
    EXPECT_EQ(controller.IsRunning(), 0);
    EXPECT_EQ(controller.GetFarEndAddress(), "10.1.2.3");
    EXPECT_TRUE(Dialled(*modems[0], "5550000"));
    controller.DisConnect();
}

// A controller deleted while its own thread waits for a dial that hangs at the login: the wait
// ends at once, the thread signals its completion and the delete returns, long before the dial's
// own limit.
TEST_F(DialStation, DeletingTheControllerEndsTheDialOnItsThread) {
    auto& modem = AddModem({.holdLogin = &holdLogin});
    dialup::Entry entry;
    entry.name = CRasController::kEntryName;
    entry.deviceType = dialup::kDeviceTypeModem;
    entry.deviceName = modem.Device();
    entry.localPhoneNumber = "5550000";
    ASSERT_EQ(dialup::SetEntry(entry), dialup::kOk);
    auto controller = std::make_unique<CRasController>();
    plat::Event done(true, false);
    controller->SetCompletionEvent(&done);
    ASSERT_EQ(controller->CreateDialUpEntry(), 1);
    ASSERT_TRUE(controller->CreateVThread());
    ASSERT_EQ(modem.loginSeen.Wait(kLinkEndMs), plat::kWaitObject0);
    EXPECT_EQ(controller->GetThreadResult(), 0) << "still dialling";

    // The delete returns while the modem still holds the login: the dial it left is still there
    // (a wait that never looks at the stop mark ends only with the dial, which leaves nothing).
    plat::Event deleted(true, false);
    size_t linksLeft = 0;
    std::thread owner([&deleted, &linksLeft, gone = controller.release()] {
        delete gone;
        linksLeft = ActiveLinks();
        deleted.Set();
    });
    const bool ended = deleted.Wait(kLinkEndMs) == plat::kWaitObject0;
    owner.join();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(done.IsSet());
    EXPECT_EQ(linksLeft, 1u);
    // That dial is hung up by the next user of the entry.
    CRasConnection().HangUp(CRasController::kEntryName);
    EXPECT_EQ(ActiveLinks(), 0u);
    holdLogin.Set();
}

TEST_F(DialStation, TheModemSearchAndTheEntryReportTheirFailures) {
    NoModem();
    CRasController controller;
    EXPECT_EQ(controller.GetModemName(), 0);
    EXPECT_EQ(controller.GetStatusText(), "There is no modem installed in your computer!");
    EXPECT_EQ(controller.Connect("5551234", "Guest", "9157"), 0);
    EXPECT_EQ(controller.GetStatusText(), "Fail to Set V Network Entry!");
    EXPECT_EQ(controller.GetCurrentModemName(), "");

    CRasController cannotCount(std::make_unique<ListingFails>(-1));
    EXPECT_EQ(cannotCount.GetModemName(), 0);
    EXPECT_EQ(cannotCount.GetStatusText(), "Fail to get modem count!");
    CRasController cannotList(std::make_unique<ListingFails>(2));
    EXPECT_EQ(cannotList.GetModemName(), 0);
    EXPECT_EQ(cannotList.GetStatusText(), "Fail to get Modem name!");

    // A phone book that cannot be written: the entry's options cannot be set.
    AddModem();
    station.WriteFile("dialup", "a file where the phone book's folder belongs");
    CRasController blocked;
    EXPECT_EQ(blocked.Connect("5551234", "Guest", "9157"), 0);
    EXPECT_EQ(blocked.GetStatusText(), "Fail to Set V Network Entry!");
    EXPECT_EQ(modems.back()->Dials(), 0);
}

TEST(RasConnectionTexts, EveryStateHasItsTextAndOnlyTwoAreFinal) {
    std::set<std::string> texts;
    const uint32_t states[] = {0,  1,  2,  3,  4,      5,      6,      7,      8,      9,
                               10, 11, 12, 13, 14,     15,     16,     17,     18,     19,
                               20, 21, 22, 23, 0x1000, 0x1001, 0x1002, 0x1003, 0x2000, 0x2001};
    for (const uint32_t state : states) {
        std::string text;
        int connected = 0;
        const bool final = CRasConnection::TextOfState(state, text, connected);
        EXPECT_FALSE(text.empty()) << state;
        texts.insert(text);
        EXPECT_EQ(final, state == 0x2000 || state == 0x2001) << state;
        EXPECT_EQ(connected, state == 0x2000 ? 1 : 0) << state;
    }
    EXPECT_EQ(texts.size(), std::size(states));
    std::string text = "kept";
    int connected = 0;
    EXPECT_FALSE(CRasConnection::TextOfState(0x3000, text, connected));
    EXPECT_EQ(text, "kept");
    CRasConnection::TextOfState(13, text, connected);
    EXPECT_EQ(text, "Reauthentication (after callback) is starting. ");
    CRasConnection::TextOfState(0x2001, text, connected);
    EXPECT_EQ(text, "Disconnected");
}

// The station's status client over dial-up: it dials the site and connects to the far end of the
// link (the site's status server, on the loopback here).
struct DialUpClient : SiteFixture {
    ScopedClock clock{1600000000};
    plat::Event unused{true, false};
    std::unique_ptr<dialup_testing::PtyModem> modem;
};

TEST_F(DialUpClient, AStatusClientDialsAndReachesTheSite) {
    modem = std::make_unique<dialup_testing::PtyModem>(dialup_testing::ModemScript{
        .expectUser = "Guest", .expectPassword = "9157", .remoteAddress = "127.0.0.1"});
    plat::Settings::SetString(plat::Hive::LocalMachine, dialup::kSettingsKey, dialup::kModemsValue,
                              modem->Device());
    plat::Settings::SetString(plat::Hive::LocalMachine, dialup::kSettingsKey, dialup::kPppdPathValue,
                              dialup_testing::FakePppdPath());
    RecorderWindow window;
    CClientDizudeController client;
    ASSERT_EQ(client.ConnectTo("10.9.9.9", port, &window, 1, "5551234"), 0);
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
    EXPECT_EQ(window.messages.front().message, WM_SOCKET_CONNECT);
    EXPECT_EQ(window.messages.front().wParam, 0u);
    EXPECT_TRUE(Dialled(*modem, "5551234"));
    EXPECT_EQ(DialStation::ActiveLinks(), 1u);
    client.Disconnect();
    EXPECT_EQ(DialStation::ActiveLinks(), 0u);
}

TEST_F(DialUpClient, TheDialUpAccountComesFromTheSettings) {
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, "DialUpUser", "Operator");
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, "DialUpPassword", "s3cret");
    modem = std::make_unique<dialup_testing::PtyModem>(dialup_testing::ModemScript{
        .expectUser = "Operator", .expectPassword = "s3cret", .remoteAddress = "127.0.0.1"});
    plat::Settings::SetString(plat::Hive::LocalMachine, dialup::kSettingsKey, dialup::kModemsValue,
                              modem->Device());
    plat::Settings::SetString(plat::Hive::LocalMachine, dialup::kSettingsKey, dialup::kPppdPathValue,
                              dialup_testing::FakePppdPath());
    RecorderWindow window;
    CClientDizudeController client;
    ASSERT_EQ(client.ConnectTo("", port, &window, 1, "5551234"), 0);
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
    EXPECT_EQ(modem->LoginUser(), "Operator");
    client.Disconnect();
    const std::string trace = testing_support::TempStation::ReadFile(station.Root() / "Logs" / "VTrace.txt");
    EXPECT_EQ(trace.find("s3cret"), std::string::npos);
}
