/*
 * Runs the index requests of CDizudeIndexClient and CDizudeIndexAdapter through a CServiceManager
 * session against a fake site that answers from a RecordedStore. The version the site gives at
 * login decides which generation of requests is used. A typical test makes a request, checks the
 * words that reached the site and compares the answer with the store; handlers and reply modes
 * make the site answer wrongly, late or not at all. Failed requests answer 3001. What the site
 * received is cleared after login and after each look, so a later look finds only newer requests.
 */
#include "SessionTestSupport.h"

#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/session/DizudeIndexAdapter.h"
#include "source/center/session/DizudeIndexClient.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "testing/fakesite/RecordedStore.h"

#include <cstring>
#include <future>
#include <memory>

namespace {

using namespace session_test;
using fakesite::RecordedStore;

// Bytes past the last whole word are dropped: 7 bytes give one word.
std::vector<int32_t> Words(const std::vector<uint8_t>& bytes) {
    std::vector<int32_t> words(bytes.size() / 4);
    if (!words.empty())
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// Takes the object's memory as it lies, so a comparison covers every byte of the record and not
// just its named fields.
template <typename T> std::vector<uint8_t> BytesOf(const T& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}

// One store for the whole suite: two cameras, three minutes, six frames a minute each, boxes of 16.
std::shared_ptr<RecordedStore> SharedStore(const std::filesystem::path& folder) {
    // Kept across tests because building it is only needed once per folder. Tests share the same
    // object, so none may change it.
    static std::shared_ptr<RecordedStore> store;
    static std::filesystem::path built;
    if (!store || built != folder) {
        auto made = std::make_shared<RecordedStore>();
        RecordedStore::Plan plan;
        plan.folder = folder;
        plan.framesPerBox = 16;
        // The new store replaces the kept one only after it was built, so a failed build is tried
        // again by the next test.
        if (!made->Build(plan))
            return nullptr;
        store = made;
        built = folder;
    }
    return store;
}

class IndexRequests : public SiteFixture {
protected:
    // The base fixture goes first, as the station folder and the site used here are its own.
    void SetUp() override {
        SiteFixture::SetUp();
        store = SharedStore(station.Root() / "site-store");
        ASSERT_TRUE(store);
        site.UpdateState([&](fakesite::SiteState& s) { s.store = store; });
    }
    // The sessions are closed before the base fixture is torn down, while the site they talk to is
    // still there.
    void TearDown() override {
        session.CloseConnect();
        other.CloseConnect();
        SiteFixture::TearDown();
    }
    void Open(CServiceManager& s, const std::string& version) {
        fakesite::LoginScript login;
        login.siteVersion = version;
        // The version must be in place before Connect and Login, since the session learns it
        // there. In these tests "4.120 Patch6" gives the second generation and "4.020" the first.
        site.SetLogin(login);
        ASSERT_EQ(s.Connect("127.0.0.1", "Index"), 0);
        ASSERT_TRUE(s.Login("code", "pw"));
        // Drops the frames of the login, so that a test sees only its own requests.
        site.ClearReceived();
    }
    // The body of the last request of code the site received.
    std::vector<int32_t> Sent(int32_t code) {
        fakesite::ReceivedFrame frame;
        EXPECT_TRUE(site.WaitForFrame(code, kAnswerWaitMs, &frame));
        EXPECT_TRUE(frame.video);
        EXPECT_TRUE(frame.text.empty());
        // Clearing here means that a second call waits for a new request instead of finding the
        // old one again. It also drops frames of other codes.
        site.ClearReceived();
        return Words(frame.binary);
    }

    std::shared_ptr<RecordedStore> store;
    CServiceManager session;
    CServiceManager other;
    // The recordings begin at this time. Numbers added to it are hundredths of a second, so 6000
    // is one minute.
    const CVTime start{2024, 5, 6, 10, 0, 0, 0};
};

TEST_F(IndexRequests, SecondGenerationRequestsAndReplies) {
    Open(session, "4.120 Patch6");
    CDizudeIndexClient& client = *session.GetIndexClient();
    const tagIDENTIFY box{2};

    CSIhBoxFileIndex header;
    ASSERT_EQ(client.RequestBoxHeader2(&box, &header), 0);
    EXPECT_EQ(Sent(SVC_INDEX_BOX_HEADER_REQ), (std::vector<int32_t>{2}));
    std::vector<uint8_t> expected;
    ASSERT_TRUE(store->BoxHeader(2, false, expected));
    EXPECT_EQ(BytesOf(header), expected);

    CSIBoxIndex records[10];
    // Goes in as the number of records wanted and comes back as the number received.
    long count = 10;
    ASSERT_EQ(client.RequestBoxIndexes2(&box, 4, records, count), 0);
    // The words are the box, the first record and the number of records, so record i of the answer
    // is record 4 + i of the box.
    EXPECT_EQ(Sent(SVC_INDEX_BOX_INDEX_REQ), (std::vector<int32_t>{2, 4, 10}));
    const std::vector<CSIBoxIndex> stored = store->Headers(2);
    ASSERT_EQ(count, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(BytesOf(records[i]), BytesOf(stored[size_t(4 + i)])) << i;

    CVFrame2* frame = nullptr;
    ASSERT_EQ(client.RequestFrame2(&box, 5, 0, &frame), 0);
    // The frame now belongs to the caller, who has to delete it.
    std::unique_ptr<CVFrame2> owned(frame);
    EXPECT_EQ(Sent(SVC_INDEX_FRAME_REQ), (std::vector<int32_t>{2, 5, 0}));
    BYTE* bytes = nullptr;
    long length = 0;
    frame->GetBuffer(&bytes, &length);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + length), store->FrameBytes(2, 5));

    const CVTime asked = start + 6000 + 50; // half a second into the second minute
    CVTime found;
    long foundBox = 0, position = -1, items = 0;
    CSIBoxFrameID id;
    ASSERT_EQ(client.RequestFrameIdAtTime2(asked, 1, 0, &found, &foundBox, &position, &items, &id), 0);
    EXPECT_EQ(Sent(SVC_INDEX_FRAME_ID_REQ),
              (std::vector<int32_t>{asked.GetTotalDay(), asked.GetCSecPDay(), 1, 0}));
    // The frame at 10:01:00 lies half a second before the time asked for, so the answer is the
    // next one, at 10:01:10.
    EXPECT_EQ(found, start + 6000 + 1000); // frames come every ten seconds
    EXPECT_EQ(foundBox, 1);                // the 15th frame of 36, in boxes of 16
    EXPECT_EQ(position, 0);
    EXPECT_EQ(items, 16);
    EXPECT_EQ(id.GetFrameTime(), found);

    long days = 0;
    ASSERT_EQ(client.QueryIndexNumber2(start, 0, &days), 0);
    EXPECT_EQ(Sent(SVC_INDEX_NUMBER_REQ),
              (std::vector<int32_t>{start.GetTotalDay(), start.GetCSecPDay(), 0}));
    // Day d of the month is bit d - 1, so the 6th gives 1 << 5 = 32.
    EXPECT_EQ(days, 1 << (6 - 1)); // only the 6th of the month has recordings

    const CVTime dayStart(start.GetTotalDay(), 0);
    std::vector<uint8_t> map(CDizudeIndexClient::kDayMapSize);
    ASSERT_EQ(client.RequestDayRecordMap(dayStart, map.data()), 0);
    EXPECT_EQ(Sent(SVC_INDEX_DAY_MAP_REQ),
              (std::vector<int32_t>{dayStart.GetTotalDay(), dayStart.GetCSecPDay()}));
    const std::vector<int32_t> values = Words(map);
    // A row has 32 words and stands for one minute of the day, so 10:00 is row 10 * 60 = 600.
    const size_t row = 600 * 32; // 10:00
    EXPECT_EQ(values[row + 0], 0);
    EXPECT_EQ(values[row + 1], 0);
    // Only two cameras record, so the third word is -1. The first word of the row before, for
    // 9:59, is -1 as well because nothing was recorded yet.
    EXPECT_EQ(values[row + 2], -1);
    // Six is the number of frames each camera has in a minute.
    EXPECT_EQ(values[row + 16], 6);
    EXPECT_EQ(values[row - 32], -1);
}

TEST_F(IndexRequests, ARefusalAnswers3001) {
    Open(session, "4.120 Patch6");
    CDizudeIndexClient& client = *session.GetIndexClient();
    const tagIDENTIFY missing{99};
    CSIhBoxFileIndex header;
    EXPECT_EQ(client.RequestBoxHeader2(&missing, &header), 3001);
    // Starts as a pointer that is not null, to show that a refused request sets it to null.
    // Otherwise a caller could delete a stray address.
    CVFrame2* frame = reinterpret_cast<CVFrame2*>(1);
    EXPECT_EQ(client.RequestFrame2(&missing, 0, 0, &frame), 3001);
    EXPECT_EQ(frame, nullptr);
    long days = 0;
    EXPECT_EQ(client.QueryIndexNumber2(CVTime(), 0, &days), 3001); // no time: the site refuses
    // The adapter's box header is marked second-generation whatever the answer.
    CDizudeIndexAdapter adapter(&client);
    // Filled with other bytes first, so the mark checked below can only come from this call.
    std::memset(static_cast<void*>(&header), 0xAB, sizeof header);
    EXPECT_EQ(adapter.GetBoxFileIndex(&missing, &header), 3001);
    EXPECT_EQ(header.dwHead[1], 0x200u);
}

TEST_F(IndexRequests, RecordsNeverComeFromPastTheReply) {
    Open(session, "4.120 Patch6");
    // The site's count promises far more records than its reply holds, and once a negative one.
    int32_t said = 1000;
    site.SetHandler(SVC_INDEX_BOX_INDEX_REQ,
                    [&](fakesite::SiteConnection& link, const fakesite::ReceivedFrame&) {
                        // A 4-byte count, two whole records and 7 bytes that do not make a third.
                        std::vector<uint8_t> reply(4 + 2 * sizeof(CSIBoxIndex) + 7, 0x11);
                        std::memcpy(reply.data(), &said, 4);
                        link.Send(SVC_INDEX_BOX_INDEX, {}, reply);
                    });
    CDizudeIndexClient& client = *session.GetIndexClient();
    const tagIDENTIFY box{1};
    CSIBoxIndex records[8];
    std::memset(static_cast<void*>(records), 0, sizeof records);
    long count = 8;
    ASSERT_EQ(client.RequestBoxIndexes2(&box, 0, records, count), 0);
    // The bytes that arrived decide, not the 1000 promised: two whole records fit and the rest is
    // ignored.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(records[1].dwLead, 0x11111111u);
    // Still zero from the memset, so nothing was written past the second record.
    EXPECT_EQ(records[2].dwLead, 0u);
    // Fewer wanted than held: no more than wanted.
    count = 1;
    ASSERT_EQ(client.RequestBoxIndexes2(&box, 0, records, count), 0);
    EXPECT_EQ(count, 1);
    // A negative count is no short answer but a refused one.
    said = -5;
    count = 8;
    EXPECT_EQ(client.RequestBoxIndexes2(&box, 0, records, count), 3001);
}

TEST_F(IndexRequests, ShortRepliesAreRefused) {
    Open(session, "4.120 Patch6");
    for (int32_t code : {SVC_INDEX_BOX_HEADER_REQ, SVC_INDEX_FRAME_ID_REQ, SVC_INDEX_NUMBER_REQ,
                         SVC_INDEX_DAY_MAP_REQ, SVC_INDEX_FRAME_REQ})
        site.SetHandler(code, [](fakesite::SiteConnection& link, const fakesite::ReceivedFrame& f) {
            // Each reply code is its request code plus 1. Three bytes are too few for even one
            // word, so the reply has the right kind but no usable content.
            link.Send(f.code + 1, {}, std::vector<uint8_t>(3, 0));
        });
    CDizudeIndexClient& client = *session.GetIndexClient();
    const tagIDENTIFY box{1};
    CSIhBoxFileIndex header;
    EXPECT_EQ(client.RequestBoxHeader2(&box, &header), 3001);
    long value = 0;
    EXPECT_EQ(client.RequestFrameIdAtTime2(start, 1, 0, nullptr, &value, &value, &value, nullptr), 3001);
    EXPECT_EQ(client.QueryIndexNumber2(start, 0, &value), 3001);
    std::vector<uint8_t> map(CDizudeIndexClient::kDayMapSize);
    EXPECT_EQ(client.RequestDayRecordMap(start, map.data()), 3001);
    CVFrame2* frame = nullptr;
    EXPECT_EQ(client.RequestFrame2(&box, 0, 0, &frame), 3001); // bytes that are no frame
}

TEST_F(IndexRequests, ABlockThatCannotBeAllocatedAnswers3001) {
    Open(session, "4.120 Patch6");
    CDizudeIndexClient& client = *session.GetIndexClient();
    const CVTime dayStart(start.GetTotalDay(), 0);
    std::vector<uint8_t> map(CDizudeIndexClient::kDayMapSize);
    long number = 0;

    // No room even for the request blocks (8 and 12 bytes): nothing is sent, nothing is thrown.
    client.SetBlockLimit(4);
    EXPECT_EQ(client.RequestDayRecordMap(dayStart, map.data()), 3001);
    EXPECT_EQ(client.QueryIndexNumber2(start, 0, &number), 3001);
    const tagIDENTIFY box{1};
    CSIBoxIndex records[2];
    // This request needs 12 bytes for its three words, so it fails under the limit of 4 like the
    // two before it.
    long count = 2;
    EXPECT_EQ(client.RequestBoxIndexes2(&box, 0, records, count), 3001);

    // Room for the requests and the 4-byte number, not for the 192,000-byte day map: the day map
    // is answered as refused once its reply arrives.
    client.SetBlockLimit(1000);
    EXPECT_EQ(client.RequestDayRecordMap(dayStart, map.data()), 3001);
    // Its 12-byte request and 4-byte answer both fit under 1000. It also shows that the refused
    // day map did not leave its reply to be taken for this one.
    EXPECT_EQ(client.QueryIndexNumber2(start, 0, &number), 0);
    EXPECT_EQ(number, 1 << (6 - 1));

    // The site saw only the requests whose blocks were made, in order.
    std::vector<int32_t> codes;
    for (const fakesite::ReceivedFrame& f : site.Received())
        if (f.code == SVC_INDEX_DAY_MAP_REQ || f.code == SVC_INDEX_NUMBER_REQ ||
            f.code == SVC_INDEX_BOX_INDEX_REQ)
            codes.push_back(f.code);
    // Each code stands here once: the three requests made under the limit of 4 never left, and the
    // day map is listed although its answer was refused, because its 8-byte request was sent.
    EXPECT_EQ(codes, (std::vector<int32_t>{SVC_INDEX_DAY_MAP_REQ, SVC_INDEX_NUMBER_REQ}));

    // Nothing is left over: without a limit the same day map arrives whole.
    client.SetBlockLimit(SIZE_MAX);
    ASSERT_EQ(client.RequestDayRecordMap(dayStart, map.data()), 0);
    EXPECT_EQ(Words(map)[600 * 32 + 16], 6);
}

TEST_F(IndexRequests, FirstGenerationSiteThroughTheAdapter) {
    Open(session, "4.020");
    ASSERT_FALSE(session.IsSecondGenSite());
    CDizudeIndexAdapter adapter(session.GetIndexClient());
    const tagIDENTIFY box{1};

    CSIhBoxFileIndex header;
    ASSERT_EQ(adapter.GetBoxFileIndex(&box, &header), 0);
    // The adapter presents the header as second-generation even though the site is not.
    EXPECT_EQ(header.dwHead[1], 0x200u);
    std::vector<uint8_t> second;
    ASSERT_TRUE(store->BoxHeader(1, false, second));
    // The table starts at byte 60 of the second-generation header. Only the table is compared, not
    // the fields before it.
    EXPECT_EQ(std::memcmp(header.dwTable, second.data() + 60, sizeof header.dwTable), 0);

    CSIBoxIndex records[3];
    long count = 3;
    ASSERT_EQ(adapter.GetBoxIndexes(&box, 0, records, count), 0);
    ASSERT_EQ(count, 3);
    const std::vector<CSIBoxIndex> stored = store->Headers(1);
    // Unlike the second-generation test, this one compares chosen fields and not whole records:
    // time, camera, data length and frame type have to come through.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].FrameID.GetFrameTime(), stored[size_t(i)].FrameID.GetFrameTime());
        EXPECT_EQ(records[i].FrameID.GetCamera(), stored[size_t(i)].FrameID.GetCamera());
        EXPECT_EQ(records[i].dwDataLen, stored[size_t(i)].dwDataLen);
        EXPECT_EQ(records[i].byFrameType, stored[size_t(i)].byFrameType);
    }

