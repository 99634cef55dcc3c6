// The remote playback thread through a real site session: the session's index client and adapter
// over loopback to the fake site and its recorded store. A minute of four cameras plays with the
// thread's own loop, every picture equal to the decode of the stored frames; the second play comes
// from the search cache without the site's frames. Faults at a frame request (the site refuses,
// closes, stalls inside its answer, or keeps it back until Stop is pressed) stop playback with
// 3001, and the thread ends within its bound. An answer kept back and sent after the stop is not
// taken for the next play's answer. The playback controller drives the thread as the search panel
// does: status, the month's and the day's recordings, a chosen moment shown, a step, play, stop.
#include "libs/videostore/DecodeManager.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/Clock.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/playback/PlaybackController.h"
#include "source/center/playback/SearchSourceKinds.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/playback/tests/PlaybackFixtures.h"
#include "source/center/session/DizudeIndexAdapter.h"
#include "source/center/session/DizudeIndexClient.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceFrame.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/tests/SessionTestSupport.h"
#include "testing/fakesite/RecordedStore.h"
#include "testing/fakesite/SiteAnswers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using session_test::kAnswerWaitMs;

const CVTime kStart{2024, 5, 6, 10, 0, 0, 0};
constexpr uint16_t kCameras = 0x000F;
constexpr int kFramesPerMinute = 20; // per camera: 80 frames in the minute
constexpr int kFramesPerBox = 24;    // four boxes
// Past the site's last box the thread asks for the next box's header, which the site refuses: the
// play ends as a failed request ends it, once every recorded picture has been shown.
constexpr long kEndOfSiteData = CDizudeIndexClient::kFailed;

// What a picture looked like when it was shown.
struct Picture {
    int camera;
    CVTime time;
    std::vector<uint8_t> pixels;
};

// The main window: keeps every picture's bytes, as the viewers would show them.
class PictureOwner : public playtest::RecordingOwner {
public:
    void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) override {
        std::lock_guard guard(lock);
        pictures.push_back(Picture{slot.cell, picture.frame->GetIndex()->GetFrameTime(),
                                   std::vector<uint8_t>(picture.pixels, picture.pixels + picture.size)});
    }
    std::vector<Picture> Take() {
        std::lock_guard guard(lock);
        std::vector<Picture> out;
        out.swap(pictures);
        return out;
    }
    std::vector<Picture> pictures;
};

// The remote thread with every result of its steps noted; the first that ends a play is signalled.
class WatchedThread : public CThreadPlayCenterDizude {
public:
    using CThreadPlayCenterDizude::CThreadPlayCenterDizude;
    // The loop calls back into this class: it ends before the members go.
    ~WatchedThread() override { EndThread(); }
    void CheckPlayReturnValue(long result, int reserved) override {
        CThreadPlayCenterDizude::CheckPlayReturnValue(result, reserved);
        if (result != 0 && result != PLAY_RESULT_SKIPPED) {
            {
                std::lock_guard guard(m_lock);
                m_ends.push_back(result);
            }
            ended.Set();
        }
    }
    // The results that ended plays so far, and forgets them.
    std::vector<long> TakeEnds() {
        std::lock_guard guard(m_lock);
        std::vector<long> out;
        out.swap(m_ends);
        return out;
    }
    plat::Event ended{false};

private:
    std::mutex m_lock;
    std::vector<long> m_ends;
};

// The pictures the stored frames decode to, by camera and time: each camera's frames decoded in
// the order they were recorded, as the thread's decoder of that camera sees them.
std::map<std::pair<int, CVTime>, std::vector<uint8_t>> DecodeStore(const fakesite::RecordedStore& store) {
    std::map<std::pair<int, CVTime>, std::vector<uint8_t>> decoded;
    CDecodeManager decoders[CVThreadPlay::kCameras];
    for (auto& d : decoders)
        d.Create(CVThreadPlay::kDefaultDecoder, CVThreadPlay::kDefaultOutput);
    for (int32_t box : store.BoxNumbers()) {
        const auto headers = store.Headers(box);
        for (size_t n = 0; n < headers.size(); ++n) {
            std::vector<uint8_t> bytes = store.FrameBytes(box, int32_t(n));
            CVFrame2 frame;
            EXPECT_EQ(frame.Create(bytes.data(), long(bytes.size()), 1), 1);
            const int camera = headers[n].FrameID.GetCamera();
            CDecodeManager& d = decoders[camera];
            if (!d.IsMatchCurrentDecompress(headers[n].byCodecType)) {
                long type = headers[n].byCodecType;
                d.RestartDecompress(&type, nullptr);
            }
            BYTE* data = nullptr;
            long length = 0;
            frame.GetVideoBuffer(&data, &length);
            BYTE* picture = nullptr;
            long size = 0;
            EXPECT_EQ(d.SetFrame(data, length, &picture, &size), 0);
            decoded[{camera, headers[n].FrameID.GetFrameTime()}] =
                std::vector<uint8_t>(picture, picture + size);
        }
    }
    return decoded;
}

