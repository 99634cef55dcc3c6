// Site loss and liveness of the main window, with sessions connected to the fake site on
// 127.0.0.1: lost sessions queued and closed by one handler run with the operator told why, a
// silent site of a new version dropped and retried by the automatic connection worker on the
// manual clock, an old one kept. A site lost while a database comes down or while the log viewer
// fetches a day ends those windows before its session goes; a dial-up site lost with its line is
// hung up and can be dialled again (through a modem on a pseudo terminal).
#include "MainWindowHandlersFixture.h"
#include "platform/ui/TimerService.h"

#include "platform/base/Event.h"
#include "platform/dialup/DialUp.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/testing/PtyModem.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeCtrl.h"
#include "source/center/common/IniStore.h"
#include "source/center/common/windows/DownloadProgressDlg.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/connect/AutoConnectList.h"
#include "source/center/connect/windows/LanConnectDlg.h"
#include "source/center/connect/windows/tests/DialUpPace.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/SessionUse.h"
#include "source/center/tools/windows/DatabaseDownloadDlg.h"
#include "source/center/users/windows/ViewLogDlg.h"
#include "testing/fakesite/ZipPackage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace skin_test {
namespace {

// A bound on the test's waits for the worker and the sessions; never reached when the code is
// right.
constexpr uint32_t kBoundMs = 20000;

// The test window stands in for what connects a site with its own connect calls.
class SiteLossDlg : public TestSkinDlg, public CMainConnectCalls {
public:
    // The window is handed the test's calls, made over its own procedures once the window is.
    SiteLossDlg()
        : TestSkinDlg(this), CMainConnectCalls(m_ConnectProcedure, SiteList().Sites(), AutoLink().List()) {}
    using CDizudeDlg::m_pWarningDlg;

    // The sessions' queue calls: counted, and the test told.
    int QueueStreamResume(int32_t value) override {
        const int before = TestSkinDlg::QueueStreamResume(value);
        ++queued;
        queuedEvent.Set();
        return before;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_SITE_SESSION_CLOSED)
            return TestSkinDlg::WindowProc(message, wParam, lParam);
        // One entry per message, in the order they came (a message may come inside the run of an
        // earlier one): what the queue held then, the sites left after it.
        const size_t index = runs.size();
        runs.push_back({SiteLoss().Watch().Pending(), -1, false});
        const LRESULT result = TestSkinDlg::WindowProc(message, wParam, lParam);
        runs[index].siteTop = g_nSiteTop;
        runs[index].connected = currentsite::IsSessionConnected();
        runEvent.Set();
        return result;
    }
    void CheckSiteAlive() override {
        const bool connected = currentsite::IsSessionConnected();
        TestSkinDlg::CheckSiteAlive();
        ++checks;
        if (connected && !currentsite::IsSessionConnected())
            dropAt = checks;
        checkEvent.Set();
    }
    std::string GetAutoLinkUserName(const std::string& siteName) override {
        namesAsked.push_back(siteName);
        return "kim";
    }
    // The site list's records, and each site's auto-login entry, are the test's.
    size_t ListedSiteCount() override { return listed.size(); }
    const CSiteItem* ListedSite(size_t index) override {
        return index < listed.size() ? &listed[index] : nullptr;
    }
    bool LoadAutoLink(const std::string&) override { return true; }
    bool GetAutoLinkRights(const std::string&, AUTOLINK_RIGHTS& out) override {
        out = {0xFFFF, kPsaViewLog, 0};
        return true;
    }
    int AutoConnectToSite(CSiteInfo& site) override {
        attempts.push_back(site.szSiteID);
        return -2;
    }
    std::string WarningText() {
        CWnd* text = m_pWarningDlg ? m_pWarningDlg->GetDlgItem(CWarningDlg::kTextId) : nullptr;
        return text ? text->GetWindowText() : std::string();
    }
    bool WarningShown() { return m_pWarningDlg && (m_pWarningDlg->GetStyle() & WS_VISIBLE) != 0; }

