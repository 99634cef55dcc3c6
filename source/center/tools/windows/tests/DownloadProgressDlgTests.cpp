// The text-data download window on the current session against the fake site: a fetched file ends
// it with IDOK, a failed or refused one and a lost connection with IDCANCEL (the worker joined), the
// keyboard cannot end it, and its dots restart once the shared counter passes 25.
#include "source/center/common/windows/DownloadProgressDlg.h"

#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "platform/ui/TimerService.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/tools/windows/SessionDownloadSite.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/ZipPackage.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the modal download window with a logged-in session as its source, so that its worker really
// asks the fake site while the test moves the window's clock by hand. The prompter's script runs
// inside DoModal: it waits for the worker's end event off the window's thread, then advances one
// dot period, and on that tick the window notices the end and closes with its own result. The
// scripted IDABORT therefore shows up only when the window did not end itself. Owner notices are
// recorded as 0 for the start and 1 for the end.
constexpr uint32_t kWorkerWaitMs = 5000;

class RecordingOwner : public CDownloadNotifyOwner {
public:
    // Values are kept in order of arrival, so {0} means a fetch still under way and {0, 1} one
    // that has ended.
    void NotifyDownloadState(int value) override { values.push_back(value); }
    std::vector<int> values;
};

class DownloadProgressDlgTest : public testing_ui::UiTest {
protected:
    // The ports and the waits are set before the session is made and connected. Connect gets only
    // an address and a name, so the ports have to come from the settings.
    void SetUp() override {
        UiTest::SetUp();
        siteFiles = station.Root() / "site-files";
        fs::create_directories(siteFiles);
        ASSERT_TRUE(site.Start());
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = siteFiles; });
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        SetSessionWaitsForTests(kWorkerWaitMs);
        session = std::make_unique<CServiceManager>();
        // Connecting waits on sockets: off the window's thread, as the program does.
        ASSERT_TRUE(testing_ui::OffUiThread([&] {
            return session->Connect("127.0.0.1", "Depot") == 0 &&
                   session->Login("Depot", fakesite::kSitePassword);
        }));
        contexts.SetCurrentSession(session.get());
        // Drops the frames of the login, so that the tests see only what the download window asks
        // for.
        site.ClearReceived();
    }
    // The context lets go of the session before it is destroyed, so no current session points at a
    // dead object. Closing and destroying run off the window's thread, while the site still runs.
    void TearDown() override {
        contexts.SetCurrentSession(nullptr);
        testing_ui::RunOffUiThread([&] {
            session->CloseConnect();
            session.reset();
        });
        SetSessionWaitsForTests(0);
        site.Stop();
        UiTest::TearDown();
    }
    fs::path QtxFolder() const { return LocalFilePath("C:\\QTX\\DIZUDE\\QTX-0001"); }
    // Looks only at frames that have already arrived and does not wait, so a false answer means
    // something only after the worker has ended.
    bool SiteWasAskedFor(int32_t code) const {
        for (const auto& frame : site.Received())
            if (frame.code == code)
                return true;
        return false;
    }
    // Runs the dialog for the file: the run lets the worker finish, then gives the window its
    // next tick.
    int RunFetch(const std::string& name, int parameter) {
        // The source is built from the current session, which SetUp must have set, and the dialog
        // takes ownership of it.
        CDownloadProgressDlg dlg(&owner, std::make_unique<CSessionDownloadSite>(CurrentSiteHandle().session));
        dlg.m_strFileName = name;
        dlg.m_nParameter = parameter;
        prompter.AnswerModal(IDABORT, [&](CWnd& w) {
            auto& running = static_cast<CDownloadProgressDlg&>(w);
            testing_ui::RunOffUiThread([&] { running.GetWorkerEndEvent().Wait(kWorkerWaitMs); });
            testing_ui::AdvanceTime(CDownloadProgressDlg::kDotPeriodMs);
        });
        const int result = static_cast<int>(dlg.DoModal());
        // The event belongs to the dialog, which is destroyed when this function returns, so the
        // worker must be over by now.
        EXPECT_TRUE(dlg.GetWorkerEndEvent().IsSet()) << name << ": the worker has ended";
        return result;
    }

    testing_support::TempStation station;
    fakesite::FakeSite site;
    std::unique_ptr<CServiceManager> session;
    fs::path siteFiles;
    RecordingOwner owner;
    session_test::ScopedSiteContexts contexts;
};

