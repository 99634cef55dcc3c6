// The main window's connections alone, against the fake site on loopback, with a small window that
// records what the part asks of it: the Connect and Disconnect commands, the adoption of a site and
// its auto-login check, a second site connected by a double click in the site list, the favorites
// saved and connected again and a companion program's activation request. The connection
// procedures are replaced by a double that connects the current slot's session to the fake site.
#include "source/center/connect/windows/MainConnect.h"

#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "platform/ui/CustomDraw.h"
#include "platform/ui/Keys.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "source/center/common/windows/SortListCtrl.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "source/center/connect/AutoLinkList.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/ConnectRoad.h"
#include "source/center/connect/FavoritesFile.h"
#include "source/center/connect/windows/FavoriteNameDlg.h"
#include "source/center/connect/windows/FavoritesDlg.h"
#include "source/center/connect/windows/tests/FakeConnectWindow.h"
#include "source/center/connect/windows/tests/SiteConnectCallsDouble.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace connect_test {
namespace {

using Button = CMainConnect::Window::Button;

constexpr UINT IDC_SITE_LIST = 4254;

// The calls double whose adopted sites take their title as the procedures give it through the
// part's connect host: the window's title and the part's site title.
class PartConnectCalls : public SiteConnectCalls {
public:
    PartConnectCalls(CConnectProcedure& procedure, const CSiteItemList& sites, CAutoLinkList& autoLink,
                     FakeConnectWindow& window)
        : SiteConnectCalls(procedure, sites, autoLink), m_window(window) {}
    CMainConnect* part = nullptr;

protected:
    void TakeSiteTitle(const std::string& title) override {
        m_window.SetTitle(title);
        part->SetSiteTitle(title);
    }

private:
    FakeConnectWindow& m_window;
};

// The sites the window's notices call adopted, as they were told.
class AdoptionRecorder : public CMainWindowNotices::Hearer<CMainWindowNotices::SiteAdopted> {
public:
    void Hear(const CMainWindowNotices::SiteAdopted& adopted) override { heard.push_back(adopted); }
    std::vector<CMainWindowNotices::SiteAdopted> heard;
};

class MainConnectTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        InstallWindowMessagePump();
        g_pSkinInfo = &skin;
        g_MosaicState.Reset();
        CReceiveProgress::EndFrame();
        // The saved connection type is the LAN.
        const int32_t lan = 3;
        station.WriteFile("Data/ModemA.cfg", std::string(reinterpret_cast<const char*>(&lan), sizeof lan));
        contexts.SetLanMode(true);
        window.state.lanMode = true;
        ASSERT_TRUE(StartSites());
        SetPorts(site);
        ASSERT_TRUE(frame.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
        ASSERT_TRUE(
            list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 210, 130), &frame, IDC_SITE_LIST));
        list.InsertColumn(0, "Site", LVCFMT_LEFT, 120);
        // The window opens the first site context of its own.
        contexts.SetCurrentPointers(nullptr, nullptr).SetTop(-1).SetCurrentIndex(-1);
        ASSERT_TRUE(OpenSiteContext(&window.session));
        part =
            std::make_unique<CMainConnect>(window, window, CMainConnect::Procedures{procedure, calls, window},
                                           road, notices, playback, list, liveFrames, window.options);
        calls.part = part.get();
    }
    void TearDown() override {
        CloseAllSites();
        part.reset();
        if (list.m_hWnd)
            list.DestroyWindow();
        if (frame.m_hWnd)
            frame.DestroyWindow();
        site.Stop();
        g_MosaicState.Reset();
        contexts.Restore();
        g_pSkinInfo = nullptr;
        SetMessagePumpHook({});
        UiTest::TearDown();
    }
    // Every connected site closes, its threads joined, then every context, as the window's end
    // closes them.
    static void CloseAllSites() {
        while (g_nSiteTop >= 0) {
            CServiceManager* session = CurrentSiteHandle().session;
            if (!session || !session->IsConnected())
                break;
            testing_ui::RunOffUiThread([session] { session->CloseConnect(); });
            CloseSiteContext();
        }
        while (g_nSiteTop >= 0)
            CloseSiteContext();
    }
    // Starts the sites the test talks to.
    virtual bool StartSites() { return site.Start(); }
    static void SetPorts(const fakesite::FakeSite& to) {
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(to.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(to.VideoPort()));
    }

    static bool Connected(int slot) {
        return slot >= 0 && slot <= g_nSiteTop && g_apSiteSession[slot] &&
               g_apSiteSession[slot]->IsConnected();
    }
    // The site's auto-login entry (data/autolink.dat) names the user and password.
    bool WriteAutoLogin(const char* siteId, const char* user, const char* password) {
        CIniStore links(GetAppDirectory() + "\\data\\autolink.dat");
        links.SetValue(siteId, "name", user, true);
        links.SetValue(siteId, "pwd", password, true);
        std::filesystem::create_directories(station.Root() / "data");
        return links.WriteFile();
    }
    void ConnectByCommand(const CSiteInfo& picked) {
        calls.picked = picked;
        part->OnConnect();
    }
    void Disconnect(int answer) {
        prompter.AnswerMessageBox(answer);
        part->OnDisconnect();
    }
    // Runs queued work until the condition holds (a bounded number of turns).
    template <class Fn> bool Until(Fn done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            testing_ui::ProcessEvents();
            testing_ui::AdvanceTime(10);
        }
        return done();
    }

    testing_support::TempStation station;
    session_test::ScopedSiteContexts contexts;
    CSkinInfoDefault skin;
    fakesite::FakeSite site;
    CWnd frame;
    CSortListCtrl list;
    FakeConnectWindow window{frame};
    CConnectProcedure procedure;
    CSiteItemList sites;
    CAutoLinkList autoLink;
    PartConnectCalls calls{procedure, sites, autoLink, window};
    std::vector<int> roadFreePosts;
    CConnectRoad road{[this] { roadFreePosts.push_back(1); }};
    CMainWindowNotices notices;
    CPlaybackPart playback{[](const std::function<void()>& fn) { fn(); }};
    CFrameQueue liveFrames;
    std::unique_ptr<CMainConnect> part;
};