    struct Run {
        int pending;
        int siteTop;
        bool connected;
    };
    std::vector<Run> runs;
    plat::Event runEvent{false};
    std::atomic<int> queued{0};
    plat::Event queuedEvent{false};
    int checks = 0;
    int dropAt = -1; // the check that dropped the current site
    plat::Event checkEvent{false};
    std::vector<std::string> namesAsked;
    std::vector<std::string> attempts;
    std::vector<CSiteItem> listed;
};

// The scripted answers, with the result each modal run ended with: a window that the loss of its
// site ended answers its own result, not the script's.
class ResultPrompter : public testing_ui::ScriptedPrompter {
public:
    int RunModal(ui::ModalRun& run) override {
        const int result = ScriptedPrompter::RunModal(run);
        results.push_back(result);
        return result;
    }
    std::vector<int> results; // inner runs before the runs that hold them
};

class SiteLossTest : public SkinWindowTest {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        InstallWindowMessagePump();
        WriteSkinFiles();
        SetLanConnection();
        g_bConnectDlgClosed = 1;
        g_bSetupSheetOpen = 0;
        // The window opens the first site context itself.
        contexts.SetCurrentPointers(nullptr, nullptr).SetTop(-1).SetCurrentIndex(-1);
    }
    void TearDown() override {
        ui::SetPrompter(&prompter);
        if (loss && loss->m_hWnd)
            loss->DestroyWindow();
        loss.reset();
        site.Stop();
        SetMessagePumpHook({});
        SkinWindowTest::TearDown();
    }

    void WriteAutoConnectSettings(int32_t enabled, int32_t maxAttempts) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &enabled, 4);
        std::memcpy(bytes.data() + 4, &maxAttempts, 4);
        station.WriteFile("data/AutomatedConnect.Dat", bytes);
    }
    void CreateLossWindow() {
        loss = std::make_unique<SiteLossDlg>();
        ASSERT_TRUE(loss->Create());
        loss->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        ASSERT_EQ(g_nSiteTop, 0);
    }
    void StartSite(const std::string& version = "4.120 Patch6") {
        fakesite::LoginScript login;
        login.siteVersion = version;
        site.SetLogin(login);
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
    }
    // Connects and logs in the current slot's session, with the site's record in its store.
    void ConnectCurrent(const char* name, const char* id) {
        CServiceManager* session = g_pCurSession;
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(testing_ui::OffUiThread([&] { return session->Connect("127.0.0.1", name); }), 0);
        ASSERT_TRUE(testing_ui::OffUiThread([&] { return session->Login(name, fakesite::kSitePassword); }));
        session->SetSiteName(name);
        CSiteInfo& info = *g_pCurSiteStore->m_pSiteInfo;
        info = {};
        std::strcpy(info.szAddress, "127.0.0.1");
        std::strcpy(info.szSiteID, id);
        std::strcpy(info.szSiteName, name);
        g_pCurSiteStore->m_wCameraMask1 = 0x0011;
        loss->SiteLoss().SetSiteAliveNow(g_nCurSite);
    }
    // Serves the window until pred holds, the manual clock standing still.
    template <typename Pred> bool ServeUntil(Pred pred, plat::Event& progress) {
        for (int turn = 0; turn < 1000 && !pred(); ++turn)
            if (testing_ui::OffUiThread([&] { return progress.Wait(kBoundMs); }) != plat::kWaitObject0)
                return pred();
        return pred();
    }
    // Moves the clock on in one step (the worker sees no moment in between) and serves the worker
    // until it has made one more liveness check.
    bool NextCheck(uint32_t ms) {
        const int before = loss->checks;
        plat::manual_clock::Advance(ms);
        return ServeUntil([&] { return loss->checks > before; }, loss->checkEvent);
    }

    // The one site was closed as lost, the operator told why, and an empty site is left.
    void ExpectLostSiteClosedAndTold() {
        EXPECT_TRUE(loss->WarningShown());
        EXPECT_EQ(loss->WarningText(), "Connection was terminated by zq8Server.");
        EXPECT_EQ(g_nSiteTop, 0);
        ASSERT_NE(g_pCurSession, nullptr);
        EXPECT_FALSE(g_pCurSession->IsConnected());
        EXPECT_EQ(g_pCurSession->GetSiteName(), "");
    }
    // The folder the fake site serves its files from.
    std::filesystem::path SiteFiles() {
        const std::filesystem::path files = station.Root() / "site-files";
        std::filesystem::create_directories(files);
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = files; });
        return files;
    }

    std::unique_ptr<SiteLossDlg> loss;
    ResultPrompter runs;
};

