// The connect commands as the whole main window wires them, against the fake site: what the window
// shows after Connect and Disconnect, the command-line connection's cameras as the auto-login
// user's rights leave them, a second site connected by a double click in the site list view, the
// favorites saved and connected again, and a companion program's activation request by local
// message. The connect part's own steps are tested beside it (connect/windows/tests). The
// connection procedures are replaced by the double that connects the current slot's session to
// the fake site and adopts the site as the procedures do (title, site record, hardware block).
#include "SkinWindowFixture.h"

#include "platform/base/LocalMessage.h"
#include "platform/strings/ResString.h"
#include "platform/ui/CustomDraw.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/windows/tests/SiteConnectCallsDouble.h"

#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace skin_test {
namespace {

using connect_test::IdOf;
using connect_test::Site;

// The window with the procedures replaced: each connects the current slot's session to the fake
// site, unless the site's ID is one set to fail. The test window stands in for what connects a site
// with its own connect calls.
class ConnectDlg : public TestSkinDlg, public connect_test::SiteConnectCalls {
public:
    // The window is handed the test's calls, made over its own procedures once the window is.
    ConnectDlg()
        : TestSkinDlg(this), SiteConnectCalls(m_ConnectProcedure, SiteList().Sites(), AutoLink().List()) {}
    using CDizudeDlg::m_listSites;
    using CDizudeDlg::m_Notices;

protected:
    void TakeSiteTitle(const std::string& title) override {
        Title().Set(title);
        Connect().SetSiteTitle(title);
    }
};

class MainWindowConnectTest : public SkinWindowTest {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        InstallWindowMessagePump();
        WriteSkinFiles();
        SetLanConnection();
        ASSERT_TRUE(StartSites());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        // The window opens the first site context of its own.
        contexts.SetCurrentPointers(nullptr, nullptr).SetTop(-1).SetCurrentIndex(-1);
        window = std::make_unique<ConnectDlg>();
        ASSERT_TRUE(window->Create());
        window->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        ASSERT_EQ(g_nSiteTop, 0);
    }
    // Starts the sites the test talks to before the station's port settings are written.
    virtual bool StartSites() { return site.Start(); }
    void TearDown() override {
        if (window && window->m_hWnd)
            window->DestroyWindow(); // closes every site, joined
        window.reset();
        contexts.SetTop(-1).SetCurrentIndex(-1);
        // The mosaic's cameras outlive a window: a test that showed some leaves none to the next.
        g_MosaicState.Reset();
        SetMessagePumpHook({});
        SkinWindowTest::TearDown();
    }

    bool Connected(int slot) const {
        return slot >= 0 && slot <= g_nSiteTop && g_apSiteSession[slot] &&
               g_apSiteSession[slot]->IsConnected();
    }
    std::string Title() {
        std::string title;
        window->GetWindowText(title);
        return title;
    }
    bool Shown(int id) {
        CWnd* w = window->GetDlgItem(id);
        return w && (w->GetStyle() & WS_VISIBLE);
    }
    QImage GrabWindow() { return testing_ui::Grab(*window).convertToFormat(QImage::Format_RGB32); }
    QImage Area(const QImage& image, int id) {
        CRect rc;
        window->GetDlgItem(id)->GetWindowRect(&rc);
        window->ScreenToClient(&rc);
        return image.copy(rc.left, rc.top, rc.Width(), rc.Height());
    }
    // Runs queued work until the condition holds (a bounded number of turns).
    template <class Fn> bool Until(Fn done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            testing_ui::ProcessEvents();
            testing_ui::AdvanceTime(10);
        }
        return done();
    }
    // The site's auto-login entry (data/autolink.dat) names the user and password.
    bool WriteAutoLogin(const char* siteId, const char* user, const char* password) {
        CIniStore links(GetAppDirectory() + "\\data\\autolink.dat");
        links.SetValue(siteId, "name", user, true);
        links.SetValue(siteId, "pwd", password, true);
        std::filesystem::create_directories(station.Root() / "data");
        return links.WriteFile();
    }
    void ConnectByCommand(const CSiteInfo& site) {
        window->picked = site;
        window->SendMessage(WM_COMMAND, IDC_CONNECT, 0);
    }

    std::unique_ptr<ConnectDlg> window;
};

