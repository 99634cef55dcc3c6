// The station's emergency listener and alarm list against sites that push byte by byte.
#include "libs/statuslink/EmergencyListManager.h"
#include "libs/statuslink/EmergencyListener.h"
#include "libs/statuslink/EmergencySettings.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/VTrace.h"
#include "libs/statuslink/tests/EmergencySupport.h"
#include "libs/statuslink/tests/TestSupport.h"
#include "platform/base/LineFold.h"
#include "platform/base/Settings.h"
#include "platform/net/TcpSocket.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace osprane;
using namespace statuslink_test;

namespace {

// Lets sites on the loopback address push alarm records to a real listener and follows each one
// through the answer sent back, the log, the list rows and the message to the owner. The listener
// decides whom to hear from two sources that the tests change as they go: the owner's site list
// and the addresses named in the settings. Manual timers drive the idle limits, and connections
// are served only while messages are pumped, so the tests wait by pumping. The later fixture
// switches to the other edition, where a video loss updates a check list instead of adding rows.
struct ListenerFixture : ::testing::Test {
    testing_support::TempStation station;
    ScopedTimeZone zone{"UTC"};
    ScopedClock clock{1700000000};
    FakeList list;
    CEmergencyListManager manager;
    RecorderWindow owner;
    CEmergencyListener listener;
    std::array<std::string, 3> captions{"Site", "Event", "Time"};
    uint16_t port = 0;
    std::vector<ListedSite> listed{{"127.0.0.1", "S01"}}; // the owner's site list

    void SetUp() override {
        plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencyBindAddressValue,
                                  "127.0.0.1");
        // The tests' sites push under many IDs from the one loopback address, which the settings
        // name so that it speaks for the IDs no listed site holds.
        plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencySitesValue,
                                  "127.0.0.1");
        // The control has to be set before the columns; without one, SetDefaultColumn returns 109.
        ASSERT_EQ(manager.SetListCtrl(&list), 0);
        ASSERT_EQ(manager.SetDefaultColumn(&captions), 0);
        // The owner's own status line is the bottom row.
        manager.InsertItem(16, "status", "", "", -1);
        listener.SetListManager(&manager);
        listener.SetNotifyHWnd(&owner);
        listener.SetLogMaxSize(100);
        // The function reads the member each time it is called, so a test changes who is listed
        // just by assigning to it.
        listener.SetListedSites([this] { return listed; });
        // Port 0 lets the system pick a free port, which GetPort then tells the sites.
        ASSERT_EQ(listener.Create(0), 0);
        port = listener.GetPort();
        ASSERT_NE(port, 0);
    }
    std::unique_ptr<PushingSite> Site() {
        auto site = std::make_unique<PushingSite>();
        // An EXPECT, because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(site->Connect(port));
        return site;
    }
    bool Connections(int count) {
        // The count changes only as the listener handles its messages, so it has to be polled
        // while pumping.
        return PumpUntil([&] { return listener.GetConnectNum() == count; });
    }
};

} // namespace

TEST_F(ListenerFixture, APushIsLoggedListedAndAccepted) {
    auto site = Site();
    // Kind 1 with number 3 becomes the text "Sensor On #3.". The time is 123 seconds after
    // 1700000000, which is 22:13:20 UTC, hence 22:15:23 in the row; the fixture's UTC zone keeps
    // that text the same on any machine.
    ASSERT_TRUE(site->Push(Alarm(1, "S01", 3, 1700000123)));
    EXPECT_EQ(site->Answer(), EMG_ACCEPTED);
    ASSERT_EQ(listener.GetEmergencyLog().size(), 1u);
    EXPECT_EQ(listener.GetEmergencyLog()[0].sender, "127.0.0.1");
    ASSERT_EQ(list.rows.size(), 2u);
    const Row& row = list.rows[0];
    EXPECT_EQ(row.image, CEmergencyListManager::kImageSensor);
    EXPECT_EQ(row.texts[1], "S01");
    EXPECT_EQ(row.texts[2], "Sensor On #3.");
    EXPECT_EQ(row.texts[3], "2023/11/14 - 22:15:23");
    // The row carries the index of its log entry, by which a selected row leads back to its alarm.
    EXPECT_EQ(row.data, 0);
    EXPECT_EQ(list.hot, 0);
    EXPECT_EQ(owner.Count(WM_EMERGENCY_NEW), 1u);

    ASSERT_TRUE(site->Send(EMG_CLOSE));
    EXPECT_TRUE(site->WaitClosed());
    EXPECT_TRUE(Connections(0));
}