TEST_F(SiteLossTest, TwoSitesLostTogetherAreClosedByOneHandlerRun) {
    StartSite();
    CreateLossWindow();
    ConnectCurrent("SiteA", "001-A");
    ASSERT_TRUE(OpenSiteContext(loss.get()));
    ConnectCurrent("SiteB", "002-B");
    ASSERT_EQ(g_nSiteTop, 1);

    // Both links go at once; the window's thread does not turn until both sessions have queued.
    site.CloseConnections();
    std::thread([&] {
        while (loss->queued < 2 && loss->queuedEvent.Wait(kBoundMs) == plat::kWaitObject0) {
        }
    }).join();
    ASSERT_EQ(loss->queued, 2);
    EXPECT_EQ(loss->SiteLoss().Watch().Pending(), 2);

    ASSERT_TRUE(ServeUntil([&] { return !loss->runs.empty() && g_nSiteTop == 0; }, loss->runEvent));
    testing_ui::ProcessEvents();
    ASSERT_GE(loss->runs.size(), 1u);
    EXPECT_LE(loss->runs.size(), 2u) << "a message only while the queue held at most one entry";
    EXPECT_EQ(loss->runs[0].pending, 2) << "the first run took both";
    EXPECT_EQ(loss->runs[0].siteTop, 0);
    EXPECT_FALSE(loss->runs[0].connected);
    EXPECT_EQ(loss->SiteLoss().Watch().Pending(), 0);
    // Each site's message names its user; after each close the window takes the user of the site
    // left current: the other site, then none.
    const std::vector<std::string>& asked = loss->namesAsked;
    ASSERT_EQ(asked.size(), 4u);
    std::vector<std::string> told = {asked[0], asked[2]};
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::string>{"SiteA", "SiteB"})) << "the message of each";
    EXPECT_EQ(asked[1], asked[2]) << "the site left open was current until it was lost";
    EXPECT_EQ(asked[3], "") << "no site is left";
    EXPECT_TRUE(loss->WarningShown());
    EXPECT_EQ(loss->WarningText(), "Connection was terminated by zq8Server.");
    // A fresh empty context is left.
    EXPECT_EQ(g_nCurSite, 0);
    ASSERT_NE(g_pCurSession, nullptr);
    EXPECT_FALSE(g_pCurSession->IsConnected());
    EXPECT_EQ(loss->SiteLoss().AutoConnect().GetListCount(), 0) << "automatic connection is off";
}

TEST_F(SiteLossTest, AnAccountReasonNamesTheSiteAndTheUserInItsOrder) {
    StartSite();
    CreateLossWindow();
    struct Case {
        int32_t reason;
        const char* text;
    };
    const Case cases[] = {
        {-1, "Server 'SiteA' has disconnected.\nYour account, 'kim', might have been expired."},
        {-2, "Your account 'kim' has been deleted from zq8Dizude. \nConnection to the Server 'SiteA' was "
             "terminated."},
        {-3, "Server 'SiteA' has disconnected.\nThe active time of your account, 'kim', has expired."},
    };
    for (const Case& c : cases) {
        ConnectCurrent("SiteA", "001-A");
        const size_t before = loss->runs.size();
        CServiceManager* session = g_pCurSession;
        testing_ui::RunOffUiThread([&] { session->Disconnect(c.reason); });
        ASSERT_TRUE(ServeUntil([&] { return loss->runs.size() > before; }, loss->runEvent)) << c.reason;
        EXPECT_EQ(loss->WarningText(), c.text) << c.reason;
        EXPECT_FALSE(g_pCurSession->IsConnected()) << c.reason;
    }
}

