// The site's status server against stations that misbehave, crowd it or come from elsewhere.
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/tests/RawPeer.h"
#include "libs/statuslink/tests/SiteFixture.h"

#include <poll.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace osprane;
using namespace statuslink_test;

namespace {

// The record goes out as raw bytes, so it is zeroed first: fields not filled here are then 0 in
// every run.
MEMO NewMemo(const char* subject) {
    MEMO memo;
    std::memset(&memo, 0, sizeof memo);
    WriteField(memo.szSubject, subject);
    WriteField(memo.szComment, "comment");
    return memo;
}

// Waits, without handling anything, until count messages are queued for this thread.
bool WaitQueued(size_t count, uint32_t ms = 3000) {
    const auto queue = MessageQueue::Current();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (queue->Size() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // This only sleeps, for at most 5 ms a round. Nothing is taken from the queue, so the
        // messages counted are still there for the test's next pump.
        pollfd fd{queue->WakeFd(), POLLIN, 0};
        poll(&fd, 1, 5);
    }
    return true;
}

// Compares the very next packet, so an answer still due from an earlier request makes this false.
// Tests use that to show that nothing else was sent, as well as that the server still serves.
bool Answers(RawPeer& peer, uint8_t expected) {
    if (!peer.Send(REQ_HEARTBEAT))
        return false;
    auto packet = peer.Next();
    return packet && packet->header.byCommand == expected;
}

} // namespace

TEST_F(SiteFixture, AWriteRequestCutAtEveryByteStoresNothingAndLeavesTheServerServing) {
    const std::vector<uint8_t> bytes = PacketBytes(REQ_MEMO_WRITE, NewMemo("cut"));
    // The cuts run from 0, a connection closed without a byte, to one byte short of the request,
    // so a complete request is never sent here. Waiting for the count to reach 1 and then 0 keeps
    // the rounds apart: a slot that is not freed fails at its own cut.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        RawPeer peer;
        ASSERT_TRUE(peer.Connect(port));
        ASSERT_TRUE(PumpUntil([&] { return server.GetConnectNum() == 1; })) << cut;
        ASSERT_TRUE(peer.SendBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)));
        peer.Close();
        ASSERT_TRUE(PumpUntil([&] { return server.GetConnectNum() == 0; }))
            << "slot freed after a cut at " << cut;
    }
    EXPECT_EQ(CountRows(db, "Memo"), 0);

    // The same bytes sent whole must store one row. Without this, the zero above could also come
    // from a request the server would refuse anyway.
    RawPeer whole;
    ASSERT_TRUE(whole.Connect(port));
    ASSERT_TRUE(whole.SendBytes(bytes));
    auto answer = whole.Next();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header.byCommand, ANS_MEMO);
    EXPECT_EQ(CountRows(db, "Memo"), 1);
}

TEST_F(SiteFixture, AHostileLengthEndsThatConnectionOnly) {
    RawPeer good;
    ASSERT_TRUE(good.Connect(port));
    ASSERT_TRUE(Answers(good, ANS_HEARTBEAT));
    // The largest value the field can hold, and the first one past the limit. The first would also
    // wrap round to a small number if a header size were added to it in 32 bits.
    for (const uint32_t length : {0xFFFFFFFFu, kMaxBodyLength + 1}) {
        RawPeer hostile;
        ASSERT_TRUE(hostile.Connect(port));
        ASSERT_TRUE(PumpUntil([&] { return server.GetConnectNum() == 2; }));
        PACKET_HEADER header{REQ_MEMO_WRITE, {0, 0, 0}, length};
        // Only the 8 header bytes go out: one of command, three of filling and four of length. The
        // close must therefore come from the length itself, before any body arrives.
        ASSERT_TRUE(hostile.SendBytes(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&header),
                                                           reinterpret_cast<uint8_t*>(&header) + 8)));
        EXPECT_TRUE(hostile.WaitClosed()) << length;
        ASSERT_TRUE(PumpUntil([&] { return server.GetConnectNum() == 1; }));
        EXPECT_TRUE(Answers(good, ANS_HEARTBEAT));
    }
}