TEST_F(MainConnectTest, ConnectReplacesTheLanSiteAndDisconnectAsksFirst) {
    ConnectByCommand(Site("S1", "127.0.0.1", "Lobby"));
    ASSERT_TRUE(Connected(0));
    EXPECT_EQ(g_nSiteTop, 0) << "the first connection uses the window's own context";
    EXPECT_EQ(part->GetSiteTitle(), "SITE : S1(Lobby)");
    ASSERT_FALSE(window.titles.empty());
    EXPECT_EQ(window.titles.back(), "SITE : S1(Lobby)");
    EXPECT_FALSE(window.state.connecting) << "the connecting mark ends with the connection";

    // Connect again while a LAN site is open: it is replaced, without a question.
    ConnectByCommand(Site("S2", "127.0.0.1", "Yard"));
    ASSERT_TRUE(Connected(0));
    EXPECT_EQ(g_nSiteTop, 0);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_TRUE(site.WaitForControlLinks(1, 2000));
    EXPECT_EQ(site.OpenControlLinks(), 1) << "the first site's links are closed";
    EXPECT_EQ(part->GetSiteTitle(), "SITE : S2(Yard)");

    // Disconnect asks; No keeps the site.
    Disconnect(IDNO);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Are you sure you want to disconnect ?");
    EXPECT_TRUE(Connected(0));

    Disconnect(IDYES);
    EXPECT_FALSE(Connected(0));
    EXPECT_EQ(g_nSiteTop, 0) << "one empty context stays";
    EXPECT_TRUE(site.WaitForNoLinks(2000));
    EXPECT_TRUE(part->GetSiteTitle().empty());

    // A connection that fails leaves the one empty context.
    calls.failing.insert("S3");
    ConnectByCommand(Site("S3", "127.0.0.1", "Gate"));
    EXPECT_FALSE(Connected(0));
    EXPECT_EQ(g_nSiteTop, 0);
}

// While the mosaic runs over a connected site, Disconnect and Favorites change nothing and say why.
TEST_F(MainConnectTest, DisconnectAndFavoritesSayWhyNothingChangesWhileTheMosaicRuns) {
    ConnectByCommand(Site("S1", "127.0.0.1", "Lobby"));
    ASSERT_TRUE(Connected(0));
    g_MosaicState.SetCurrentScreen(true);
    part->OnDisconnect();
    part->OnFavorites();
    EXPECT_TRUE(Connected(0));
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(window.told, (std::vector<std::string>{LoadResString(27621), LoadResString(27622)}));
    ASSERT_GE(window.released.size(), 2u);
    EXPECT_EQ(std::vector<Button>(window.released.end() - 2, window.released.end()),
              (std::vector<Button>{Button::Disconnect, Button::Favorites}));
}

