// A site that stops sending inside a frame, on either link, at the first frame of the link or a
// later one: once the frame has stalled for longer than the bound of the settings store, the
// session ends as it does for a broken link, and every request still waiting on it ends with it.
// The stall is timed on the manual clock, so no test waits out the bound.
#include "SessionTestSupport.h"

#include "platform/base/Clock.h"
#include "source/center/session/DizudeFileTransfer.h"
#include "source/center/session/DizudeIndexClient.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceFrame.h"
#include "source/center/session/ServiceManager.h"

#include <chrono>
#include <future>

namespace {

using namespace session_test;
using fakesite::ReplyMode;

// Waits until the client has read everything the site sent of the stalled frame: its header and
// half its body. Only then does moving the clock on make the frame stall in the client's eyes.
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

class StallFixture : public SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        plat::manual_clock::Enable(1000, plat::Now());
        // Far beyond the stall bound on a real clock: only the end of the session may end a wait.
        SetSessionWaitsForTests(120000);
        site.UpdateState([&](fakesite::SiteState& s) {
            s.filesFolder = station.Root() / "site-files";
            s.liveFrameRate = 50;
        });
        station.WriteFile("site-files/HWSetup.dat", std::string(1444, '\x11'));
    }
    void TearDown() override {
        // Also ends the requests of a test that failed before they did, so their futures can go.
        session.CloseConnect();
        plat::manual_clock::Disable();
        SiteFixture::TearDown();
    }
    void Open() {
        ASSERT_EQ(session.Connect("127.0.0.1", "Stall", &queue), 0);
        ASSERT_TRUE(session.Login("code", fakesite::kSitePassword));
    }
    // Requests whose answers the site keeps back, one on each kind of wait the session has: an
    // index request (no bound of its own), a setup file and a small query. Each is running once
    // the site has received it.
    struct Waiting {
        std::future<long> index;
        std::future<bool> file;
        std::future<int32_t> query;
    };
    void StartWaits() {
        site.SetReplyMode(SVC_INDEX_NUMBER_REQ, ReplyMode::Hold);
        site.SetReplyMode(SVC_FILE_GET, ReplyMode::Hold);
        site.SetReplyMode(SVC_SITE_1910, ReplyMode::Hold);
        Waiting& w = waits;
        w.index = std::async(std::launch::async, [this] {
            long number = 0;
            return session.GetIndexClient()->QueryIndexNumber2(CVTime(2024, 1, 1, 0, 0, 0, 0), 0, &number);
        });
        w.file = std::async(std::launch::async,
                            [this] { return session.DownloadSetupFile("HWSetup.dat", FILE_KIND_SETUP); });
        w.query = std::async(std::launch::async, [this] { return session.Query1910(); });
        for (int32_t code : {SVC_INDEX_NUMBER_REQ, SVC_FILE_GET, SVC_SITE_1910})
            EXPECT_TRUE(site.WaitForFrame(code, kAnswerWaitMs)) << "code " << code;
    }
    void ExpectEnded() {
        Waiting& w = waits;
        const auto bound = std::chrono::milliseconds(kAnswerWaitMs);
        ASSERT_EQ(w.index.wait_for(bound), std::future_status::ready);
        ASSERT_EQ(w.file.wait_for(bound), std::future_status::ready);
        ASSERT_EQ(w.query.wait_for(bound), std::future_status::ready);
        EXPECT_EQ(w.index.get(), CDizudeIndexClient::kFailed);
        EXPECT_FALSE(w.file.get());
        EXPECT_EQ(w.query.get(), 0);
    }
    void ExpectClosedOnce() {
        PostedMessage closed{};
        ASSERT_TRUE(main.WaitForPost(WM_SITE_SESSION_CLOSED, &closed));
        EXPECT_EQ(closed.lParam, 0); // a lost link
        EXPECT_EQ(int(closed.wParam), session.GetControlSocket());
        session.WaitThreadExit();
        EXPECT_FALSE(session.IsConnected());
        EXPECT_EQ(main.CountPosts(WM_SITE_SESSION_CLOSED), 1);
    }

    CFrameQueue queue;
    CServiceManager session;
    // After the session: they go first, and the session's close has ended them by then.
    Waiting waits;
    std::future<bool> login;
    std::future<bool> caps;
    std::future<std::vector<uint8_t>> still;
};

