// The station's status client against a scripted site that speaks the link byte by byte.
#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/DizudeStateManager.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/tests/RawPeer.h"
#include "libs/statuslink/tests/TestSupport.h"
#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace osprane;
using namespace statuslink_test;

namespace {

// Drives the status client over a real loopback connection whose far end is played by the test,
// which reads the client's raw packets and writes its own, whole, cut short or malformed. Connect
// joins the two ends and has to come first in the tests that exchange packets. What the client
// makes of an answer shows in three places: the messages its window records, its memo list and its
// activity monitor. The later tests do without the fixture and cover refused connects, a failed
// dial and the monitor alone.
struct FakeSiteFixture : ::testing::Test {
    testing_support::TempStation station; // the trace file goes below it
    plat::net::TcpListener listener;
    RecorderWindow window;
    CClientDizudeController client;
    RawPeer site;

    void SetUp() override { ASSERT_EQ(listener.Listen("127.0.0.1", 0), plat::net::kNetOk); }

    // Connects the client and accepts it as the site.
    void Connect() {
        ASSERT_EQ(client.ConnectTo("127.0.0.1", listener.Port(), &window, 0, ""), 0);
        plat::net::TcpSocket accepted;
        ASSERT_EQ(listener.Accept(accepted, 3000), plat::net::kNetOk);
        site = RawPeer(std::move(accepted));
        ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
        // Drops the messages of connecting, so that a test counts from zero. The cut-memo test
        // depends on this, as it connects once per round with the same window.
        window.messages.clear();
    }
};

MEMO Memo(int id, const char* subject) {
    MEMO memo;
    // The struct is sent and compared as raw bytes, so the bytes no field assignment touches need
    // a known value.
    std::memset(&memo, 0, sizeof memo);
    memo.nID = id;
    WriteField(memo.szSubject, subject);
    return memo;
}

} // namespace

TEST_F(FakeSiteFixture, EachRequestGoesOutAsItsPacket) {
    Connect();
    const SEARCH_TIME_NET range{100, 200};
    const MEMO memo = Memo(0, "subject");
    struct Case {
        const char* name;
        std::function<int()> request;
        uint8_t command;
        std::vector<uint8_t> body;
    };
    const auto bytesOf = [](const void* data, size_t size) {
        return std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                    static_cast<const uint8_t*>(data) + size);
    };
    // Arguments travel as 32-bit integers, so each of these gives a four-byte body.
    const int32_t one = 1, zero = 0, seven = 7;
    // A request without an argument has to go out with an empty body, which the empty vectors
    // check.
    const std::vector<Case> cases = {
        {"camera", [&] { return client.RequestCameraStatus(1); }, REQ_CAMERA_STATUS, bytesOf(&one, 4)},
        {"control", [&] { return client.RequestCtrlStatus(0); }, REQ_CONTROL_STATUS, bytesOf(&zero, 4)},
        {"record", [&] { return client.RequestRecStatus(); }, REQ_RECORD_STATUS, {}},
        {"write memo", [&] { return client.SendWriteMemo(memo); }, REQ_MEMO_WRITE,
         bytesOf(&memo, sizeof memo)},
        {"memo list", [&] { return client.RequestMemoList(); }, REQ_MEMO_LIST, {}},
        {"memo stop", [&] { return client.RequestMemoCancel(); }, REQ_MEMO_STOP, {}},
        {"memo delete", [&] { return client.RequestMemoDel(7); }, REQ_MEMO_DELETE, bytesOf(&seven, 4)},
        {"log", [&] { return client.RequestSystemLog(&range); }, REQ_SYSLOG, bytesOf(&range, 8)},
        {"log stop", [&] { return client.RequestSysLogSendCancel(); }, REQ_SYSLOG_STOP, {}},
        {"log delete", [&] { return client.RequestSysLogDel(7); }, REQ_SYSLOG_DELETE, bytesOf(&seven, 4)},
        {"heartbeat", [&] { return client.RequestHeartBeat(); }, REQ_HEARTBEAT, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.request(), 0) << c.name;
        auto packet = site.Next();
        ASSERT_TRUE(packet) << c.name;
        EXPECT_EQ(packet->header.byCommand, c.command) << c.name;
        EXPECT_EQ(packet->body, c.body) << c.name;
    }
    // A missing range is reported by a code of its own, where the requests above return 0 once
    // sent.
    EXPECT_EQ(client.RequestSystemLog(nullptr), 100);
}