TEST_F(MainConnectTest, AConnectedSiteIsAdoptedOnceWithItsSlotUnlessItsAutoLoginUserIsWrong) {
    // S2's auto-login user is not in the site's (missing) user file: the site is disconnected at
    // once and the password asked for; S1 has no entry, and a site without a user is let in.
    ASSERT_TRUE(WriteAutoLogin("S2", "op", "secret"));
    AdoptionRecorder adoptions;
    CMainWindowNotices::Subscription<CMainWindowNotices::SiteAdopted> subscription(notices, adoptions);
    const struct {
        const char* way;
        const char* id;
        bool fromList; // the site list's connection, else the Connect command's
    } cases[] = {
        {"Connect", "S1", false}, {"Connect", "S2", false}, {"list", "S1", true}, {"list", "S2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.way) + " " + c.id);
        const bool letIn = std::string(c.id) == "S1";
        adoptions.heard.clear();
        const size_t boxes = prompter.Boxes().size();
        window.told.clear();
        const CSiteItem item{Site(c.id, "127.0.0.1", "Lobby"), CSiteItem::kSite};
        if (c.fromList)
            part->ConnectListedSite(&item);
        else
            ConnectByCommand(item.SiteInfo);
        ASSERT_EQ(calls.connected.back(), c.id) << "the site connected before its user was checked";
        if (!letIn) {
            EXPECT_FALSE(Connected(0));
            EXPECT_EQ(prompter.Boxes().size(), boxes) << "the site closes without a question";
            EXPECT_EQ(window.told, std::vector<std::string>{"Please enter the password"});
            EXPECT_TRUE(adoptions.heard.empty()) << "a site closed for its wrong user was never adopted";
            EXPECT_TRUE(site.WaitForNoLinks(2000));
            continue;
        }
        ASSERT_TRUE(Connected(0));
        EXPECT_EQ(prompter.Boxes().size(), boxes);
        EXPECT_TRUE(window.told.empty()) << "no password is asked for";
        ASSERT_EQ(adoptions.heard.size(), 1u);
        const CMainWindowNotices::SiteAdopted& adopted = adoptions.heard[0];
        EXPECT_EQ(adopted.site.slot, 0);
        EXPECT_EQ(adopted.site.session, g_apSiteSession[0]);
        EXPECT_EQ(adopted.site.store, g_apSiteStore[0]);
        EXPECT_EQ(adopted.siteId, c.id);
        EXPECT_FALSE(adopted.dialed);
        Disconnect(IDYES);
        ASSERT_FALSE(Connected(0));
        ASSERT_TRUE(site.WaitForNoLinks(2000));
        EXPECT_EQ(adoptions.heard.size(), 1u) << "the close adopts nothing";
    }
}

// The command-line connect mode latches every camera the site has (the window keeps those the
// auto-login user may watch) and presses the mosaic on.
TEST_F(MainConnectTest, TheCommandLineConnectionLatchesEveryCameraOfTheSiteAndShowsTheMosaic) {
    window.state.commandLineConnect = true;
    calls.commandLineSite = Site("S1", "127.0.0.1", "Web");
    part->OnConnect();
    ASSERT_TRUE(Connected(0));
    EXPECT_EQ(calls.connected, std::vector<std::string>{"S1"});
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(window.latched, std::vector<uint16_t>{0x000F});
    EXPECT_EQ(std::count(window.pressed.begin(), window.pressed.end(), Button::CurrentScreen), 1);
}

TEST_F(MainConnectTest, ADoubleClickInTheSiteListConnectsASecondSite) {
    // The window's start has run its start-up connections (none are marked): from then on a listed
    // site connects next to the open ones.
    part->AutoLinkAtStart();
    ASSERT_EQ(g_nSiteTop, 0);
    calls.listed = {CSiteItem{Site("S1", "127.0.0.1", "Lobby"), CSiteItem::kSite},
                    CSiteItem{Site("S2", "127.0.0.1", "Yard"), CSiteItem::kSite},
                    CSiteItem{Site("S3", "LOCALHOST", "Gate"), CSiteItem::kSite}};
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, IdOf(calls.listed[static_cast<size_t>(i)].SiteInfo).c_str());
        list.SetItemData(i, static_cast<uintptr_t>(i));
    }
    auto doubleClickRow = [&](int row) {
        NMITEMACTIVATE click{};
        click.hdr.code = NM_DBLCLK;
        click.hdr.idFrom = IDC_SITE_LIST;
        click.hdr.hwndFrom = list.m_hWnd;
        click.iItem = row;
        LRESULT result = -1;
        part->OnSiteListDblClk(&click.hdr, &result);
        EXPECT_EQ(result, 0);
    };
    // The colour the list draws a row with.
    auto rowColour = [&](int row) {
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        draw.nmcd.hdr.idFrom = IDC_SITE_LIST;
        draw.nmcd.hdr.hwndFrom = list.m_hWnd;
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.nmcd.dwItemSpec = static_cast<uintptr_t>(row);
        draw.nmcd.lItemlParam = static_cast<LPARAM>(list.GetItemData(row));
        LRESULT result = 0;
        part->OnSiteListCustomDraw(&draw.nmcd.hdr, &result);
        return draw.clrText;
    };
    EXPECT_EQ(rowColour(0), RGB(0, 255, 0));

    ConnectByCommand(Site("S1", "127.0.0.1", "Lobby"));
    ASSERT_TRUE(Connected(0));
    EXPECT_EQ(rowColour(0), RGB(255, 0, 0)) << "an open site is red";
    EXPECT_EQ(rowColour(1), RGB(0, 255, 0));

    // The row of the open site does nothing.
    doubleClickRow(0);
    EXPECT_EQ(g_nSiteTop, 0);
    EXPECT_TRUE(prompter.Boxes().empty());

    // A row whose host name resolves to the open site's address.
    prompter.AnswerMessageBox(IDOK);
    doubleClickRow(2);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "You are already connected to this site!");
    EXPECT_EQ(g_nSiteTop, 0);

    // A second site at its own address connects next to the first.
    fakesite::FakeSite second;
    ASSERT_TRUE(second.Start(0, 0, "127.0.0.2"));
    std::strcpy(calls.listed[1].SiteInfo.szAddress, "127.0.0.2");
    SetPorts(second);
    doubleClickRow(1);
    ASSERT_EQ(g_nSiteTop, 1);
    EXPECT_TRUE(Connected(0));
    EXPECT_TRUE(Connected(1));
    EXPECT_EQ(g_nCurSite, 1);
    EXPECT_EQ(calls.connected, (std::vector<std::string>{"S1", "S2"}));
    EXPECT_TRUE(second.WaitForControlLinks(1, 2000));
    EXPECT_EQ(site.OpenControlLinks(), 1) << "the first site stays connected";
    EXPECT_EQ(rowColour(1), RGB(255, 0, 0));
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(part->GetSiteTitle(), "SITE : S2(Yard)");

    // Closing the second site leaves the first, which the part's title names again.
    Disconnect(IDYES);
    ASSERT_TRUE(Connected(0));
    ASSERT_EQ(g_nSiteTop, 0);
    EXPECT_EQ(part->GetSiteTitle(), "SITE : S1(Lobby)");
    EXPECT_TRUE(second.WaitForNoLinks(2000));
    CloseAllSites();
    second.Stop();
}

