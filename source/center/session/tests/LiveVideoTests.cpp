#include "SessionTestSupport.h"

#include "platform/base/FileWrite.h"
#include "platform/codec/EngineDecoderH263.h"
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/RCCenterLocalSearch2.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "testing/fakesite/LivePictures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <set>

namespace {

using namespace session_test;

std::vector<uint8_t> StoredFrame(int camera, bool firstGeneration, size_t picture = 0) {
    const auto pictures = fakesite::PictureCycle::Get(176, 144);
    return fakesite::MakeStoredFrame(pictures->At(picture), camera, CVTime(2024, 5, 6, 10, 0, 0, 0), 0,
                                     firstGeneration);
}

struct Popped {
    int32_t tag;
    int camera;
    std::vector<uint8_t> bytes;
};

// Pops what the queue hands out until count frames came or the wait ran out.
std::vector<Popped> Collect(CFrameQueue& queue, size_t count, uint32_t ms = kAnswerWaitMs) {
    std::vector<Popped> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        GetLiveFrameEvent().Wait(50);
        std::vector<uint8_t> bytes;
        int32_t tag = 0;
        while (got.size() < count && queue.Pop(bytes, tag) > 0) {
            CVFrame2 frame;
            EXPECT_EQ(frame.Create(bytes.data(), long(bytes.size()), 1), 1);
            const int camera = frame.GetIndex() ? frame.GetIndex()->FrameID.GetCamera() : -1;
            got.push_back({tag, camera, bytes});
        }
    }
    return got;
}

// The flow control the queue carries, as the multi-site control answers it: paused until resumed.
class RecordingFlow : public ILiveFlowControl {
public:
    bool IsPaused() const override { return paused.load(); }
    void Pause(int flag) override {
        pauseFlags.push_back(flag);
        paused.store(true);
    }
    bool Resume() override {
        paused.store(false);
        return true;
    }
    bool IsPausedForBacklog() const override { return paused.load(); }

    std::atomic<bool> paused{false};
    std::vector<int> pauseFlags; // read once the feeding thread is done
};

// The receiver on its own, fed as the session thread feeds it; without a session it takes frames
// as first-generation ones.
class Receiver : public ::testing::Test {
protected:
    void SetUp() override {
        contexts.SetMainWindow(&main);
        queue.SetFlowControl(&flow);
        ASSERT_TRUE(receiver.Start(nullptr, &queue));
    }
    void TearDown() override { receiver.Stop(); }
    void Feed(const std::vector<uint8_t>& frame, const std::string& text = {}) {
        std::vector<uint8_t> body(text.begin(), text.end());
        body.insert(body.end(), frame.begin(), frame.end());
        receiver.OnLiveFrame(body.data(), int32_t(text.size()), int32_t(frame.size()), 3);
    }

    RecordingMainWindow main;
    RecordingFlow flow;
    CFrameQueue queue;
    CLiveReceiver receiver{nullptr};
    ScopedSiteContexts contexts;
};

TEST_F(Receiver, TheSitesArePausedAboveNinetyNineFrames) {
    const std::vector<uint8_t> frame = StoredFrame(0, true);
    for (int i = 0; i < CFrameQueue::kSessionPauseAbove; ++i)
        Feed(frame);
    EXPECT_EQ(queue.GetCount(), 99);
    EXPECT_TRUE(flow.pauseFlags.empty());
    Feed(frame); // the push that makes the count 100
    // The queued frames are kept through the pause.
    EXPECT_EQ(flow.pauseFlags, std::vector<int>{0});
    // Sites already paused are not paused again by the pushes that follow.
    Feed(frame);
    EXPECT_EQ(flow.pauseFlags.size(), 1u);
    // Resumed and below the threshold again (the decode thread took frames), nothing more is asked.
    flow.Resume();
    EXPECT_EQ(queue.DropOldest(), 101);
    EXPECT_EQ(queue.DropOldest(), 100);
    EXPECT_EQ(queue.DropOldest(), 99);
    Feed(frame);
    EXPECT_EQ(flow.pauseFlags.size(), 1u);
}