// Waits until the client has read the header and half the body of the frame that stalls.
bool WaitForHalfFrameRead() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    for (;;) {
        int32_t expected = 0, read = 0;
        CReceiveProgress::GetProgress(expected, read);
        if (!CReceiveProgress::IsFrameComplete() && expected > 1 &&
            read == int32_t(kSvcHeaderSize) + expected / 2)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        CReceiveProgress::ProgressEvent().Wait(50);
    }
}

class LoopbackPlay : public session_test::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        fakesite::RecordedStore::Plan plan;
        plan.folder = station.Root() / "site-store";
        plan.minutes = 1;
        plan.cameras = kCameras;
        plan.framesPerMinute = kFramesPerMinute;
        plan.framesPerBox = kFramesPerBox;
        auto made = std::make_shared<fakesite::RecordedStore>();
        ASSERT_TRUE(made->Build(plan));
        store = made;
        answers.store = store;
        site.UpdateState([&](fakesite::SiteState& s) { s.store = store; });
        for (int32_t box : store->BoxNumbers())
            recorded += store->Headers(box).size();
        expected = DecodeStore(*store);
        ASSERT_EQ(expected.size(), recorded);
        ASSERT_EQ(session.Connect("127.0.0.1", "Playback"), 0);
        ASSERT_TRUE(session.Login("code", fakesite::kSitePassword));
        ASSERT_TRUE(session.IsSecondGenSite());
        adapter.SetIndexClient(session.GetIndexClient());
        cache = (station.Root() / "cache").string();
    }
    void TearDown() override {
        thread.reset();
        session.CloseConnect();
        if (plat::manual_clock::IsEnabled())
            plat::manual_clock::Disable();
        SiteFixture::TearDown();
    }
    void MakeThread() {
        thread = std::make_unique<WatchedThread>(owner.Outlets(), &adapter, session.GetVIFManager(), cache);
        thread->SetPaceClock(playtest::InstantPaceClock());
        ASSERT_TRUE(thread->IsReadControllerCreate());
        thread->SetCameraSelect(0xFFFF);
        ASSERT_TRUE(thread->CreateVThread());
    }
    // Plays forward from the minute's start on the thread's loop until a result ends the play;
    // that result (0 when none came within the bound).
    long PlayUntilItEnds() {
        thread->ended.Reset();
        thread->SetPlayStartTime(kStart);
        thread->SetPlayFirst();
        thread->SetPlayStatus(PLAY_FORWARD);
        if (thread->ended.Wait(kAnswerWaitMs * 2) != plat::kWaitObject0)
            return 0;
        const auto ends = thread->TakeEnds();
        return ends.empty() ? 0 : ends.front();
    }
    // Every picture shown equals the decode of its stored frame, in time order; their number.
    size_t CheckPictures(const std::vector<Picture>& shown) {
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            const auto it = expected.find({shown[i].camera, shown[i].time});
            if (it == expected.end()) {
                ADD_FAILURE() << "a picture that was never recorded";
                continue;
            }
            EXPECT_TRUE(shown[i].pixels == it->second) << "camera " << shown[i].camera;
            if (i > 0) {
                EXPECT_LE(shown[i - 1].time, shown[i].time);
            }
        }
        return shown.size();
    }
    int Requests(int32_t code) { return int(Bodies(code).size()); }
    // The first words of the requests of a code the site received since the last clear.
    std::vector<int32_t> Bodies(int32_t code) {
        std::vector<int32_t> firsts;
        for (const auto& f : site.Received())
            if (f.code == code && f.binary.size() >= 4)
                firsts.push_back(int32_t(plat::ReadLe32(f.binary.data())));
        return firsts;
    }
    int32_t BoxAfterTheLast() const { return store->BoxNumbers().back() + 1; }
    // The pictures shown until there are at least n, within the bound.
    std::vector<Picture> WaitForPictures(size_t n) {
        std::vector<Picture> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
        while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
            for (Picture& p : owner.Take())
                got.push_back(std::move(p));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return got;
    }
    // The site's own answer to an index request.
    void Answer(fakesite::SiteConnection& link, const fakesite::ReceivedFrame& frame) {
        std::vector<fakesite::SiteReply> replies;
        ASSERT_TRUE(fakesite::AnswerIndexRequest(answers, false, frame, replies));
        for (const auto& r : replies)
            link.Send(r.code, r.text, r.binary);
    }

    std::shared_ptr<fakesite::RecordedStore> store;
    fakesite::SiteState answers;
    size_t recorded = 0;
    std::map<std::pair<int, CVTime>, std::vector<uint8_t>> expected;
    CServiceManager session;
    CDizudeIndexAdapter adapter;
    PictureOwner owner;
    std::string cache;
    std::unique_ptr<WatchedThread> thread;
};

