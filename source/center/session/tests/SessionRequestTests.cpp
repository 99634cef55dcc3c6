/*
 * Drives a logged-in CServiceManager against a fake site over real local links and checks both
 * ends: what the call returns and which frame the site received. The fixture connects, logs in and
 * forgets the login traffic before each test, so what the site holds afterwards comes from the
 * test itself. Tests steer the site by changing its state, dropping or holding replies, or
 * breaking the link, and set the session's waits short where a timeout is expected and long where
 * something else must end the wait. Query1910, answered with 7, often serves as a marker that
 * earlier traffic on the control link has been handled. The end of a session is observed through
 * the posts recorded by the main window.
 */
#include "SessionTestSupport.h"

#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/TextParams.h"

#include <array>
#include <cstring>

namespace {

using namespace session_test;
using fakesite::ReplyMode;

// Reads four bytes in the machine's own byte order; memcpy keeps this valid at an unaligned
// offset. The vector must hold at least four bytes from `at` on, as nothing here checks it.
int32_t IntOf(const std::vector<uint8_t>& bytes, size_t at = 0) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// A session connected and logged in to the fake site.
class SessionRequests : public SiteFixture {
protected:
    // A failed ASSERT here makes the test framework skip the test body, so the tests can take a
    // logged-in session for granted.
    void SetUp() override {
        SiteFixture::SetUp();
        contexts.SetCurrentSession(&session); // the waits follow the current site's version
        ASSERT_EQ(session.Connect("127.0.0.1", "Site R"), 0);
        ASSERT_TRUE(session.Login("code", "pw"));
        // Without this, the site would still hold the frames of the login, and a test looking
        // through the received frames would see them too.
        site.ClearReceived();
    }
    // Runs after a failed test as well, and after tests that have already closed the session, so
    // CloseConnect must stand being called again.
    void TearDown() override {
        session.CloseConnect();
        SiteFixture::TearDown();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the frame
    // does not come in time, the failure is recorded and an empty frame returned, so the test goes
    // on and its comparisons of the content fail too.
    fakesite::ReceivedFrame Expect(int32_t code) {
        fakesite::ReceivedFrame frame;
        EXPECT_TRUE(site.WaitForFrame(code, kAnswerWaitMs, &frame)) << "code " << code;
        return frame;
    }

    CServiceManager session;
};

TEST_F(SessionRequests, RequestsWithoutAWait) {
    EXPECT_EQ(session.RestartSite(), 0);
    Expect(SVC_SITE_RESTART);
    EXPECT_EQ(session.SetScreenDivision(4), 0);
    // The number travels as text, two places and a NUL. The division is padded with a blank, so 4
    // becomes " 4", while the camera click below is padded with a zero, so 3 becomes "03".
    EXPECT_EQ(Expect(SVC_SITE_SCREEN_DIVISION).binary, (std::vector<uint8_t>{' ', '4', 0}));
    EXPECT_EQ(session.NotifyScheduleChange(), 1);
    Expect(SVC_SITE_SCHEDULE_NOTICE);
    session.SendSelectedCamera(3);
    EXPECT_EQ(Expect(SVC_SITE_CAMERA_CLICK).binary, (std::vector<uint8_t>{'0', '3', 0}));
}

TEST_F(SessionRequests, CamerasOutsideTheSiteSendNothing) {
    // 16 and -1 are the nearest values on either side of the valid cameras 0 to 15.
    session.SendSelectedCamera(16);
    session.SendSelectedCamera(-1);
    // A request that is answered marks the point by which anything sent before has arrived.
    EXPECT_EQ(session.Query1910(), 7);
    for (const auto& f : site.Received())
        EXPECT_NE(f.code, SVC_SITE_CAMERA_CLICK);
}

TEST_F(SessionRequests, SiteTimeAndCapabilities) {
    site.UpdateState([](fakesite::SiteState& s) {
        std::array<uint8_t, 16> time{};
        for (size_t i = 0; i < time.size(); ++i)
            time[i] = uint8_t(i + 1);
        s.dateTime = time;
        // Falling values, 200 down to 117 at index 83, differ from byte to byte, so a shifted or
        // shortened copy shows at the two ends checked below.
        for (size_t i = 0; i < s.capabilities.size(); ++i)
            s.capabilities[i] = uint8_t(200 - i);
    });
    EXPECT_EQ(session.RequestSiteTime(), 0);
    ASSERT_TRUE(session.RequestSiteCapabilities()); // answered after the time, on the same link
    uint8_t dateTime[16], caps[84];
    session.GetSiteDateTime(dateTime);
    session.GetSiteCapabilities(caps);
    EXPECT_EQ(dateTime[0], 1);
    EXPECT_EQ(dateTime[15], 16);
    EXPECT_EQ(caps[0], 200);
    EXPECT_EQ(caps[83], 200 - 83);

    // Only the first byte is 7 and the other fifteen are zero; all sixteen must still reach the
    // site.
    const uint8_t newTime[16] = {7};
    EXPECT_EQ(session.SetSiteTime(newTime), 1);
    EXPECT_EQ(Expect(SVC_SITE_SET_TIME).binary, std::vector<uint8_t>(newTime, newTime + 16));
    site.UpdateState([](fakesite::SiteState& s) { s.setTimeAccepted = false; });
    EXPECT_EQ(session.SetSiteTime(newTime), 0);
}

TEST_F(SessionRequests, TextRepliesAndOverlayQueries) {
    EXPECT_EQ(session.RequestQtxId(), "QTX-0001");
    EXPECT_EQ(session.GetQtxId(), "QTX-0001");
    EXPECT_TRUE(session.QueryTextOverlay());
    EXPECT_TRUE(session.HasTextOverlay());
    EXPECT_FALSE(session.QueryOverlayLiveMode());
    site.UpdateState([](fakesite::SiteState& s) {
        s.textOverlay = "true"; // only the exact capitals count
        s.overlayLive = "TRUE";
    });
    EXPECT_FALSE(session.QueryTextOverlay());
    EXPECT_TRUE(session.QueryOverlayLiveMode());
    EXPECT_TRUE(session.IsOverlayLiveModeSet());
}

TEST_F(SessionRequests, CameraModes) {
    EXPECT_EQ(session.SetCameraMode(2, 3), 3);
    // Camera and mode share one number, camera * 4 + mode: camera 2 with mode 3 gives 2 * 4 + 3 =
    // 11. The query further down sends the bare camera number instead.
    EXPECT_EQ(IntOf(Expect(SVC_SITE_CAMERA_MODE_SET).binary), 11);
    EXPECT_EQ(session.GetCameraMode(2), 3);
    EXPECT_EQ(session.QueryCameraMode(2), 3);
    EXPECT_EQ(IntOf(Expect(SVC_SITE_CAMERA_MODE_REQ).binary), 2);
    EXPECT_EQ(session.QueryCameraMode(5), 0);

    // Without an answer: the mode asked for, and 0 for a query.
    SetSessionWaitForTests(SessionWait::CameraMode, kShortWaitMs);
    site.SetReplyMode(SVC_SITE_CAMERA_MODE_SET, ReplyMode::Drop);
    site.SetReplyMode(SVC_SITE_CAMERA_MODE_REQ, ReplyMode::Drop);
    EXPECT_EQ(session.SetCameraMode(4, 1), 1);
    EXPECT_EQ(session.QueryCameraMode(2), 0);
    // Modes outside 0-3 and cameras outside the site are not sent.
    EXPECT_EQ(session.SetCameraMode(16, 1), 1);
    // Mode 4 must be stopped before it is packed: 1 * 4 + 4 = 8 would read as camera 2, mode 0.
    // The return value is just the mode asked for, so it does not tell whether anything was sent.
    EXPECT_EQ(session.SetCameraMode(1, 4), 4);
}

TEST_F(SessionRequests, AnAnswerAboutAnotherCameraDoesNotEndTheWait) {
    // The wait is expected to run out, as the handler below answers each query with 9 * 4 + 2 =
    // 38, which is about camera 9 and never about camera 1.
    SetSessionWaitForTests(SessionWait::CameraMode, kShortWaitMs);
    site.SetHandler(SVC_SITE_CAMERA_MODE_REQ,
                    [](fakesite::SiteConnection& link, const fakesite::ReceivedFrame&) {
                        link.Send(SVC_SITE_CAMERA_MODE, {}, {uint8_t(9 * 4 + 2)}); // camera 9, mode 2
                    });
    EXPECT_EQ(session.QueryCameraMode(1), 0);
    EXPECT_EQ(session.GetCameraMode(9), 2); // still kept
}

TEST_F(SessionRequests, RemoteBackup) {
    std::vector<uint8_t> record(CServiceManager::kBackupRecordSize, 0x5A);
    // The byte just past the plain part selects the request: with 0 only the first
    // kBackupPlainSize bytes go out as SVC_SITE_BACKUP_REQ, with 1 the whole record goes out as
    // SVC_SITE_BACKUP_REQ_EX.
    record[CServiceManager::kBackupPlainSize] = 0;
    EXPECT_EQ(session.RequestDizudeBackup(record.data(), record.size()), 1);
    auto plain = Expect(SVC_SITE_BACKUP_REQ);
    EXPECT_EQ(plain.binary.size(), CServiceManager::kBackupPlainSize);
    // The site's result 1 as it came, four bytes with the lowest first.
    EXPECT_EQ(session.GetResultBlock(), (std::vector<uint8_t>{1, 0, 0, 0}));

    site.ClearReceived();
    record[CServiceManager::kBackupPlainSize] = 1;
    site.UpdateState([](fakesite::SiteState& s) { s.backupResult = 2; });
    EXPECT_EQ(session.RequestDizudeBackup(record.data(), record.size()), 2);
    EXPECT_EQ(Expect(SVC_SITE_BACKUP_REQ_EX).binary, record);

    site.UpdateState([](fakesite::SiteState& s) { s.backupResult = 0; });
    // A result of 0 from the site, a record one byte short and a null record all return 0, so the
    // caller cannot tell them apart by the return value.
    EXPECT_EQ(session.RequestDizudeBackup(record.data(), record.size()), 0);
    EXPECT_EQ(session.RequestDizudeBackup(record.data(), record.size() - 1), 0);
    EXPECT_EQ(session.RequestDizudeBackup(nullptr, record.size()), 0);
}

TEST_F(SessionRequests, AReplyThatNeverComesTimesOutAndTheNextGetsItsOwn) {
    SetSessionWaitForTests(SessionWait::Capabilities, kShortWaitMs);
    site.SetReplyMode(SVC_SITE_CAPS_REQ, ReplyMode::Drop);
    EXPECT_FALSE(session.RequestSiteCapabilities());
    site.SetReplyMode(SVC_SITE_CAPS_REQ, ReplyMode::Answer);
    site.UpdateState([](fakesite::SiteState& s) { s.capabilities.fill(0x42); });
    SetSessionWaitForTests(SessionWait::Capabilities, kAnswerWaitMs);
    EXPECT_TRUE(session.RequestSiteCapabilities());
    uint8_t caps[84];
    session.GetSiteCapabilities(caps);
    EXPECT_EQ(caps[0], 0x42);
}

TEST_F(SessionRequests, ALateReplyIsNotTakenAsTheNextOnesAnswer) {
    // The first answer comes only after its request gave up...
    SetSessionWaitForTests(SessionWait::TextOverlay, kShortWaitMs);
    site.SetReplyMode(SVC_SITE_OVERLAY_REQ, ReplyMode::Hold);
    site.UpdateState([](fakesite::SiteState& s) { s.textOverlay = "TRUE"; });
    EXPECT_FALSE(session.QueryTextOverlay());
    site.ReleaseHeld(SVC_SITE_OVERLAY_REQ);
    EXPECT_EQ(session.Query1910(), 7); // the late answer has been handled by now
    // ...and the next request waits for its own answer, which says otherwise.
    site.SetReplyMode(SVC_SITE_OVERLAY_REQ, ReplyMode::Answer);
    // The state changes only after the held answer was released and handled, so the two answers
    // differ: a TRUE here could only come from the late one.
    site.UpdateState([](fakesite::SiteState& s) { s.textOverlay = "FALSE"; });
    SetSessionWaitForTests(SessionWait::TextOverlay, kAnswerWaitMs);
    EXPECT_FALSE(session.QueryTextOverlay());
    EXPECT_FALSE(session.HasTextOverlay());

    // The same for the QTX ID and the capabilities: a held answer released late.
    SetSessionWaitForTests(SessionWait::QtxId, kShortWaitMs);
    site.SetReplyMode(SVC_FILE_QTX_ID_REQ, ReplyMode::Hold);
    EXPECT_EQ(session.RequestQtxId(), "");
    site.ReleaseHeld();
    EXPECT_EQ(session.Query1910(), 7);
    site.SetReplyMode(SVC_FILE_QTX_ID_REQ, ReplyMode::Answer);
    // Changed after the release for the same reason: only an answer to the second request can
    // carry QTX-0002.
    site.UpdateState([](fakesite::SiteState& s) { s.qtxId = "QTX-0002"; });
    SetSessionWaitForTests(SessionWait::QtxId, kAnswerWaitMs);
    EXPECT_EQ(session.RequestQtxId(), "QTX-0002");
}

TEST_F(SessionRequests, AStalledSiteTimesRequestsOutAndStillCloses) {
    SetSessionWaitsForTests(kShortWaitMs);
    site.SetFault(fakesite::Fault::Stall);
    EXPECT_FALSE(session.RequestSiteCapabilities());
    EXPECT_EQ(session.Query1910(), 0);
    EXPECT_EQ(session.RequestQtxId(), "");
    EXPECT_TRUE(session.IsConnected()); // a silent site is not a lost link
    // Closing has to succeed without any help from the site, which is still stalled at this point.
    EXPECT_EQ(session.CloseConnect(), 1);
    EXPECT_FALSE(session.IsConnected());
}

TEST_F(SessionRequests, ADripFedAnswerArrivesWhole) {
    site.SetFault(fakesite::Fault::Drip);
    site.UpdateState([](fakesite::SiteState& s) {
        // The largest value is 83 * 3 = 249, so nothing wraps and all 84 bytes differ; a lost,
        // doubled or swapped byte is noticed.
        for (size_t i = 0; i < s.capabilities.size(); ++i)
            s.capabilities[i] = uint8_t(i * 3);
    });
    ASSERT_TRUE(session.RequestSiteCapabilities());
    uint8_t caps[84];
    session.GetSiteCapabilities(caps);
    for (size_t i = 0; i < 84; ++i)
        ASSERT_EQ(caps[i], uint8_t(i * 3));
    // A second reply of another kind shows that the reader still finds the start of the next frame
    // after the pieced-together one.
    EXPECT_EQ(session.RequestQtxId(), "QTX-0001");
}

struct LinkFaultCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    fakesite::Fault fault;
};

class SessionLinkFaults : public SessionRequests, public ::testing::WithParamInterface<LinkFaultCase> {};

TEST_P(SessionLinkFaults, EndTheSessionAndTheWaitingRequest) {
    // The fault is set after the fixture's login, so it strikes the reply to the request below and
    // not the login.
    site.SetFault(GetParam().fault);
    // The wait is long: the end of the link, not the bound, ends it.
    SetSessionWaitForTests(SessionWait::Capabilities, 60000);
    EXPECT_FALSE(session.RequestSiteCapabilities());
    PostedMessage closed{};
    ASSERT_TRUE(main.WaitForPost(WM_SITE_SESSION_CLOSED, &closed));
    EXPECT_EQ(closed.lParam, 0);
    EXPECT_FALSE(session.IsConnected());
    EXPECT_TRUE(site.WaitForNoLinks(kAnswerWaitMs));
    // Once the session thread has ended it can post nothing more, which makes the count below
    // final.
    session.WaitThreadExit();
    EXPECT_EQ(main.CountPosts(WM_SITE_SESSION_CLOSED), 1);
}

const LinkFaultCase kLinkFaults[] = {
    {"close_mid_frame", fakesite::Fault::CloseMidFrame},
    {"negative_length", fakesite::Fault::NegativeLength},
    {"huge_length", fakesite::Fault::HugeLength},
};

INSTANTIATE_TEST_SUITE_P(Faults, SessionLinkFaults, ::testing::ValuesIn(kLinkFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionRequests, SiteCloseMessagesEndTheSessionWithTheirCodes) {
    session.CloseConnect(); // one session at a time hears the site's message here
    // The second value is the lParam expected in the closed notice; a lost link gives 0 there, so
    // the main window can tell the causes apart.
    const std::pair<int32_t, intptr_t> cases[] = {
        {SVC_SITE_CLOSE1, -1}, {SVC_SITE_CLOSE2, -2}, {SVC_SITE_CLOSE3, -3}};
    for (const auto& [code, expected] : cases) {
        CServiceManager other;
        ASSERT_EQ(other.Connect("127.0.0.1", "Other"), 0);
        ASSERT_TRUE(other.Login("c", fakesite::kSitePassword));
        // The main window's handler of the message empties its queue of closed links.
        main.Read([&] {
            // A notice left from the round before could satisfy the wait below at once, giving -1
            // in the second round where -2 is expected.
            main.posted.clear();
            main.queued.clear();
        });
        // While the connect procedure holds the session, the site's message changes nothing.
        other.SetBusyFlag();
        ASSERT_GE(site.SendToAll(code), 1);
        EXPECT_EQ(other.Query1910(), 7); // answered after the message, on the same link
        EXPECT_TRUE(other.IsConnected());
        other.ClearBusyFlag();
        // Sent a second time because the message that came during the busy phase is not relied on
        // to take effect later.
        ASSERT_GE(site.SendToAll(code), 1);
        PostedMessage closed{};
        ASSERT_TRUE(main.WaitForPost(WM_SITE_SESSION_CLOSED, &closed));
        EXPECT_EQ(closed.lParam, expected);
        EXPECT_EQ(int(closed.wParam), other.GetControlSocket());
        other.WaitThreadExit();
        EXPECT_FALSE(other.IsConnected());
    }
}

TEST_F(SessionRequests, DisconnectWaitsForTheBusyFlagAndTellsOnce) {
    session.SetBusyFlag();
    session.Disconnect(-2);
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(main.CountPosts(WM_SITE_SESSION_CLOSED), 0);
    session.ClearBusyFlag();
    session.Disconnect(-2);
    EXPECT_FALSE(session.IsConnected());
    // The session has already ended with -2, so this later reason must neither post again nor
    // replace the first.
    session.Disconnect(-3);
    session.WaitThreadExit();
    EXPECT_EQ(main.CountPosts(WM_SITE_SESSION_CLOSED), 1);
    PostedMessage closed{};
    ASSERT_TRUE(main.WaitForPost(WM_SITE_SESSION_CLOSED, &closed));
    EXPECT_EQ(closed.lParam, -2);
    main.Read([&] { EXPECT_EQ(main.queued, std::vector<int32_t>{session.GetControlSocket()}); });
}

TEST_F(SessionRequests, AliveNoticesReachTheMainWindowWithTheSlot) {
    // The slot set here comes back as the wParam of the alive notice, whereas the closed notice
    // carries the control socket in that place.
    session.SetSessionIndex(5);
    site.SetAliveInterval(20);
    PostedMessage alive{};
    ASSERT_TRUE(main.WaitForPost(WM_SITE_ALIVE, &alive));
    EXPECT_EQ(alive.wParam, 5u);
    EXPECT_EQ(alive.lParam, 0);
    site.SetAliveInterval(0);
}

TEST_F(SessionRequests, ASessionCanConnectAgainAfterItClosed) {
    session.CloseConnect();
    ASSERT_EQ(session.Connect("127.0.0.1", "Site R"), 0);
    // The new links need their own login; the one made in SetUp ended with the links it was made
    // on.
    ASSERT_TRUE(session.Login("code", "pw"));
    EXPECT_EQ(session.Query1910(), 7);
}

} // namespace