TEST_F(SiteFixture, ShortBodiesAreRefusedWithoutAnswer) {
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    const std::vector<uint8_t> tenBytes(10, 'x');
    // Each body is too short for its request. A log search takes 8 bytes and gets 4 here, and a
    // delete takes a 4-byte id and gets 2. The lengths in the headers are honest, so the stream
    // stays in step and the heartbeat after them can still be read.
    ASSERT_TRUE(peer.Send(REQ_MEMO_WRITE, tenBytes.data(), 10));
    ASSERT_TRUE(peer.Send(REQ_SYSLOG, tenBytes.data(), 4));
    ASSERT_TRUE(peer.Send(REQ_SYSLOG_DELETE, tenBytes.data(), 2));
    EXPECT_TRUE(Answers(peer, ANS_HEARTBEAT)) << "the first answer is the heartbeat's";
    EXPECT_EQ(CountRows(db, "Memo"), 0);
}

TEST_F(SiteFixture, FifteenStationsAreServedAndASixteenthIsClosed) {
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 15; ++i) {
        peers.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(peers.back()->Connect(port));
        // Each station is counted before the next one connects, so the sixteenth is sure to meet a
        // full server.
        ASSERT_TRUE(PumpUntil([&] { return server.GetConnectNum() == peers.size(); }));
    }
    RawPeer extra;
    ASSERT_TRUE(extra.Connect(port));
    EXPECT_TRUE(extra.WaitClosed());
    EXPECT_EQ(server.GetConnectNum(), 15u);
    EXPECT_TRUE(Answers(*peers.back(), ANS_HEARTBEAT));
}

TEST_F(SiteFixture, WhenAStationLeavesTheLastOneTakesItsSlot) {
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 5; ++i) {
        peers.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(peers.back()->Connect(port));
        ASSERT_TRUE(PumpUntil([&] { return server.GetConnectNum() == peers.size(); }));
        ASSERT_TRUE(Answers(*peers.back(), ANS_HEARTBEAT)); // the accept order is the slot order
    }
    // Five stations hold slots 0 to 4. When slot 2 empties, the last station moves down into it,
    // so slots 0 to 3 stay filled without a gap and slot 4 is left empty. Code that keeps a slot
    // number across a disconnect would then point at the wrong station or at none.
    peers[2]->Close();
    ASSERT_TRUE(PumpUntil([&] { return server.GetConnectNum() == 4; }));
    // The station that held slot 4 now answers from slot 2: its transfer runs on slot 2.
    AddMemoRow(db, 1600000000, "a", "b");
    // The store holds one memo, so the whole transfer is one memo answer and one end answer, both
    // of which must reach the station that moved.
    ASSERT_TRUE(peers[4]->Send(REQ_MEMO_LIST));
    auto memo = peers[4]->Next();
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->header.byCommand, ANS_MEMO);
    auto end = peers[4]->Next();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->header.byCommand, ANS_MEMO_END);
    EXPECT_TRUE(server.IsSendAvail(2));
    EXPECT_FALSE(server.IsSendAvail(4));
    for (int i : {0, 1, 3})
        EXPECT_TRUE(Answers(*peers[static_cast<size_t>(i)], ANS_HEARTBEAT));
}

TEST_F(SiteFixture, AStopEndsAMemoTransferAtTheNextStepAndTheNextListIsWhole) {
    for (int i = 0; i < 5; ++i)
        AddMemoRow(db, 1600000000 + i, "memo", "text");
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(Answers(peer, ANS_HEARTBEAT));
    std::vector<uint8_t> both = PacketBytes(REQ_MEMO_LIST, nullptr, 0);
    const std::vector<uint8_t> stop = PacketBytes(REQ_MEMO_STOP, nullptr, 0);
    both.insert(both.end(), stop.begin(), stop.end());
    // Left in the queue, this notice would count as one of the two messages awaited below, and the
    // wait could end before the stop request has arrived.
    DrainMessages(); // the heartbeat's can-send notice
    ASSERT_TRUE(peer.SendBytes(both));
    ASSERT_TRUE(WaitQueued(2)); // both requests wait before the server handles either
    std::vector<uint8_t> commands;
    // Reads until 500 ms pass without a packet, so answers sent after the end would be caught too.
    while (auto packet = peer.Next(500))
        commands.push_back(packet->header.byCommand);
    // Handling the list request sends the first memo. The stop is handled next, so the following
    // step sends the end instead of the second of the five memos.
    EXPECT_EQ(commands, (std::vector<uint8_t>{ANS_MEMO, ANS_MEMO_END}));

    ASSERT_TRUE(peer.Send(REQ_MEMO_LIST));
    commands.clear();
    while (auto packet = peer.Next(500))
        commands.push_back(packet->header.byCommand);
    // All five memos come, from the first row on: the stop has neither left a mark nor kept the
    // old place in the list.
    EXPECT_EQ(commands,
              (std::vector<uint8_t>{ANS_MEMO, ANS_MEMO, ANS_MEMO, ANS_MEMO, ANS_MEMO, ANS_MEMO_END}));
}