TEST_F(FakeSiteFixture, MemosAreKeptNewestFirst) {
    Connect();
    ASSERT_TRUE(site.SendBytes(PacketBytes(ANS_MEMO, Memo(1, "A"))));
    ASSERT_TRUE(site.SendBytes(PacketBytes(ANS_MEMO, Memo(2, "B"))));
    // Both messages have to be in before the list is read, as the memos are stored while the
    // messages are pumped.
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_LINK_MEMO) == 2; }));
    ASSERT_EQ(client.GetMemoList().size(), 2u);
    EXPECT_EQ(ReadField(client.GetMemoList().front().szSubject), "B");
    EXPECT_EQ(ReadField(client.GetMemoList().back().szSubject), "A");
    client.RemoveMemoData();
    EXPECT_TRUE(client.GetMemoList().empty());
}

TEST_F(FakeSiteFixture, AnswersThatAreIgnoredStillShowTheSiteLives) {
    Connect();
    const int32_t id = 3;
    const int32_t states[16] = {1, 1};
    int failures = 0;
    for (const auto& [command, body, length] :
         {std::tuple{ANS_SENSOR_STATUS, static_cast<const void*>(states), 64u},
          std::tuple{ANS_MEMO_DELETED, static_cast<const void*>(&id), 4u},
          std::tuple{ANS_SYSLOG_DELETED, static_cast<const void*>(&id), 4u},
          std::tuple{ANS_SYSLOG_NOT_DELETED, static_cast<const void*>(&id), 4u},
          std::tuple{ANS_CAMERA_STATUS, static_cast<const void*>(states), 64u}}) {
        client.GetActiveMonitor()->Reset();
        // One failure is counted before each answer, so a final count of 0 proves that this very
        // answer cleared it and not the one before.
        client.GetActiveMonitor()->IncreaseFailCount();
        ASSERT_TRUE(site.Send(command, body, length));
        ASSERT_TRUE(PumpUntil([&] { return client.GetActiveMonitor()->GetActiveState(failures) == 1; }));
        EXPECT_EQ(failures, 0);
    }
    // Gives late messages time to arrive; an empty list read at once would prove little.
    PumpQuiet();
    EXPECT_TRUE(window.messages.empty()) << "no state store is attached";
}

TEST_F(FakeSiteFixture, AShortMemoIsRefusedAndTheLinkStays) {
    Connect();
    const std::vector<uint8_t> shortMemo(10, 'm');
    ASSERT_TRUE(site.Send(ANS_MEMO, shortMemo.data(), 10));
    // The heartbeat follows the short memo on the same stream, so once it is reported the memo has
    // been dealt with, and its absence is final.
    ASSERT_TRUE(site.Send(ANS_HEARTBEAT));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_LINK_HEARTBEAT) == 1; }));
    EXPECT_EQ(window.Count(WM_LINK_MEMO), 0u);
    EXPECT_TRUE(client.GetMemoList().empty());
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(FakeSiteFixture, AMemoCutAtEveryByteIsNeverDelivered) {
    const std::vector<uint8_t> bytes = PacketBytes(ANS_MEMO, Memo(5, "cut"));
    // The cuts run from 0, where the site closes without sending a byte, to one byte short of the
    // whole packet. Each round reconnects the same client, so bytes left over from one cut would
    // spoil the next.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Connect();
        ASSERT_TRUE(site.SendBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)));
        site.Close();
        ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_SOCKET_CLOSE) == 1; })) << cut;
        EXPECT_EQ(window.Count(WM_LINK_MEMO), 0u) << cut;
        EXPECT_FALSE(client.IsConnected());
    }
    // The whole packet on the same client shows that the cut, and not the packet, kept the memo
    // back.
    Connect();
    ASSERT_TRUE(site.SendBytes(bytes));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_LINK_MEMO) == 1; }));
}

TEST_F(FakeSiteFixture, AHostileLengthFromTheSiteEndsTheLink) {
    Connect();
    // Put straight into the list, so that its disappearance shows that the end of the link empties
    // it.
    client.GetMemoList().push_back(Memo(1, "kept until the link ends"));
    // An eight-byte header that announces 2147483647 bytes, of which none follow. The client has
    // to end the link on the header alone instead of waiting for the body.
    PACKET_HEADER header{ANS_SYSLOG, {0, 0, 0}, 0x7FFFFFFF};
    ASSERT_TRUE(site.SendBytes(
        std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&header), reinterpret_cast<uint8_t*>(&header) + 8)));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_SOCKET_CLOSE) == 1; }));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(client.GetMemoList().empty());
    EXPECT_TRUE(site.WaitClosed());
}

