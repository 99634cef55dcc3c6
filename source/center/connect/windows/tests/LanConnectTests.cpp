// The LAN connect dialog and the connection procedures, run offscreen against the fake site on
// 127.0.0.1: the procedures' results as one table, the refusals before any dialog, the time-out
// on every attempt, Cancel while the connect and the login wait, the gauge counting once per
// second on the manual clock, and what the dialog shows.
#include "source/center/connect/windows/ConnectDialogs.h"
#include "source/center/connect/windows/DialProgressDlg.h"
#include "source/center/connect/windows/LanConnectDlg.h"

#include "platform/base/Clock.h"
#include "platform/base/Settings.h"
#include "platform/base/TimerService.h"
#include "platform/dialup/DialUp.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/testing/PtyModem.h"
#include "platform/strings/ResString.h"
#include "platform/ui/EventLoop.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "source/center/connect/ConnectFailure.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/RasDialer.h"
#include "source/center/connect/tests/ConnectMainWindowDouble.h"
#include "source/center/connect/windows/SiteTreeDlg.h"
#include "source/center/connect/windows/tests/DialUpPace.h"
#include "source/center/connect/windows/tests/SiteBookFixture.h"
#include "source/center/session/SecureChInfo.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/SessionTestSupport.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/ui/Input.h"
#include "testing/ui/LayoutCheck.h"
#include "testing/ui/UiTest.h"

#include "platform/ui/Gdi.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing_ui::AdvanceTime;
using testing_ui::ProcessEvents;
using testing_ui::RunOffUiThread;

constexpr uint32_t kWaitMs = 5000;
// Site passwords are numbers.
constexpr uint16_t kPassword = 4321;

fakesite::LoginScript Accepting() {
    fakesite::LoginScript login;
    login.password = std::to_string(kPassword);
    return login;
}

// The main window as the connection sees it: it records what it is told.
class RecordingConnectMain : public CConnectMainWindowDouble {
public:
    void SetSiteTitle(const std::string& title) override { titles.push_back(title); }
    void ShowStatusBars(bool show) override { statusBars = show ? 1 : 0; }
    void EnableSiteCameraButtons() override { ++cameraButtons; }
    void CloseCurrentSite() override { ++closedSites; }
    void SetConnectFinished(int value) override { connectFinished = value; }
    int GetConnectFinished() override { return connectFinished; }
    bool IsConnecting() override { return connecting; }
    void ClearConnecting() override { connecting = false; }
    CSecureChInfo* GetSecureChInfo(int slot) override {
        return slot >= 0 && slot < 16 ? &secure[slot] : nullptr;
    }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void SetWatermark(const uint8_t (&)[12], const uint8_t (&)[16]) override { ++watermarks; }
    void SaveQtxSiteId(const std::string& siteId, const std::string& qtxId) override {
        qtxIds.push_back(siteId + "=" + qtxId);
    }
    int GetOemType() override { return oem; }
    bool IsCommandLineConnect() override { return commandLine; }
    void GetCommandLineSite(std::string& siteId, std::string& address, std::string& name) override {
        siteId = commandSite[0];
        address = commandSite[1];
        name = commandSite[2];
    }
    bool IsAutoConnectEnabled() override { return autoConnect; }
    bool IsAutoConnectRunning() override { return autoConnect; }
    void AddAutoConnectSite(const CSiteInfo& site, uint16_t) override { autoSites.push_back(site); }
    void HangUpLine() override { ++hangUps; }

    // Back to the state of a new window (the secure-channel records stay).
    void Reset() {
        titles.clear();
        warnings.clear();
        qtxIds.clear();
        autoSites.clear();
        statusBars = -1;
        cameraButtons = closedSites = connectFinished = watermarks = oem = hangUps = 0;
        connecting = true;
        commandLine = autoConnect = false;
        for (std::string& field : commandSite)
            field.clear();
    }

    std::vector<std::string> titles;
    std::vector<std::string> warnings;
    std::vector<std::string> qtxIds;
    std::vector<CSiteInfo> autoSites;
    int statusBars = -1;
    int cameraButtons = 0;
    int closedSites = 0;
    int connectFinished = 0;
    bool connecting = true;
    CSecureChInfo secure[16];
    int watermarks = 0;
    int oem = 0;
    bool commandLine = false;
    std::string commandSite[3];
    bool autoConnect = false;
    int hangUps = 0;
};

CSiteInfo LanSite(const char* siteId, const char* address, const char* name) {
    CSiteInfo site{};
    std::strncpy(site.szSiteID, siteId, sizeof(site.szSiteID) - 1);
    std::strncpy(site.szAddress, address, sizeof(site.szAddress) - 1);
    std::strncpy(site.szSiteName, name, sizeof(site.szSiteName) - 1);
    site.wPort = 1234;
    site.wPassword = kPassword;
    return site;
}