TEST_F(SiteFixture, AStopEndsALogTransferWithOneEnd) {
    for (int i = 0; i < 5; ++i)
        AddLogRow(db, 1600000000 + i, 1, "start");
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(Answers(peer, ANS_HEARTBEAT));
    // Zeros set no bound on the time: rows dated 1600000000 are still found.
    const SEARCH_TIME_NET all{0, 0};
    std::vector<uint8_t> both = PacketBytes(REQ_SYSLOG, all);
    const std::vector<uint8_t> stop = PacketBytes(REQ_SYSLOG_STOP, nullptr, 0);
    both.insert(both.end(), stop.begin(), stop.end());
    DrainMessages(); // the heartbeat's can-send notice
    ASSERT_TRUE(peer.SendBytes(both));
    ASSERT_TRUE(WaitQueued(2));
    std::vector<uint8_t> commands;
    while (auto packet = peer.Next(500))
        commands.push_back(packet->header.byCommand);
    EXPECT_EQ(commands, (std::vector<uint8_t>{ANS_SYSLOG, ANS_SYSLOG_END}));
}

TEST_F(SiteFixture, LogDeleteAnswersWhetherTheEntryWent) {
    const int32_t id = AddLogRow(db, 1600000000, 1, "start");
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    // The order matters. An id that was never stored is refused, the stored one is deleted, and
    // the same id asked again is refused because its row has gone.
    for (const auto& [asked, answer] :
         {std::pair{id + 5, ANS_SYSLOG_NOT_DELETED}, std::pair{id, ANS_SYSLOG_DELETED},
          std::pair{id, ANS_SYSLOG_NOT_DELETED}}) {
        ASSERT_TRUE(peer.Send(REQ_SYSLOG_DELETE, &asked, 4));
        auto packet = peer.Next();
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->header.byCommand, answer);
        // The answer's body carries the id that was asked for, also when nothing was deleted, so a
        // station can match answers to requests.
        int32_t echoed = 0;
        std::memcpy(&echoed, packet->body.data(), 4);
        EXPECT_EQ(echoed, asked);
    }
    // Without a log store the server still answers both requests, so a station is not left
    // waiting: a delete gets the refusal and a search gets the answer for no entries.
    server.SetSysLogManager(nullptr);
    ASSERT_TRUE(peer.Send(REQ_SYSLOG_DELETE, &id, 4));
    auto packet = peer.Next();
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->header.byCommand, ANS_SYSLOG_NOT_DELETED);
    const SEARCH_TIME_NET all{0, 0};
    ASSERT_TRUE(peer.Send(REQ_SYSLOG, &all, 8));
    packet = peer.Next();
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->header.byCommand, ANS_SYSLOG_NONE) << "no log store";
}

TEST_F(SiteFixture, OnlyAllowedStationsAreServed) {
    // The setting is changed while the server is running, so it has to take effect for the next
    // connection without a new Create. This list parts its addresses with a comma and a space, the
    // later one with a semicolon, and both forms must be understood.
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kAllowedStationsValue,
                              "10.9.9.9, 10.9.9.10");
    RawPeer stranger;
    ASSERT_TRUE(stranger.Connect(port));
    EXPECT_TRUE(stranger.WaitClosed());
    EXPECT_EQ(server.GetConnectNum(), 0u);

    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kAllowedStationsValue,
                              "10.9.9.9;127.0.0.1");
    RawPeer known;
    ASSERT_TRUE(known.Connect(port));
    EXPECT_TRUE(Answers(known, ANS_HEARTBEAT));
    EXPECT_EQ(server.GetConnectNum(), 1u);
}

