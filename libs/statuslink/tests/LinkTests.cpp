// The station's status client against the site's status server on the loopback, message by
// message.
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/tests/RawPeer.h"
#include "libs/statuslink/tests/SiteFixture.h"

#include <cstring>

using namespace osprane;
using namespace statuslink_test;

namespace {

// Drives one status client against a status server over the loopback and checks both ends: the
// messages the client's window receives, the lists and states it fills, and the rows left in the
// site's database. A case changes site state or sends a request, pumps until the expected window
// message is heard, and only then reads the result, because answers arrive asynchronously.
// Recorded window messages pile up during a case, so a repeated wait for the same message either
// names a higher count or follows a clear. Where the client reports nothing, a raw peer reads the
// server's packets directly.
MEMO NewMemo(const char* subject, const char* comment) {
    MEMO memo;
    // Zeroes the time along with the rest, so the 1700000000 a written memo comes back with has to
    // be set on the receiving side.
    std::memset(&memo, 0, sizeof memo);
    WriteField(memo.szSubject, subject);
    WriteField(memo.szComment, comment);
    // Differs from the ID a first row gets: the written memo must come back as 1, so a number
    // taken from the sender would show as 999.
    memo.nID = 999;
    return memo;
}

} // namespace

TEST_F(StationFixture, CameraStatesAnsweredAndPushedOnChange) {
    cameras.SetOn(0);
    cameras.SetVideoLoss(1);
    cameras.SetDiable(2);
    // Without this drain a late broadcast of the three changes could satisfy the wait below before
    // the requested answer is in.
    PumpQuiet(); // the site's own broadcasts of these changes
    window.messages.clear();
    ASSERT_EQ(client.RequestCameraStatus(1), 0);
    ASSERT_TRUE(Heard(WM_STATE_CAMERA));
    int32_t states[16];
    store.GetCameraStatus(states);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(states[2], 3);
    // A skipped value leaves the slot as the store had it, here 4. Slot 5 still takes its 3, so
    // skipping slots 3 and 4 does not end the reading of the answer.
    EXPECT_EQ(states[3], 4) << "the site's unknown state is not stored";
    EXPECT_EQ(states[4], 4) << "100 after the site's last camera";
    EXPECT_EQ(states[5], 3) << "3 beyond it";

    cameras.SetOn(1); // pushed to the station unasked
    // The message for the answer is still recorded, so a count of one would be met at once and the
    // store read too early.
    ASSERT_TRUE(Heard(WM_STATE_CAMERA, 2));
    store.GetCameraStatus(states);
    EXPECT_EQ(states[1], 1);
}

TEST_F(StationFixture, ControlStatesAnsweredAndPushedOnChange) {
    controls.SetOn(0);
    ASSERT_TRUE(Heard(WM_STATE_CONTROL)) << "a control change is sent at once and broadcast";
    controls.SetOff(1);
    ASSERT_TRUE(Heard(WM_STATE_CONTROL, 2));
    ASSERT_EQ(client.RequestCtrlStatus(0), 0);
    // The two changes account for the first two messages; the third is the answer to the request.
    ASSERT_TRUE(Heard(WM_STATE_CONTROL, 3));
    int32_t states[16];
    store.GetCtrlStatus(states);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(states[2], 4) << "100 is not stored";
    EXPECT_EQ(states[3], 3);
}

TEST_F(StationFixture, MotionIsNotBroadcastAndSensorAnswersCarryNoStates) {
    RawPeer raw;
    ASSERT_TRUE(raw.Connect(port));
    // The peer must be counted before the sensor changes, or the broadcast could go out without it
    // and the first Next() would find nothing.
    ASSERT_TRUE(PumpUntil([&] { return server.GetConnectNum() == 2; }));
    motion.SetOn(1);
    PumpQuiet();
    EXPECT_EQ(window.messages.size(), 0u) << "motion changes reach no station";

    sensors.SetOn(2); // broadcast as ANS_SENSOR_STATUS, which the station ignores
    auto pushed = raw.Next();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->header.byCommand, ANS_SENSOR_STATUS);
    ASSERT_TRUE(raw.Send(REQ_SENSOR_STATUS));
    auto answer = raw.Next();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->header.byCommand, ANS_SENSOR_STATUS);
    // Sixteen 4-byte values make 64 bytes. Every one reads 3, the slot of sensor 2 included,
    // although that sensor was just switched on.
    ASSERT_EQ(answer->body.size(), 64u);
    for (int i = 0; i < 16; ++i) {
        int32_t value;
        // Copied out rather than cast, since a position inside the body need not be aligned for an
        // int32_t.
        std::memcpy(&value, answer->body.data() + 4 * i, 4);
        EXPECT_EQ(value, 3);
    }
    PumpQuiet();
    EXPECT_EQ(window.messages.size(), 0u);
    int failures = -1;
    EXPECT_EQ(client.GetActiveMonitor()->GetActiveState(failures), 1) << "still a sign of life";
}

