#include "SessionTestSupport.h"

#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionEndHook.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/TextParams.h"

#include <atomic>
#include <cstring>

namespace {

using namespace session_test;
using fakesite::LoginScript;

class SessionLogin : public SiteFixture {};

TEST_F(SessionLogin, ConnectsBothLinksAndLogsIn) {
    // A password with blanks and quotes reaches the site as it was typed, and the site lets it in.
    LoginScript script;
    script.password = "pa ss\"w`rd";
    site.SetLogin(script);
    CSiteSetupStore store;
    contexts.SetCurrentStore(&store);
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", "Site A"), 0);
    EXPECT_TRUE(session.IsConnected());
    ASSERT_TRUE(site.WaitForControlLinks(1, kAnswerWaitMs));
    EXPECT_EQ(session.GetSiteName(), "Site A");
    EXPECT_EQ(session.GetSiteFolder(), GetAppDirectory() + "\\dizude\\Site A\\");

    ASSERT_TRUE(session.Login("SITE01", "pa ss\"w`rd"));
    EXPECT_TRUE(session.IsLoggedIn());
    EXPECT_EQ(session.GetLoginReplyCode(), 201);
    EXPECT_EQ(session.GetSiteVersion(), "4.120 Patch6");
    EXPECT_TRUE(session.IsSecondGenSite());
    GUID suid{};
    session.GetSiteSuid(suid);
    EXPECT_EQ(std::memcmp(&suid, script.suid.data(), 16), 0);
    uint8_t zone[16];
    EXPECT_FALSE(session.GetSiteTimeZone(zone));
    EXPECT_EQ(store.m_nSiteModel, 1016);
    EXPECT_EQ(g_nSiteModel, 1016);
    EXPECT_EQ(store.m_bOverlay, 1);
    EXPECT_EQ(store.m_bOverlayKeyMissing, 0);

    // The request as the site sees it: three keys in order, the NUL counted in the text length.
    fakesite::ReceivedFrame login;
    ASSERT_TRUE(site.WaitForFrame(SVC_LOGIN, kAnswerWaitMs, &login));
    ASSERT_FALSE(login.text.empty());
    EXPECT_EQ(login.text.back(), '\0');
    EXPECT_TRUE(login.binary.empty());
    CTextParams keys;
    ASSERT_EQ(keys.FromText(login.text.substr(0, login.text.size() - 1)), 1);
    EXPECT_EQ(keys.GetCount(), 3);
    EXPECT_EQ(login.text.rfind("Version ", 0), 0u);
    // The client's own version text, from its string table.
    std::string version;
    ASSERT_TRUE(keys.GetValue("Version", version));
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(version, LoadResString(61207));
    EXPECT_EQ(site.LastSiteCode(), "SITE01");
    EXPECT_EQ(site.LastPassword(), "pa ss\"w`rd");

    session.CloseConnect();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_TRUE(site.WaitForNoLinks(kAnswerWaitMs));
    EXPECT_EQ(main.CountPosts(WM_SITE_SESSION_CLOSED), 0); // closing on request tells nobody
}

struct LoginCase {
    const char* name;
    LoginScript script;
    bool accepted;
    int32_t replyCode;
    bool full, inSetup, noConnection;
};

LoginScript With(void (*change)(LoginScript&)) {
    LoginScript script;
    change(script);
    return script;
}

const LoginCase kLoginCases[] = {
    {"accepted", LoginScript{}, true, 201, false, false, false},
    {"site full", With([](LoginScript& s) { s.overc = 1; }), false, 201, true, false, false},
    {"site in setup", With([](LoginScript& s) { s.setup = 1; }), false, 201, false, true, false},
    {"no modem connection", With([](LoginScript& s) { s.noModem = 1; }), false, 201, false, false, true},
    {"full wins over setup", With([](LoginScript& s) { s.overc = s.setup = 1; }), false, 201, true, false,
     false},
    {"refused 206", With([](LoginScript& s) { s.mode = LoginScript::Mode::Refuse; }), false, 206, false,
     false, false},
    {"refused 207", With([](LoginScript& s) {
         s.mode = LoginScript::Mode::Refuse;
         s.refusalCode = 207;
     }),
     false, 207, false, false, false},
    {"refused 208", With([](LoginScript& s) {
         s.mode = LoginScript::Mode::Refuse;
         s.refusalCode = 208;
     }),
     false, 208, false, false, false},
    {"silence", With([](LoginScript& s) { s.mode = LoginScript::Mode::Silent; }), false, 0, false, false,
     false},
    {"answer without its SUID", With([](LoginScript& s) { s.binaryShortBy = 1; }), false, 201, false, false,
     false},
    {"wrong password", With([](LoginScript& s) { s.password = "other"; }), false, 206, false, false, false},
    {"wrong password, refused 208", With([](LoginScript& s) {
         s.password = "PW";
         s.refusalCode = 208;
     }),
     false, 208, false, false, false},
};

class SessionLoginMatrix : public SiteFixture, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(SessionLoginMatrix, AnswersAndFlags) {
    const LoginCase& c = GetParam();
    site.SetLogin(c.script);
    if (c.script.mode == LoginScript::Mode::Silent)
        SetSessionWaitForTests(SessionWait::Login, kShortWaitMs);
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", "S"), 0);
    EXPECT_EQ(session.Login("code", "pw"), c.accepted);
    EXPECT_EQ(session.IsLoggedIn(), c.accepted);
    EXPECT_EQ(session.GetLoginReplyCode(), c.replyCode);
    EXPECT_EQ(session.IsSiteFull(), c.full);
    EXPECT_EQ(session.IsSiteInSetup(), c.inSetup);
    EXPECT_EQ(session.IsSiteNoConnection(), c.noConnection);
    EXPECT_TRUE(session.IsConnected()); // a refused login leaves the links to the caller
    session.CloseConnect();
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionLoginMatrix, ::testing::ValuesIn(kLoginCases), [](const auto& info) {
    std::string name;
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST_F(SessionLogin, RefusalFlagsStayForLaterLogins) {
    LoginScript full;
    full.overc = 1;
    site.SetLogin(full);
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", "S"), 0);
    EXPECT_FALSE(session.Login("c", fakesite::kSitePassword));
    site.SetLogin(LoginScript{});
    EXPECT_TRUE(session.Login("c", fakesite::kSitePassword));
    EXPECT_TRUE(session.IsSiteFull());
    session.CloseConnect();
}

TEST_F(SessionLogin, TimeZoneAndOlderSites) {
    LoginScript script;
    script.siteVersion = "4.02";
    script.timeZone = std::array<uint8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    script.siteModel.reset();
    site.SetLogin(script);
    CSiteSetupStore store;
    contexts.SetCurrentStore(&store);
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", "S"), 0);
    ASSERT_TRUE(session.Login("c", fakesite::kSitePassword));
    EXPECT_FALSE(session.IsSecondGenSite());
    uint8_t zone[16];
    ASSERT_TRUE(session.GetSiteTimeZone(zone));
    EXPECT_EQ(std::memcmp(zone, script.timeZone->data(), 16), 0);
    EXPECT_EQ(store.m_nSiteModel, CSiteSetupStore::kInitialSiteModel); // no SiteModel, no change
    session.CloseConnect();
}

TEST_F(SessionLogin, ALinkThatDiesDuringLoginEndsItAndTheSessionOnceNotBusy) {
    LoginScript script;
    script.mode = LoginScript::Mode::CloseLink;
    site.SetLogin(script);
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", "S"), 0);
    session.SetBusyFlag();
    // The login wait is long; the dead link ends it instead.
    SetSessionWaitForTests(SessionWait::Login, 60000);
    EXPECT_FALSE(session.Login("c", "p"));
    // While the connect procedure holds the session, the loss waits...
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(main.CountPosts(WM_SITE_SESSION_CLOSED), 0);
    // ...and is carried out once it lets go.
    session.ClearBusyFlag();
    PostedMessage closed{};
    ASSERT_TRUE(main.WaitForPost(WM_SITE_SESSION_CLOSED, &closed));
    EXPECT_EQ(closed.lParam, 0);
    EXPECT_EQ(int(closed.wParam), session.GetControlSocket());
    EXPECT_FALSE(session.IsConnected());
    session.WaitThreadExit();
}

// The connect procedure's way with a failed login: it holds the session while it logs in, then
// closes the session itself, disconnects and lets go.
void FailAsTheConnectProcedureDoes(CServiceManager& session) {
    session.SetBusyFlag();
    EXPECT_FALSE(session.Login("c", fakesite::kSitePassword));
    session.CloseConnect();
    session.Disconnect(0);
    session.ClearBusyFlag();
}

TEST_F(SessionLogin, ASiteThatClosesDuringLoginIsReportedAsALostLink) {
    LoginScript script;
    script.mode = LoginScript::Mode::CloseLink;
    site.SetLogin(script);
    SetSessionWaitForTests(SessionWait::Login, 60000); // the closed link, not the bound, ends it
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", "S"), 0);
    FailAsTheConnectProcedureDoes(session);
    PostedMessage closed{};
    ASSERT_TRUE(main.WaitForPost(WM_SITE_SESSION_CLOSED, &closed));
    EXPECT_EQ(closed.lParam, 0);
    EXPECT_EQ(int(closed.wParam), session.GetControlSocket());
    main.Read([&] { EXPECT_EQ(main.queued, std::vector<int32_t>{session.GetControlSocket()}); });
    EXPECT_FALSE(session.IsConnected());

    // Without the busy flag the session thread and the caller's close race for the teardown;
    // whichever wins, the main window hears of it once.
    main.Read([&] {
        main.posted.clear();
        main.queued.clear();
    });
    ASSERT_EQ(session.Connect("127.0.0.1", "S"), 0);
    EXPECT_FALSE(session.Login("c", fakesite::kSitePassword));
    session.CloseConnect();
    ASSERT_TRUE(main.WaitForPost(WM_SITE_SESSION_CLOSED, &closed));
    EXPECT_EQ(closed.lParam, 0);
    EXPECT_EQ(main.CountPosts(WM_SITE_SESSION_CLOSED), 1);
}

// The session-end hook as the camera tree installs it, counting its runs and whether the main
// window had heard of the session's end by then.
RecordingMainWindow* g_hookWindow = nullptr;
std::atomic<int> g_dragCancels{0};
std::atomic<int> g_closedBeforeCancel{0};
void RecordDragCancel() {
    ++g_dragCancels;
    g_closedBeforeCancel += g_hookWindow ? g_hookWindow->CountPosts(WM_SITE_SESSION_CLOSED) : 0;
}

TEST_F(SessionLogin, ACameraDragIsCancelledBeforeTheMainWindowHearsTheSessionEnded) {
    g_hookWindow = &main;
    g_dragCancels = 0;
    g_closedBeforeCancel = 0;
    const session_end::Hook before = session_end::SetCameraDragCancel(&RecordDragCancel);
    // The site closes a logged-in session: the drag is cancelled once, before the session-closed
    // notice, so no camera of the lost site is dropped.
    CServiceManager lost;
    ASSERT_EQ(lost.Connect("127.0.0.1", "S"), 0);
    ASSERT_TRUE(lost.Login("code", fakesite::kSitePassword));
    EXPECT_EQ(g_dragCancels, 0) << "nothing ends while the session lives";
    site.CloseConnections();
    ASSERT_TRUE(main.WaitForPost(WM_SITE_SESSION_CLOSED));
    lost.WaitThreadExit();
    EXPECT_EQ(g_dragCancels, 1);
    EXPECT_EQ(g_closedBeforeCancel, 0);

    // The operator's own disconnect cancels it the same way, once however often it is asked.
    g_dragCancels = 0;
    CServiceManager closed;
    ASSERT_EQ(closed.Connect("127.0.0.1", "S"), 0);
    ASSERT_TRUE(closed.Login("code", fakesite::kSitePassword));
    closed.Disconnect(0);
    closed.Disconnect(0);
    closed.CloseConnect();
    EXPECT_EQ(g_dragCancels, 1);
    session_end::SetCameraDragCancel(before);
    g_hookWindow = nullptr;
}

TEST_F(SessionLogin, ARefusedLoginLeavesTheNoticeToTheConnectProcedure) {
    // The site is there and said no: the session did not lose its link, the connect procedure
    // tells the operator why.
    const LoginScript refusals[] = {
        With([](LoginScript& s) { s.mode = LoginScript::Mode::Refuse; }),
        With([](LoginScript& s) { s.password = "other"; }),
        With([](LoginScript& s) { s.overc = 1; }),
    };
    for (const auto& script : refusals) {
        site.SetLogin(script);
        CServiceManager session;
        ASSERT_EQ(session.Connect("127.0.0.1", "S"), 0);
        FailAsTheConnectProcedureDoes(session);
        EXPECT_FALSE(session.IsConnected());
    }
    EXPECT_TRUE(site.WaitForNoLinks(kAnswerWaitMs));
    EXPECT_EQ(main.CountPosts(WM_SITE_SESSION_CLOSED), 0);
}

TEST_F(SessionLogin, TheSiteServesNothingBeforeALogin) {
    SetSessionWaitsForTests(kShortWaitMs); // the waits below are expected to run out
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", "S"), 0);
    const auto refusedOnBothLinks = [&] {
        EXPECT_EQ(session.Query1910(), 0);                 // control link
        EXPECT_TRUE(session.RequestStillFrame(1).empty()); // video link
        EXPECT_EQ(session.StartLive(0x0001), 0);
    };
    refusedOnBothLinks();
    // A wrong password lets nobody in either.
    LoginScript wrong;
    wrong.password = "other";
    site.SetLogin(wrong);
    EXPECT_FALSE(session.Login("c", fakesite::kSitePassword));
    refusedOnBothLinks();
    // The site received every request, and started nothing.
    for (int32_t code : {SVC_SITE_1910, SVC_STILL_REQUEST, SVC_LIVE_START})
        EXPECT_TRUE(site.WaitForFrame(code, kAnswerWaitMs)) << "code " << code;

    site.SetLogin(LoginScript{});
    SetSessionWaitsForTests(kAnswerWaitMs);
    ASSERT_TRUE(session.Login("c", fakesite::kSitePassword));
    EXPECT_EQ(session.Query1910(), 7);
    EXPECT_FALSE(session.RequestStillFrame(1).empty());
    // The live starts before the login were handled before it on the same link: none took effect.
    EXPECT_EQ(site.LiveMask(), 0);
    EXPECT_EQ(site.LiveFramesSent(), 0u);
    session.CloseConnect();
}

TEST_F(SessionLogin, ConnectFailsWhenTheSiteIsNotThere) {
    const uint16_t port = site.ControlPort();
    site.Stop();
    WritePorts(std::to_string(port), std::to_string(port));
    CServiceManager session;
    EXPECT_EQ(session.Connect("127.0.0.1", "S"), -1);
    EXPECT_FALSE(session.IsConnected());
}

TEST_F(SessionLogin, ACancelledConnectFailsAtOnce) {
    CServiceManager session;
    session.CancelConnect();
    EXPECT_EQ(session.Connect("127.0.0.1", "S"), -1);
    // Each link clears the flag when its own connect sees it: the control link at the first
    // attempt, the video link (not reached then) at the second.
    EXPECT_EQ(session.Connect("127.0.0.1", "S"), -1);
    EXPECT_EQ(session.Connect("127.0.0.1", "S"), 0);
    session.CloseConnect();
}

struct PortCase {
    const char* stored; // nullptr: no value
    uint16_t used;
};

TEST(SessionPorts, MissingOrUnusablePortsAreWrittenBackAsDefaults) {
    const PortCase cases[] = {{nullptr, 8080}, {"0", 8080},     {"-3", 8080},
                              {"abc", 8080},   {"70000", 8080}, {"9000", 9000}};
    for (const auto& c : cases) {
        testing_support::TempStation station;
        if (c.stored) {
            plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                      c.stored);
            plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                      c.stored);
        }
        CServiceManager session;
        // A cancelled connect: the ports are read (and mended) before any connect is tried.
        session.CancelConnect();
        EXPECT_EQ(session.Connect("127.0.0.1", "S"), -1);
        const std::string expectControl = c.used == 8080 ? "8080" : c.stored;
        const std::string expectVideo = c.used == 8080 ? "8081" : c.stored;
        EXPECT_EQ(
            plat::Settings::GetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port"),
            expectControl);
        EXPECT_EQ(
            plat::Settings::GetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port"),
            expectVideo);
    }
}

struct VersionCase {
    const char* site;
    const char* required;
    bool atLeast;
};

TEST(SessionVersion, ComparesNumberPatchAndAlpha) {
    const VersionCase cases[] = {
        {"4.120 Patch6", "4.120 Patch6", true},
        {"4.120", "4.120 Patch6", false},
        {"4.120 Alpha3", "4.120", false},
        {"4.120 Alpha3", "4.120 Alpha2", true},
        {"4.12", "4.120", true},
        {"4.130", "4.120 Patch6", true},
        {"4.030-Patch4", "4.030", true},
        {"4.020", "4.030", false},
        {"4.120 Patch5", "4.120 Patch6", false},
        {"4.120 Patch7", "4.120 Patch6", true},
        {"4.120 Patch6", "4.120 Alpha4", true},
        {"", "4.030", false},
        {"4.120", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CServiceManager::CompareVersions(c.site, c.required), c.atLeast)
            << c.site << " vs " << c.required;
    float number = 0;
    int patch = 0, alpha = 0;
    ASSERT_TRUE(CServiceManager::ParseVersion("4.120-patch6 alpha2", number, patch, alpha));
    EXPECT_FLOAT_EQ(number, 4.12f);
    EXPECT_EQ(patch, 6);
    EXPECT_EQ(alpha, 2);
    EXPECT_FALSE(CServiceManager::ParseVersion("release", number, patch, alpha));

    // Only numbers are read, from the start of a piece as sites write them: a piece that starts with
    // none says nothing, so that every version read compares at least as itself and no number is
    // out of range.
    const struct {
        const char* text;
        bool found;
        float number;
        int patch, alpha;
    } strict[] = {
        {"nan. Patch3", true, 0, 3, 0},
        {"4.120 inf.", true, 4.12f, 0, 0},
        {"1e40. Alpha1", true, 1, 0, 1},
        {"0x1.p4", true, 0, 0, 0},
        {"4.1x", true, 4.1f, 0, 0},
        {"3.5.1", true, 3.5f, 0, 0},
        {".", false, 0, 0, 0},
        {"4. .5", true, 0.5f, 0, 0},
        {"Patch99999999999", false, 0, 0, 0},
        {"4.120 Patch+6 Alpha 2", true, 4.12f, 0, 0},
        {"4.120 PatchX", true, 4.12f, 0, 0},
        {"4.120 Patch", true, 4.12f, 0, 0},
        {"99999999999999999999999999999999999999999.0", false, 0, 0, 0},
    };
    for (const auto& c : strict) {
        float n = -1;
        int p = -1, a = -1;
        EXPECT_EQ(CServiceManager::ParseVersion(c.text, n, p, a), c.found) << c.text;
        EXPECT_FLOAT_EQ(n, c.number) << c.text;
        EXPECT_EQ(p, c.patch) << c.text;
        EXPECT_EQ(a, c.alpha) << c.text;
        EXPECT_EQ(CServiceManager::CompareVersions(c.text, c.text), c.found) << c.text;
    }
}

} // namespace