TEST_F(Receiver, FramesComeOutInTheSecondGenerationWithTheTextSkipped) {
    Feed(StoredFrame(4, true), "TEXT \"x\"");
    Feed(StoredFrame(5, true));
    const auto got = Collect(queue, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].tag, 3);
    EXPECT_EQ(got[0].camera, 4);
    EXPECT_EQ(CheckFrameBuffer(got[0].bytes.data(), got[0].bytes.size(), VF_VERSION_2), VS_OK);
    EXPECT_EQ(receiver.GetQueuedCount(), 2u);
}

TEST_F(Receiver, APausedReceiverDropsFramesWithoutAWakeUp) {
    receiver.SetPaused(true);
    GetLiveFrameEvent().Reset();
    Feed(StoredFrame(0, true));
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(GetLiveFrameEvent().Wait(kShortWaitMs), plat::kWaitTimeout);
    receiver.SetPaused(false);
    Feed(StoredFrame(0, true));
    EXPECT_EQ(queue.GetCount(), 1);
    EXPECT_EQ(GetLiveFrameEvent().Wait(kAnswerWaitMs), plat::kWaitObject0);
}

TEST_F(Receiver, BadFramesAreDroppedAndCounted) {
    std::vector<uint8_t> lying = StoredFrame(0, true);
    lying[8] = 0xFF; // the data length word now points far past the bytes
    const std::vector<std::vector<uint8_t>> bad = {
        {}, {1, 2, 3}, lying, std::vector<uint8_t>(lying.begin(), lying.begin() + 50)};
    for (const auto& frame : bad)
        Feed(frame);
    EXPECT_EQ(receiver.GetBadFrameCount(), bad.size());
    EXPECT_EQ(queue.GetCount(), 0);
    Feed(StoredFrame(0, true));
    EXPECT_EQ(queue.GetCount(), 1);
}

// A session logged in to the fake site, with the live queue handed to its connect.
class LiveSession : public SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        site.UpdateState([](fakesite::SiteState& s) { s.liveFrameRate = 50; });
    }
    void Open(const std::string& version = "4.120 Patch6") {
        fakesite::LoginScript login;
        login.siteVersion = version;
        site.SetLogin(login);
        contexts.SetCurrentSession(&session);
        session.SetSessionIndex(6);
        ASSERT_EQ(session.Connect("127.0.0.1", "Live", &queue), 0);
        ASSERT_TRUE(session.Login("code", "pw"));
    }
    void TearDown() override {
        session.CloseConnect();
        SiteFixture::TearDown();
    }

    CFrameQueue queue;
    CServiceManager session;
};