TEST(ClientDizudeController, ConnectRefusalsAndAttemptsUnderWay) {
    testing_support::TempStation station;
    RecorderWindow window;
    CClientDizudeController client;
    // Without a window to notify, the attempt is turned down before it starts, so no Disconnect is
    // needed afterwards.
    EXPECT_EQ(client.ConnectTo("127.0.0.1", 1, nullptr, 0, ""), 90);
    EXPECT_FALSE(client.IsConnecting());

    plat::net::TcpListener closed;
    ASSERT_EQ(closed.Listen("127.0.0.1", 0), plat::net::kNetOk);
    const uint16_t port = closed.Port();
    closed.Close();
    // The 0 only says that the attempt has begun; its outcome comes later as WM_SOCKET_CONNECT,
    // with a nonzero wParam for an error. A second call meanwhile gets 120.
    ASSERT_EQ(client.ConnectTo("127.0.0.1", port, &window, 0, ""), 0);
    EXPECT_EQ(client.ConnectTo("127.0.0.1", port, &window, 0, ""), 120);
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_SOCKET_CONNECT) == 1; }));
    EXPECT_NE(window.messages.back().wParam, 0u) << "the refusal's error";
    EXPECT_FALSE(client.IsConnected());
    // A failed attempt still holds the client, so a further ConnectTo gets 120 as well until
    // Disconnect releases it.
    EXPECT_TRUE(client.IsConnecting()) << "until the user disconnects";
    EXPECT_EQ(client.ConnectTo("127.0.0.1", port, &window, 0, ""), 120);
    client.Disconnect();
    EXPECT_FALSE(client.IsConnecting());
}

TEST(ClientDizudeController, AFailedDialStaysUnderWayUntilDisconnect) {
    testing_support::TempStation station;
    ScopedClock clock(1600000000); // the pause after the hang-up passes at once
    // No modem answers on this station.
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\DialUp", "Modems",
                              (station.Root() / "no-modem").string());
    RecorderWindow window;
    CClientDizudeController client;
    // A failed dial is told by the return value, unlike a refused network connection, which is
    // reported by message. That is why the window stays empty to the end.
    EXPECT_EQ(client.ConnectTo("10.1.1.1", 8084, &window, 1, "0123456789"), 106);
    EXPECT_TRUE(client.IsConnecting());
    EXPECT_EQ(client.ConnectTo("10.1.1.1", 8084, &window, 1, "0123456789"), 120);
    client.Disconnect();
    EXPECT_FALSE(client.IsConnecting());
    const std::string trace = testing_support::TempStation::ReadFile(station.Root() / "Logs" / "VTrace.txt");
    EXPECT_NE(trace.find("dial-up failed"), std::string::npos);
    // The trace may tell of the failure but not the number that was dialled.
    EXPECT_EQ(trace.find("0123456789"), std::string::npos);
    PumpQuiet(50, 500);
    EXPECT_TRUE(window.messages.empty());
}

TEST(ActivityMonitor, ActivityClearsTheFailureCount) {
    CActivityMonitor monitor;
    // Starts at -1 so that the 0 read next is known to have been written by GetActiveState.
    int count = -1;
    EXPECT_EQ(monitor.GetActiveState(count), 0);
    EXPECT_EQ(count, 0);
    monitor.IncreaseFailCount();
    monitor.IncreaseFailCount();
    monitor.SetActivity(0);
    EXPECT_EQ(monitor.GetActiveState(count), 0);
    EXPECT_EQ(count, 2) << "a zero flag leaves the count";
    monitor.SetActivity(1);
    EXPECT_EQ(monitor.GetActiveState(count), 1);
    EXPECT_EQ(count, 0);
    monitor.IncreaseFailCount();
    // Reset clears the activity flag as well as the count: the state falls from 1 back to 0.
    monitor.Reset();
    EXPECT_EQ(monitor.GetActiveState(count), 0);
    EXPECT_EQ(count, 0);
}