class MainConnectActivationTest : public MainConnectTest {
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
        MainConnectTest::TearDown();
        second.Stop();
    }
    std::filesystem::path HandOverFile() const { return station.Root() / "CenterDConnect.dat"; }
    // A companion program hands the bytes over and asks the window to come forward; the road is
    // free, so the part carries the request out at once and the file goes.
    void HandOver(const std::string& bytes) {
        station.WriteFile("CenterDConnect.dat", bytes);
        EXPECT_EQ(part->OnActivateProgramMessage(0, 0), 0);
        EXPECT_FALSE(std::filesystem::exists(HandOverFile()));
    }
    void HandOver(const CSiteInfo& record) {
        HandOver(std::string(reinterpret_cast<const char*>(&record), sizeof record));
    }

    fakesite::FakeSite second;
};

TEST_F(MainConnectActivationTest, AHandedOverSiteConnectsOrBecomesCurrent) {
    HandOver(Site("S1", "127.0.0.1", "Lobby"));
    ASSERT_TRUE(Connected(0));
    EXPECT_EQ(g_nSiteTop, 0);
    EXPECT_EQ(window.Calls("end switch request"), 1u) << "the handed-over switch is taken";

    HandOver(Site("S2", "127.0.0.2", "Yard"));
    ASSERT_EQ(g_nSiteTop, 1) << "a second site opens next to the first";
    EXPECT_TRUE(Connected(1));
    EXPECT_EQ(g_nCurSite, 1);

    // The first site again: its slot becomes current, nothing is connected anew.
    HandOver(Site("S1", "127.0.0.1", "Lobby"));
    EXPECT_EQ(g_nSiteTop, 1);
    EXPECT_EQ(g_nCurSite, 0);
    EXPECT_EQ(g_pCurSession, g_apSiteSession[0]);
    EXPECT_EQ(calls.connected, (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(site.OpenControlLinks(), 1);
    EXPECT_EQ(second.OpenControlLinks(), 1);
    EXPECT_TRUE(window.told.empty());

    // A site ID that would leave the sites' folder, or none (no site was chosen where the hand-over
    // came from), is refused before any connection, and the window says which; a short file is
    // dropped.
    for (const auto& [bad, why] :
         {std::pair{"../x", IDS_SITE_ID_NOT_PLAIN}, std::pair{"", IDS_NO_SITE_CHOSEN}}) {
        SCOPED_TRACE(bad);
        window.told.clear();
        HandOver(Site(bad, "127.0.0.2", "Bad"));
        EXPECT_EQ(window.told, std::vector<std::string>{LoadResString(why)});
    }
    window.told.clear();
    HandOver(std::string(40, 'x'));
    EXPECT_TRUE(window.told.empty());
    EXPECT_EQ(g_nSiteTop, 1);
    EXPECT_EQ(calls.connected.size(), 2u);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// A request handed over while a connection runs waits for the connect road: the part asks the
// window to run it once the road has ended, and then carries it out without a second connection.
TEST_F(MainConnectActivationTest, ARequestThatComesWhileASiteConnectsWaitsForTheConnection) {
    const CSiteInfo lobby = Site("S1", "127.0.0.1", "Lobby");
    calls.whileConnecting = [&] {
        station.WriteFile("CenterDConnect.dat",
                          std::string(reinterpret_cast<const char*>(&lobby), sizeof lobby));
        part->OnActivateProgramMessage(0, 0);
        EXPECT_TRUE(std::filesystem::exists(HandOverFile())) << "taken while the connection ran";
    };
    ConnectByCommand(lobby);
    ASSERT_TRUE(Connected(0));
    EXPECT_TRUE(std::filesystem::exists(HandOverFile()));
    ASSERT_EQ(roadFreePosts.size(), 1u) << "the window is asked to run the waiting request";
    road.RunWaiting();
    EXPECT_FALSE(std::filesystem::exists(HandOverFile()));
    EXPECT_EQ(calls.connected, (std::vector<std::string>{"S1"}));
    EXPECT_EQ(g_nSiteTop, 0);
    EXPECT_EQ(site.OpenControlLinks(), 1);
}

TEST_F(MainConnectActivationTest, AFavoriteSavedWithTwoSitesConnectsBothAgain) {
    ConnectByCommand(Site("S1", "127.0.0.1", "Lobby"));
    HandOver(Site("S2", "127.0.0.2", "Yard"));
    ASSERT_TRUE(Connected(0) && Connected(1));
    HandOver(Site("S1", "127.0.0.1", "Lobby")); // slot 0 current when the favorite is saved
    ASSERT_EQ(g_nCurSite, 0);

    prompter.AnswerModal(IDCANCEL, [&](CWnd& dlg) {
        prompter.AnswerModal(IDCANCEL, [](CWnd& name) {
            testing_ui::TypeText(*name.GetDlgItem(CFavoriteNameDlg::IDC_NAME), "Both");
            ASSERT_TRUE(testing_ui::ClickControl(name, IDOK));
        });
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CFavoritesDlg::IDC_SAVE_CURRENT));
        ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
    });
    part->OnFavorites();
    CFavoritesFile file;
    ASSERT_EQ(file.Load(CFavoritesFile::DefaultPath()), CFavoritesFile::kOk);
    ASSERT_EQ(file.Count(), 1u);
    EXPECT_EQ(CFavoritesFile::FilledEntries(file.Entries()[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(file.Entries()[0].nCurSite, 0);
    EXPECT_EQ(file.Entries()[0].nSiteTop, 1);

    // The favorite: every site closes, both connect in order, and the saved slot 0 is current.
    calls.connected.clear();
    prompter.AnswerModal(IDCANCEL, [&](CWnd& dlg) {
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CFavoritesDlg::IDC_CONNECT));
        testing_ui::PressKey(dlg, Qt::Key_Escape);
    });
    part->OnFavorites();
    EXPECT_EQ(calls.connected, (std::vector<std::string>{"S1", "S2"}));
    ASSERT_EQ(g_nSiteTop, 1);
    EXPECT_TRUE(Connected(0));
    EXPECT_TRUE(Connected(1));
    EXPECT_EQ(g_nCurSite, 0);
    EXPECT_EQ(g_pCurSession, g_apSiteSession[0]);
    EXPECT_TRUE(prompter.Boxes().empty()) << "the favorite closes its sites without asking";
    EXPECT_TRUE(site.WaitForControlLinks(1, 2000));
    EXPECT_EQ(site.OpenControlLinks(), 1);
    EXPECT_EQ(second.OpenControlLinks(), 1);
}

} // namespace
} // namespace connect_test