TEST_F(ListenerFixture, TheListIsLaidOutAndItsCallsNeedAControl) {
    // The first column has no caption, so the three captions given start at column 1, as the row
    // texts do.
    ASSERT_EQ(list.columns.size(), 4u);
    EXPECT_EQ(list.columns[0], (std::pair<std::string, int>{"", 32}));
    EXPECT_EQ(list.columns[1], (std::pair<std::string, int>{"Site", 120}));
    EXPECT_EQ(list.columns[2], (std::pair<std::string, int>{"Event", 200}));
    EXPECT_EQ(list.columns[3], (std::pair<std::string, int>{"Time", 130}));
    EXPECT_EQ(list.style & 0x108u, 0x108u);
    EXPECT_EQ(list.extendedStyle, 0x120u);
    EXPECT_EQ(list.background, 0xDEDEDEu);
    EXPECT_EQ(list.textBackground, 0xC8C8C8u);
    // Row 0 is selected, but it is the status row, inserted with data -1, and that data is what
    // comes back.
    list.selected = 0;
    EXPECT_EQ(manager.GetSelectedItemIdx(), -1) << "the owner's status row";

    // Without a control, the calls that lay out or insert return 109, the queries return -1 or
    // null, and the removals count as done with 0.
    CEmergencyListManager bare;
    EXPECT_EQ(bare.SetListCtrl(nullptr), 109);
    FakeList notAList;
    // A window that is no list control is turned down with 200 and not kept, so the next calls
    // still find none.
    notAList.isList = false;
    EXPECT_EQ(bare.SetListCtrl(&notAList), 200);
    EXPECT_EQ(bare.SetDefaultColumn(&captions), 109);
    EXPECT_EQ(bare.InsertItem(1, "a", "b", "c", 0), 109);
    EXPECT_EQ(bare.GetSelectedItemIdx(), -1);
    EXPECT_EQ(bare.GetItemCount(), -1);
    EXPECT_EQ(bare.RemoveAllItems(), 0);
    EXPECT_EQ(bare.RemoveAt(0), 0);
    EXPECT_EQ(bare.GetSelectedSiteInfo(), nullptr);
    EXPECT_EQ(CEmergencyListManager::ImageOf(5), 0);
    // The kinds do not map to images in step: 5 gives image 0, 17 gives 4, and 9 has none.
    EXPECT_EQ(CEmergencyListManager::ImageOf(17), 4);
    EXPECT_EQ(CEmergencyListManager::ImageOf(9), -1);
}

TEST_F(ListenerFixture, AFullLogOverwritesInARing) {
    // With room for three, S1 to S3 fill the places 0 to 2, then S4 overwrites place 0 and S5
    // place 1. The log therefore reads S4, S5, S3: log order is not age order once the ring has
    // wrapped.
    listener.SetLogMaxSize(3);
    auto site = Site();
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(site->Push(Alarm(5, ("S" + std::to_string(i)).c_str())));
        ASSERT_EQ(site->Answer(), EMG_ACCEPTED);
    }
    const CEmergencyLog& log = listener.GetEmergencyLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(osprane::ReadField(log[0].record.szSiteID), "S4");
    EXPECT_EQ(osprane::ReadField(log[1].record.szSiteID), "S5");
    EXPECT_EQ(osprane::ReadField(log[2].record.szSiteID), "S3");
    // Three alarm rows and the status row; the newest on top with its log index.
    ASSERT_EQ(list.rows.size(), 4u);
    // Rows stay in order of arrival although the log does not, so each row needs its own log
    // index: S5 on top points to 1, S4 to 0. The rows of the overwritten S1 and S2 are gone, as
    // their index would now lead to another alarm.
    EXPECT_EQ(list.rows[0].texts[1], "S5");
    EXPECT_EQ(list.rows[0].data, 1);
    EXPECT_EQ(list.rows[1].texts[1], "S4");
    EXPECT_EQ(list.rows[1].data, 0);
    EXPECT_EQ(list.rows[2].texts[1], "S3");
    EXPECT_EQ(list.rows[3].texts[1], "status");

    // Sizes of 0 and 5000 both end as 1024.
    listener.SetLogMaxSize(0);
    EXPECT_EQ(listener.GetLogMaxSize(), 1024);
    listener.SetLogMaxSize(5000);
    EXPECT_EQ(listener.GetLogMaxSize(), 1024);
}