TEST_F(LoopbackPlay, AMinutePlaysWithTheStoredPicturesAndAgainFromTheCache) {
    MakeThread();
    site.ClearReceived();
    EXPECT_EQ(PlayUntilItEnds(), kEndOfSiteData);
    EXPECT_EQ(CheckPictures(owner.Take()), recorded);
    EXPECT_EQ(Requests(SVC_INDEX_FRAME_REQ), int(recorded));
    std::vector<int32_t> boxes = store->BoxNumbers();
    boxes.push_back(BoxAfterTheLast());
    EXPECT_EQ(Bodies(SVC_INDEX_BOX_HEADER_REQ), boxes);
    thread->Exit();
    EXPECT_EQ(thread->ThreadWait(kAnswerWaitMs), plat::kWaitObject0);

    // A new thread over the same cache: the site is asked where the minute starts and, at the
    // end, for the box after its last; no frame and no index record.
    MakeThread();
    site.ClearReceived();
    EXPECT_EQ(PlayUntilItEnds(), kEndOfSiteData);
    EXPECT_EQ(CheckPictures(owner.Take()), recorded);
    EXPECT_EQ(Requests(SVC_INDEX_FRAME_REQ), 0);
    EXPECT_EQ(Requests(SVC_INDEX_BOX_INDEX_REQ), 0);
    EXPECT_EQ(Bodies(SVC_INDEX_BOX_HEADER_REQ), std::vector<int32_t>{BoxAfterTheLast()});
    EXPECT_EQ(Requests(SVC_INDEX_FRAME_ID_REQ), 1);
}