TEST_F(SiteLossTest, ASiteLostWhileTheConnectDialogIsOpenClosesOnceTheDialogHasEnded) {
    StartSite();
    CreateLossWindow();
    ConnectCurrent("SiteA", "001-A");
    // The connect dialog is open: its worker may be inside this session.
    g_bConnectDlgClosed = 0;
    CServiceManager* session = g_pCurSession;
    testing_ui::RunOffUiThread([&] { session->Disconnect(-1); });
    ASSERT_TRUE(ServeUntil([&] { return !loss->runs.empty(); }, loss->runEvent));
    testing_ui::AdvanceTime(1000);
    EXPECT_EQ(g_pCurSession, session) << "the session is kept while the dialog is open";
    EXPECT_EQ(loss->SiteLoss().Watch().Pending(), 1) << "and stays queued";
    EXPECT_FALSE(loss->WarningShown());

    // The dialog ends: the next turn of the retry runs the handler with the reason it was given.
    g_bConnectDlgClosed = 1;
    testing_ui::AdvanceTime(mainwnd::kSessionClosedRetryMs);
    EXPECT_EQ(loss->SiteLoss().Watch().Pending(), 0);
    // The lost session is gone (a fresh one may take its address): the slot holds an empty site.
    ASSERT_NE(g_pCurSession, nullptr);
    EXPECT_FALSE(g_pCurSession->IsConnected());
    EXPECT_EQ(g_pCurSession->GetSiteName(), "");
    EXPECT_STREQ(g_pCurSiteStore->m_pSiteInfo->szSiteID, "");
    EXPECT_EQ(loss->WarningText(),
              "Server 'SiteA' has disconnected.\nYour account, 'kim', might have been expired.");
    EXPECT_EQ(ui::TimerService::Period(loss->m_hWnd, mainwnd::kSessionClosedRetryTimer), 0u);
}

TEST_F(SiteLossTest, OnlyStoredEntriesAreCounted) {
    CreateLossWindow();
    int before = -1;
    for (int i = 0; i < 17; ++i)
        before = loss->SiteLoss().Watch().Queue(100 + i);
    EXPECT_EQ(before, 16) << "the seventeenth finds 16";
    EXPECT_EQ(loss->SiteLoss().Watch().Pending(), 16) << "the handle that found no slot is not counted";
    int32_t socket = -1;
    std::vector<int32_t> taken;
    while (loss->SiteLoss().Watch().Take(socket) >= 1)
        taken.push_back(socket);
    ASSERT_EQ(taken.size(), 16u) << "the taking ends";
    EXPECT_EQ(taken.front(), 100);
    EXPECT_EQ(taken.back(), 115);
    EXPECT_EQ(loss->SiteLoss().Watch().Take(socket), 0);
}

TEST_F(SiteLossTest, ASilentNewSiteIsDroppedAfterTwentySecondsAndRetriedThirtyLater) {
    WriteAutoConnectSettings(1, 5);
    StartSite("4.120 Patch6");
    CreateLossWindow();
    ASSERT_TRUE(ServeUntil([&] { return loss->checks >= 1; }, loss->checkEvent)); // the first pass
    ConnectCurrent("SiteA", "001-A");

    ASSERT_TRUE(NextCheck(15000));
    EXPECT_TRUE(g_pCurSession->IsConnected()) << "silent for 15 s";
    ASSERT_TRUE(NextCheck(6000));
    EXPECT_FALSE(g_pCurSession && g_pCurSession->IsConnected()) << "silent for 21 s";
    EXPECT_FALSE(loss->WarningShown()) << "with automatic connection on nobody is told";
    // The listing wakes the worker at once: its pass finds the site not due.
    ASSERT_TRUE(ServeUntil([&] { return loss->checks > loss->dropAt; }, loss->checkEvent));
    EXPECT_EQ(loss->SiteLoss().AutoConnect().GetListCount(), 1);
    EXPECT_EQ(loss->SiteLoss().AutoConnect().GetRetryCount(), 1);
    const std::string file =
        testing_support::TempStation::ReadFile(station.Root() / "data" / "AutomatedConnectList.Dat");
    ASSERT_EQ(file.size(), 8u + 180u);
    EXPECT_STREQ(file.c_str() + 8 + 54, "001-A");
    EXPECT_EQ(static_cast<uint8_t>(file[8 + 112]), 0x11) << "its cameras come back with it";

    ASSERT_TRUE(NextCheck(25000));
    EXPECT_TRUE(loss->attempts.empty()) << "25 s after the drop";
    ASSERT_TRUE(NextCheck(6000));
    EXPECT_EQ(loss->attempts, std::vector<std::string>{"001-A"}) << "31 s after the drop";
    EXPECT_EQ(loss->SiteLoss().AutoConnect().GetListCount(), 1) << "a failed attempt keeps the site listed";
}