TEST_F(ListenerFixture, BodiesThatAreNotOneRecordAreRefusedUnread) {
    auto site = Site();
    const CEmergencyInfo record = Alarm(1, "S01");
    // Only the first 100 bytes of the record are sent; the body further down is 16 bytes too long
    // instead. Both are answered, so a refusal by size does not cost the site its connection.
    ASSERT_TRUE(site->Send(EMG_PUSH, &record, 100));
    EXPECT_EQ(site->Answer(), EMG_REFUSED);
    std::vector<uint8_t> longer(sizeof record + 16, 0);
    std::memcpy(longer.data(), &record, sizeof record);
    ASSERT_TRUE(site->Send(EMG_PUSH, longer.data(), static_cast<uint32_t>(longer.size())));
    EXPECT_EQ(site->Answer(), EMG_REFUSED);
    ASSERT_TRUE(site->Send(EMG_PUSH));
    EXPECT_EQ(site->Answer(), EMG_ACCEPTED) << "a push without a body changes nothing";
    ASSERT_TRUE(site->Send(9));
    // Here 0 stands for no answer within the wait.
    EXPECT_EQ(site->Answer(300), 0) << "other commands get no answer";
    EXPECT_TRUE(listener.GetEmergencyLog().empty());
    EXPECT_EQ(owner.Count(WM_EMERGENCY_NEW), 0u);
    EXPECT_EQ(listener.GetConnectNum(), 1);
}

TEST_F(ListenerFixture, OnlyListedSitesAndNamedAddressesAreHeard) {
    struct Case {
        const char* name;
        std::vector<ListedSite> listed;
        const char* setting;
        bool heard;
    };
    // The settings value takes addresses parted by a comma or a space, host names, and "*" for any
    // address. The third case shows that a named address opens the door for itself only.
    const Case cases[] = {
        {"nothing listed or named", {}, "", false},
        {"another site listed", {{"10.1.1.1", "S09"}}, "", false},
        {"another address named", {{"10.1.1.1", "S09"}}, "10.1.1.2", false},
        {"listed", {{"10.1.1.1", "S09"}, {"127.0.0.1", "S01"}}, "", true},
        {"named", {}, "10.1.1.1, 127.0.0.1", true},
        {"named by host name", {{"10.1.1.1", "S09"}}, "10.1.1.2 localhost", true},
        {"every address named", {}, "*", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listed = c.listed;
        plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencySitesValue,
                                  c.setting);
        // The log keeps growing over the cases, so each one compares with the size it started
        // from.
        const size_t logged = listener.GetEmergencyLog().size();
        auto site = Site();
        if (c.heard) {
            ASSERT_TRUE(site->Push(Alarm(1, "S01")));
            EXPECT_EQ(site->Answer(), EMG_ACCEPTED);
            EXPECT_EQ(listener.GetEmergencyLog().size(), logged + 1);
            site->Close();
        } else {
            // Closed at once, taking no place.
            EXPECT_TRUE(site->WaitClosed());
            EXPECT_EQ(listener.GetEmergencyLog().size(), logged);
        }
        // Waits until the place is free again, so that one case's connection does not count in the
        // next.
        EXPECT_TRUE(Connections(0));
    }
    // A site taken off the list while connected is no longer heard.
    listed = {{"127.0.0.1", "S01"}};
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencySitesValue, "");
    auto site = Site();
    ASSERT_TRUE(Connections(1));
    // The site was let in while listed, so the refusal shows that the sender is looked up again
    // for each push and not only on connecting.
    listed.clear();
    ASSERT_TRUE(site->Push(Alarm(1, "S01")));
    EXPECT_EQ(site->Answer(), EMG_REFUSED);
}