TEST_F(SiteFixture, StateRequestsWithoutAMonitorAndMemosWithoutAStoreGetTheirAnswers) {
    CDizudeController bare;
    // Port 0 lets the system choose a free port, which GetListenPort then gives. The null database
    // leaves this server without a memo store.
    ASSERT_EQ(bare.Create(0, nullptr), 0);
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(bare.GetListenPort()));
    // The four state requests get no answer at all. The memo request sent after them shows it,
    // because its answer is the first packet to come back.
    for (const uint8_t request :
         {REQ_CAMERA_STATUS, REQ_CONTROL_STATUS, REQ_SENSOR_STATUS, REQ_RECORD_STATUS})
        ASSERT_TRUE(peer.Send(request, "\1\0\0\0", 4));
    ASSERT_TRUE(peer.Send(REQ_MEMO_LIST));
    auto packet = peer.Next();
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->header.byCommand, ANS_MEMO_NONE) << "no state answers came first";
    // Without a state monitor the send calls return 110. The fixture's server has one, and there
    // the kind for motion returns 0, the same as a success, though nothing goes out.
    EXPECT_EQ(bare.SendStatus(2), 110);
    EXPECT_EQ(bare.SendCameraStatus(), 110);
    EXPECT_EQ(server.SendStatus(5), 0) << "motion sends nothing";
}

TEST_F(SiteFixture, TheListenAddressComesFromTheSettings) {
    plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kBindAddressValue,
                              "not an address");
    // An address that cannot be parsed makes Create fail with 102. It does not fall back to
    // another address, which could open the port on an interface nobody chose.
    CDizudeController other;
    EXPECT_EQ(other.Create(0, &db), 102);
}