// A listener whose accept queue is full: a connect to it waits until it is aborted.
class StalledListener {
public:
    StalledListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Connections nobody accepts fill the queue; the next ones wait for room.
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            (void)::connect(filler, reinterpret_cast<sockaddr*>(&address), size);
            m_fillers.push_back(filler);
        }
    }
    ~StalledListener() {
        for (int filler : m_fillers)
            ::close(filler);
        ::close(m_fd);
    }
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
    std::vector<int> m_fillers;
};

QRgb Rgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

class LanConnectTest : public testing_ui::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        siteFiles = station.Root() / "site-files";
        std::filesystem::create_directories(siteFiles);
        ASSERT_TRUE(site.Start());
        site.UpdateState([&](fakesite::SiteState& state) { state.filesFolder = siteFiles; });
        for (const char* name : {"HWSetup.dat", "ACSetup.dat", "SysInfo.dat"})
            std::ofstream(siteFiles / name, std::ios::binary) << "site file";
        WritePorts(site.ControlPort(), site.VideoPort());
        // The command-line connect's password is a setting.
        site.SetLogin(Accepting());
        plat::Settings::SetString(plat::Hive::LocalMachine, CConnectProcedure::kConnectKey,
                                  CConnectProcedure::kSitePasswordValue, std::to_string(kPassword));
        SetSessionWaitsForTests(kWaitMs);
        contexts.SetMainWindow(&sessionMain);
        ASSERT_TRUE(OpenSiteContext(&sessionMain));
        procedure.SetHost(&main, &dialogs);
    }
    void TearDown() override {
        while (g_nSiteTop >= 0) {
            g_SiteContexts.MakeCurrent(g_nSiteTop);
            RunOffUiThread([] { g_pCurSession->CloseConnect(); });
            CloseSiteContext();
        }
        FreeSiteGlobals();
        SetSessionWaitsForTests(0);
        site.Stop();
        UiTest::TearDown();
    }
    void WritePorts(uint16_t control, uint16_t video) {
        controlPort = control;
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(control));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(video));
    }
    // Answers the next LAN connect dialog by running it as the clock and the site let it: timer 1
    // starts the connect, timer 2 the set-up; each waits for its worker.
    void AnswerDialog() {
        prompter.AnswerModal(IDCANCEL, [](CWnd& window) {
            auto& dialog = static_cast<CLanConnectDlg&>(window);
            AdvanceTime(CLanConnectDlg::kStartMs);
            for (int turn = 0; turn < 6 && !dialog.IsFinished(); ++turn) {
                RunOffUiThread([&] { dialog.WaitForWorker(kWaitMs); });
                ProcessEvents();
                if (!dialog.IsFinished())
                    AdvanceTime(CLanConnectDlg::kStartMs);
            }
            EXPECT_TRUE(dialog.IsFinished());
        });
    }
    // Answers the next LAN connect dialog with the person's Cancel once the login has reached the
    // site. A wait for the dialog's worker would not do: once the connect has answered, the worker
    // it finds may be the login's, which ends only when the login's own time is up. That time is
    // made long, so that only the Cancel ends the login however slowly a loaded machine gets to it.
    void CancelDialogAtLogin() {
        SetSessionWaitsForTests(10 * 60 * 1000);
        site.ClearReceived();
        prompter.AnswerModal(IDCANCEL, [this](CWnd& window) {
            auto& dialog = static_cast<CLanConnectDlg&>(window);
            AdvanceTime(CLanConnectDlg::kStartMs); // the connect starts; its answer sends the login
            EXPECT_TRUE(testing_ui::OffUiThread([&] { return site.WaitForFrame(SVC_LOGIN, kWaitMs); }));
            EXPECT_TRUE(testing_ui::ClickControl(dialog, IDCANCEL));
            EXPECT_TRUE(dialog.IsFinished());
        });
    }
    // A new slot in place of the current one, as the Connect command opens one for each attempt.
    void FreshSlot() {
        RunOffUiThread([] { g_pCurSession->CloseConnect(); });
        CloseSiteContext();
        ASSERT_TRUE(OpenSiteContext(&sessionMain));
    }
    // Connects the current session to the fake site off the user-interface thread.
    int RunOffUiThreadConnect() {
        return testing_ui::OffUiThread([] { return g_pCurSession->Connect("127.0.0.1", "S0000"); });
    }
    // Received frames of code on the control links.
    int Received(int32_t code) {
        int n = 0;
        for (const fakesite::ReceivedFrame& frame : site.Received())
            n += !frame.video && frame.code == code;
        return n;
    }

    testing_support::TempStation station;
    std::filesystem::path siteFiles;
    fakesite::FakeSite site;
    uint16_t controlPort = 0; // as the port table holds it
    session_test::RecordingMainWindow sessionMain;
    session_test::ScopedSiteContexts contexts;
    RecordingConnectMain main;
    CConnectDialogs dialogs{nullptr, &main};
    CConnectProcedure procedure;
};