// A listed site raises alarms under its own ID only, and a site entered by host name is heard from
// the address its name gives.
TEST_F(ListenerFixture, ASiteIsHeardOnlyUnderItsOwnIdAndAHostNameSiteIsHeard) {
    // Answers name lookups without a network: "hall.example" gives the loopback address in network
    // byte order, any other name fails. The destructor takes the replacement out even when an
    // ASSERT leaves the test early.
    struct ScopedResolver {
        ScopedResolver() {
            plat::net::SetNameResolverForTests([](const std::string& host, uint32_t& address) {
                if (host != "hall.example")
                    return false;
                address = htonl(INADDR_LOOPBACK);
                return true;
            });
        }
        ~ScopedResolver() { plat::net::SetNameResolverForTests(nullptr); }
    } resolver;
    struct Case {
        const char* name;
        std::vector<ListedSite> listed;
        const char* setting;
        const char* id;
        bool accepted;
    };
    // A listed sender may use only an ID listed at its own address. A named sender may also use an
    // ID that nobody lists, or one of a dial-up site such as 5550100, which has no network address
    // to compare. An ID held by a network site stays reserved for that site, even when its host
    // name cannot be resolved, as with "gate.example".
    const Case cases[] = {
        {"its own ID", {{"127.0.0.1", "S01"}, {"10.9.9.9", "S03"}}, "", "S01", true},
        {"another listed site's ID", {{"127.0.0.1", "S01"}, {"10.9.9.9", "S03"}}, "", "S03", false},
        {"an ID nobody lists", {{"127.0.0.1", "S01"}}, "", "S99", false},
        {"named: an ID nobody lists", {{"10.9.9.9", "S03"}}, "127.0.0.1", "S99", true},
        {"named: a listed network site's ID", {{"10.9.9.9", "S03"}}, "127.0.0.1", "S03", false},
        {"named: a listed host-name site's ID", {{"gate.example", "S04"}}, "*", "S04", false},
        {"named: a dial-up site's ID", {{"5550100", "S05"}}, "127.0.0.1", "S05", true},
        {"entered by host name", {{"hall.example", "S06"}}, "", "S06", true},
        {"entered by host name, another ID",
         {{"hall.example", "S06"}, {"10.9.9.9", "S03"}},
         "",
         "S03",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listed = c.listed;
        plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencySitesValue,
                                  c.setting);
        const size_t logged = listener.GetEmergencyLog().size();
        auto site = Site();
        ASSERT_TRUE(site->Push(Alarm(1, c.id)));
        // The connection is let in in each case, so the refusals here concern the ID in the record
        // and not the sender's address.
        EXPECT_EQ(site->Answer(), c.accepted ? EMG_ACCEPTED : EMG_REFUSED);
        EXPECT_EQ(listener.GetEmergencyLog().size(), logged + (c.accepted ? 1 : 0));
        site->Close();
        EXPECT_TRUE(Connections(0));
    }
    // The check list of the other edition matches host names too.
    CSiteAutoCheckInfoList sites;
    for (const auto& [id, address] : {std::pair{"S07", "10.9.9.9"}, std::pair{"S07", "hall.example"}}) {
        CSiteAutoCheckInfo info{};
        osprane::WriteField(info.SiteItem.SiteInfo.szSiteID, id);
        osprane::WriteField(info.SiteItem.SiteInfo.szAddress, address);
        sites.push_back(info);
    }
    listener.SetSiteList(&sites);
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencySitesValue, "");
    const CEmergencyInfo record = Alarm(2, "S07");
    EXPECT_EQ(listener.FindInSiteList(&record, "127.0.0.1"), 1);
    EXPECT_EQ(listener.FindInSiteList(&record, "127.0.0.2"), -1);
}

TEST_F(ListenerFixture, ASilentConnectionIsClosedAndItsPlaceFreed) {
    constexpr uint32_t limit = CEmergencyListener::kIdleTimeoutMs;
    auto silent = Site();
    auto pushing = Site();
    ASSERT_TRUE(Connections(2));
    // The push at half the limit starts the second site's idle time afresh. After the next advance
    // the silent site has been idle for the limit plus 1000 ms, the other for only half the limit
    // plus 1000 ms.
    AdvanceManualTimers(limit / 2);
    ASSERT_TRUE(pushing->Push(Alarm(1, "S01")));
    EXPECT_EQ(pushing->Answer(), EMG_ACCEPTED);
    AdvanceManualTimers(limit / 2 + 1000);
    EXPECT_TRUE(silent->WaitClosed());
    EXPECT_TRUE(Connections(1)) << "the site that pushed keeps its place";
    ASSERT_TRUE(pushing->Push(Alarm(1, "S01")));
    EXPECT_EQ(pushing->Answer(), EMG_ACCEPTED);
    // Having pushed earlier gives no lasting right to a place: a full limit without a packet ends
    // this connection too.
    AdvanceManualTimers(limit + 1000);
    EXPECT_TRUE(pushing->WaitClosed());
    EXPECT_TRUE(Connections(0));
}

TEST_F(ListenerFixture, AnOwnerThatRefusesMakesTheAnswerRefusedButKeepsTheAlarm) {
    // Records the message like its base, then answers WM_EMERGENCY_NEW with 1; a nonzero result is
    // what the listener takes as a refusal.
    struct Refusing : RecorderWindow {
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            RecorderWindow::WindowProc(message, wParam, lParam);
            return message == WM_EMERGENCY_NEW ? 1 : 0;
        }
    } refusing;
    listener.SetNotifyHWnd(&refusing);
    auto site = Site();
    ASSERT_TRUE(site->Push(Alarm(2, "S02")));
    EXPECT_EQ(site->Answer(), EMG_REFUSED);
    // The refusal changes the answer only: the alarm keeps its log entry and its row above the
    // status row.
    EXPECT_EQ(listener.GetEmergencyLog().size(), 1u);
    EXPECT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(refusing.Count(WM_EMERGENCY_NEW), 1u);
}