TEST_F(LiveSession, StartChangeTheCamerasAndStop) {
    Open();
    EXPECT_EQ(session.StartLive(0), -1);
    EXPECT_FALSE(site.WaitForFrame(SVC_LIVE_START, kShortWaitMs));

    ASSERT_EQ(session.StartLive(0x0005), 0);
    fakesite::ReceivedFrame start;
    ASSERT_TRUE(site.WaitForFrame(SVC_LIVE_START, kAnswerWaitMs, &start));
    EXPECT_EQ(start.binary, (std::vector<uint8_t>{0x05, 0x00}));
    ASSERT_TRUE(site.WaitForLiveMask(0x0005, kAnswerWaitMs));
    auto got = Collect(queue, 20);
    ASSERT_EQ(got.size(), 20u);
    std::set<int> cameras;
    for (const auto& f : got) {
        EXPECT_EQ(f.tag, 6);
        cameras.insert(f.camera);
    }
    EXPECT_EQ(cameras, (std::set<int>{0, 2}));
    EXPECT_GT(session.GetFirstFrameTick(), 0u);

    // The pictures are real: the first frame of a camera decodes.
    CVFrame2 first;
    ASSERT_EQ(first.Create(got[0].bytes.data(), long(got[0].bytes.size()), 1), 1);
    BYTE* video = nullptr;
    long length = 0;
    first.GetVideoBuffer(&video, &length);
    CEngineDecoderH263 decoder(1);
    ASSERT_TRUE(decoder.Decode(video, length));
    EXPECT_EQ(decoder.GetWidth(), 352);
    EXPECT_EQ(decoder.GetHeight(), 288);

    EXPECT_EQ(session.SendLiveMask(0), -1);
    ASSERT_EQ(session.SendLiveMask(0x0002), 0);
    ASSERT_TRUE(site.WaitForLiveMask(0x0002, kAnswerWaitMs));
    // Frames of the old mask still on their way are taken out first.
    for (int i = 0; i < 500; ++i) {
        got = Collect(queue, 1);
        ASSERT_EQ(got.size(), 1u);
        if (got[0].camera == 1)
            break;
    }
    got = Collect(queue, 10);
    ASSERT_EQ(got.size(), 10u);
    for (const auto& f : got)
        EXPECT_EQ(f.camera, 1);
    EXPECT_EQ(session.GetLiveMask(), 0x0002);

    session.StopLive(true);
    fakesite::ReceivedFrame stop;
    ASSERT_TRUE(site.WaitForFrame(SVC_LIVE_STOP, kAnswerWaitMs, &stop));
    EXPECT_EQ(stop.text, "Version \"1.0\""); // no terminator
    ASSERT_TRUE(site.WaitForLiveMask(0, kAnswerWaitMs));
    EXPECT_TRUE(session.GetLiveReceiver().IsPaused());
    EXPECT_FALSE(queue.IsEnabled());
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST_F(LiveSession, AMaskChangeDuringLiveVideoIsNotAnsweredAsAPtzTableRequest) {
    // 610 is both the camera mask change of live video and the PTZ table request: while live video
    // runs the site takes it for the mask change and sends nothing back, since the client takes
    // a 611 for the reply of whatever file request is waiting.
    const std::string setup(1444, '\x5A');
    station.WriteFile("site-files/HWSetup.dat", setup);
    site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = station.Root() / "site-files"; });
    Open();
    ASSERT_EQ(session.StartLive(0x0005), 0);
    ASSERT_TRUE(site.WaitForLiveMask(0x0005, kAnswerWaitMs));
    site.SetReplyMode(SVC_FILE_GET, fakesite::ReplyMode::Hold);
    auto download = std::async(std::launch::async,
                               [this] { return session.DownloadSetupFile("HWSetup.dat", FILE_KIND_SETUP); });
    ASSERT_TRUE(site.WaitForFrame(SVC_FILE_GET, kAnswerWaitMs));
    ASSERT_EQ(session.SendLiveMask(0x0002), 0);
    ASSERT_TRUE(site.WaitForLiveMask(0x0002, kAnswerWaitMs));
    // Answered after the mask change on the same link: an answer to it would have come first.
    EXPECT_EQ(session.Query1910(), 7);
    site.ReleaseHeld(SVC_FILE_GET);
    ASSERT_TRUE(download.get());
    const std::string got =
        testing_support::TempStation::ReadFile(LocalFilePath(session.GetSiteFolder() + "HWSetup.dat"));
    EXPECT_EQ(got.size(), setup.size());
    EXPECT_TRUE(got == setup) << "the setup file holds other bytes";

    // Without live video the same code asks for the PTZ table, and gets it.
    session.StopLive(false);
    ASSERT_TRUE(site.WaitForLiveMask(0, kAnswerWaitMs));
    ASSERT_TRUE(session.DownloadPtzSpec());
    EXPECT_EQ(std::filesystem::file_size(LocalFilePath(session.GetSiteFolder() + "Ptzspec.dat")), 2432u);
}