    // Exactly 10:02:00. The first-generation request carries whole seconds, so a time with a
    // fraction could not be sent as it is.
    const CVTime asked = start + 2 * 6000;
    CVTime found;
    long foundBox = 0, position = 0, items = 0;
    CSIBoxFrameID id;
    ASSERT_EQ(adapter.GetFrameIdAtTime(asked, 1, 0, &found, &foundBox, &position, &items, &id), 0);
    // The request went in GMT seconds.
    EXPECT_EQ(Sent(SVC_INDEX_FRAME_ID_REQ), (std::vector<int32_t>{int32_t(asked.GetGMTTimeT()), 1, 0}));
    EXPECT_EQ(found, asked);
    EXPECT_EQ(id.GetFrameTime(), asked);
    // Two cameras with six frames a minute make 24 frames before 10:02:00. Boxes of 16 put the
    // 25th into the second box.
    EXPECT_EQ(foundBox, 2); // the 25th frame

    CVFrame2* frame = nullptr;
    ASSERT_EQ(adapter.GetFrame(&box, 1, 0, &frame), 0);
    std::unique_ptr<CVFrame2> owned(frame);
    EXPECT_EQ(frame->GetIndex()->FrameID.GetFrameTime(), stored[1].FrameID.GetFrameTime());
    BYTE* video = nullptr;
    long length = 0;
    frame->GetVideoBuffer(&video, &length);
    // The stored second-generation frame serves as the reference. Only the video is compared with
    // it, as the bytes around it need not be the same.
    CVFrame2 original;
    std::vector<uint8_t> bytes = store->FrameBytes(1, 1);
    // Create answers 1 for success, unlike the requests, which answer 0.
    ASSERT_EQ(original.Create(bytes.data(), long(bytes.size()), 1), 1);
    BYTE* originalVideo = nullptr;
    long originalLength = 0;
    original.GetVideoBuffer(&originalVideo, &originalLength);
    ASSERT_EQ(length, originalLength);
    EXPECT_EQ(std::memcmp(video, originalVideo, size_t(length)), 0);
}