// Each row runs one whole fetch and checks the result, the notices and the request. Missing.mdb is
// asked for and not found, while the rows with code 0 must fail before anything is sent.
TEST_F(DownloadProgressDlgTest, TheFetchDecidesHowTheWindowEnds) {
    // A database lies below folders of its name's first 4 and 7 characters.
    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "ABCD" / "ABCD123" / "ABCD123X.mdb",
                                         {{"ABCD123X1.mdb", "database"}}));
    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "Pos.dat", {{"Pos1.dat", "package"}}));
    struct Case {
        const char* name;
        int result;
        int32_t requestCode; // what the site is asked for; 0: nothing
        const char* requestName;
    };
    const Case cases[] = {
        {"ABCD123X.mdb", IDOK, SVC_FILE_DATA_GET, "ABCD\\ABCD123\\ABCD123X.mdb"},
        {"Pos.dat", IDOK, SVC_FILE_QTX_PACKAGE_GET, "Pos.dat"},
        {"Missing.mdb", IDCANCEL, SVC_FILE_DATA_GET, "Miss\\Missing\\Missing.mdb"},
        {"notes.txt", IDCANCEL, 0, nullptr},
        // A database name that is not a plain file name would make folders outside its own.
        {"..\\..\\x.mdb", IDCANCEL, 0, nullptr},
        {"ab/cd.mdb", IDCANCEL, 0, nullptr},
        {"/etc/x.mdb", IDCANCEL, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Without clearing, a request or notice left by an earlier row could satisfy or break the
        // checks of this one.
        site.ClearReceived();
        owner.values.clear();
        EXPECT_EQ(RunFetch(c.name, 1), c.result) << c.name;
        // Refused names must give the same pair of notices as a real fetch, so an owner that waits
        // for the 1 is never left waiting.
        EXPECT_EQ(owner.values, (std::vector<int>{0, 1})) << c.name << ": the owner hears of start and end";
        fakesite::ReceivedFrame request;
        if (c.requestCode) {
            // A wait of 0 is enough because the run is over and the request must have arrived.
            ASSERT_TRUE(site.WaitForFrame(c.requestCode, 0, &request)) << c.name;
            // The name travels with its terminating zero: "Pos.dat" is expected as 8 bytes.
            EXPECT_EQ(std::string(request.binary.begin(), request.binary.end()),
                      std::string(c.requestName) + '\0');
        } else {
            EXPECT_FALSE(SiteWasAskedFor(SVC_FILE_DATA_GET)) << c.name;
            EXPECT_FALSE(SiteWasAskedFor(SVC_FILE_QTX_PACKAGE_GET)) << c.name;
        }
    }
    // With parameter 1 the database lands under POS, in the same 4 and 7 character folders as on
    // the site, while the .dat package goes directly into the text-data folder.
    EXPECT_EQ(
        testing_support::TempStation::ReadFile(QtxFolder() / "POS" / "ABCD" / "ABCD123" / "ABCD123X.mdb"),
        "database");
    EXPECT_EQ(testing_support::TempStation::ReadFile(QtxFolder() / "Pos.dat"), "package");
    EXPECT_FALSE(fs::exists(station.Root() / "x.mdb"));
}