TEST_F(ListenerFixture, APacketArrivingInsideTheOwnersLoopWaitsForTheFirstAndIsNotLost) {
    auto first = Site();
    auto second = Site();
    ASSERT_TRUE(Connections(2));
    // A start value the log cannot reach here, so a hook that never ran would be noticed.
    size_t seenInside = 99;
    bool nested = false;
    owner.hook = [&](UINT message, WPARAM, LPARAM) {
        // The second alarm calls this hook again; without the flag it would push once more from
        // inside itself.
        if (message != WM_EMERGENCY_NEW || nested)
            return;
        nested = true;
        // The owner runs a message loop (a beep, a window to the front) while the second site pushes.
        ASSERT_TRUE(second->Push(Alarm(2, "S02")));
        PumpQuiet(100, 1000);
        // Still 1, because the second packet has to wait until the first is finished, although the
        // inner loop has had time to deliver it. Handling it here would change the log in the
        // middle of the first alarm.
        seenInside = listener.GetEmergencyLog().size();
    };
    ASSERT_TRUE(first->Push(Alarm(1, "S01")));
    EXPECT_EQ(first->Answer(), EMG_ACCEPTED);
    EXPECT_EQ(second->Answer(), EMG_ACCEPTED);
    EXPECT_EQ(seenInside, 1u);
    ASSERT_EQ(listener.GetEmergencyLog().size(), 2u);
    EXPECT_EQ(owner.Count(WM_EMERGENCY_NEW), 2u);
}

TEST_F(ListenerFixture, CloseAfterPushAnswersFirstAndSlotsMoveUp) {
    auto a = Site();
    auto b = Site();
    auto c = Site();
    ASSERT_TRUE(Connections(3));
    ASSERT_TRUE(a->Push(Alarm(1, "A")));
    // Sent without waiting for the answer, so push and close may arrive together. The answer still
    // has to leave before the connection is closed.
    ASSERT_TRUE(a->Send(EMG_CLOSE));
    EXPECT_EQ(a->Answer(), EMG_ACCEPTED);
    EXPECT_TRUE(a->WaitClosed());
    EXPECT_TRUE(Connections(2));
    // The client of slot 2 moved into slot 0 and still gets its answers.
    ASSERT_TRUE(c->Push(Alarm(1, "C")));
    EXPECT_EQ(c->Answer(), EMG_ACCEPTED);
    // Another departure after the move: the client that changed slots has to be reached once more.
    b->Close();
    EXPECT_TRUE(Connections(1));
    ASSERT_TRUE(c->Push(Alarm(1, "C2")));
    EXPECT_EQ(c->Answer(), EMG_ACCEPTED);
    EXPECT_EQ(listener.GetEmergencyLog().size(), 3u);
}