TEST_F(MainWindowConnectTest, ConnectAndDisconnectCommandsShowTheSiteAndTheIdleView) {
    const QImage idle = GrabWindow();
    EXPECT_FALSE(Shown(IDC_CAMERA_FIRST));

    ConnectByCommand(Site("S1", "127.0.0.1", "Lobby"));
    ASSERT_TRUE(Connected(0));
    EXPECT_EQ(g_nSiteTop, 0) << "the first connection uses the window's own context";
    const std::string title = Title();
    EXPECT_NE(title.find(" - SITE : S1(Lobby)"), std::string::npos) << title;
    EXPECT_EQ(testing_support::TempStation::ReadFile(station.Root() / "data" / "PID.dat"), title + '\0');
    EXPECT_EQ(window->Connect().GetSiteTitle(), "SITE : S1(Lobby)");
    // The site's four cameras get their buttons: the picture shows them where the idle one did not.
    const QImage connected = GrabWindow();
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(Shown(IDC_CAMERA_FIRST + n)) << n;
        EXPECT_NE(Area(connected, IDC_CAMERA_FIRST + n), Area(idle, IDC_CAMERA_FIRST + n)) << n;
    }
    EXPECT_FALSE(Shown(IDC_CAMERA_FIRST + 4));

    prompter.AnswerMessageBox(IDYES);
    window->SendMessage(WM_COMMAND, IDC_DISCONNECT, 0);
    EXPECT_FALSE(Connected(0));
    EXPECT_EQ(g_nSiteTop, 0) << "one empty context stays";
    EXPECT_TRUE(site.WaitForNoLinks(2000));
    EXPECT_NE(Title().find(" - (LAN)"), std::string::npos) << Title();
    EXPECT_TRUE(window->Connect().GetSiteTitle().empty());
    EXPECT_FALSE(Shown(IDC_CAMERA_FIRST));
    EXPECT_EQ(Area(GrabWindow(), IDC_CAMERA_FIRST), Area(idle, IDC_CAMERA_FIRST));
}

TEST_F(MainWindowConnectTest, TheCommandLineConnectionShowsTheCamerasItsAutoLoginEntryAllows) {
    // S2's auto-login user may watch cameras 1 and 3, as the site's user file has it; S1 has no
    // entry, and a site without a user has every right.
    ASSERT_TRUE(WriteAutoLogin("S2", "op", "pw"));
    for (const char* file : {"User_Org.Dat", "User.Dat"}) {
        CIniStore users(GetAppDirectory() + "\\dizude\\S2\\" + file);
        users.SetValue("userinfo", "count", "1", true);
        users.SetValue("userinfo", "name1", "op", true);
        users.SetValue("op", "password", "pw", true);
        users.SetValue("op", "camstate", "5", true);
        std::filesystem::create_directories(station.Root() / "dizude" / "S2");
        ASSERT_TRUE(users.WriteFile());
    }
    const struct {
        const char* id;
        uint16_t live;
    } cases[] = {{"S1", 0x000F}, {"S2", 0x0005}};
    g_bCommandLineConnect = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        window->commandLineSite = Site(c.id, "127.0.0.1", "Web");
        const size_t boxes = prompter.Boxes().size();
        window->SendMessage(WM_COMMAND, IDC_CONNECT, 0);
        ASSERT_TRUE(Connected(0));
        EXPECT_EQ(prompter.Boxes().size(), boxes) << "no camera is refused";
        // Every present camera the rights allow is latched and the mosaic asks the site for it.
        EXPECT_TRUE(g_bCurrentScreen);
        EXPECT_EQ(window->GetLiveView().RequestedLive().Get(0), c.live);
        EXPECT_TRUE(site.WaitForLiveMask(c.live, 5000));
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(window->GetSkinButton(IDC_CAMERA_FIRST + n)->IsLatched(), ((c.live >> n) & 1) != 0)
                << n;
        // The next one starts from a closed site, as a new copy of the program would (the mode
        // itself never disconnects).
        g_bCommandLineConnect = 0;
        window->SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
        ASSERT_FALSE(g_bCurrentScreen);
        prompter.AnswerMessageBox(IDYES);
        window->SendMessage(WM_COMMAND, IDC_DISCONNECT, 0);
        ASSERT_FALSE(Connected(0));
        ASSERT_TRUE(site.WaitForNoLinks(2000));
        g_bCommandLineConnect = 1;
    }
    g_bCommandLineConnect = 0;
}

