// The site's emergency sender against stations that listen byte by byte, the station's listener on
// the loopback, and stations reached by dial-up through the pseudo-terminal modem.
#include "libs/statuslink/EmergencyListManager.h"
#include "libs/statuslink/EmergencyListener.h"
#include "libs/statuslink/EmergencyManager.h"
#include "libs/statuslink/EmergencySettings.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/tests/DialSupport.h"
#include "libs/statuslink/tests/EmergencySupport.h"
#include "testing/NoticeRecorder.h"

#include <memory>

using namespace osprane;
using namespace statuslink_test;

namespace {

// The site IDs pushed on a connection up to its EMG_CLOSE; "" marks a missing close.
std::vector<std::string> ReadPushes(PushingSite& station) {
    // ReadRecords also answers each valid push with EMG_ACCEPTED, so this call plays the station's
    // part and is not a passive read. It ends at EMG_CLOSE, when no further packet comes, or after
    // 100 packets.
    const Pushes pushes = ReadRecords(station);
    std::vector<std::string> ids;
    // A packet that is no push, or whose body has the wrong size, becomes "?", so it keeps its
    // place in the order and spoils any comparison with the expected IDs.
    for (const std::optional<CEmergencyInfo>& record : pushes.records)
        ids.push_back(!record ? "?" : ReadField(record->szSiteID));
    // The marker goes last, so a test that compares the whole list also checks the close: one push
    // without a close gives {"S02", ""}, which differs from {"S02"}.
    if (!pushes.closed)
        ids.push_back("");
    return ids;
}

// Members are destroyed in reverse order, so the manager goes first, while the notice recorder,
// the clock and the station are still there.
struct SenderFixture : ::testing::Test {
    testing_support::TempStation station;
    ScopedClock clock{1700000000};
    testing_support::NoticeRecorder notices;
    CEmergencyManager manager;

    // Each slot has its own retry timer, numbered from kTimerRetryFirst: slot 1 uses
    // kTimerRetryFirst + 1. The wait handles messages, which a connection attempt needs in order
    // to finish.
    bool RetryArmed(int slot) {
        return PumpUntil(
            [&] { return IsTimerSet(manager.GetSafeHwnd(), CEmergencyManager::kTimerRetryFirst + slot); });
    }
};

} // namespace

TEST_F(SenderFixture, APushReachesTheListenerAndTheAlarmList) {
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencyBindAddressValue,
                              "127.0.0.1");
    FakeList list;
    CEmergencyListManager listManager;
    RecorderWindow owner;
    CEmergencyListener listener;
    listManager.SetListCtrl(&list);
    listener.SetListManager(&listManager);
    listener.SetNotifyHWnd(&owner);
    listener.SetLogMaxSize(50);
    listener.SetListedSites([] { return std::vector<ListedSite>{{"127.0.0.1", "S07"}}; });
    // Port 0 leaves the choice of a free port to the system, so the station can be added only
    // after this, with the number from GetPort.
    ASSERT_EQ(listener.Create(0), 0);

    // The third argument is 0 for a station reached by its address. The dial-up tests pass 1, with
    // an empty address and the number to call as the last argument.
    manager.AddCenter("127.0.0.1", listener.GetPort(), 0, "");
    const CEmergencyInfo record = Alarm(5, "S07", 2);
    ASSERT_EQ(manager.Push(&record), 0);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_EMERGENCY_NEW) == 1; }));
    ASSERT_EQ(listener.GetEmergencyLog().size(), 1u);
    // The whole structure is compared, including the unused ends of its text fields. That works
    // because Alarm zeroes the record before filling it in.
    EXPECT_EQ(std::memcmp(&listener.GetEmergencyLog()[0].record, &record, sizeof record), 0);
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].texts[1], "S07");
    EXPECT_EQ(list.rows[0].image, CEmergencyListManager::kImageMotion);
    // The site ends the connection and the station lets it go.
    EXPECT_TRUE(
        PumpUntil([&] { return listener.GetConnectNum() == 0 && !manager.GetClient(0).IsConnected(); }));
    EXPECT_EQ(manager.GetQueueCount(0), 0);
    EXPECT_TRUE(notices.Notices().empty());
    EXPECT_EQ(manager.Push(nullptr), 108);
}