TEST_F(SiteLossTest, AnOldSiteThatSendsNoNoticeIsKept) {
    WriteAutoConnectSettings(1, 5);
    StartSite("4.120 Patch3 Alpha3");
    CreateLossWindow();
    ASSERT_TRUE(ServeUntil([&] { return loss->checks >= 1; }, loss->checkEvent));
    ConnectCurrent("SiteA", "001-A");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(NextCheck(15000));
    EXPECT_TRUE(g_pCurSession->IsConnected()) << "60 s without a notice";
    EXPECT_EQ(loss->SiteLoss().AutoConnect().GetListCount(), 0);
    EXPECT_TRUE(loss->attempts.empty());
}

TEST_F(SiteLossTest, ASiteLostWhileADatabaseComesDownEndsTheFetchAndTheDialogBeforeItsSessionGoes) {
    StartSite();
    const std::filesystem::path files = SiteFiles();
    std::ofstream(files / "POS", std::ios::binary) << "Sales.mdb`ReportingDb.mdb`";
    ASSERT_TRUE(fakesite::MakeZipPackage(files / "ReportingDb.mdb", {{"ReportingDb1.mdb", "report"}}));
    ASSERT_TRUE(
        fakesite::MakeZipPackage(files / "sale" / "sales.m" / "sales.mdb", {{"sales1.mdb", "sales"}}));
    CreateLossWindow();
    ConnectCurrent("SiteA", "001-A");
    CServiceManager* session = g_pCurSession;
    ui::SetPrompter(&runs);

    bool fetching = false;
    runs.AnswerModal(IDABORT, [&](CWnd& window) {
        auto& dlg = static_cast<CDatabaseDownloadDlg&>(window);
        testing_ui::AdvanceTime(CDatabaseDownloadDlg::kListTimerMs);
        ASSERT_EQ(dlg.GetServerList().GetCount(), 1);
        ASSERT_EQ(dlg.GetServerList().GetCurSel(), 0);
        runs.AnswerModal(IDABORT, [&](CWnd& fetchWindow) {
            auto& fetch = static_cast<CDownloadProgressDlg&>(fetchWindow);
            ASSERT_TRUE(
                testing_ui::OffUiThread([&] { return site.WaitForFrame(SVC_FILE_DATA_GET, kBoundMs); }));
            testing_ui::ProcessEvents();
            // Half the database's answer came and the rest does not: the worker waits in the fetch.
            fetching = !fetch.GetWorkerEndEvent().IsSet() && RunningSessionRequests(session) == 1;
            site.CloseConnections();
            ASSERT_TRUE(ServeUntil([&] { return !loss->runs.empty(); }, loss->runEvent));
            EXPECT_EQ(fetch.GetWorkerEndEvent().Wait(0), plat::kWaitObject0)
                << "the fetch returned before its session went";
        });
        runs.AnswerMessageBox(IDOK); // the download failed
        site.SetFault(fakesite::Fault::StallMidFrame);
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CDatabaseDownloadDlg::IDC_DOWNLOAD));
        // The download's timer, raised to the shortest period a timer has.
        testing_ui::AdvanceTime(ui::TimerService::kMinimumPeriod);
    });
    loss->RunDatabaseDownload(1, nullptr);
    ui::SetPrompter(&prompter);

    EXPECT_TRUE(fetching);
    EXPECT_EQ(runs.Pending(), 0u);
    EXPECT_EQ(runs.results, (std::vector<int>{IDCANCEL, IDCANCEL}))
        << "the fetch, then the dialog, ended by the loss";
    ASSERT_EQ(runs.Boxes().size(), 1u);
    EXPECT_EQ(runs.Boxes()[0].text, LoadResString(CDatabaseDownloadDlg::IDS_DOWNLOAD_FAILED));
    ExpectLostSiteClosedAndTold();
    EXPECT_FALSE(std::filesystem::exists(LocalFilePath("C:\\QTX\\DIZUDE\\QTX-0001\\POS\\sales.mdb")));
}