TEST_F(MainWindowConnectTest, ADoubleClickInTheSiteListViewConnectsASecondSiteThatTheTitleNames) {
    window->listed = {CSiteItem{Site("S1", "127.0.0.1", "Lobby"), CSiteItem::kSite},
                      CSiteItem{Site("S2", "127.0.0.1", "Yard"), CSiteItem::kSite},
                      CSiteItem{Site("S3", "LOCALHOST", "Gate"), CSiteItem::kSite}};
    CSortListCtrl& list = window->m_listSites;
    if (list.GetHeaderCtrl() && list.GetHeaderCtrl()->GetItemCount() == 0)
        list.InsertColumn(0, "Site", LVCFMT_LEFT, 120);
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, IdOf(window->listed[static_cast<size_t>(i)].SiteInfo).c_str());
        list.SetItemData(i, static_cast<uintptr_t>(i));
    }
    list.SetWindowPos(nullptr, 10, 10, 200, 120, SWP_NOZORDER | SWP_SHOWWINDOW);
    testing_ui::ProcessEvents();
    auto doubleClickRow = [&](int row) {
        CRect rc;
        ASSERT_TRUE(list.GetItemRect(row, &rc, LVIR_BOUNDS));
        testing_ui::DoubleClick(list, rc.CenterPoint());
        testing_ui::ProcessEvents();
    };
    ConnectByCommand(Site("S1", "127.0.0.1", "Lobby"));
    ASSERT_TRUE(Connected(0));
    // The list view's drawing asks the window, which draws the open site's row red.
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.hdr.idFrom = IDC_SITE_LIST;
    draw.nmcd.hdr.hwndFrom = list.m_hWnd;
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.lItemlParam = static_cast<LPARAM>(list.GetItemData(0));
    window->SendMessage(WM_NOTIFY, IDC_SITE_LIST, reinterpret_cast<LPARAM>(&draw));
    EXPECT_EQ(draw.clrText, RGB(255, 0, 0));

    // A second site at its own address connects next to the first.
    fakesite::FakeSite second;
    ASSERT_TRUE(second.Start(0, 0, "127.0.0.2"));
    std::strcpy(window->listed[1].SiteInfo.szAddress, "127.0.0.2");
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                              std::to_string(second.ControlPort()));
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                              std::to_string(second.VideoPort()));
    // The row's double click in the list view reaches the connections (tested beside them).
    doubleClickRow(1);
    ASSERT_EQ(g_nSiteTop, 1);
    EXPECT_TRUE(Connected(1));
    EXPECT_NE(Title().find("SITE : S2(Yard)"), std::string::npos) << Title();

    // Closing the second site leaves the first: the title names it, not the closed one.
    prompter.AnswerMessageBox(IDYES);
    window->SendMessage(WM_COMMAND, IDC_DISCONNECT, 0);
    ASSERT_TRUE(Connected(0));
    ASSERT_EQ(g_nSiteTop, 0);
    EXPECT_NE(Title().find("SITE : S1(Lobby)"), std::string::npos) << Title();

    window->DestroyWindow();
    window.reset();
    second.Stop();
}

} // namespace
} // namespace skin_test

namespace skin_test {
namespace {

class MainWindowActivationTest : public MainWindowConnectTest {
protected:
    // A second site at its own address, on the same ports, so the one port setting serves both. The
    // ports the first site got may be held at the second address by another program's connection
    // (a client's own port there): then both sites move to another pair.
    bool StartSites() override {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (!site.Start())
                return false;
            if (second.Start(site.ControlPort(), site.VideoPort(), "127.0.0.2"))
                return true;
            site.Stop();
        }
        return false;
    }
    void TearDown() override {
        MainWindowConnectTest::TearDown();
        second.Stop();
    }
    std::filesystem::path HandOverFile() const { return station.Root() / "CenterDConnect.dat"; }
    void HandOver(const std::string& bytes) {
        station.WriteFile("CenterDConnect.dat", bytes);
        ASSERT_TRUE(
            plat::PostLocalMessage(window->Title().ListeningTitle(), CDizudeDlg::WM_ACTIVATE_PROGRAM, 0, 0));
        ASSERT_TRUE(Until([&] { return !std::filesystem::exists(HandOverFile()); }));
        testing_ui::ProcessEvents();
    }
    void HandOver(const CSiteInfo& record) {
        HandOver(std::string(reinterpret_cast<const char*>(&record), sizeof record));
    }
    // Hands the site over with a request and its camera (rcam.dat), without waiting for it.
    void PostRequest(const CSiteInfo& record, WPARAM request, int32_t camera) {
        const int32_t rcam[2] = {0, camera};
        station.WriteFile("rcam.dat", std::string(reinterpret_cast<const char*>(rcam), sizeof rcam));
        station.WriteFile("CenterDConnect.dat",
                          std::string(reinterpret_cast<const char*>(&record), sizeof record));
        ASSERT_TRUE(plat::PostLocalMessage(window->Title().ListeningTitle(), CDizudeDlg::WM_ACTIVATE_PROGRAM,
                                           request, 0));
    }