TEST_F(SenderFixture, AStationThatIsDownIsTriedAgainAndThenReported) {
    uint16_t port;
    {
        RawStation gone; // a port that nobody listens on any more
        // The number is copied out here because the listener is gone at the end of the block.
        port = gone.Port();
    }
    manager.AddCenter("127.0.0.1", port, 0, "");
    const CEmergencyInfo record = Alarm(1, "S01");
    ASSERT_EQ(manager.Push(&record), 0);
    // There is one wait fewer than there are attempts. With 3 attempts the timer would be armed
    // after the first and second failures, and the third failure would bring the report.
    for (int attempt = 1; attempt < CEmergencyManager::kMaxAttempts; ++attempt) {
        ASSERT_TRUE(RetryArmed(0)) << attempt;
        EXPECT_EQ(manager.GetQueueCount(0), 1) << "kept for the next attempt";
        AdvanceManualTimers(CEmergencyManager::kRetryDelayMs);
    }
    ASSERT_TRUE(PumpUntil([&] { return !notices.Errors().empty(); }));
    EXPECT_EQ(notices.Errors()[0], "1 alarm record(s) for the station at 127.0.0.1:" + std::to_string(port) +
                                       " could not be delivered (the connection was refused or timed out).");
    // After the last attempt the record is dropped and no timer is left running, so the station is
    // not tried again for this alarm.
    EXPECT_EQ(manager.GetQueueCount(0), 0);
    EXPECT_FALSE(IsTimerSet(manager.GetSafeHwnd(), CEmergencyManager::kTimerRetryFirst));
}

TEST_F(SenderFixture, AStationBackBeforeTheLastAttemptGetsEverythingNewestFirst) {
    uint16_t port;
    {
        RawStation gone;
        port = gone.Port();
    }
    manager.AddCenter("127.0.0.1", port, 0, "");
    for (const char* id : {"A", "B", "C"}) {
        const CEmergencyInfo record = Alarm(1, id);
        manager.Push(&record);
    }
    ASSERT_TRUE(RetryArmed(0));
    // The failed attempt took nothing out of the queue, and alarms pushed while it was under way
    // joined the same queue.
    EXPECT_EQ(manager.GetQueueCount(0), 3);
    // The station must be listening again before the timer is advanced, or the second attempt
    // would fail as well.
    plat::net::TcpListener back;
    ASSERT_EQ(back.Listen("127.0.0.1", port), plat::net::kNetOk);
    AdvanceManualTimers(CEmergencyManager::kRetryDelayMs);
    plat::net::TcpSocket socket;
    ASSERT_EQ(back.Accept(socket, 5000), plat::net::kNetOk);
    PushingSite stationEnd;
    stationEnd.Socket() = std::move(socket);
    EXPECT_EQ(ReadPushes(stationEnd), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_TRUE(notices.Notices().empty());
}

TEST_F(SenderFixture, AlarmsDuringAnOpenConnectionFollowTheRecordBeingSent) {
    RawStation center;
    manager.AddCenter("127.0.0.1", center.Port(), 0, "");
    const CEmergencyInfo first = Alarm(1, "A");
    manager.Push(&first);
    auto stationEnd = center.Accept();
    ASSERT_TRUE(stationEnd);
    // The count falls to 0 although the station has read and answered nothing yet: a record leaves
    // the queue when its sending begins, not when it is accepted.
    ASSERT_TRUE(PumpUntil([&] { return manager.GetQueueCount(0) == 0; })) << "the first is on its way";
    // Three more while the first is on its way.
    for (const char* id : {"B", "C", "D"}) {
        const CEmergencyInfo record = Alarm(1, id);
        manager.Push(&record);
    }
    const std::vector<std::string> ids = ReadPushes(*stationEnd);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0], "A");
    // "A" had already left the queue and keeps its lead. The three that waited behind it go newest
    // first, so B, C, D arrive as D, C, B.
    EXPECT_EQ((std::vector<std::string>{ids[1], ids[2], ids[3]}), (std::vector<std::string>{"D", "C", "B"}));
}

TEST_F(SenderFixture, TwoStationsEachGetOnePushAndAClose) {
    RawStation first, second;
    manager.AddCenter("127.0.0.1", first.Port(), 0, "");
    manager.AddCenter("127.0.0.1", second.Port(), 0, "");
    manager.AddCenter("127.0.0.1", 1, 0, ""); // a third has no slot
    const CEmergencyInfo record = Alarm(2, "S02");
    manager.Push(&record);
    // Both connections are accepted before either is read, so neither station waits for the other
    // to finish, unlike stations that share a dial-up line.
    auto a = first.Accept();
    auto b = second.Accept();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(ReadPushes(*a), std::vector<std::string>{"S02"});
    EXPECT_EQ(ReadPushes(*b), std::vector<std::string>{"S02"});
}