TEST_F(IndexRequests, TheAdapterFollowsItsOwnSession) {
    // The operator looks at a second-generation site while playback reads a first-generation one.
    Open(other, "4.120 Patch6");
    // Both sessions log in to the same fake site; they differ only in the version it gave each of
    // them at login.
    Open(session, "4.020");
    // The current session is now the second-generation one. An adapter that asked it, instead of
    // the client it was given, would send the wrong form of request.
    contexts.SetCurrentSession(&other);
    CDizudeIndexAdapter adapter(session.GetIndexClient());
    const tagIDENTIFY box{1};
    CSIBoxIndex records[2];
    long count = 2;
    ASSERT_EQ(adapter.GetBoxIndexes(&box, 0, records, count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(records[1].FrameID.GetFrameTime(), store->Headers(1)[1].FrameID.GetFrameTime());
    long foundBox = 0, position = 0, items = 0;
    ASSERT_EQ(adapter.GetFrameIdAtTime(start, 1, 0, nullptr, &foundBox, &position, &items, nullptr), 0);
    // The second generation would have sent four words.
    EXPECT_EQ(Sent(SVC_INDEX_FRAME_ID_REQ).size(), 3u); // the first generation's form
}

TEST_F(IndexRequests, AClosingSessionEndsAWaitingRequest) {
    Open(session, "4.120 Patch6");
    // The site takes the request and never answers, so only closing the session can end the wait.
    site.SetReplyMode(SVC_INDEX_BOX_INDEX_REQ, fakesite::ReplyMode::Drop);
    CDizudeIndexClient* client = session.GetIndexClient();
    // The request blocks until it is answered or ended, so it needs a thread of its own.
    auto waiting = std::async(std::launch::async, [client] {
        const tagIDENTIFY box{1};
        CSIBoxIndex records[4];
        long count = 4;
        return client->RequestBoxIndexes2(&box, 0, records, count);
    });
    // Closing waits until the site has the request, so the close meets a request that is really
    // under way and not one still to be sent.
    ASSERT_TRUE(site.WaitForFrame(SVC_INDEX_BOX_INDEX_REQ, kAnswerWaitMs));
    session.CloseConnect();
    // A bounded wait, so that a request the close fails to end is reported here.
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(kAnswerWaitMs)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 3001);
}

// A request stopped while the site still works on it: the site's answer comes later, after the
// next request has gone out. It must not be taken for the next request's answer, whether it is a
// reply of another kind, a reply of the same kind or a refusal.
struct LateCase {
    const char* name;
    // Box 99 is not in the store, so the answer kept back for it is a refusal.
    int32_t stoppedBox; // the frame request that is stopped (99: a box the site refuses with 304)
    bool nextIsFrame;   // the next request asks for a frame (else for the month's day mask)
};

void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

// Keeps the fixture's store and sessions and runs the test below once for each case.
class LateAnswer : public IndexRequests, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateAnswer, IsNotTakenForTheNextRequestsAnswer) {
    const LateCase& c = GetParam();
    Open(session, "4.120 Patch6");
    CDizudeIndexClient* client = session.GetIndexClient();
    // The site works out its answer but keeps it until ReleaseHeld is called.
    site.SetReplyMode(SVC_INDEX_FRAME_REQ, fakesite::ReplyMode::Hold);
    auto stopped = std::async(std::launch::async, [client, box = c.stoppedBox] {
        const tagIDENTIFY id{box};
        CVFrame2* frame = nullptr;
        const long rc = client->RequestFrame2(&id, 3, 0, &frame);
        // Covers both outcomes, since deleting a null pointer does nothing.
        delete frame;
        return rc;
    });
    // The stop must come after the request has reached the site. Only then is there an answer
    // still on its way, which the count below expects.
    ASSERT_TRUE(site.WaitForFrame(SVC_INDEX_FRAME_REQ, kAnswerWaitMs));
    site.ClearReceived();
    client->SetRequestStop(1);
    ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(kAnswerWaitMs)), std::future_status::ready);
    EXPECT_EQ(stopped.get(), 3001);
    // The request has ended for its caller, but the site will still answer it, so the client keeps
    // count of one answer to throw away.
    EXPECT_EQ(client->GetOwedAnswers(), 1);
    // The stop stays set until it is taken back, so this has to come before the next request.
    client->SetRequestStop(0);

    // The site answers the next request only after the answer it kept back has gone out.
    const int32_t next = c.nextIsFrame ? SVC_INDEX_FRAME_REQ : SVC_INDEX_NUMBER_REQ;
    // Changes only how new requests are treated; the answer already held stays held until the
    // handler below releases it.
    site.SetReplyMode(SVC_INDEX_FRAME_REQ, fakesite::ReplyMode::Answer);
    site.SetHandler(next, [this](fakesite::SiteConnection& link, const fakesite::ReceivedFrame& f) {
        // Released first, so the late answer reaches the client ahead of the one it is waiting
        // for. When both are frame replies their code is the same, and only the count of owed
        // answers tells them apart.
        site.ReleaseHeld(SVC_INDEX_FRAME_REQ);
        // The handler stands in for the site's own answer, so it decodes the request itself and
        // reads the result from the store.
        const std::vector<int32_t> words = Words(f.binary);
        std::vector<uint8_t> reply;
        const bool ok = f.code == SVC_INDEX_FRAME_REQ
                            ? store->Frame(words.at(0), words.at(1), words.at(2), false, reply)
                            : store->IndexNumber(CVTime(words.at(0), words.at(1)), words.at(2), reply);
        // A request the store cannot serve is refused with the fail code, and otherwise the reply
        // code is the request code plus 1.
        link.Send(ok ? f.code + 1 : SVC_INDEX_FAIL, {}, reply);
    });
    if (c.nextIsFrame) {
        const tagIDENTIFY box{2};
        CVFrame2* frame = nullptr;
        ASSERT_EQ(client->RequestFrame2(&box, 7, 0, &frame), 0);
        std::unique_ptr<CVFrame2> owned(frame);
        BYTE* bytes = nullptr;
        long length = 0;
        frame->GetBuffer(&bytes, &length);
        // Box 2, frame 7 is asked for because the stopped request wanted frame 3 of another box; a
        // mix-up would give different bytes.
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + length), store->FrameBytes(2, 7));
    } else {
        long days = 0;
        ASSERT_EQ(client->QueryIndexNumber2(start, 0, &days), 0);
        EXPECT_EQ(days, 1 << (6 - 1));
    }
    // The late answer has been counted off. If the count stayed at 1, the client would throw away
    // the next good answer.
    EXPECT_EQ(client->GetOwedAnswers(), 0);
    // And the one after it is answered as usual.
    long days = 0;
    // Without a handler the site goes back to its usual answers.
    site.SetHandler(next, nullptr);
    ASSERT_EQ(client->QueryIndexNumber2(start, 0, &days), 0);
    EXPECT_EQ(days, 1 << (6 - 1));
}