// The main window held inside a site's file notice until the test lets it go: the session thread
// that delivers the notice waits there meanwhile.
class HoldingMainWindow : public RecordingMainWindow {
public:
    void OnSiteFileNotice(const uint8_t*, int32_t) override {
        entered.set_value();
        released.wait();
    }
    std::promise<void> entered;
    std::promise<void> releaser;
    std::shared_future<void> released{releaser.get_future().share()};
};

TEST_F(LiveSession, LiveFramesReachTheQueueWhileTheSessionThreadIsBusy) {
    HoldingMainWindow holding;
    contexts.SetMainWindow(&holding);
    // However the test ends, the session thread is let go and the main window given back.
    struct Release {
        HoldingMainWindow& holding;
        CServiceManager& session;
        ScopedSiteContexts& contexts;
        RecordingMainWindow& main;
        ~Release() {
            holding.releaser.set_value();
            session.CloseConnect();
            contexts.SetMainWindow(&main);
        }
    } release{holding, session, contexts, main};
    Open();
    ASSERT_EQ(site.SendToAll(SVC_FILE_NOTICE, {}, {1, 2, 3}), 1);
    ASSERT_EQ(holding.entered.get_future().wait_for(std::chrono::milliseconds(kAnswerWaitMs)),
              std::future_status::ready);
    // Live frames go from the video link's receive thread into the queue: they do not wait for
    // the session thread, which is still in the notice.
    ASSERT_EQ(session.StartLive(0x0002), 0);
    const auto got = Collect(queue, 5);
    ASSERT_EQ(got.size(), 5u);
    for (const auto& p : got) {
        EXPECT_EQ(p.tag, 6);
        EXPECT_EQ(p.camera, 1);
    }
}

TEST_F(LiveSession, ResumeAsksForTheKeptCamerasAgain) {
    Open();
    ASSERT_EQ(session.StartLive(0x0010), 0);
    ASSERT_TRUE(site.WaitForLiveMask(0x0010, kAnswerWaitMs));
    session.StopLive(false); // a pause: the queue stays open to the other sites
    ASSERT_TRUE(site.WaitForLiveMask(0, kAnswerWaitMs));
    EXPECT_TRUE(queue.IsEnabled());
    session.Resume();
    ASSERT_TRUE(site.WaitForLiveMask(0x0010, kAnswerWaitMs));
    EXPECT_FALSE(session.GetLiveReceiver().IsPaused());
    const auto got = Collect(queue, 5);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got.back().camera, 4);
}

TEST_F(LiveSession, FirstGenerationFramesAreBroughtUp) {
    Open("4.020");
    ASSERT_FALSE(session.IsSecondGenSite());
    ASSERT_EQ(session.StartLive(0x0001), 0);
    const auto got = Collect(queue, 5);
    ASSERT_EQ(got.size(), 5u);
    for (const auto& f : got) {
        EXPECT_EQ(CheckFrameBuffer(f.bytes.data(), f.bytes.size(), VF_VERSION_2), VS_OK);
        EXPECT_EQ(f.camera, 0);
    }
    EXPECT_EQ(session.GetLiveReceiver().GetBadFrameCount(), 0u);
}

TEST_F(LiveSession, ABadFrameOnTheVideoLinkIsDroppedAndTheSessionGoesOn) {
    Open();
    std::vector<uint8_t> lying = StoredFrame(2, false);
    lying[44] = 0xFF; // the data length word of the second-generation header
    lying[47] = 0x7F;
    ASSERT_EQ(site.SendToAll(SVC_LIVE_FRAME, {}, lying, true), 1);
    ASSERT_EQ(site.SendToAll(SVC_LIVE_FRAME, {}, {1, 2, 3}, true), 1);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(site.SendToAll(SVC_LIVE_FRAME, {}, StoredFrame(2, false), true), 1);
    const auto got = Collect(queue, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].camera, 2);
    EXPECT_EQ(session.GetLiveReceiver().GetBadFrameCount(), 2u);
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(session.Query1910(), 7); // the control link answers as before
}