TEST_F(SenderFixture, AShortAddressIsNoStation) {
    RawStation center;
    manager.AddCenter("10", center.Port(), 0, "");
    manager.AddCenter("127.0.0.1", center.Port(), 0, "");
    const CEmergencyInfo record = Alarm(1, "S01");
    manager.Push(&record);
    // The short address still takes up slot 0, which puts the usable station in slot 1. The push
    // queues nothing for slot 0.
    EXPECT_EQ(manager.GetQueueCount(0), 0);
    EXPECT_EQ(manager.ConnectCenter(0), 100);
    // Slot 2 lies past the two slots and gives the same 100 as the unusable entry in slot 0.
    EXPECT_EQ(manager.ConnectCenter(2), 100);
    auto only = center.Accept();
    ASSERT_TRUE(only);
    EXPECT_EQ(ReadPushes(*only), std::vector<std::string>{"S01"});
    // Success here means that nothing arrives, so the whole wait is spent each time; it is kept
    // short for that reason.
    EXPECT_FALSE(center.Accept(300)) << "one connection only";
}

TEST_F(SenderFixture, AFullQueueTakesNoMoreAndSaysSoOnce) {
    RawStation first, second;
    manager.AddCenter("127.0.0.1", first.Port(), 0, "");
    // No messages are handled meanwhile: the connection stays in the making and the queue fills.
    for (int i = 0; i < CEmergencyManager::kQueueSize + 2; ++i) {
        // With room for 40, R0 to R39 are queued and R40 and R41 are turned away.
        const CEmergencyInfo record = Alarm(1, ("R" + std::to_string(i)).c_str());
        manager.Push(&record);
    }
    EXPECT_EQ(manager.GetQueueCount(0), CEmergencyManager::kQueueSize);
    // Two records were refused, yet there is a single warning.
    ASSERT_EQ(notices.Notices().size(), 1u);
    EXPECT_EQ(notices.Notices()[0].kind, plat::NoticeKind::Warning);
    // The other station still gets the next alarm.
    manager.AddCenter("127.0.0.1", second.Port(), 0, "");
    const CEmergencyInfo last = Alarm(1, "LAST");
    manager.Push(&last);
    // "LAST" is refused for the full first station but queued for the second: each station has a
    // queue of its own.
    EXPECT_EQ(manager.GetQueueCount(0), CEmergencyManager::kQueueSize);
    EXPECT_EQ(manager.GetQueueCount(1), 1);
    auto b = second.Accept();
    ASSERT_TRUE(b);
    EXPECT_EQ(ReadPushes(*b), std::vector<std::string>{"LAST"});
    auto a = first.Accept();
    ASSERT_TRUE(a);
    const std::vector<std::string> ids = ReadPushes(*a);
    ASSERT_EQ(ids.size(), 40u);
    // The newest record that found room leads. A full queue refuses the new alarm and does not
    // push out an old one, so R40, R41 and "LAST" never reach this station.
    EXPECT_EQ(ids.front(), "R39");
    EXPECT_EQ(ids.back(), "R0");
}

namespace {

struct DialSender : DialStation {
    testing_support::NoticeRecorder notices;
    CEmergencyManager manager;
    RawStation first, second;
};

} // namespace