TEST_F(LoopbackPlay, AMinutesPlayPostsEachButtonStateOnceAsItChanges) {
    owner.panel = true;
    MakeThread();
    EXPECT_EQ(PlayUntilItEnds(), kEndOfSiteData);
    ASSERT_EQ(CheckPictures(owner.Take()), recorded);
    // The stopped thread's idle turns after the play, each of which releases both play buttons.
    const size_t idleTurnsAtEnd = owner.ProgressCount(1, CThreadPlayCenterDizude::kProgressIdle);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    while (owner.ProgressCount(1, CThreadPlayCenterDizude::kProgressIdle) < idleTurnsAtEnd + 3 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(owner.ProgressCount(1, CThreadPlayCenterDizude::kProgressIdle), idleTurnsAtEnd + 3);
    thread->Exit();
    ASSERT_EQ(thread->ThreadWait(kAnswerWaitMs), plat::kWaitObject0);

    // Every frame of the minute set the panel's Play button pushed and the camera buttons
    // disabled: each went to the window once.
    EXPECT_EQ(owner.panelButtons, std::vector<int>{11});
    EXPECT_EQ(owner.cameraButtons, std::vector<int>{0});
    // Both play buttons released once by the idle turns after the play, and once by those before
    // it when the thread turned before the play began.
    const std::vector<int> once{10, 0}, twice{10, 0, 10, 0};
    EXPECT_TRUE(owner.buttons == once || owner.buttons == twice) << ::testing::PrintToString(owner.buttons);
}

TEST_F(LoopbackPlay, TheControllerDrivesTheRunningThreadAsThePanelDoes) {
    CVThreadPlay* running = nullptr;
    CPlaybackController play([&] { return running; });
    // No thread: nothing to call, and no time may be chosen.
    EXPECT_EQ(play.IsPossibleTimeChange(), 0);
    int dayMask = -1;
    CVTime month = kStart;
    EXPECT_EQ(play.GetMonthInDay(month, &dayMask), CThreadPlayCenterDizude::kSiteFailed);
    EXPECT_EQ(dayMask, 0);

    MakeThread();
    running = thread.get();
    // The panel calls on the user-interface thread: its site requests are not the idle loop's to
    // stop, and their waits keep the loop turning.
    std::vector<std::string> blocked;
    auto uiThread = std::make_unique<playtest::UiThreadMark>(blocked);
    EXPECT_NE(play.IsPossibleTimeChange(), 0) << "a new thread stands stopped";
    // The month and the day come from the site: the recorded minute of each camera.
    uint32_t days = 0;
    EXPECT_EQ(play.MonthDays(kStart, days), 0);
    EXPECT_EQ(days, 1u << (6 - 1)) << "the 6th, kStart's day";
    std::set<int> cameras;
    EXPECT_EQ(play.EnumDayRecordMap(CVTime(kStart.GetTotalDay(), 0),
                                    [&](int kind, int camera, const CVTime& minute, long value) {
                                        EXPECT_EQ(kind, 0);
                                        EXPECT_EQ(minute, kStart);
                                        EXPECT_EQ(value, kFramesPerMinute);
                                        cameras.insert(camera);
                                        return 1;
                                    }),
              0);
    EXPECT_EQ(cameras, (std::set<int>{0, 1, 2, 3}));

    // A chosen moment is shown (45 s: every camera's sixteenth frame, a key frame), then two steps
    // on (the first from the moment shown), each a stored picture, in recorded order.
    const CVTime moment = kStart + 45 * 100;
    play.SetPlayStartTime(moment);
    play.SetPlayStatus(PLAY_SEARCH_DISPLAY);
    std::vector<Picture> shown = WaitForPictures(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].time, moment);
    EXPECT_EQ(shown[0].camera, 0);
    for (int step = 0; step < 2; ++step) {
        play.SetPlayStatus(PLAY_STEP_FORWARD);
        std::vector<Picture> stepped = WaitForPictures(1);
        ASSERT_EQ(stepped.size(), 1u) << "step " << step;
        shown.push_back(std::move(stepped[0]));
    }
    EXPECT_EQ(CheckPictures(shown), 3u);
    EXPECT_TRUE(shown[2].time != shown[1].time || shown[2].camera != shown[1].camera) << "the step moved on";

    // Play from the minute's start, Stop after a few pictures: a time may be chosen again.
    play.SetPlayStartTime(kStart);
    play.SetPlayFirst();
    play.SetPlayStatus(PLAY_FORWARD);
    EXPECT_GE(CheckPictures(WaitForPictures(5)), 5u);
    play.SetPlayStatus(PLAY_STOPPED);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    while (!play.IsPossibleTimeChange() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(play.IsPossibleTimeChange(), 0);
    owner.Take();

    // The window ended its thread: the controller calls it no more.
    running = nullptr;
    play.SetPlayStatus(PLAY_FORWARD);
    EXPECT_EQ(thread->GetNextPlayStatus(), PLAY_STOPPED);
    uiThread.reset();
    EXPECT_TRUE(blocked.empty()) << blocked.front();
    thread->Exit();
    EXPECT_EQ(thread->ThreadWait(kAnswerWaitMs), plat::kWaitObject0);
}

// Each source kind of the source dialog plays through its own thread; only the remote one has a
// day map.
TEST_F(LoopbackPlay, TheControllerMakesTheThreadOfEachSource) {
    struct Case {
        int kind;
        uint32_t source; // 0: no thread
    };
    const Case cases[] = {{search_source::kKindBackup, kPlaySourceBackup},
                          {search_source::kKindRemovable, kPlaySourceRemovable},
                          {search_source::kKindNowScreen, kPlaySourceNowScreen},
                          {search_source::kKindSearchCache, kPlaySourceSearchData},
                          {search_source::kKinds, 0},
                          {-1, 0}};
    const GUID site{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CVThreadPlay> local = CPlaybackController::MakeLocalThread(
            owner.Outlets(), c.kind, cache, site, *session.GetVIFManager());
        if (c.source == 0) {
            EXPECT_EQ(local.get(), nullptr);
            continue;
        }
        ASSERT_NE(local.get(), nullptr);
        EXPECT_EQ(local->GetCurrentPlayDataInfo()->dwLast, c.source);
        CPlaybackController play([&] { return local.get(); });
        int records = 0;
        EXPECT_EQ(play.EnumDayRecordMap(CVTime(kStart.GetTotalDay(), 0),
                                        [&](int, int, const CVTime&, long) { return ++records; }),
                  0);
        EXPECT_EQ(records, 0);
    }
    std::unique_ptr<CVThreadPlay> remote =
        CPlaybackController::MakeRemoteThread(owner.Outlets(), &adapter, session.GetVIFManager(), cache);
    EXPECT_NE(dynamic_cast<CThreadPlayCenterDizude*>(remote.get()), nullptr);
    EXPECT_EQ(remote->GetCurrentPlayDataInfo()->dwLast, kPlaySourceRemote);
}

enum class SiteFault {
    Refuses,        // 304
    Closes,         // half the answer, then the connection closes
    StallsMidFrame, // half the answer, then nothing: the session's stall bound ends it
    KeepsItBack,    // no answer until Stop is pressed; the answer is sent late, on the next play
};

struct FaultCase {
    const char* name;
    SiteFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class LoopbackFault : public LoopbackPlay, public ::testing::WithParamInterface<FaultCase> {};

// The frame request the fault hits: a few pictures have been shown by then.
constexpr int kFaultAt = 6;

TEST_P(LoopbackFault, StopsPlaybackWith3001AndTheThreadEnds) {
    const SiteFault fault = GetParam().fault;
    // Far beyond any wait of this test on a real clock: only the fault may end a request.
    SetSessionWaitsForTests(120000);
    if (fault == SiteFault::StallsMidFrame)
        plat::manual_clock::Enable(1000, plat::Now());
    std::atomic<int> frameRequests{0};
    plat::Event hit{true};
    std::mutex heldLock;
    std::vector<uint8_t> held; // the answer kept back
    fakesite::SiteConnection* heldLink = nullptr;
    site.SetHandler(SVC_INDEX_FRAME_REQ,
                    [&](fakesite::SiteConnection& link, const fakesite::ReceivedFrame& f) {
                        if (++frameRequests != kFaultAt) {
                            Answer(link, f);
                            return;
                        }
                        std::vector<fakesite::SiteReply> replies;
                        ASSERT_TRUE(fakesite::AnswerIndexRequest(answers, false, f, replies));
                        ASSERT_EQ(replies.at(0).code, SVC_INDEX_FRAME);
                        switch (fault) {
                        case SiteFault::Refuses:
                            link.Send(SVC_INDEX_FAIL, {}, {});
                            break;
                        case SiteFault::Closes:
                            site.SetFault(fakesite::Fault::CloseMidFrame, true);
                            link.Send(replies[0].code, {}, replies[0].binary);
                            break;
                        case SiteFault::StallsMidFrame:
                            site.SetFault(fakesite::Fault::StallMidFrame, true);
                            link.Send(replies[0].code, {}, replies[0].binary);
                            break;
                        case SiteFault::KeepsItBack: {
                            std::lock_guard guard(heldLock);
                            held = replies[0].binary;
                            heldLink = &link;
                            break;
                        }
                        }
                        hit.Set();
                    });
    // The late answer goes out once the next play's first request has reached the site.
    site.SetHandler(SVC_INDEX_FRAME_ID_REQ,
                    [&](fakesite::SiteConnection& link, const fakesite::ReceivedFrame& f) {
                        {
                            std::lock_guard guard(heldLock);
                            if (heldLink) {
                                heldLink->Send(SVC_INDEX_FRAME, {}, held);
                                heldLink = nullptr;
                            }
                        }
                        Answer(link, f);
                    });

    MakeThread();
    thread->ended.Reset();
    thread->SetPlayStartTime(kStart);
    thread->SetPlayFirst();
    thread->SetPlayStatus(PLAY_FORWARD);
    ASSERT_EQ(hit.Wait(kAnswerWaitMs), plat::kWaitObject0);
    if (fault == SiteFault::StallsMidFrame) {
        ASSERT_TRUE(WaitForHalfFrameRead());
        plat::manual_clock::Advance(kFrameStallDefaultMs + 1);
    }
    if (fault == SiteFault::KeepsItBack)
        thread->SetPlayStatus(PLAY_STOPPED); // Stop pressed while the request waits
    ASSERT_EQ(thread->ended.Wait(kAnswerWaitMs), plat::kWaitObject0);
    // A request that the Stop cut short was cancelled, not failed; the Stop itself stands.
    const long ended = fault == SiteFault::KeepsItBack ? PLAY_RESULT_CANCELLED : CDizudeIndexClient::kFailed;
    EXPECT_EQ(thread->TakeEnds(), std::vector<long>{ended});
    EXPECT_EQ(thread->GetNextPlayStatus(), PLAY_STOPPED);
    const size_t before = CheckPictures(owner.Take());
    EXPECT_GT(before, 0u) << "the pictures before the fault were shown";
    EXPECT_LT(before, recorded);

    if (fault == SiteFault::Refuses || fault == SiteFault::KeepsItBack) {
        site.ClearReceived();
        // The session lives on: the next play finishes the minute with the right pictures (and the
        // answer kept back, which arrives while it runs, is not taken for one of its own).
        EXPECT_EQ(PlayUntilItEnds(), kEndOfSiteData);
        EXPECT_EQ(CheckPictures(owner.Take()), recorded);
        EXPECT_EQ(Bodies(SVC_INDEX_BOX_HEADER_REQ).back(), BoxAfterTheLast());
        EXPECT_EQ(session.GetIndexClient()->GetOwedAnswers(), 0);
    } else {
        ASSERT_TRUE(main.WaitForPost(WM_SITE_SESSION_CLOSED));
        // Every later request fails at once: the next play ends as quickly.
        EXPECT_EQ(PlayUntilItEnds(), CDizudeIndexClient::kFailed);
    }
    thread->Exit();
    EXPECT_EQ(thread->ThreadWait(kAnswerWaitMs), plat::kWaitObject0);
    EXPECT_FALSE(thread->IsThreadRunning());
}

const FaultCase kFaultCases[] = {
    {"refuses", SiteFault::Refuses},
    {"closes", SiteFault::Closes},
    {"stalls_mid_frame", SiteFault::StallsMidFrame},
    {"keeps_it_back_until_stop", SiteFault::KeepsItBack},
};

INSTANTIATE_TEST_SUITE_P(Faults, LoopbackFault, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Play and Reverse on the machine's own clock: three seconds of recording take at least nine
// tenths of three seconds to show (the clock's grain is allowed for), and the pictures come in
// recorded order. A camera's first picture is the key frame its first frame needs, which may lie
// earlier: the order and the span are those of the pictures after it.
TEST_F(LoopbackPlay, PlayAndReverseKeepToTheRecordedPace) {
    struct Case {
        const char* what;
        bool forward;
        int second; // of the minute to start at
    };
    const Case cases[] = {{"Play", true, 0}, {"Reverse", false, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeThread();
        thread->SetPaceClock(
            {[] {
                 return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now().time_since_epoch())
                                                  .count());
             },
             [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }});
        CVTime from = kStart;
        from.OffsetCSecond(c.second * 100);
        thread->SetPlayStartTime(from);
        thread->SetPlayFirst();
        const auto begin = std::chrono::steady_clock::now();
        thread->SetPlayStatus(c.forward ? PLAY_FORWARD : PLAY_BACKWARD);
        // Until the pictures span three seconds of recording, within a bound.
        std::vector<Picture> shown;
        std::set<int> started;
        int64_t spanCSec = 0;
        while (spanCSec < 300 && std::chrono::steady_clock::now() - begin < std::chrono::seconds(30)) {
            for (Picture& p : owner.Take())
                if (!started.insert(p.camera).second)
                    shown.push_back(std::move(p));
            if (!shown.empty())
                spanCSec = std::abs(CVTime::GetDiffCSec(shown.back().time, shown.front().time));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
                .count();
        thread->Exit();
        EXPECT_EQ(thread->ThreadWait(kAnswerWaitMs), plat::kWaitObject0);
        owner.Take();
        ASSERT_GE(spanCSec, 300) << "the pictures span seconds of recording";
        for (size_t i = 1; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            if (c.forward) {
                EXPECT_LE(shown[i - 1].time, shown[i].time);
            } else {
                EXPECT_LE(shown[i].time, shown[i - 1].time);
            }
        }
        // ms against hundredths: nine tenths of the span is spanCSec * 9 ms.
        EXPECT_GE(took, spanCSec * 9) << "played " << spanCSec << " cs in " << took << " ms";
    }
}

} // namespace