TEST_F(LiveSession, ALiveFrameCutShortEndsTheSession) {
    Open();
    ASSERT_EQ(session.StartLive(0x0001), 0);
    ASSERT_EQ(Collect(queue, 3).size(), 3u);
    site.SetFault(fakesite::Fault::CloseMidFrame, true);
    ASSERT_TRUE(main.WaitForPost(WM_SITE_SESSION_CLOSED));
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(session.GetLiveReceiver().GetBadFrameCount(), 0u); // the half frame never reached it
}

TEST_F(LiveSession, StillFrameAnsweredRefusedAndSilent) {
    Open();
    std::vector<uint8_t> still = session.RequestStillFrame(3);
    fakesite::ReceivedFrame request;
    ASSERT_TRUE(site.WaitForFrame(SVC_STILL_REQUEST, kAnswerWaitMs, &request));
    EXPECT_TRUE(request.video);
    EXPECT_EQ(request.binary, (std::vector<uint8_t>{3, 0, 0, 0}));
    ASSERT_FALSE(still.empty());
    CVFrame2 frame;
    ASSERT_EQ(frame.Create(still.data(), long(still.size()), 1), 1);
    EXPECT_EQ(frame.GetIndex()->FrameID.GetCamera(), 3);
    EXPECT_EQ(frame.GetIndex()->byFrameType, 1);

    // The refusal (106) ends the wait: with an hour to wait, only the refusal can end it in time.
    SetSessionWaitForTests(SessionWait::StillFrame, 3600 * 1000);
    site.UpdateState([](fakesite::SiteState& s) { s.stillRefused = true; });
    EXPECT_TRUE(session.RequestStillFrame(3).empty());
    // A refusal leaves nothing behind for the next request: the site's next still is its answer.
    site.UpdateState([](fakesite::SiteState& s) { s.stillRefused = false; });
    still = session.RequestStillFrame(4);
    ASSERT_FALSE(still.empty());
    ASSERT_EQ(frame.Create(still.data(), long(still.size()), 1), 1);
    EXPECT_EQ(frame.GetIndex()->FrameID.GetCamera(), 4);
    site.UpdateState([](fakesite::SiteState& s) { s.stillRefused = true; });
    SetSessionWaitForTests(SessionWait::StillFrame, kShortWaitMs);
    site.SetReplyMode(SVC_STILL_REQUEST, fakesite::ReplyMode::Drop);
    EXPECT_TRUE(session.RequestStillFrame(3).empty());
    // A still that comes late is not taken for the next request's answer.
    site.SetReplyMode(SVC_STILL_REQUEST, fakesite::ReplyMode::Hold);
    site.UpdateState([](fakesite::SiteState& s) { s.stillRefused = false; });
    EXPECT_TRUE(session.RequestStillFrame(1).empty());
    site.ReleaseHeld(SVC_STILL_REQUEST);
    // An index request answered on the same link proves the late still has been taken in.
    long number = 0;
    EXPECT_EQ(session.GetIndexClient()->QueryIndexNumber2(CVTime(2024, 1, 1, 0, 0, 0, 0), 0, &number),
              CDizudeIndexClient::kFailed);
    site.SetReplyMode(SVC_STILL_REQUEST, fakesite::ReplyMode::Drop);
    EXPECT_TRUE(session.RequestStillFrame(2).empty());
}

