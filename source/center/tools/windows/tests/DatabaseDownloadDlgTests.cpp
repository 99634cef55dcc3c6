// The text-data database download dialog against the fake site: the lists by kind, a download,
// Delete All, and the refusals.
#include "source/center/common/AppUtil.h"
#include "source/center/common/windows/DownloadProgressDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/tests/SessionTestSupport.h"
#include "source/center/tools/windows/DatabaseDownloadDlg.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/ZipPackage.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

// Each test drives the dialog from inside its own modal loop: Run queues a scripted answer with
// the prompter, DoModal then blocks, and the script clicks and checks while the dialog is up. What
// the site offers is set through the files that SiteHas and MakeZipPackage put in the folder the
// fake site serves. Results are read from the list boxes, from the station's local folders and
// from the ids passed to the save callback. The fixture logs a session in first and makes it the
// current one, because Run takes the site from CurrentSiteHandle.
std::vector<std::string> Items(CListBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i) {
        std::string text;
        list.GetText(i, text);
        items.push_back(text);
    }
    return items;
}

class DatabaseDownloadTest : public testing_ui::UiTest {
protected:
    // The order matters: the site must run before its ports are read, and the ports must be in the
    // settings before Connect, which is given only an address and a name.
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        ASSERT_TRUE(site.Start());
        siteFiles = station.Root() / "site-files";
        fs::create_directories(siteFiles);
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = siteFiles; });
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        SetSessionWaitsForTests(session_test::kAnswerWaitMs);
        contexts.SetMainWindow(&mainWindow).SetCurrentSession(&session);
        // Connect reports success as 0 and Login as true. The && keeps Login from running after a
        // failed Connect.
        ASSERT_TRUE(testing_ui::OffUiThread(
            [&] { return session.Connect("127.0.0.1", "Depot") == 0 && session.Login("code", "pw"); }));
        qtxFolder = LocalFilePath("C:\\QTX\\DIZUDE\\QTX-0001");
    }
    // The session closes while the site still runs and the test waits still hold; only then are
    // the contexts and waits put back and the site stopped.
    void TearDown() override {
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
        contexts.Restore();
        SetSessionWaitsForTests(0);
        site.Stop();
        testing_ui::UiTest::TearDown();
    }
    // The name is relative to the served folder, which must exist. An earlier file of that name is
    // replaced, and binary mode keeps the bytes exactly as given.
    void SiteHas(const std::string& name, const std::string& bytes) {
        std::ofstream(siteFiles / name, std::ios::binary) << bytes;
    }
    // Runs the dialog; boxes message boxes on the way are answered OK.
    INT_PTR Run(int kind, const std::function<void(CDatabaseDownloadDlg&)>& action, int boxes = 0,
                CWnd* parent = nullptr) {
        // The answer has to be queued before DoModal, which blocks. IDABORT is the result when the
        // action leaves the dialog open, so a test can tell that apart from a dialog that was
        // closed by a button.
        prompter.AnswerModal(IDABORT, [action](CWnd& w) {
            auto& dlg = static_cast<CDatabaseDownloadDlg&>(w);
            // The lists are filled on a timer, so its period must pass before the action looks at
            // them.
            testing_ui::AdvanceTime(CDatabaseDownloadDlg::kListTimerMs);
            action(dlg);
        });
        for (int i = 0; i < boxes; ++i)
            prompter.AnswerMessageBox(IDOK);
        CDatabaseDownloadDlg dlg(CurrentSiteHandle(), parent);
        // The tests pair kind 1 with the site's file POS, 3 with CA and 4 with IOPC.
        dlg.m_nKind = kind;
        dlg.m_saveQtxId = [this](const std::string& id) { savedIds.push_back(id); };
        return dlg.DoModal();
    }
    // The fetch window's run: the worker ends, then the window's next tick.
    void AnswerFetch() {
        // Call this before the click that opens the fetch window, since that window is modal
        // inside the dialog's own loop. The wait runs off the window's thread, and IDABORT comes
        // back only if the window has not ended itself by the tick.
        prompter.AnswerModal(IDABORT, [](CWnd& w) {
            auto& running = static_cast<CDownloadProgressDlg&>(w);
            testing_ui::RunOffUiThread(
                [&] { running.GetWorkerEndEvent().Wait(session_test::kAnswerWaitMs); });
            testing_ui::AdvanceTime(CDownloadProgressDlg::kDotPeriodMs);
        });
    }

    TempStation station;
    fakesite::FakeSite site;
    fs::path siteFiles;
    fs::path qtxFolder;
    session_test::RecordingMainWindow mainWindow;
    CServiceManager session;
    std::vector<std::string> savedIds;
    // Declared last so that it is destroyed first, while the session and the main window it was
    // given still exist.
    session_test::ScopedSiteContexts contexts;
};