namespace {

// Whether this machine lets a socket leave from 127.0.0.2 (every Linux loopback does).
bool CanUseSecondLoopback() {
    // Binding without a port number is enough to learn whether the address can be used. A failed
    // socket call skips the bind, and the descriptor is closed only if there was one.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    const bool ok = fd >= 0 && inet_pton(AF_INET, "127.0.0.2", &local.sin_addr) == 1 &&
                    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace

TEST_F(ListenerFixture, IdleConnectionsGiveTheirPlacesUpOldestFirstSoAnotherSitesAlarmGetsIn) {
    if (!CanUseSecondLoopback())
        GTEST_SKIP() << "no 127.0.0.2 on this machine";
    ASSERT_TRUE(Connections(0));
    // A second site of the list on 127.0.0.2; the first holds every place, one connection a
    // moment after the other, the first of them heard from again last.
    listed = {{"127.0.0.1", "S01"}, {"127.0.0.2", "S02"}};
    std::vector<std::unique_ptr<PushingSite>> held;
    for (int i = 0; i < CEmergencyListener::kMaxConnections; ++i) {
        held.push_back(Site());
        ASSERT_TRUE(Connections(i + 1));
        // The 100 ms between connections give each its own idle age, so which one is oldest is
        // never a tie.
        AdvanceManualTimers(100);
    }
    // The first connection is the oldest by arrival, but this push makes it the one heard from
    // last. The longest idle is now held[1].
    ASSERT_TRUE(held.front()->Push(Alarm(1, "S01")));
    ASSERT_EQ(held.front()->Answer(), EMG_ACCEPTED);

    PushingSite other;
    // Every place is taken when this site connects from its second address, so it can only get in
    // if another connection is closed for it.
    ASSERT_TRUE(other.ConnectFrom(port, "127.0.0.2"));
    ASSERT_TRUE(other.Push(Alarm(2, "S02")));
    EXPECT_EQ(other.Answer(), EMG_ACCEPTED);
    EXPECT_EQ(osprane::ReadField(listener.GetEmergencyLog().back().record.szSiteID), "S02");
    // The oldest idle connection gave its place up; the one heard from since kept its own.
    EXPECT_TRUE(held[1]->WaitClosed());
    // The newcomer replaced one connection: the count neither exceeds the limit nor falls below
    // it.
    EXPECT_EQ(listener.GetConnectNum(), CEmergencyListener::kMaxConnections);
    ASSERT_TRUE(held.front()->Push(Alarm(1, "S01")));
    EXPECT_EQ(held.front()->Answer(), EMG_ACCEPTED);
    ASSERT_TRUE(held.back()->Push(Alarm(1, "S01")));
    EXPECT_EQ(held.back()->Answer(), EMG_ACCEPTED);

    // The next newcomer takes the place of the next oldest.
    auto next = Site();
    ASSERT_TRUE(next->Push(Alarm(1, "S01")));
    EXPECT_EQ(next->Answer(), EMG_ACCEPTED);
    EXPECT_TRUE(held[2]->WaitClosed());
    EXPECT_EQ(listener.GetConnectNum(), CEmergencyListener::kMaxConnections);
}

TEST_F(ListenerFixture, SiteInfoOfALoggedAlarm) {
    auto site = Site();
    CEmergencyInfo record = Alarm(1, "S01");
    // The name fills its field to the last byte, so a copy that looked for a terminating zero
    // would run on into the next field. The result is cut to 49 characters.
    std::memset(record.szSiteName, 'N', sizeof record.szSiteName); // no terminating zero
    ASSERT_TRUE(site->Push(record));
    ASSERT_EQ(site->Answer(), EMG_ACCEPTED);
    const std::unique_ptr<CSiteInfo> info = listener.GetSiteInfo(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->wPort, 8080);
    EXPECT_EQ(info->wPassword, 1234);
    // The address the alarm came from, kept in the log, never the one the record claims.
    EXPECT_EQ(osprane::ReadField(record.szAddress), "10.0.0.7");
    EXPECT_EQ(osprane::ReadField(info->szAddress), "127.0.0.1");
    EXPECT_EQ(osprane::ReadField(info->szSiteID), "S01");
    EXPECT_EQ(osprane::ReadField(info->szSiteName), std::string(49, 'N'));
    // One alarm is logged, so 0 is the only valid index; those past the end or negative give null.
    EXPECT_EQ(listener.GetSiteInfo(1), nullptr);
    EXPECT_EQ(listener.GetSiteInfo(-1), nullptr);
    // No check list has been set on this listener, which -2 tells apart from the -1 for a list
    // without a match.
    EXPECT_EQ(listener.FindInSiteList(&record, "127.0.0.1"), -2);
    listener.DestoryAllEventObject();
    EXPECT_TRUE(listener.GetEmergencyLog().empty());
}

TEST_F(ListenerFixture, APortInUseCannotBeListenedOn) {
    CEmergencyListener second;
    // The fixture's listener already holds this port on the same bind address.
    EXPECT_EQ(second.Create(port), 102);
}

namespace {

// Turns the running listener into that of the other edition: the owner's list and the named
// addresses are emptied, and five check-list entries take over. They hold a duplicate ID, a site
// at another address and a dial-up site, so a wrong match shows at its index. The entries belong
// to the fixture, and the listener updates them in place.
struct QuillaFixture : ListenerFixture {
    CSiteAutoCheckInfoList sites;

    void SetUp() override {
        ListenerFixture::SetUp();
        listed.clear(); // this edition's sites are those of its check list
        plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencySitesValue, "");
        // Set after the base SetUp has created the listener, so the edition is not fixed by
        // Create.
        plat::Settings::SetDword(plat::Hive::LocalMachine, "software\\zer4", "ISQUILLA", 1);
        // The last two: a site elsewhere on the network, and one reached by dial-up.
        const std::pair<const char*, const char*> entries[] = {{"S01", "127.0.0.1"},
                                                               {"S02", "127.0.0.1"},
                                                               {"S02", "127.0.0.1"},
                                                               {"S03", "10.9.9.9"},
                                                               {"S04", "5550100"}};
        for (const auto& [id, address] : entries) {
            CSiteAutoCheckInfo info{};
            osprane::WriteField(info.SiteItem.SiteInfo.szSiteID, id);
            osprane::WriteField(info.SiteItem.SiteInfo.szAddress, address);
            for (int32_t& state : info.nCameraState)
                state = 4;
            // A marker: an entry that an alarm updates has this set to 0, so a 5 found later means
            // that the entry was left alone.
            info.tNotified = 5;
            sites.push_back(info);
        }
        listener.SetSiteList(&sites);
        listener.SetSiteList(nullptr); // keeps the list
    }
};

} // namespace

TEST_F(QuillaFixture, AVideoLossUpdatesTheFirstMatchingSite) {
    auto site = Site();
    // Kind 2 is a video loss, and its camera number counts from 1: camera 4 is nCameraState[3],
    // which becomes 2. The other cameras turn from 4 to 1, as a site that reports a loss is itself
    // reachable.
    ASSERT_TRUE(site->Push(Alarm(2, "S02", 4)));
    EXPECT_EQ(site->Answer(), EMG_ACCEPTED);
    ASSERT_EQ(owner.Count(WM_CHECK_SITE_DONE), 1u);
    // The wParam is the position in the check list: S02 stands first at index 1, and its duplicate
    // at index 2 is not touched.
    EXPECT_EQ(owner.messages.back().wParam, 1u);
    const CSiteAutoCheckInfo& second = *std::next(sites.begin());
    EXPECT_EQ(second.tOccurrence, 1700000000);
    EXPECT_EQ(second.tNotified, 0);
    EXPECT_EQ(second.nConnected, 1);
    EXPECT_EQ(second.nCameraState[3], 2);
    EXPECT_EQ(second.nCameraState[0], 1);
    EXPECT_EQ(std::next(sites.begin(), 2)->tNotified, 5) << "only the first match";
    EXPECT_EQ(list.rows.size(), 1u) << "this edition lists nothing";

    // Other kinds are taken and dropped. An ID the sender's sites do not hold is refused and not
    // logged; from a sender the settings name, a site of no list is refused but logged.
    ASSERT_TRUE(site->Push(Alarm(1, "S01")));
    EXPECT_EQ(site->Answer(), EMG_ACCEPTED);
    ASSERT_TRUE(site->Push(Alarm(2, "S99")));
    EXPECT_EQ(site->Answer(), EMG_REFUSED);
    // The one entry is the video loss of S02; neither the sensor alarm of S01 nor the refused S99
    // was logged.
    ASSERT_EQ(listener.GetEmergencyLog().size(), 1u);
    // The same connection pushes the same record again, and only the settings differ, so they are
    // read while a site is connected.
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencySitesValue, "127.0.0.1");
    ASSERT_TRUE(site->Push(Alarm(2, "S99")));
    EXPECT_EQ(site->Answer(), EMG_REFUSED);
    ASSERT_EQ(listener.GetEmergencyLog().size(), 2u);
    // The newest entry stands at index 0 here, ahead of S02, unlike in the other edition's log,
    // which fills from the front.
    EXPECT_EQ(osprane::ReadField(listener.GetEmergencyLog()[0].record.szSiteID), "S99");
}