// The late answer is in turn a reply of another kind, one of the same kind, and a refusal.
const LateCase kLateCases[] = {
    {"frame_then_day_mask", 1, false},
    {"frame_then_frame", 1, true},
    {"refusal_then_frame", 99, true},
};

// The case name becomes part of the test name, and GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(IndexRequests, LateAnswer, ::testing::ValuesIn(kLateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexRequests, AReplyOfAnotherKindIsNotTheAnswer) {
    Open(session, "4.120 Patch6");
    // The site answers the day-mask request with a frame reply first, then with the right one.
    site.SetHandler(SVC_INDEX_NUMBER_REQ,
                    [this](fakesite::SiteConnection& link, const fakesite::ReceivedFrame& f) {
                        // No request was stopped here, so no answer is owed and the client cannot
                        // drop this frame by counting. It has to see from the code that it is not
                        // a reply to the day-mask request.
                        std::vector<uint8_t> frame;
                        ASSERT_TRUE(store->Frame(1, 0, 0, false, frame));
                        link.Send(SVC_INDEX_FRAME, {}, frame);
                        const std::vector<int32_t> words = Words(f.binary);
                        std::vector<uint8_t> reply;
                        ASSERT_TRUE(store->IndexNumber(CVTime(words.at(0), words.at(1)), words.at(2), reply));
                        // The right reply follows on the same link, so the client must go on
                        // waiting after the wrong one instead of failing.
                        link.Send(SVC_INDEX_NUMBER, {}, reply);
                    });
    long days = 0;
    ASSERT_EQ(session.GetIndexClient()->QueryIndexNumber2(start, 0, &days), 0);
    // A frame reply read as a number would hardly give 32, the bit for the 6th, so this shows that
    // the second reply was used.
    EXPECT_EQ(days, 1 << (6 - 1));
}

} // namespace