    fakesite::FakeSite second;
};

// The local message reaches the connections; a refused site ID is told in the window's box.
TEST_F(MainWindowActivationTest, AHandedOverSiteConnectsAndARefusedOneIsToldInABox) {
    HandOver(Site("S1", "127.0.0.1", "Lobby"));
    ASSERT_TRUE(Connected(0));
    EXPECT_EQ(g_nSiteTop, 0);

    // A site ID that would leave the sites' folder is refused before any connection, and a
    // hand-over without one says that no site was chosen; a short file is dropped.
    const std::pair<const char*, const char*> refusals[] = {
        {"../x",
         "The site ID must be one plain name (no path, no \"..\") to name the site's folder: the site "
         "was not connected."},
        {"", "No site was chosen to show, so none was connected. Choose a site first."},
    };
    for (const auto& [bad, says] : refusals) {
        SCOPED_TRACE(bad);
        prompter.AnswerMessageBox(IDOK);
        HandOver(Site(bad, "127.0.0.2", "Bad"));
        ASSERT_FALSE(prompter.Boxes().empty());
        const testing_ui::AskedBox& box = prompter.Boxes().back();
        EXPECT_EQ(box.text, says);
        EXPECT_EQ(box.caption, g_pSkinInfo->GetProductTitle());
        EXPECT_EQ(box.type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    }
    EXPECT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(g_nSiteTop, 0);
    EXPECT_EQ(window->connected.size(), 1u);
}

// A request handed over while the window connects the same site is carried out once that
// connection has ended: not inside it (where the connection's own steps would follow it), and
// without a second connection of its own.
TEST_F(MainWindowActivationTest, ARequestThatComesWhileTheSiteConnectsIsCarriedOutAfterIt) {
    const CSiteInfo lobby = Site("S1", "127.0.0.1", "Lobby");
    window->whileConnecting = [&] {
        PostRequest(lobby, 1, 2); // live, camera 2
        // The connection's dialog serves the window's messages while the site answers.
        PumpMessages(200);
        EXPECT_TRUE(std::filesystem::exists(HandOverFile())) << "taken while the connection ran";
    };
    ConnectByCommand(lobby);
    ASSERT_TRUE(Connected(0));
    ASSERT_TRUE(Until([&] { return !std::filesystem::exists(HandOverFile()); }));
    ASSERT_TRUE(Until([&] { return g_bCurrentScreen != 0; })) << "the live request was not carried out";
    EXPECT_EQ(window->connected, (std::vector<std::string>{"S1"}));
    EXPECT_EQ(g_nSiteTop, 0);
    EXPECT_TRUE(window->GetSkinButton(IDC_CAMERA_FIRST + 1)->IsLatched());
    EXPECT_TRUE(site.WaitForLiveMask(0x0002, 5000)) << std::hex << site.LiveMask();
    EXPECT_EQ(site.OpenControlLinks(), 1);
}

// A setup request handed over while the Setup command's local sheet is open stays out of its way:
// the site is connected, and no remote sheet opens over the sheet shown.
TEST_F(MainWindowActivationTest, ASetupRequestWhileSetupRunsOpensNoSecondSheet) {
    prompter.AnswerModal(IDCANCEL, [&](CWnd&) {
        PostRequest(Site("S1", "127.0.0.1", "Lobby"), 3, 1);
        ASSERT_TRUE(Until([&] { return !std::filesystem::exists(HandOverFile()); }));
        ASSERT_TRUE(Until([&] { return Connected(0); }));
        EXPECT_EQ(prompter.ModalRuns(), 1) << "a sheet opened over the local sheet";
    });
    window->SendMessage(WM_COMMAND, IDC_SETUP, 0);
    EXPECT_EQ(prompter.ModalRuns(), 1);
    EXPECT_EQ(prompter.Pending(), 0u);
    EXPECT_TRUE(Connected(0));
    EXPECT_EQ(window->connected, (std::vector<std::string>{"S1"}));
}

} // namespace
} // namespace skin_test