TEST_F(QuillaFixture, ASiteCannotRaiseAnotherSitesVideoLoss) {
    const auto entry = [&](int index) -> const CSiteAutoCheckInfo& {
        return *std::next(sites.begin(), index);
    };
    auto site = Site();
    // The records name sites at other addresses than the sender's: neither updated nor logged.
    ASSERT_TRUE(site->Push(Alarm(2, "S03")));
    EXPECT_EQ(site->Answer(), EMG_REFUSED);
    ASSERT_TRUE(site->Push(Alarm(2, "S04")));
    EXPECT_EQ(site->Answer(), EMG_REFUSED);
    EXPECT_EQ(owner.Count(WM_CHECK_SITE_DONE), 0u);
    EXPECT_EQ(entry(3).tNotified, 5);
    EXPECT_EQ(entry(4).tNotified, 5);
    EXPECT_TRUE(listener.GetEmergencyLog().empty());

    // A dial-up site has no address to match: it is taken by ID from an address the settings name.
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencySitesValue, "127.0.0.1");
    // Accepted now by its ID alone, and reported with index 4, the place of S04 in the check list.
    ASSERT_TRUE(site->Push(Alarm(2, "S04")));
    EXPECT_EQ(site->Answer(), EMG_ACCEPTED);
    ASSERT_EQ(owner.Count(WM_CHECK_SITE_DONE), 1u);
    EXPECT_EQ(owner.messages.back().wParam, 4u);
    ASSERT_TRUE(site->Push(Alarm(2, "S03")));
    EXPECT_EQ(site->Answer(), EMG_REFUSED) << "a site on the network only from its own address";
    EXPECT_EQ(entry(3).tNotified, 5);
    // Of the four pushes only the accepted one is in the log.
    ASSERT_EQ(listener.GetEmergencyLog().size(), 1u);
    EXPECT_EQ(osprane::ReadField(listener.GetEmergencyLog()[0].record.szSiteID), "S04");
    site->Close();
    EXPECT_TRUE(Connections(0));

    // With none of the listed sites at the sender's address, the sender is not heard at all.
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencySitesValue, "");
    for (CSiteAutoCheckInfo& listed : sites)
        osprane::WriteField(listed.SiteItem.SiteInfo.szAddress, "10.9.9.9");
    auto stranger = Site();
    EXPECT_TRUE(stranger->WaitClosed());
    EXPECT_EQ(listener.GetConnectNum(), 0);
}