TEST_F(SiteLossTest, ASiteThatClosesInTheMiddleOfALogDayEndsTheLogViewerBeforeItsSessionGoes) {
    StartSite();
    const std::filesystem::path files = SiteFiles();
    CIniStore list((files / "loglist.ini").string());
    list.SetValue("january2004.logs", "f0", "lg15012004.log", true);
    ASSERT_TRUE(list.WriteFile());
    std::filesystem::create_directories(files / "January2004.logs");
    CIniStore day((files / "January2004.logs" / "lg15012004.log").string());
    day.SetValue("1074157200", "name", "guard", true);
    day.SetValue("1074157200", "msg", "door open", true);
    ASSERT_TRUE(day.WriteFile());
    CreateLossWindow();
    ConnectCurrent("SiteA", "001-A");
    ui::SetPrompter(&runs);

    int rows = -1;
    runs.AnswerModal(IDABORT, [&](CWnd& viewer) {
        auto& tree = *static_cast<CTreeCtrl*>(viewer.GetDlgItem(CViewLogDlg::IDC_TREE));
        const HTREEITEM first = tree.GetChildItem(tree.GetChildItem(tree.GetRootItem()));
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(tree.GetItemText(first), "2004-01-15");
        // The day is asked for; the site closes its link in the middle of the answer.
        site.SetFault(fakesite::Fault::CloseMidFrame);
        tree.SelectItem(first);
        ASSERT_TRUE(ServeUntil([&] { return !loss->runs.empty(); }, loss->runEvent));
        rows = static_cast<CListCtrl*>(viewer.GetDlgItem(CViewLogDlg::IDC_LIST))->GetItemCount();
    });
    loss->SendMessage(WM_COMMAND, IDC_SHOW_LOG, 0);
    ui::SetPrompter(&prompter);

    EXPECT_TRUE(site.WaitForFrame(SVC_FILE_LOG_GET, 0)) << "the day was asked for";
    EXPECT_EQ(rows, 0) << "nothing of the cut answer is listed";
    EXPECT_EQ(runs.Pending(), 0u);
    EXPECT_EQ(runs.results, std::vector<int>{IDCANCEL}) << "the viewer was ended by the loss";
    EXPECT_TRUE(runs.Boxes().empty());
    ExpectLostSiteClosedAndTold();
}