TEST_F(StationFixture, RecordingStateAnsweredAndPushedOnChange) {
    rec.SetStartedTime(1700000000);
    rec.SetRecOn();
    ASSERT_TRUE(Heard(WM_STATE_RECORD));
    EXPECT_EQ(store.GetRecState()->nState, 1);
    EXPECT_EQ(store.GetRecState()->tStart, 1700000000);
    rec.SetRecStopTime(1700000100);
    ASSERT_EQ(client.RequestRecStatus(), 0);
    // Switching the recording on gave the first message, so a second has to arrive before tStop is
    // read.
    ASSERT_TRUE(Heard(WM_STATE_RECORD, 2));
    EXPECT_EQ(store.GetRecState()->tStop, 1700000100);
}

TEST_F(StationFixture, MemoListArrivesNewestFirstWithOneEnd) {
    ScopedClock clock(1700000000);
    AddMemoRow(db, 1600000000, "first", "one");
    AddMemoRow(db, 1600000100, "second", "two");
    AddMemoRow(db, 1600000200, "third", std::string(255, 'c'));
    ASSERT_EQ(client.RequestMemoList(), 0);
    ASSERT_TRUE(Heard(WM_LINK_MEMO_END));
    // Pumps on after the end message, so that a second end or a stray memo would be recorded
    // before the counts are taken.
    PumpQuiet();
    EXPECT_EQ(window.Count(WM_LINK_MEMO), 3u);
    EXPECT_EQ(window.Count(WM_LINK_MEMO_END), 1u);
    EXPECT_EQ(window.Count(WM_LINK_MEMO_NONE), 0u);
    auto& memos = client.GetMemoList();
    ASSERT_EQ(memos.size(), 3u);
    EXPECT_EQ(ReadField(memos.front().szSubject), "third");
    EXPECT_EQ(memos.front().tTime, 1600000200);
    // Compared by explicit length: the 255 characters leave no room for a terminator, and reading
    // to a zero would run past the field.
    EXPECT_EQ(std::string(memos.front().szComment, 255), std::string(255, 'c')) << "full field, no zero";
    EXPECT_EQ(ReadField(memos.back().szSubject), "first");
    EXPECT_EQ(memos.back().nID, 1);
}

TEST_F(StationFixture, AnEmptyMemoTableAnswersNoneThenEnd) {
    ASSERT_EQ(client.RequestMemoList(), 0);
    ASSERT_TRUE(Heard(WM_LINK_MEMO_END));
    // Compares the whole sequence, so order and extras count too. An empty log differs: it answers
    // with its none message and no end.
    EXPECT_EQ(window.Ids(), (std::vector<UINT>{WM_LINK_MEMO_NONE, WM_LINK_MEMO_END}));
}

TEST_F(StationFixture, AWrittenMemoIsStoredAndComesBackWithItsIdAndTime) {
    ScopedClock clock(1700000000);
    ASSERT_EQ(client.SendWriteMemo(NewMemo("Door", "Left open at night")), 0);
    ASSERT_TRUE(Heard(WM_LINK_MEMO));
    ASSERT_EQ(client.GetMemoList().size(), 1u);
    const MEMO& back = client.GetMemoList().front();
    EXPECT_EQ(back.nID, 1);
    EXPECT_EQ(back.tTime, 1700000000);
    EXPECT_EQ(ReadField(back.szSubject), "Door");
    EXPECT_EQ(ReadField(back.szComment), "Left open at night");
    EXPECT_EQ(CountRows(db, "Memo"), 1);
}