// Point of sale: the site's list without the report database, the report database fetched, the
// station's copies listed; "===>" fetches the chosen one; Delete All keeps the report database.
TEST_F(DatabaseDownloadTest, ListsDownloadsAndDeletes) {
    // The opener hears of the fetch through message 3029: 0 when it starts, 1 when it ends.
    struct Opener : CWnd {
        Opener() {
            MapMessage(CDatabaseDownloadDlg::WM_DOWNLOAD_STATE, [this](WPARAM w, LPARAM) -> LRESULT {
                notices.push_back(w);
                return 0;
            });
        }
        std::vector<WPARAM> notices;
    } opener;
    // The notices arrive as window messages, so the opener needs a real window before it can serve
    // as the dialog's parent.
    ASSERT_TRUE(opener.Create(nullptr, "opener", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    const std::vector<WPARAM>& notices = opener.notices;
    // Backticks separate the names. The dialog shows them in lower case, so Sales.mdb is expected
    // as sales.mdb.
    SiteHas("POS", "Sales.mdb`Old.mdb`ReportingDb.mdb`");
    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "ReportingDb.mdb", {{"ReportingDb1.mdb", "report"}}));
    // The folders come from the first 4 and 7 characters of the whole file name, extension
    // included: sales.mdb gives "sale" and "sales.m".
    ASSERT_TRUE(
        fakesite::MakeZipPackage(siteFiles / "sale" / "sales.m" / "sales.mdb", {{"sales1.mdb", "sales"}}));
    fs::create_directories(qtxFolder / "POS");
    // A copy that is on the station before the dialog opens, so the local list has a row before
    // any download and Delete All has an older file to remove.
    std::ofstream(qtxFolder / "POS" / "old.mdb") << "old";
    EXPECT_EQ(
        Run(
            1,
            [&](CDatabaseDownloadDlg& dlg) {
                std::string title;
                dlg.GetWindowText(title);
                EXPECT_EQ(title, "Database Download");
                EXPECT_TRUE(dlg.GetExStyle() & WS_EX_TOPMOST) << "the dialog stays above the others";
                EXPECT_TRUE(dlg.ServerHasDatabases());
                EXPECT_EQ(Items(dlg.GetServerList()), (std::vector<std::string>{"sales.mdb", "old.mdb"}));
                EXPECT_EQ(Items(dlg.GetLocalList()), std::vector<std::string>{"old.mdb"});
                // The first row is already selected, so the download click below fetches sales.mdb
                // without a selection step.
                EXPECT_EQ(dlg.GetServerList().GetCurSel(), 0);
                AnswerFetch();
                ASSERT_TRUE(testing_ui::ClickControl(dlg, CDatabaseDownloadDlg::IDC_DOWNLOAD));
                testing_ui::AdvanceTime(50);
                EXPECT_FALSE(dlg.IsBusy());
                // Exactly one start and one end are expected up to here.
                EXPECT_EQ(notices, (std::vector<WPARAM>{0, 1}));
                EXPECT_EQ(Items(dlg.GetLocalList()), (std::vector<std::string>{"old.mdb", "sales.mdb"}));
                ASSERT_TRUE(testing_ui::ClickControl(dlg, CDatabaseDownloadDlg::IDC_DELETE_ALL));
                EXPECT_TRUE(Items(dlg.GetLocalList()).empty());
                ASSERT_TRUE(testing_ui::ClickControl(dlg, IDCANCEL));
            },
            0, &opener),
        IDCANCEL);
    // The report database lies beside the POS folder, not in it, and holds the content of the
    // package's inner file ReportingDb1.mdb.
    EXPECT_EQ(TempStation::ReadFile(qtxFolder / "reportingdb.mdb"), "report");
    EXPECT_FALSE(fs::exists(qtxFolder / "POS" / "sales.mdb"));
    EXPECT_FALSE(fs::exists(qtxFolder / "POS" / "old.mdb"));
    EXPECT_EQ(savedIds, std::vector<std::string>{"QTX-0001"});
}