TEST_F(LanConnectTest, TheProceduresResults) {
    struct Case {
        const char* what;
        std::function<void(LanConnectTest&)> arrange;
        std::function<int(LanConnectTest&)> run; // the procedure's result as an int
        int result;
        int connectFinished;
        bool adopted;
        std::function<std::string(LanConnectTest&)> warning; // the text in the warning dialog
    };
    const CSiteInfo good = LanSite("S0001", "127.0.0.1", "Depot");
    fakesite::LoginScript refusing;
    refusing.password = "other";
    const Case cases[] = {
        // With automatic connection on, the connected site is registered with its list.
        {"ConnectToSite, connected",
         [](LanConnectTest& t) { t.main.autoConnect = true; },
         [&](LanConnectTest& t) { return t.procedure.ConnectToSite(good); },
         0,
         1,
         true,
         {}},
        {"ConnectToSite, refused", [&](LanConnectTest& t) { t.site.SetLogin(refusing); },
         [&](LanConnectTest& t) { return t.procedure.ConnectToSite(good); }, -3, 0, false,
         [](LanConnectTest&) { return LoadResString(IDS_CONNECT_LOGIN_FAILED); }},
        {"ConnectToSite, nobody at the port", [](LanConnectTest& t) { t.site.Stop(); },
         [&](LanConnectTest& t) { return t.procedure.ConnectToSite(good); }, -2, 0, false,
         [](LanConnectTest& t) {
             return "The server at 127.0.0.1 refused the connection on port " +
                    std::to_string(t.controlPort) + ".";
         }},
        {"ConnectToSite, cancelled",
         [](LanConnectTest& t) {
             t.main.oem = kOemNoUserFiles; // the variant that shows Cancel
             // The site never answers the login: the person's Cancel is what ends the wait,
             // however fast or slow the machine.
             fakesite::LoginScript silent = Accepting();
             silent.mode = fakesite::LoginScript::Mode::Silent;
             t.site.SetLogin(silent);
         },
         [&](LanConnectTest& t) { return t.procedure.ConnectToSite(good); },
         -4,
         0,
         false,
         {}},
        {"ConnectLanSite",
         {},
         [&](LanConnectTest& t) { return int(t.procedure.ConnectLanSite(good)); },
         1,
         1,
         true,
         {}},
        {"ConnectLanSite, refused", [&](LanConnectTest& t) { t.site.SetLogin(refusing); },
         [&](LanConnectTest& t) { return int(t.procedure.ConnectLanSite(good)); }, 0, 1, false,
         [](LanConnectTest&) { return LoadResString(IDS_CONNECT_LOGIN_FAILED); }},
        {"preset",
         [&](LanConnectTest& t) { t.procedure.m_PresetSite = good; },
         [](LanConnectTest& t) { return int(t.procedure.ConnectLanInteractive(true)); },
         1,
         1,
         true,
         {}},
        {"command line",
         [](LanConnectTest& t) {
             t.main.commandLine = true;
             t.main.commandSite[0] = "S0001";
             t.main.commandSite[1] = "127.0.0.1";
             t.main.commandSite[2] = "Depot";
         },
         [](LanConnectTest& t) { return int(t.procedure.ConnectFromCommandLine()); },
         1,
         1,
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(site.Start());
        site.UpdateState([&](fakesite::SiteState& state) { state.filesFolder = siteFiles; });
        site.SetLogin(Accepting());
        WritePorts(site.ControlPort(), site.VideoPort());
        RunOffUiThread([] { g_pCurSession->CloseConnect(); });
        *g_pCurSiteStore->m_pSiteInfo = CSiteInfo{};
        g_pCurSiteStore->ClearHwSetup();
        main.Reset();
        SetSessionWaitsForTests(kWaitMs);
        if (c.arrange)
            c.arrange(*this);
        if (std::string(c.what) == "ConnectToSite, cancelled")
            CancelDialogAtLogin();
        else
            AnswerDialog();
        EXPECT_EQ(c.run(*this), c.result);
        EXPECT_EQ(prompter.Pending(), 0u);
        EXPECT_EQ(main.connectFinished, c.connectFinished);
        if (c.warning)
            EXPECT_EQ(main.warnings, std::vector<std::string>{c.warning(*this)});
        else
            EXPECT_TRUE(main.warnings.empty());
        if (c.adopted) {
            EXPECT_EQ(main.titles, std::vector<std::string>{"SITE : S0001(Depot)"});
            EXPECT_TRUE(g_pCurSiteStore->m_bHwLoaded);
            EXPECT_EQ(main.statusBars, 1);
            EXPECT_EQ(std::string(g_pCurSiteStore->m_pSiteInfo->szSiteID), "S0001");
            EXPECT_EQ(std::string(g_pCurSiteStore->m_pSiteInfo->szAddress), "127.0.0.1");
            EXPECT_EQ(main.qtxIds, std::vector<std::string>{"S0001=QTX-0001"});
            EXPECT_EQ(site.LastSiteCode(), "S0001");
            ASSERT_EQ(main.autoSites.size(), main.autoConnect ? 1u : 0u);
            if (main.autoConnect) {
                EXPECT_EQ(std::string(main.autoSites[0].szSiteID), "S0001");
            }
        } else {
            EXPECT_TRUE(main.titles.empty());
            EXPECT_FALSE(g_pCurSiteStore->m_bHwLoaded);
        }
    }
}

// A failed connection says what failed, in the person's words, whatever the road: nobody at the
// port, a name that names no computer, a site that takes the connection and says nothing, a site
// that ends the link, an answer that cannot be read, and the site's own refusal of the password.
TEST_F(LanConnectTest, AFailedConnectionNamesItsCause) {
    // The site's silence is waited out for the login's bound: short here, so the test waits little.
    constexpr uint32_t kLoginMs = 2000;
    SetSessionWaitForTests(SessionWait::Login, kLoginMs);
    struct Case {
        const char* what;
        const char* address;
        std::function<void(LanConnectTest&, fakesite::LoginScript&)> arrange;
        int result;
        std::function<std::string(LanConnectTest&)> warning;
    };
    const Case cases[] = {
        {"nobody at the port", "127.0.0.1", [](LanConnectTest& t, fakesite::LoginScript&) { t.site.Stop(); },
         -2,
         [](LanConnectTest& t) {
             return "The server at 127.0.0.1 refused the connection on port " +
                    std::to_string(t.controlPort) + ".";
         }},
        {"a name that does not resolve",
         "nowhere.invalid",
         {},
         -2,
         [](LanConnectTest&) {
             return std::string("The server address \"nowhere.invalid\" could not be found.");
         }},
        {"a silent site", "127.0.0.1",
         [](LanConnectTest&, fakesite::LoginScript& login) {
             login.mode = fakesite::LoginScript::Mode::Silent;
         },
         -3,
         [](LanConnectTest&) {
             return std::string("The server at 127.0.0.1 did not answer within 2 seconds.");
         }},
        {"the site ends the link", "127.0.0.1",
         [](LanConnectTest&, fakesite::LoginScript& login) {
             login.mode = fakesite::LoginScript::Mode::CloseLink;
         },
         -3,
         [](LanConnectTest&) {
             return std::string("The server at 127.0.0.1 closed the connection without answering.");
         }},
        {"an answer too short to read", "127.0.0.1",
         [](LanConnectTest&, fakesite::LoginScript& login) { login.binaryShortBy = 4; }, -3,
         [](LanConnectTest&) {
             return std::string("The server at 127.0.0.1 sent an answer that could not be read.");
         }},
        {"a wrong password", "127.0.0.1",
         [](LanConnectTest&, fakesite::LoginScript& login) { login.password = "other"; }, -3,
         [](LanConnectTest&) {
             return std::string(
                 "Connection failed! Please ensure that Server ID, User Name, and Password are "
                 "entered correctly.");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(site.Start());
        site.UpdateState([&](fakesite::SiteState& state) { state.filesFolder = siteFiles; });
        WritePorts(site.ControlPort(), site.VideoPort());
        fakesite::LoginScript login = Accepting();
        if (c.arrange)
            c.arrange(*this, login);
        site.SetLogin(login);
        FreshSlot();
        main.Reset();
        AnswerDialog();
        EXPECT_EQ(procedure.ConnectToSite(LanSite("S0001", c.address, "Depot")), c.result);
        EXPECT_EQ(prompter.Pending(), 0u);
        EXPECT_EQ(main.warnings, std::vector<std::string>{c.warning(*this)});
        EXPECT_FALSE(g_pCurSession->IsConnected());
    }
}

// Each cause's text fits the window that shows it, with the longest address a site record holds.
TEST_F(LanConnectTest, EveryCauseFitsTheWarningWindow) {
    const std::string address(29, 'w');
    const CConnectMessage messages[] = {
        ConnectFailureMessage(plat::net::kNetRefused, address, 65535),
        ConnectFailureMessage(plat::net::kNetBadAddress, address, 8080),
        ConnectFailureMessage(plat::net::kNetUnreachable, address, 8080),
        NoAnswerMessage(address, CLanConnectDlg::kTimeoutMs),
        LoginFailureMessage(CServiceLogin::Result::LinkEnded, address, 10000),
        LoginFailureMessage(CServiceLogin::Result::Unreadable, address, 10000),
    };
    CWarningDlg warning;
    ASSERT_TRUE(warning.Create(nullptr));
    warning.ShowWindow(SW_SHOW);
    for (const CConnectMessage& message : messages) {
        SCOPED_TRACE(message.id);
        const std::string text = message.Text();
        ASSERT_NE(text.find(address), std::string::npos) << text;
        EXPECT_EQ(text.find("%s"), std::string::npos) << text;
        warning.SetMessage(text);
        ProcessEvents();
        EXPECT_EQ(testing_ui::CheckLayout(warning, "CWarningDlg"), std::vector<std::string>{});
    }
    warning.DestroyWindow();
}

TEST_F(LanConnectTest, TheLanConnectCommandConnectsTheSitePickedInTheTree) {
    // The failed connect of the only slot pauses with the windows painting.
    InstallWindowMessagePump();
    site_book_test::OwnerDouble owner;
    g_pSiteTreeOwner = &owner;
    station.WriteFile(
        "data/LSiteCInfo.dat",
        site_book_test::Bytes({site_book_test::Group("Server"),
                               site_book_test::Site("S0001", "Depot", "127.0.0.1", 1234, kPassword)}));
    // The site's secure-channel words: camera n has n + 7.
    std::string words;
    for (int32_t n = 0; n < 16; ++n) {
        const int32_t word = n + 7;
        words.append(reinterpret_cast<const char*>(&word), sizeof word);
    }
    std::ofstream(siteFiles / "SecureChInfo.dat", std::ios::binary) << words;

    struct Case {
        const char* what;
        bool pick;
        bool refused;
        bool result;
        int closedSites;
    };
    const Case cases[] = {
        {"tree cancelled", false, false, false, 0},
        {"picked and connected", true, false, true, 0},
        {"picked and refused", true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshSlot();
        main.Reset();
        main.secure[g_nCurSite].Reset("", false);
        site.ClearReceived();
        fakesite::LoginScript login = Accepting();
        if (c.refused)
            login.password = "other";
        site.SetLogin(login);
        prompter.AnswerModal(IDCANCEL, [&](CWnd& window) {
            if (!c.pick)
                return;
            auto& tree = static_cast<CTreeCtrl&>(*window.GetDlgItem(CSiteTreeDlg::IDC_TREE));
            for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root))
                tree.Expand(root, TVE_EXPAND);
            ASSERT_TRUE(site_book_test::ClickTreeItem(tree, "S0001 (Depot)"));
            ASSERT_TRUE(testing_ui::ClickControl(window, IDOK));
        });
        if (c.pick)
            AnswerDialog();
        EXPECT_EQ(procedure.ConnectLanInteractive(false), c.result);
        EXPECT_EQ(prompter.Pending(), 0u);
        EXPECT_EQ(main.closedSites, c.closedSites);
        EXPECT_EQ(site.LastSiteCode(), c.pick ? "S0001" : "");
        // The secure-channel words are fetched after a connect, not after a failed one.
        int asked = 0;
        for (const fakesite::ReceivedFrame& frame : site.Received())
            asked += frame.code == SVC_FILE_GET &&
                     std::string(reinterpret_cast<const char*>(frame.binary.data())) == "SecureChInfo.dat";
        EXPECT_EQ(asked, c.result ? 1 : 0);
        EXPECT_EQ(main.secure[g_nCurSite].GetWord(3), c.result ? 10 : 0);
        if (c.pick) {
            EXPECT_EQ(main.connectFinished, c.result ? 0 : 1);
            EXPECT_EQ(std::string(g_pCurSiteStore->m_pSiteInfo->szSiteID), "S0001");
        }
        site.SetLogin(Accepting());
    }
    g_pSiteTreeOwner = nullptr;
}

TEST_F(LanConnectTest, RefusalsComeBeforeAnyDialog) {
    // A second slot whose lower slot shows the same address, or the same site ID.
    CSiteInfo open = LanSite("S0001", "10.1.2.3", "Depot");
    *g_pCurSiteStore->m_pSiteInfo = open;
    ASSERT_TRUE(OpenSiteContext(&sessionMain));
    EXPECT_FALSE(procedure.ConnectLanSite(LanSite("S0002", "10.1.2.3", "Other")));
    EXPECT_FALSE(procedure.ConnectLanSite(LanSite("S0001", "10.9.9.9", "Other")));
    EXPECT_EQ(prompter.ModalRuns(), 0);
    EXPECT_TRUE(prompter.Boxes().empty());

    // A site ID that names no plain folder, from any road.
    struct Bad {
        const char* what;
        std::function<int()> run;
    };
    const CSiteInfo escaping = LanSite("../etc", "127.0.0.1", "Depot");
    main.commandSite[0] = "a/b";
    const Bad bad[] = {
        {"ConnectToSite", [&] { return procedure.ConnectToSite(escaping); }},
        {"ConnectLanSite", [&] { return int(procedure.ConnectLanSite(escaping)); }},
        {"command line", [&] { return int(procedure.ConnectFromCommandLine()); }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        prompter.AnswerMessageBox(IDOK);
        EXPECT_LE(b.run(), 0);
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_EQ(prompter.Boxes().back().text, LoadResString(IDS_SITE_ID_NOT_PLAIN));
    }
    EXPECT_EQ(prompter.ModalRuns(), 0);
    EXPECT_EQ(Received(SVC_LOGIN), 0);

    // A connected session: the LAN Connect command says so.
    g_SiteContexts.MakeCurrent(0);
    ASSERT_EQ(RunOffUiThreadConnect(), 0);
    prompter.AnswerMessageBox(IDOK);
    procedure.m_PresetSite = LanSite("S0003", "127.0.0.1", "x");
    EXPECT_FALSE(procedure.ConnectLanInteractive(true));
    EXPECT_EQ(prompter.Boxes().back().text, LoadResString(IDS_ALREADY_CONNECTED));

    // The dial-up Connect command whose site tree is cancelled dials nothing.
    prompter.AnswerModal(IDCANCEL);
    EXPECT_FALSE(procedure.DialInteractive());
    EXPECT_EQ(prompter.ModalRuns(), 1);
    EXPECT_FALSE(procedure.IsDialUpConnected());
}

TEST_F(LanConnectTest, ADialUpSiteIsDialledAndReachedAtTheFarEndOfTheLink) {
    // The modem's far end gives itself 127.0.0.1, where the fake site listens.
    auto owned = std::make_unique<dialup_testing::PtyModem>(dialup_testing::ModemScript{
        .expectUser = "Guest", .expectPassword = "9157", .remoteAddress = "127.0.0.1"});
    dialup_testing::PtyModem& modem = *owned;
    ASSERT_FALSE(modem.Device().empty());
    plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                              plat::dialup::kModemsValue, modem.Device());
    plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                              plat::dialup::kPppdPathValue, dialup_testing::FakePppdPath());
    const MessagePumpHook previous = dialup_ui_test::PaceDialsInRealTime();
    prompter.AnswerModal(IDCANCEL, dialup_ui_test::RunDialUntilUp);
    AnswerDialog();
    const CSiteInfo dialled = LanSite("S0001", "5551234", "Depot");
    const bool connected = procedure.DialSite(dialled);
    SetMessagePumpHook(previous);
    EXPECT_TRUE(connected) << procedure.GetDialer()->GetStatusText();
    EXPECT_EQ(prompter.Pending(), 0u);
    EXPECT_TRUE(procedure.IsDialUpConnected());
    EXPECT_EQ(modem.LoginUser(), "Guest");
    ASSERT_FALSE(modem.Commands().empty());
    EXPECT_EQ(modem.Commands().back(), "ATDT5551234");
    EXPECT_EQ(procedure.GetDialer()->GetFarEndAddress(), "127.0.0.1");
    EXPECT_EQ(main.titles, std::vector<std::string>{"SITE : S0001(Depot)"});
    EXPECT_EQ(site.LastSiteCode(), "S0001") << "logged in over the link";
    EXPECT_EQ(std::string(g_pCurSiteStore->m_pSiteInfo->szAddress), "5551234")
        << "the record keeps the number";
    // A second dial while the line is up is refused.
    prompter.AnswerMessageBox(IDOK);
    EXPECT_FALSE(procedure.DialSite(dialled));
    EXPECT_EQ(prompter.Boxes().back().text, LoadResString(IDS_CONNECTING));
    procedure.HangUp();
    EXPECT_FALSE(procedure.IsDialUpConnected());
    std::vector<plat::dialup::ActiveConnection> active;
    plat::dialup::EnumConnections(active);
    EXPECT_TRUE(active.empty()) << "the line is hung up";
    // The modem's thread is joined off the user-interface thread.
    RunOffUiThread([&] { owned.reset(); });
}

TEST_F(LanConnectTest, EveryAttemptIsTimedOutAndTheGaugeCountsOncePerSecond) {
    StalledListener stalled;
    ASSERT_NE(stalled.Port(), 0);
    WritePorts(stalled.Port(), stalled.Port());
    const CSiteInfo good = LanSite("S0001", "127.0.0.1", "Depot");
    // Two attempts in one run: the second is guarded by the time-out as the first was.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        main.Reset();
        prompter.AnswerModal(IDCANCEL, [&](CWnd& window) {
            auto& dialog = static_cast<CLanConnectDlg&>(window);
            AdvanceTime(CLanConnectDlg::kStartMs); // the connect starts, and waits
            for (int second = 1; second <= 29; ++second) {
                AdvanceTime(1000);
                ASSERT_EQ(dialog.GetElapsedCount(), second);
            }
            EXPECT_FALSE(dialog.IsFinished());
            EXPECT_EQ(dialog.GetGauge().GetText(), "29/120");
            EXPECT_EQ(dialog.GetGauge().GetPos(), 29);
            if (attempt == 0) {
                // What the user sees: a quarter of the bar filled, the rest empty.
                const QImage gauge = testing_ui::Grab(dialog.GetGauge());
                const int y = gauge.height() / 2;
                EXPECT_EQ(gauge.pixel(gauge.width() / 10, y), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
                EXPECT_EQ(gauge.pixel(gauge.width() * 3 / 5, y), Rgb(GetSysColor(COLOR_WINDOW)));
            }
            AdvanceTime(1000); // 30 s since the connect began
            EXPECT_TRUE(dialog.IsFinished());
        });
        EXPECT_EQ(procedure.ConnectToSite(good), -2);
        EXPECT_EQ(main.warnings,
                  std::vector<std::string>{"The server at 127.0.0.1 did not answer within 30 seconds."});
        EXPECT_FALSE(main.connecting);
    }
}

TEST_F(LanConnectTest, CancelAndTheTimeOutEndTheConnectAndTheLoginWhileTheyWait) {
    struct Case {
        const char* what;
        bool stalledConnect; // else the site takes the connect and never answers the login
        bool cancel;         // else the time-out
        int result;
    };
    const Case cases[] = {
        {"Cancel while connecting", true, true, -4},
        {"Cancel while logging in", false, true, -4},
        {"time-out while logging in", false, false, -2},
    };
    StalledListener stalled;
    fakesite::LoginScript silent = Accepting();
    silent.mode = fakesite::LoginScript::Mode::Silent;
    site.SetLogin(silent);
    // The session's own wait for the silent site's answer must not end the login first, however
    // slowly a loaded machine gets to the checks: the dialog's Cancel and time-out end it.
    SetSessionWaitsForTests(10 * 60 * 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshSlot();
        main.Reset();
        main.oem = kOemNoUserFiles; // the variant that shows Cancel
        if (c.stalledConnect)
            WritePorts(stalled.Port(), stalled.Port());
        else
            WritePorts(site.ControlPort(), site.VideoPort());
        site.ClearReceived();
        prompter.AnswerModal(IDCANCEL, [&](CWnd& window) {
            auto& dialog = static_cast<CLanConnectDlg&>(window);
            EXPECT_FALSE(dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled());
            AdvanceTime(CLanConnectDlg::kStartMs);
            EXPECT_TRUE(dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled());
            if (!c.stalledConnect) {
                RunOffUiThread([&] { dialog.WaitForWorker(kWaitMs); });
                ProcessEvents();
                AdvanceTime(CLanConnectDlg::kStartMs); // the set-up starts: the login waits
                EXPECT_TRUE(testing_ui::OffUiThread([&] { return site.WaitForFrame(SVC_LOGIN, kWaitMs); }));
                EXPECT_EQ(dialog.GetGauge().GetText(), LoadResString(IDS_CONNECT_CHECKING));
            }
            if (c.cancel)
                EXPECT_TRUE(testing_ui::ClickControl(dialog, IDCANCEL));
            else
                AdvanceTime(CLanConnectDlg::kTimeoutMs);
            EXPECT_TRUE(dialog.IsFinished());
            EXPECT_EQ(dialog.GetGauge().GetText(), LoadResString(IDS_CONNECT_DISCONNECTION));
        });
        EXPECT_EQ(procedure.ConnectToSite(LanSite("S0001", "127.0.0.1", "Depot")), c.result);
        EXPECT_FALSE(g_pCurSession->IsConnected());
        if (c.cancel)
            EXPECT_TRUE(main.warnings.empty());
        else
            EXPECT_EQ(main.warnings,
                      std::vector<std::string>{"The server at 127.0.0.1 did not answer within 30 seconds."});
    }
}

// A report handled while the worker is still finishing waits for it, and the time-out can come in
// through that wait: it ends the worker and the dialog, and the report's handler then finds the
// worker joined and the dialog over, neither joining again nor starting the failure handling anew.
// The person waits for the site, not for a clock: the connect starts at the dialog's first turn
// (the shortest timer) and the login leaves as soon as the connect has answered, with the clock
// standing still; so does the rest of the set-up, down to the dialog's end.
TEST_F(LanConnectTest, TheConnectAndTheLoginWaitForTheSiteAloneNotForAClock) {
    WritePorts(site.ControlPort(), site.VideoPort());
    site.ClearReceived();
    main.Reset();
    prompter.AnswerModal(IDCANCEL, [&](CWnd& window) {
        auto& dialog = static_cast<CLanConnectDlg&>(window);
        AdvanceTime(plat::TimerService::kMinimumPeriod);
        EXPECT_TRUE(testing_ui::OffUiThread([&] { return site.WaitForControlLinks(1, kWaitMs); }))
            << "the connect has started";
        ASSERT_TRUE(testing_ui::OffUiThread([&] { return dialog.WaitForWorker(kWaitMs); }));
        ProcessEvents(); // the connect's report: the set-up starts at once
        EXPECT_TRUE(testing_ui::OffUiThread([&] { return site.WaitForFrame(SVC_LOGIN, kWaitMs); }))
            << "the login left without the clock moving on";
        for (int turn = 0; turn < 3 && !dialog.IsFinished(); ++turn) {
            RunOffUiThread([&] { dialog.WaitForWorker(kWaitMs); });
            ProcessEvents();
        }
        EXPECT_TRUE(dialog.IsFinished());
    });
    EXPECT_EQ(procedure.ConnectToSite(LanSite("S0001", "127.0.0.1", "Depot")), 0);
    EXPECT_TRUE(main.warnings.empty());
    EXPECT_EQ(site.LastSiteCode(), "S0001");
}

TEST_F(LanConnectTest, TheTimeOutInsideTheWaitOfAReportEndsTheDialogOnce) {
    StalledListener stalled;
    ASSERT_NE(stalled.Port(), 0);
    WritePorts(stalled.Port(), stalled.Port());
    main.Reset();
    prompter.AnswerModal(IDCANCEL, [&](CWnd& window) {
        auto& dialog = static_cast<CLanConnectDlg&>(window);
        AdvanceTime(CLanConnectDlg::kStartMs); // the connect starts, and waits
        ASSERT_FALSE(dialog.WaitForWorker(0));
        dialog.PostMessage(CLanConnectDlg::WM_CONNECT_DONE, 0, 0);
        ProcessEvents(); // the wait for the worker turns the clock on to the time-out
        EXPECT_TRUE(dialog.IsFinished());
        EXPECT_TRUE(dialog.WaitForWorker(0));
        AdvanceTime(CLanConnectDlg::kTimeoutMs); // nothing left to time out
        EXPECT_EQ(dialog.GetGauge().GetText(), LoadResString(IDS_CONNECT_DISCONNECTION));
    });
    EXPECT_EQ(procedure.ConnectToSite(LanSite("S0001", "127.0.0.1", "Depot")), -2);
    EXPECT_EQ(main.warnings,
              std::vector<std::string>{NoAnswerMessage("127.0.0.1", CLanConnectDlg::kTimeoutMs).Text()});
    EXPECT_EQ(prompter.ModalRuns(), 1);
}

TEST_F(LanConnectTest, TheDialogNamesTheSiteAndShowsCancelOnlyInItsVariant) {
    for (const int oem : {0, kOemNoUserFiles}) {
        SCOPED_TRACE(oem);
        main.oem = oem;
        CLanConnectDlg dialog(nullptr, &main);
        CLanConnectRequest request;
        request.siteId = "S0001";
        request.address = "10.0.0.7";
        request.port = 8080;
        request.siteName = "Depot";
        dialog.SetRequest(request);
        ASSERT_TRUE(dialog.Create(nullptr));
        dialog.ShowWindow(SW_SHOW);
        EXPECT_EQ(g_bConnectDlgClosed, 0);
        EXPECT_EQ(dialog.GetWindowText(), LoadResString(CLanConnectDlg::IDS_CAPTION));
        EXPECT_EQ(dialog.GetDlgItemText(CLanConnectDlg::IDC_SITE_TEXT),
                  "\n" + LoadResString(IDS_CONNECT_SERVER_ID) + "S0001\n\n" +
                      LoadResString(IDS_CONNECT_IP_ADDRESS) + "10.0.0.7\t" + LoadResString(IDS_CONNECT_PORT) +
                      "8080\n\n" + LoadResString(IDS_CONNECT_LOCATION) + "Depot");
        EXPECT_EQ(dialog.GetDlgItem(IDCANCEL)->IsWindowVisible(), oem == kOemNoUserFiles);
        EXPECT_FALSE(dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled());
        EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowVisible());
        dialog.DestroyWindow();
        EXPECT_EQ(g_bConnectDlgClosed, 1);
    }
}

} // namespace