TEST_F(StationFixture, MemoDeleteRemovesTheRowAndAnswersOnlyARealDelete) {
    const int id = AddMemoRow(db, 1600000000, "s", "c");
    RawPeer raw;
    ASSERT_TRUE(raw.Connect(port));
    // Asks first for an ID that no row has, then for the real one. The heartbeat sent behind each
    // request bounds the check: if its answer is the first to arrive, the delete before it was not
    // answered.
    for (const int32_t asked : {id + 10, id}) {
        ASSERT_TRUE(raw.Send(REQ_MEMO_DELETE, &asked, 4));
        ASSERT_TRUE(raw.Send(REQ_HEARTBEAT));
        auto first = raw.Next();
        ASSERT_TRUE(first);
        if (asked == id) {
            ASSERT_EQ(first->header.byCommand, ANS_MEMO_DELETED);
            int32_t answered;
            std::memcpy(&answered, first->body.data(), 4);
            EXPECT_EQ(answered, id);
            first = raw.Next();
            ASSERT_TRUE(first);
        }
        EXPECT_EQ(first->header.byCommand, ANS_HEARTBEAT) << "no deleted answer for a memo that is not there";
    }
    EXPECT_EQ(CountRows(db, "Memo"), 0);
    const int other = AddMemoRow(db, 1600000000, "s", "c");
    ASSERT_EQ(client.RequestMemoDel(other), 0);
    // The station's own delete is judged by the table, polled until the row is gone.
    ASSERT_TRUE(PumpUntil([&] { return CountRows(db, "Memo") == 0; }));
}

TEST_F(StationFixture, SystemLogQueryAndDelete) {
    AddLogRow(db, 1600000000, 1, "started");
    AddLogRow(db, 1600000500, 4, "setup");
    AddLogRow(db, 1600001000, 2, "stopped");
    // A range of 0 to 0 brings back all three rows.
    SEARCH_TIME_NET all{0, 0};
    ASSERT_EQ(client.RequestSystemLog(&all), 0);
    ASSERT_TRUE(Heard(WM_LINK_SYSLOG_END));
    EXPECT_EQ(window.Count(WM_LINK_SYSLOG), 3u);
    // A reference to the client's own list, so it shows the results of the later queries without
    // being fetched again.
    auto& entries = client.GetSysLogList();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.back().nEventType, 1) << "sent oldest first, kept newest first";
    EXPECT_EQ(entries.front().nEventType, 2);
    EXPECT_EQ(entries.front().tTime, 1600001000);
    EXPECT_EQ(ReadField(entries.front().szComment), "stopped");

    client.RemoveSysteLogData();
    window.messages.clear();
    // Of the three rows only the one at 1600000500 lies between these limits.
    SEARCH_TIME_NET middle{1600000100, 1600000900};
    ASSERT_EQ(client.RequestSystemLog(&middle), 0);
    ASSERT_TRUE(Heard(WM_LINK_SYSLOG_END));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().nEventType, 4);

    window.messages.clear();
    SEARCH_TIME_NET none{1500000000, 1500000001};
    ASSERT_EQ(client.RequestSystemLog(&none), 0);
    ASSERT_TRUE(Heard(WM_LINK_SYSLOG_END));
    EXPECT_EQ(window.Ids(), std::vector<UINT>{WM_LINK_SYSLOG_END}) << "a range without entries ends at once";

    // Relies on the empty answer having left the list alone: the front is still the entry of type
    // 4 from the middle query.
    const int32_t id = entries.front().nID;
    ASSERT_EQ(client.RequestSysLogDel(id), 0);
    ASSERT_TRUE(PumpUntil([&] { return CountRows(db, "SystemLog") == 2; }));
}

TEST_F(StationFixture, AnEmptyLogAnswersNone) {
    SEARCH_TIME_NET all{0, 0};
    ASSERT_EQ(client.RequestSystemLog(&all), 0);
    ASSERT_TRUE(Heard(WM_LINK_SYSLOG_NONE));
    PumpQuiet();
    EXPECT_EQ(window.Ids(), std::vector<UINT>{WM_LINK_SYSLOG_NONE});
}

TEST_F(StationFixture, HeartbeatIsAnswered) {
    ASSERT_EQ(client.RequestHeartBeat(), 0);
    ASSERT_TRUE(Heard(WM_LINK_HEARTBEAT));
}

TEST_F(StationFixture, WhenTheSiteGoesTheStationHearsItAndForgetsItsRecords) {
    AddMemoRow(db, 1600000000, "s", "c");
    ASSERT_EQ(client.RequestMemoList(), 0);
    ASSERT_TRUE(Heard(WM_LINK_MEMO_END));
    ASSERT_EQ(client.GetMemoList().size(), 1u);
    server.DestroyAll();
    // The close message is awaited first; the connection state and the emptied list are checked
    // only once it has been handled.
    ASSERT_TRUE(Heard(WM_SOCKET_CLOSE));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(client.GetMemoList().empty());
    EXPECT_EQ(client.RequestHeartBeat(), 100) << "nothing to send on";
}