// Stills at the capture size the site's Capture.dat names: after the client uploads a new size,
// the site withholds the number of pictures the test asked for, then sends the new size.
TEST_F(LiveSession, StillsFollowTheUploadedCaptureSize) {
    const auto holds = [](const std::vector<uint8_t>& still, int width, int height) {
        const auto pictures = fakesite::PictureCycle::Get(width, height);
        const std::vector<uint8_t>& coded = pictures->At(0).bytes;
        return std::search(still.begin(), still.end(), coded.begin(), coded.end()) != still.end();
    };
    std::string capture(128, '\0');
    const int32_t small[2] = {320, 240};
    std::memcpy(&capture[4], small, sizeof small);
    station.WriteFile("site-files/Capture.dat", capture);
    site.UpdateState([&](fakesite::SiteState& s) {
        s.filesFolder = station.Root() / "site-files";
        s.stillsAtCaptureSize = true;
        s.stillsHeldAfterSizeUpload = 2;
    });
    Open();
    EXPECT_TRUE(holds(session.RequestStillFrame(1), 320, 240));

    const int32_t large[2] = {640, 480};
    std::memcpy(&capture[4], large, sizeof large);
    station.WriteFile("site-files/Capture.dat", std::string(128, 'x')); // replaced by the upload
    const std::string folder = session.GetSiteFolder();
    std::filesystem::create_directories(LocalFilePath(folder));
    ASSERT_TRUE(plat::ReplaceFileContents(LocalFilePath(folder + "Capture.dat"), capture, 0600));
    ASSERT_TRUE(session.UploadSetupFile(folder, "Capture.dat", FILE_KIND_SETUP));
    EXPECT_TRUE(session.RequestStillFrame(1).empty());
    EXPECT_TRUE(session.RequestStillFrame(1).empty());
    EXPECT_TRUE(holds(session.RequestStillFrame(1), 640, 480));

    // Withheld for good until the test gives a count again.
    site.UpdateState([](fakesite::SiteState& s) { s.stillsHeldAfterSizeUpload = -1; });
    ASSERT_TRUE(session.UploadSetupFile(folder, "Capture.dat", FILE_KIND_SETUP));
    EXPECT_TRUE(session.RequestStillFrame(1).empty());
    EXPECT_TRUE(session.RequestStillFrame(1).empty());
    site.UpdateState([](fakesite::SiteState& s) { s.stillsHeldAfterSizeUpload = 0; });
    EXPECT_TRUE(holds(session.RequestStillFrame(1), 640, 480));
}

TEST_F(LiveSession, NowScreenRecording) {
    Open();
    // With the client's now-screen mode off nothing is recorded.
    session.StartNowScreenRecording();
    EXPECT_FALSE(session.GetLiveReceiver().IsRecording());

    main.nowScreenMode = 1;
    main.nowScreenDrive = 'D';
    session.StartNowScreenRecording();
    ASSERT_TRUE(session.GetLiveReceiver().IsRecording());
    const std::string folder = session.GetNowScreenFolder('D');
    EXPECT_EQ(folder, "D:\\vdb\\NOWSCREEN\\76543210-BA98-FEDC-0123-456789ABCDEF");
    EXPECT_TRUE(std::filesystem::exists(LocalFilePath(folder + "\\vsInfo.vif")));
    ASSERT_EQ(session.StartLive(0x0003), 0);
    // One more than the recording is checked for: the last frame queued may come as the pause does.
    ASSERT_EQ(Collect(queue, 31).size(), 31u);
    session.StopLive(false); // paused: later frames are neither queued nor recorded
    ASSERT_TRUE(site.WaitForLiveMask(0, kAnswerWaitMs));
    session.StopNowScreenRecording();
    EXPECT_FALSE(session.GetLiveReceiver().IsRecording());

    CRCCenterLocalSearch2 reader;
    ASSERT_EQ(reader.Create(folder.c_str(), nullptr), 0);
    CVTime first, last;
    long boxes = 0, frames = 0;
    ASSERT_EQ(reader.GetTimeZone(first, last, &boxes, &frames), 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_GE(frames, 30);
    // A frame queued as the pause came is not recorded any more.
    EXPECT_LE(uint64_t(frames), session.GetLiveReceiver().GetQueuedCount());
    EXPECT_GE(uint64_t(frames) + 1, session.GetLiveReceiver().GetQueuedCount());
}

} // namespace