TEST_F(SiteFixture, AStationThatMovesSlotKeepsItsPlaceInItsTransfer) {
    // The list is long so that it is still being sent when the other station's close is handled.
    constexpr int kMemos = 200;
    for (int i = 0; i < kMemos; ++i)
        AddMemoRow(db, 1600000000 + i, "memo", "text");
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(peers.back()->Connect(port));
        ASSERT_TRUE(PumpUntil([&] { return server.GetConnectNum() == peers.size(); }));
    }
    // The third station sits in slot 2, the last one, so it is the one to be moved when slot 1
    // empties.
    RawPeer& mover = *peers[2];
    ASSERT_TRUE(mover.Send(REQ_MEMO_LIST));
    std::vector<int32_t> ids;
    auto packet = mover.Next();
    ASSERT_TRUE(packet);
    peers[1]->Close(); // the last station moves into slot 1 while its list is being sent
    size_t countWhenDone = 0;
    while (packet && packet->header.byCommand == ANS_MEMO) {
        MEMO memo;
        std::memcpy(&memo, packet->body.data(), sizeof memo);
        ids.push_back(memo.nID);
        packet = mover.Next();
    }
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->header.byCommand, ANS_MEMO_END);
    // Taken as soon as the end answer is read, before the test pumps again. A count of 3 would
    // mean that the close was not handled until after the transfer, and the ids would then prove
    // nothing about the move.
    countWhenDone = server.GetConnectNum();
    ASSERT_EQ(ids.size(), static_cast<size_t>(kMemos)) << "no memo twice, none left out";
    // The rows are numbered from 1 in a new database, so the ids must run from 1 to 200 without a
    // break. A place lost in the move would show as a repeat or a gap.
    for (int i = 0; i < kMemos; ++i)
        EXPECT_EQ(ids[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(countWhenDone, 2u) << "the move happened during the transfer";
    EXPECT_TRUE(Answers(*peers[0], ANS_HEARTBEAT));
}

// The two stores take a cancel differently, as they were designed: the memo store clears the
// transfer's running mark with it, the log store leaves the mark until its next step. Either way
// the next step sends the one end answer and the transfer is over.
TEST_F(SiteFixture, ACancelEndsEachStoresTransferAtItsNextStep) {
    for (int i = 0; i < 3; ++i) {
        AddMemoRow(db, 1600000000 + i, "memo", "text");
        AddLogRow(db, 1600000000 + i, 1, "start");
    }
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(Answers(peer, ANS_HEARTBEAT)); // the station sits in slot 0
    // A packet that does not come is left out, so the list is too short and the comparison fails.
    auto received = [&](size_t count) {
        std::vector<uint8_t> commands;
        for (size_t i = 0; i < count; ++i)
            if (auto packet = peer.Next())
                commands.push_back(packet->header.byCommand);
        return commands;
    };

    // A second memo store on the same database, stepped by hand. The server only carries its
    // answers to slot 0, so each SendMemo call here is exactly one step.
    CMemoManager memos;
    ASSERT_EQ(memos.CreateAndLoad(&db, 1), 0);
    // If this cancel left a mark, the SendMemo below would send the end instead of the first memo.
    memos.CancelOfSendMemo(0); // nothing runs: nothing to cancel
    ASSERT_EQ(memos.SendMemo(&server, 0), 0);
    EXPECT_TRUE(memos.IsSendRunning(0));
    memos.CancelOfSendMemo(0);
    EXPECT_FALSE(memos.IsSendRunning(0));
    EXPECT_FALSE(memos.IsCancel(0)) << "ended by the next step, not by the cancel";
    // This step sends no memo, only the end answer, and it is also the step that sets the
    // cancelled mark.
    ASSERT_EQ(memos.SendMemo(&server, 0), 0);
    EXPECT_TRUE(memos.IsCancel(0));
    EXPECT_FALSE(memos.IsSendRunning(0));
    EXPECT_EQ(received(2), (std::vector<uint8_t>{ANS_MEMO, ANS_MEMO_END}));

    logs.CancelOfSendLog(0); // nothing runs: nothing to cancel
    // The long form starts a search and sends its first entry. The short form further down takes
    // the next step of the search already running in that slot.
    ASSERT_EQ(logs.SendSystemLog(0, 0, &server, 0, 1, 1), 0);
    EXPECT_TRUE(logs.IsSendRunning(0));
    logs.CancelOfSendLog(0);
    EXPECT_TRUE(logs.IsSendRunning(0));
    EXPECT_FALSE(logs.IsNotFound(0)) << "ended by the next step, not by the cancel";
    ASSERT_EQ(logs.SendSystemLog(&server, 0), 0);
    // For the log store, a cancelled transfer ends with the not-found mark.
    EXPECT_TRUE(logs.IsNotFound(0));
    EXPECT_FALSE(logs.IsSendRunning(0));
    EXPECT_EQ(received(2), (std::vector<uint8_t>{ANS_SYSLOG, ANS_SYSLOG_END}));

    // A cancelled transfer leaves no mark behind: the next ones send every record.
    ASSERT_EQ(memos.SendMemo(&server, 0), 0); // starts over from the first row
    ASSERT_EQ(memos.SendMemo(&server, 0), 0);
    ASSERT_EQ(memos.SendMemo(&server, 0), 0);
    // Three rows take three steps, and the mark for the end of the rows is set together with the
    // last one. No end answer has gone out by then, which is why the six answers below contain
    // none.
    EXPECT_TRUE(memos.IsEOF(0));
    ASSERT_EQ(logs.SendSystemLog(0, 0, &server, 0, 1, 1), 0);
    ASSERT_EQ(logs.SendSystemLog(&server, 0), 0);
    ASSERT_EQ(logs.SendSystemLog(&server, 0), 0);
    EXPECT_TRUE(logs.IsEOF(0));
    EXPECT_EQ(received(6),
              (std::vector<uint8_t>{ANS_MEMO, ANS_MEMO, ANS_MEMO, ANS_SYSLOG, ANS_SYSLOG, ANS_SYSLOG}));
    EXPECT_TRUE(Answers(peer, ANS_HEARTBEAT)) << "nothing else was sent";
}