namespace {

// The lines of the trace file that hold the text.
std::vector<std::string> TraceLines(const std::string& text) {
    std::vector<std::string> lines;
    // The file is opened afresh on each call, so a polling caller sees lines added since. A file
    // that does not exist yet gives no lines.
    std::ifstream file(CVTrace::TraceFilePath());
    for (std::string line; std::getline(file, line);)
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Compares line ends only, so whatever the trace puts in front of a text does not matter.
bool EndsWith(const std::vector<std::string>& lines, const std::string& end) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.ends_with(end); });
}

} // namespace

// Strangers that connect again and again, from one host or from many, cannot grow the trace file
// without bound (one host's connections used to write 466 KB in 30 s): each host's line shows once
// a period and its count when the period is over, and at most kTraceLinesPerPeriod new lines show
// a period in all, the rest counted in one line.
TEST_F(ListenerFixture, StrangersConnectingAgainAndAgainLeaveABoundedTrace) {
    if (!CanUseSecondLoopback())
        GTEST_SKIP() << "no 127.0.0.2 on this machine";
    const std::string refused = "was closed: not a listed site";
    const std::string once = "CEmergencyListener - a connection from 127.0.0.5 " + refused;
    constexpr int kAgain = 100;
    // Each stranger is seen closed before the next one connects, so the listener has handled 100
    // separate refusals and not a few merged ones.
    for (int i = 0; i < kAgain; ++i) {
        PushingSite stranger;
        ASSERT_TRUE(stranger.ConnectFrom(port, "127.0.0.5"));
        ASSERT_TRUE(stranger.WaitClosed()) << i;
    }
    // The first refusal is written at once, the other 99 are only counted.
    EXPECT_EQ(TraceLines(refused).size(), 1u);
    // Twice as many hosts as lines allowed, so the limit is passed for certain. The host number
    // becomes the last part of an address, so kTraceLinesPerPeriod cannot exceed 127 here.
    constexpr int kHosts = 2 * static_cast<int>(CEmergencyListener::kTraceLinesPerPeriod);
    for (int host = 1; host <= kHosts; ++host) {
        PushingSite stranger;
        ASSERT_TRUE(stranger.ConnectFrom(port, ("127.0.1." + std::to_string(host)).c_str()));
        ASSERT_TRUE(stranger.WaitClosed()) << host;
    }
    EXPECT_EQ(TraceLines(refused).size(), CEmergencyListener::kTraceLinesPerPeriod);
    // Once the period is over, the counts are told.
    const auto period = std::chrono::duration_cast<std::chrono::milliseconds>(plat::LineFold::kPeriod);
    // The extra second carries the timers past the end of the period, when the counts are due.
    AdvanceManualTimers(static_cast<uint32_t>(period.count()) + 1000);
    // With the first host there were kHosts + 1 different lines, of which kTraceLinesPerPeriod
    // were shown. For a limit of 20 that would be 41 - 20 = 21 left out.
    const std::string leftOut =
        plat::LineFold::LeftOutLine(kHosts + 1 - CEmergencyListener::kTraceLinesPerPeriod);
    // The count is kAgain - 1 = 99, because the first connection already had its own line.
    EXPECT_TRUE(PumpUntil(
        [&] { return EndsWith(TraceLines(refused), plat::LineFold::CountLine(once, kAgain - 1)); }));
    EXPECT_TRUE(PumpUntil([&] { return EndsWith(TraceLines(leftOut), leftOut); }));
    // The one addition is the count line of 127.0.0.5. The hosts that connected once have nothing
    // to count, and the line for those left out does not contain this text.
    EXPECT_EQ(TraceLines(refused).size(), CEmergencyListener::kTraceLinesPerPeriod + 1);
}