TEST_F(DialSender, TwoStationsAreCalledOneAfterTheOther) {
    auto& modem = AddModem({.remoteAddress = "127.0.0.1"});
    manager.AddCenter("", first.Port(), 1, "5550001");
    manager.AddCenter("", second.Port(), 1, "5550002");
    const CEmergencyInfo record = Alarm(2, "S02");
    ASSERT_EQ(manager.Push(&record), 0);
    // No messages are pumped between Push and this check, so the first call is dialled inside Push
    // itself.
    EXPECT_EQ(modem.Dials(), 1) << "one line: the second station waits";
    auto a = first.Accept();
    ASSERT_TRUE(a);
    EXPECT_EQ(ReadPushes(*a), std::vector<std::string>{"S02"});
    // GetNextStation gives the slot to be called when the timer fires, and -1 once no station is
    // left to call.
    ASSERT_TRUE(PumpUntil([&] { return manager.GetNextStation() == 1; }));
    EXPECT_EQ(ActiveLinks(), 1u) << "the first call is up until the timer";

    AdvanceManualTimers(CEmergencyManager::kNextStationMs);
    EXPECT_EQ(modem.Dials(), 2);
    auto b = second.Accept();
    ASSERT_TRUE(b);
    EXPECT_EQ(ReadPushes(*b), std::vector<std::string>{"S02"});
    ASSERT_TRUE(PumpUntil([&] { return manager.GetNextStation() == -1; }));
    b->Close(); // as the station does on EMG_CLOSE
    ASSERT_TRUE(PumpUntil([&] { return !manager.GetClient(1).IsConnected(); }));
    EXPECT_EQ(ActiveLinks(), 1u) << "the call stays up until the client is next closed";
    const std::vector<std::string> commands = modem.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "ATDT5550001"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "ATDT5550002"), commands.end());

    // The next alarm: the idle call to the second station is hung up before the first is called.
    const CEmergencyInfo next = Alarm(1, "S03");
    // This third dial can succeed only if the idle call has released the single line.
    ASSERT_EQ(manager.Push(&next), 0);
    EXPECT_EQ(modem.Dials(), 3);
    auto again = first.Accept();
    ASSERT_TRUE(again);
    EXPECT_EQ(ReadPushes(*again), std::vector<std::string>{"S03"});
    EXPECT_TRUE(notices.Notices().empty());
}

TEST_F(DialSender, AStationThatCannotBeDialledIsSkippedForTheOther) {
    auto& modem = AddModem({.remoteAddress = "127.0.0.1"});
    manager.AddCenter("", first.Port(), 1, "555;ATH");
    manager.AddCenter("", second.Port(), 1, "5550002");
    const CEmergencyInfo record = Alarm(2, "S02");
    ASSERT_EQ(manager.Push(&record), 0);
    // Only the second station's call is counted. It is dialled within the same Push, without
    // waiting for the next-station timer, because the first never occupied the line.
    EXPECT_EQ(modem.Dials(), 1);
    auto b = second.Accept();
    ASSERT_TRUE(b);
    EXPECT_EQ(ReadPushes(*b), std::vector<std::string>{"S02"});
    // The skipped station is treated like one that is down: its record stays queued and its own
    // retry timer is armed.
    EXPECT_EQ(manager.GetQueueCount(0), 1) << "kept for another attempt";
    EXPECT_TRUE(IsTimerSet(manager.GetSafeHwnd(), CEmergencyManager::kTimerRetryFirst));
}

// A handler that runs inside the dial's wait closes the client: the dial stops and its call is
// hung up, the connect fails, and nothing is freed under the dial.
TEST_F(DialSender, AClientClosedDuringItsDialFailsCleanly) {
    // The login is held back, which keeps Connect inside its dial long enough for the handler to
    // run.
    auto& modem = AddModem({.holdLogin = &holdLogin, .remoteAddress = "127.0.0.1"});
    RecorderWindow window;
    CEmergencyClient client;
    bool closed = false;
    int looks = 0;
    window.hook = [&](UINT message, WPARAM, LPARAM) {
        if (message != WM_USER + 1 || closed)
            return;
        // The client is closed only once the modem has seen the login, so the call is truly in
        // progress. Until then the message posts itself again, at most 999 times, so a dial that
        // never gets there cannot loop forever.
        if (modem.loginSeen.Wait(20) == plat::kWaitObject0) {
            closed = true;
            client.Close();
        } else if (++looks < 1000) {
            PostMessage(window.GetSafeHwnd(), WM_USER + 1, 0, 0);
        }
    };
    // Posted before Connect, which does not return until the dial is over; the dial's own wait
    // delivers the message.
    PostMessage(window.GetSafeHwnd(), WM_USER + 1, 0, 0);
    EXPECT_EQ(client.Connect("", first.Port(), window.GetSafeHwnd(), 1, "5550001"), 106);
    // Shows that the handler did run, so the 106 is not from a dial that failed before Close was
    // called.
    EXPECT_TRUE(closed);
    EXPECT_FALSE(client.HoldsCall());
    EXPECT_EQ(client.IsConnecting(), 0);
    EXPECT_EQ(ActiveLinks(), 0u);
    EXPECT_FALSE(modem.linkUp.IsSet());
}