TEST_F(DownloadProgressDlgTest, ALostConnectionEndsItWithTheWorkerJoined) {
    // The held answer keeps the worker waiting, so the connection can be cut at a known point.
    site.SetReplyMode(SVC_FILE_DATA_GET, fakesite::ReplyMode::Hold);
    CDownloadProgressDlg dlg(&owner, std::make_unique<CSessionDownloadSite>(CurrentSiteHandle().session));
    dlg.m_strFileName = "ABCD123X.mdb";
    dlg.m_nParameter = 1;
    prompter.AnswerModal(IDABORT, [&](CWnd& w) {
        auto& running = static_cast<CDownloadProgressDlg&>(w);
        // Seeing the request first proves that the worker is waiting for its answer, and not still
        // starting, when the connections close.
        ASSERT_TRUE(
            testing_ui::OffUiThread([&] { return site.WaitForFrame(SVC_FILE_DATA_GET, kWorkerWaitMs); }));
        // A tick while the worker still runs must not end the window.
        testing_ui::AdvanceTime(CDownloadProgressDlg::kDotPeriodMs);
        EXPECT_EQ(owner.values, std::vector<int>{0}) << "still waiting for the site";
        // The site goes away while the worker waits for the database.
        testing_ui::RunOffUiThread([&] {
            // Closing the connections is what frees the worker from its wait; the event then shows
            // that it ended without any answer.
            site.CloseConnections();
            running.GetWorkerEndEvent().Wait(kWorkerWaitMs);
        });
        testing_ui::AdvanceTime(CDownloadProgressDlg::kDotPeriodMs);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.GetWorkerEndEvent().IsSet());
    EXPECT_EQ(owner.values, (std::vector<int>{0, 1}));
}

TEST_F(DownloadProgressDlgTest, TheKeyboardCannotEndItAndItsDotsRestartAfter26) {
    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "ABCD" / "ABCD123" / "ABCD123X.mdb",
                                         {{"ABCD123X1.mdb", "database"}}));
    // Holding the answer keeps the window open for as many ticks as the test needs.
    site.SetReplyMode(SVC_FILE_DATA_GET, fakesite::ReplyMode::Hold);
    const std::string base = LoadResString(9598);
    CDownloadProgressDlg dlg(&owner, std::make_unique<CSessionDownloadSite>(CurrentSiteHandle().session));
    dlg.m_strFileName = "ABCD123X.mdb";
    dlg.m_nParameter = 1;
    std::vector<std::string> shown;
    std::string expectedWindow;
    QImage beforeTick, afterTick;
    prompter.AnswerModal(IDABORT, [&](CWnd& w) {
        auto& running = static_cast<CDownloadProgressDlg&>(w);
        // Read before the first tick, because the ticks replace this text with the dotted line.
        expectedWindow = running.GetDlgItemText(CDownloadProgressDlg::kTextId);
        ASSERT_TRUE(
            testing_ui::OffUiThread([&] { return site.WaitForFrame(SVC_FILE_DATA_GET, kWorkerWaitMs); }));
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
            testing_ui::PressKey(w, key);
        testing_ui::ProcessEvents();
        EXPECT_EQ(owner.values, std::vector<int>{0}) << "the keys did not end it";

        // Enough ticks for one whole line, whatever count the shared counter starts from.
        constexpr int kTicks = 2 * (CDownloadProgressDlg::kMaxDots + 1);
        // The count is shared between windows, so an earlier run may have left it above 0. It must
        // be read before the ticks below change it.
        const int startCount = CDownloadProgressDlg::GetDotCount();
        CWnd& line = *running.GetDlgItem(CDownloadProgressDlg::kTextId);
        beforeTick = testing_ui::Grab(line);
        // With a start count of 10, the first line stops at 16 dots, a whole line of 26 follows,
        // and the last 10 ticks begin a third: 16 + 26 + 10 = 52.
        for (int tick = 0; tick < kTicks; ++tick) {
            testing_ui::AdvanceTime(CDownloadProgressDlg::kDotPeriodMs);
            if (tick == 0)
                afterTick = testing_ui::Grab(line);
            shown.push_back(running.GetDlgItemText(CDownloadProgressDlg::kTextId));
        }
        // What the line should have shown, from the shared counter as the window found it.
        std::string text = base;
        int count = startCount;
        for (int tick = 0; tick < kTicks; ++tick) {
            text += ".";
            EXPECT_EQ(shown[static_cast<size_t>(tick)], text) << "tick " << tick;
            // Counting from 0, the 26th tick brings the count to 26, which is over 25, so that
            // tick still shows 26 dots and the 27th shows one.
            if (++count > CDownloadProgressDlg::kMaxDots) {
                count = 0;
                text = base;
            }
        }
        EXPECT_EQ(owner.values, std::vector<int>{0});
        // The site holds its answer once it has made it, which may follow the request's arrival.
        testing_ui::RunOffUiThread([&] {
            // Each round waits 100 ms for the worker and then releases again, so a release that
            // came too early is repeated. The 50 rounds limit this to about 5 seconds.
            for (int i = 0; i < 50 && running.GetWorkerEndEvent().Wait(100) != plat::kWaitObject0; ++i)
                site.ReleaseHeld(SVC_FILE_DATA_GET);
        });
        // The worker has ended, but the window learns of it only on its next tick.
        testing_ui::AdvanceTime(CDownloadProgressDlg::kDotPeriodMs);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(expectedWindow, LoadResString(9588)) << "before the first tick it shows the list text";
    // Each shown text is the base plus its dots, so the difference in length is the number of
    // dots.
    size_t longest = 0;
    for (const std::string& line : shown)
        longest = std::max(longest, line.size() - base.size());
    EXPECT_EQ(longest, 26u) << "the line grows to 26 dots at most, then restarts";
    // Compares the painted line, since the control's text could change without being redrawn.
    EXPECT_NE(beforeTick, afterTick) << "the line shown changes with the first tick";
}

// Built without an owner, a source or a file name and opened with Create, the window has no worker
// to follow and serves as a plain notice.
TEST_F(DownloadProgressDlgTest, TheListOnlyUseFetchesNothing) {
    CDownloadProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    EXPECT_EQ(dlg.GetDlgItemText(CDownloadProgressDlg::kTextId), LoadResString(9588));
    std::string caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, LoadResString(58070));
    // Without the dot timer the text stays as it is, which the three periods below confirm.
    EXPECT_FALSE(ui::TimerService::IsSet(dlg.m_hWnd, CDownloadProgressDlg::kDotTimer));
    testing_ui::AdvanceTime(3 * CDownloadProgressDlg::kDotPeriodMs);
    EXPECT_EQ(dlg.GetDlgItemText(CDownloadProgressDlg::kTextId), LoadResString(9588));
    EXPECT_TRUE(site.Received().empty());
    // A window opened with Create has no modal loop to end it, so the test destroys it itself
    // before the dialog object goes out of scope.
    dlg.DestroyWindow();
}

} // namespace