// A dial-up site whose line is hung up by the far end and whose link goes with it: the line is
// hung up on this side too, and a later dial of the site is not refused as one already connecting.
TEST_F(SiteLossTest, ADialUpSiteLostWithItsLineIsDialledAgain) {
    // The modem's far end gives itself 127.0.0.1, where the fake site listens.
    auto modem =
        std::make_unique<dialup_testing::PtyModem>(dialup_testing::ModemScript{.remoteAddress = "127.0.0.1"});
    ASSERT_FALSE(modem->Device().empty());
    plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                              plat::dialup::kModemsValue, modem->Device());
    plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                              plat::dialup::kPppdPathValue, dialup_testing::FakePppdPath());
    const std::filesystem::path files = SiteFiles();
    for (const char* name : {"HWSetup.dat", "ACSetup.dat", "SysInfo.dat"})
        std::ofstream(files / name, std::ios::binary) << "site file";
    StartSite();
    fakesite::LoginScript login;
    login.password = "4321"; // the record's password
    site.SetLogin(login);
    // The station dials its sites.
    const int32_t dialUp = 0;
    station.WriteFile("Data/ModemA.cfg", std::string(reinterpret_cast<const char*>(&dialUp), sizeof dialUp));
    contexts.SetLanMode(false);
    CreateLossWindow();
    CSiteInfo record{};
    std::strcpy(record.szSiteID, "001-A");
    std::strcpy(record.szAddress, "5551234");
    std::strcpy(record.szSiteName, "SiteA");
    record.wPassword = 4321;
    loss->listed = {CSiteItem{record, CSiteItem::kSite}};
    CSortListCtrl& list = loss->m_listSites;
    if (list.GetHeaderCtrl() && list.GetHeaderCtrl()->GetItemCount() == 0)
        list.InsertColumn(0, "Site", LVCFMT_LEFT, 120);
    list.InsertItem(0, "001-A");
    list.SetItemData(0, 0);
    list.SetWindowPos(nullptr, 10, 10, 200, 120, SWP_NOZORDER | SWP_SHOWWINDOW);
    testing_ui::ProcessEvents();

    dialup_ui_test::PaceDialsInRealTime();
    // A double click on the site's row dials it: the dial's window until the line is up, then the
    // connect dialog over the line's link.
    const auto dialSite = [&] {
        prompter.AnswerModal(IDCANCEL, dialup_ui_test::RunDialUntilUp);
        prompter.AnswerModal(IDCANCEL, [](CWnd& window) {
            auto& dialog = static_cast<CLanConnectDlg&>(window);
            testing_ui::AdvanceTime(CLanConnectDlg::kStartMs);
            for (int turn = 0; turn < 6 && !dialog.IsFinished(); ++turn) {
                testing_ui::RunOffUiThread([&] { dialog.WaitForWorker(kBoundMs); });
                testing_ui::ProcessEvents();
                if (!dialog.IsFinished())
                    testing_ui::AdvanceTime(CLanConnectDlg::kStartMs);
            }
            EXPECT_TRUE(dialog.IsFinished());
        });
        CRect row;
        ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
        testing_ui::DoubleClick(list, row.CenterPoint());
        testing_ui::ProcessEvents();
    };
    const auto lineCount = [] {
        std::vector<plat::dialup::ActiveConnection> active;
        plat::dialup::EnumConnections(active);
        return active.size();
    };

    // What the Connect button shows, from the window's grab.
    const auto connectFace = [&] {
        testing_ui::ProcessEvents();
        CRect rc;
        loss->GetDlgItem(IDC_CONNECT)->GetWindowRect(&rc);
        loss->ScreenToClient(&rc);
        return testing_ui::Grab(*loss)
            .convertToFormat(QImage::Format_RGB32)
            .copy(rc.left, rc.top, rc.Width(), rc.Height());
    };
    const QImage idleFace = connectFace();

    dialSite();
    EXPECT_NE(connectFace(), idleFace) << "the button shows the line up";
    ASSERT_TRUE(g_pCurSession && g_pCurSession->IsConnected());
    EXPECT_TRUE(loss->m_bModemLineConnected);
    EXPECT_EQ(lineCount(), 1u);
    EXPECT_EQ(modem->Dials(), 1);

    // The far end hangs up the line, and the site's link goes with it.
    modem->HangUpLink();
    site.CloseConnections();
    ASSERT_TRUE(ServeUntil([&] { return !loss->runs.empty(); }, loss->runEvent));
    EXPECT_FALSE(g_pCurSession->IsConnected());
    EXPECT_FALSE(loss->m_bModemLineConnected);
    EXPECT_EQ(lineCount(), 0u) << "the line is hung up on this side too";
    EXPECT_EQ(loss->WarningText(), "Connection was terminated by zq8Server.");
    EXPECT_FALSE(g_bLanMode) << "back to dialling";
    EXPECT_EQ(connectFace(), idleFace) << "the button shows no line";

    dialSite();
    SetMessagePumpHook({});
    EXPECT_TRUE(prompter.Boxes().empty()) << "not refused with \"Connecting!\"";
    EXPECT_EQ(modem->Dials(), 2);
    EXPECT_TRUE(g_pCurSession && g_pCurSession->IsConnected());
    EXPECT_TRUE(loss->m_bModemLineConnected);
    // The window closes the site and hangs up before the modem goes; its thread is joined off the
    // user-interface thread.
    loss->DestroyWindow();
    testing_ui::RunOffUiThread([&] { modem.reset(); });
}

} // namespace
} // namespace skin_test