// Object count answered "?": the site has the kind but no databases yet. Card access without
// databases lists the site folder's box files, and Delete All keeps item.box.
TEST_F(DatabaseDownloadTest, ObjectCountQuestionMarkAndBoxFiles) {
    SiteHas("IOPC", "?");
    EXPECT_EQ(Run(4,
                  [&](CDatabaseDownloadDlg& dlg) {
                      EXPECT_TRUE(dlg.ServerHasDatabases());
                      EXPECT_TRUE(Items(dlg.GetServerList()).empty());
                      ASSERT_TRUE(testing_ui::ClickControl(dlg, IDCANCEL));
                  }),
              IDCANCEL);

    // This text names no database, so the kind counts as having none, unlike the "?" above.
    SiteHas("CA", "nothing");
    const fs::path siteFolder = LocalFilePath(session.GetSiteFolder());
    fs::create_directories(siteFolder);
    for (const char* name : {"a.box", "item.box"})
        std::ofstream(siteFolder / name) << "x";
    EXPECT_EQ(Run(3,
                  [&](CDatabaseDownloadDlg& dlg) {
                      EXPECT_FALSE(dlg.ServerHasDatabases());
                      // item.box is listed like the other file; it differs only in surviving
                      // Delete All.
                      EXPECT_EQ(Items(dlg.GetLocalList()), (std::vector<std::string>{"a.box", "item.box"}));
                      ASSERT_TRUE(testing_ui::ClickControl(dlg, CDatabaseDownloadDlg::IDC_DELETE_ALL));
                      ASSERT_TRUE(testing_ui::ClickControl(dlg, IDCANCEL));
                  }),
              IDCANCEL);
    EXPECT_FALSE(fs::exists(siteFolder / "a.box"));
    EXPECT_TRUE(fs::exists(siteFolder / "item.box"));
}

// A site whose text-data id is no plain name: the id's message, nothing listed locally, nothing
// saved. Esc does not close the dialog.
TEST_F(DatabaseDownloadTest, AHostileIdIsRefused) {
    SiteHas("POS", "a.mdb`reportingdb.mdb");
    // Joined to C:\QTX\DIZUDE, this id would lead to C:\QTX\evil, the folder checked at the end of
    // the test.
    site.UpdateState([](fakesite::SiteState& s) { s.qtxId = "..\\evil"; });
    EXPECT_EQ(Run(
                  1,
                  [&](CDatabaseDownloadDlg& dlg) {
                      EXPECT_TRUE(Items(dlg.GetLocalList()).empty());
                      // If Esc closed the dialog, Run would not return the scripted IDABORT
                      // expected below.
                      testing_ui::PressKey(dlg, Qt::Key_Escape);
                      testing_ui::ProcessEvents();
                  },
                  1),
              IDABORT);
    // Must stop the test here when no box came up, because back() needs at least one element.
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.Boxes().back().text, "check QTX ID or version of server to download right QTX ID");
    EXPECT_TRUE(savedIds.empty());
    EXPECT_FALSE(fs::exists(LocalFilePath("C:\\QTX\\evil")));
}

} // namespace