struct StallCase {
    const char* name;
    bool video;         // the link that stalls
    bool laterFrame;    // frames have gone through on that link before the one that stalls
    uint32_t settingMs; // the bound written to the settings store; 0: none written
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkStall : public StallFixture, public ::testing::WithParamInterface<StallCase> {};

TEST_P(LinkStall, EndsTheSessionAndEveryWait) {
    const StallCase& c = GetParam();
    if (c.settingMs != 0)
        plat::Settings::SetDword(plat::Hive::LocalMachine, kFrameStallKey, kFrameStallValue, c.settingMs);
    const uint32_t bound = c.settingMs != 0 ? c.settingMs : kFrameStallDefaultMs;

    if (!c.video && !c.laterFrame) {
        // The login answer is the first frame of the control link.
        site.SetFault(fakesite::Fault::StallMidFrame);
        ASSERT_EQ(session.Connect("127.0.0.1", "Stall", &queue), 0);
        login =
            std::async(std::launch::async, [this] { return session.Login("code", fakesite::kSitePassword); });
    } else {
        Open();
        if (!c.video) {
            EXPECT_EQ(session.Query1910(), 7);
            site.SetFault(fakesite::Fault::StallMidFrame);
            caps = std::async(std::launch::async, [this] { return session.RequestSiteCapabilities(); });
        } else if (!c.laterFrame) {
            // A still frame is the first frame of the video link.
            site.SetFault(fakesite::Fault::StallMidFrame, true);
            still = std::async(std::launch::async, [this] { return session.RequestStillFrame(2); });
        } else {
            ASSERT_EQ(session.StartLive(0x0001), 0);
            ASSERT_TRUE(site.WaitForLiveMask(0x0001, kAnswerWaitMs));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
            while (site.LiveFramesSent() < 3 && std::chrono::steady_clock::now() < deadline)
                GetLiveFrameEvent().Wait(50);
            ASSERT_GE(site.LiveFramesSent(), 3u);
            site.SetFault(fakesite::Fault::StallMidFrame, true);
        }
    }
    ASSERT_TRUE(WaitForHalfFrameRead());
    StartWaits();

    // Where the bound falls to the millisecond is the frame reader's test; here the stall outlasts it.
    plat::manual_clock::Advance(bound + 1);
    ExpectEnded();
    if (login.valid()) {
        ASSERT_EQ(login.wait_for(std::chrono::milliseconds(kAnswerWaitMs)), std::future_status::ready);
        EXPECT_FALSE(login.get());
    }
    if (caps.valid()) {
        ASSERT_EQ(caps.wait_for(std::chrono::milliseconds(kAnswerWaitMs)), std::future_status::ready);
        EXPECT_FALSE(caps.get());
    }
    if (still.valid()) {
        ASSERT_EQ(still.wait_for(std::chrono::milliseconds(kAnswerWaitMs)), std::future_status::ready);
        EXPECT_TRUE(still.get().empty());
    }
    ExpectClosedOnce();
    EXPECT_TRUE(site.WaitForNoLinks(kAnswerWaitMs));
}

const StallCase kStallCases[] = {
    {"control_first_frame", false, false, 0},
    {"control_later_frame", false, true, 0},
    {"video_first_frame", true, false, 0},
    {"video_later_frame", true, true, 0},
    {"video_later_frame_bound_from_settings", true, true, 4500},
};

INSTANTIATE_TEST_SUITE_P(Links, LinkStall, ::testing::ValuesIn(kStallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameStallSetting, ReadFromTheSettingsStoreWithItsDefault) {
    testing_support::TempStation station;
    EXPECT_EQ(GetFrameStallLimit(), kFrameStallDefaultMs);
    EXPECT_EQ(kFrameStallDefaultMs, 30000u);
    plat::Settings::SetDword(plat::Hive::LocalMachine, kFrameStallKey, kFrameStallValue, 4500);
    EXPECT_EQ(GetFrameStallLimit(), 4500u);
    plat::Settings::SetDword(plat::Hive::LocalMachine, kFrameStallKey, kFrameStallValue, 0);
    EXPECT_EQ(GetFrameStallLimit(), kFrameStallDefaultMs);
}

TEST_F(StallFixture, WhileTheConnectProcedureHoldsTheSessionTheWaitsEndAndTheTeardownWaits) {
    Open();
    session.SetBusyFlag();
    site.SetFault(fakesite::Fault::StallMidFrame, true);
    still = std::async(std::launch::async, [this] { return session.RequestStillFrame(0); });
    ASSERT_TRUE(WaitForHalfFrameRead());
    StartWaits();
    plat::manual_clock::Advance(kFrameStallDefaultMs + 1);
    // Nothing more can come over the broken link: every wait ends now...
    ExpectEnded();
    ASSERT_EQ(still.wait_for(std::chrono::milliseconds(kAnswerWaitMs)), std::future_status::ready);
    EXPECT_TRUE(still.get().empty());
    // ...while the teardown and its notice wait for the connect procedure to let go.
    EXPECT_EQ(main.CountPosts(WM_SITE_SESSION_CLOSED), 0);
    session.ClearBusyFlag();
    ExpectClosedOnce();
}

} // namespace
