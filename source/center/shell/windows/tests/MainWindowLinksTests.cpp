// What joins the main window to the rest of the station: the connection limit it loads at start,
// the title it listens under for other programs (and what it takes from them), a second copy's
// request reaching it, the companion programs of its buttons, and the built client program ending
// by itself where its start tells it to.
#include "SkinWindowFixture.h"
#include "platform/base/DriveMap.h"

#include "platform/base/LocalMessage.h"
#include "platform/base/Process.h"
#include "platform/controls/ProcessManager.h"
#include "platform/strings/ResString.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScreenCaps.h"
#include "source/center/common/AppUtil.h"
#include "source/center/shell/Companions.h"
#include "source/center/shell/windows/AgreementDlg.h"
#include "source/center/shell/windows/DizudeApp.h"
#include "source/center/tools/backup/DiscBackup.h"
#include "source/center/tools/backup/windows/MainBackup.h"
#include "testing/ScopedEnv.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace skin_test {
namespace {

namespace fs = std::filesystem;

// Turns of the loop a message from another program is given to arrive; each turn waits for work.
constexpr int kTurns = 2000;
// The longest a started program is awaited; it ends long before when it works.
constexpr uint32_t kProgramWaitMs = 60000;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

// The window, recording the messages that may come from other programs as they reach it.
class RecordingDlg : public TestSkinDlg {
public:
    std::vector<Received> received;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        for (UINT recorded : {CDizudeDlg::WM_ACTIVATE_PROGRAM, CMainBackup::WM_BACKUP_ACTIVITY,
                              CMainBackup::WM_BACKUP_DISC_KEPT})
            if (message == recorded)
                received.push_back({message, wParam, lParam});
        return TestSkinDlg::OnWndMsg(message, wParam, lParam, result);
    }
};

class MainWindowLinksTest : public SkinWindowTest {
protected:
    void TearDown() override {
        shell::SetClientProgramPath({});
        SkinWindowTest::TearDown();
    }
    RecordingDlg& CreateRecordingWindow() {
        auto window = std::make_unique<RecordingDlg>();
        RecordingDlg* raw = window.get();
        dlg = std::move(window);
        EXPECT_TRUE(dlg->Create());
        dlg->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        return *raw;
    }
    void TurnUntilReceived(RecordingDlg& window, size_t count) {
        for (int turn = 0; turn < kTurns && window.received.size() < count; ++turn)
            ui::TurnQtLoop(5);
    }
    std::string PidFileTitle() {
        const std::string bytes = station.ReadFile(station.Root() / "data" / "PID.dat");
        return bytes.substr(0, bytes.find('\0'));
    }
};

TEST_F(MainWindowLinksTest, StartLoadsTheConnectionLimit) {
    const struct {
        const char* name;
        const char* file; // null: none
        std::string after;
        int limit;
    } rows[] = {
        {"fresh station", nullptr, std::string("5\0\0\0\0", 5), 4},
        {"twelve sites", "12", "12", 11},
        {"zero sites", "0", "0", 4},
    };
    // The data folder as the station spells it (the account file made it "data").
    const fs::path file = LocalFilePath(GetAppDirectory() + CQtxSiteIds::kMaxConnFile);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(file);
        if (row.file)
            station.WriteFile("data/maxconn.dat", row.file);
        CreateWindow();
        EXPECT_EQ(station.ReadFile(file), row.after);
        EXPECT_EQ(dlg->SiteList().QtxSiteIds().GetConnectionLimit(), row.limit);
        dlg->DestroyWindow();
        dlg.reset();
    }
}

TEST_F(MainWindowLinksTest, TheWindowListensUnderTheTitleOfPidDatWhileItExists) {
    CreateWindow();
    const std::string title = skin->GetProductTitle();
    ASSERT_EQ(PidFileTitle(), title);
    EXPECT_EQ(dlg->Title().ListeningTitle(), title);
    EXPECT_TRUE(plat::LocalListenerExists(title));
    // A site's name in the title moves the listener with PID.dat.
    dlg->Title().Set("SiteA");
    const std::string withSite = title + " - SiteA";
    EXPECT_EQ(PidFileTitle(), withSite);
    EXPECT_TRUE(plat::LocalListenerExists(withSite));
    EXPECT_FALSE(plat::LocalListenerExists(title));
    dlg->DestroyWindow();
    EXPECT_FALSE(plat::LocalListenerExists(withSite));
}

TEST_F(MainWindowLinksTest, OtherProgramsReachTheWindowOnlyWithItsOwnMessages) {
    RecordingDlg& window = CreateRecordingWindow();
    const std::string title = PidFileTitle();
    // From another thread, as from another program: the Close command is refused, the second
    // copy's request and the backup server's reports arrive in order.
    std::thread other([&] {
        plat::PostLocalMessage(title, WM_COMMAND, IDC_MAIN_CLOSE, 0);
        plat::PostLocalMessage(title, CDizudeDlg::WM_ACTIVATE_PROGRAM, 2, 0);
        plat::PostLocalMessage(title, CMainBackup::WM_BACKUP_ACTIVITY, 102, 1011);
        plat::PostLocalMessage(title, CMainBackup::WM_BACKUP_ACTIVITY, 102, 1012);
    });
    other.join();
    TurnUntilReceived(window, 3);
    const std::vector<Received> expected = {{CDizudeDlg::WM_ACTIVATE_PROGRAM, 2, 0},
                                            {CMainBackup::WM_BACKUP_ACTIVITY, 102, 1011},
                                            {CMainBackup::WM_BACKUP_ACTIVITY, 102, 1012}};
    EXPECT_EQ(window.received, expected);
    EXPECT_EQ(window.commands[IDC_MAIN_CLOSE], 0);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_TRUE(window.m_hWnd);
}

TEST_F(MainWindowLinksTest, TheBackupServersReportsThroughTheTitleRunTheBackupAnimation) {
    RecordingDlg& window = CreateRecordingWindow();
    const std::string title = PidFileTitle();
    EXPECT_FALSE(window.Backup().IsAnimationShown());
    std::thread([&] { plat::PostLocalMessage(title, CMainBackup::WM_BACKUP_ACTIVITY, 102, 1011); }).join();
    TurnUntilReceived(window, 1);
    EXPECT_TRUE(window.Backup().IsAnimationShown()) << "the server's backup started";
    std::thread([&] { plat::PostLocalMessage(title, CMainBackup::WM_BACKUP_ACTIVITY, 102, 1012); }).join();
    TurnUntilReceived(window, 2);
    EXPECT_FALSE(window.Backup().IsAnimationShown()) << "the server's backup ended";
}

TEST_F(MainWindowLinksTest, ABackupTheServerKeptOffTheDiscIsToldWithItsReason) {
    RecordingDlg& window = CreateRecordingWindow();
    const std::string title = PidFileTitle();
    // The drive's folder, where a person on this station finds the backup.
    const std::string stays = "\nIt stays in " + plat::DriveFolder('E').string() + ".";
    const struct {
        WPARAM letter;
        LPARAM why;
        std::string says; // nothing for a report that names no drive
    } cases[] = {
        {'E', backup::kServerDiscNotWhole,
         "The backup received into drive E: was not written to the disc: it did not arrive whole." + stays},
        {'e', static_cast<LPARAM>(plat::disc::DiscResult::kTooBig),
         "The backup received into drive E: was not written to the disc: not enough room on the disc." +
             stays},
        {'1', backup::kServerDiscNotWhole, {}},
    };
    size_t boxes = 0;
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        if (!c.says.empty())
            prompter.AnswerMessageBox(IDOK);
        std::thread([&] {
            plat::PostLocalMessage(title, CMainBackup::WM_BACKUP_DISC_KEPT, c.letter, c.why);
        }).join();
        TurnUntilReceived(window, n + 1);
        ASSERT_EQ(window.received.size(), n + 1);
        boxes += c.says.empty() ? 0 : 1;
        ASSERT_EQ(prompter.Boxes().size(), boxes) << n;
        if (!c.says.empty()) {
            EXPECT_EQ(prompter.Boxes().back().text, c.says);
            EXPECT_NE(prompter.Boxes().back().type & MB_ICONWARNING, 0u);
        }
    }
}

TEST_F(MainWindowLinksTest, ASecondCopysRequestReachesTheRunningWindow) {
    RecordingDlg& window = CreateRecordingWindow();
    station.WriteFile("data/LAgreement.ini", "0\r\n");
    {
        CDizudeApp copy;
        copy.m_lpCmdLine = "/S";
        EXPECT_FALSE(copy.InitInstance());
        EXPECT_EQ(copy.GetMainDialog(), nullptr);
    }
    TurnUntilReceived(window, 1);
    const std::vector<Received> expected = {{CDizudeDlg::WM_ACTIVATE_PROGRAM, 2, 0}};
    EXPECT_EQ(window.received, expected);
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(MainWindowLinksTest, CompanionButtonsBringUpTheirProgramsAndTheLastStartedEndsWithTheWindow) {
    const fs::path programs = station.Root().parent_path() / "programs";
    fs::create_directories(programs);
    shell::SetClientProgramPath(programs / "dizude");
    // The status monitor stays until it is ended.
    const fs::path monitor = programs / "corvina";
    std::ofstream(monitor) << "#!/bin/sh\nexec /usr/bin/tail -f /dev/null\n";
    fs::permissions(monitor, fs::perms::owner_all);
    plat::LocalMessageListener alarmMonitor("Sirenta");
    ASSERT_TRUE(alarmMonitor.Open());

    RecordingDlg& window = CreateRecordingWindow();
    // The running alarm monitor is brought forward with its own message.
    window.SendMessage(WM_COMMAND, shell::IDC_ALARM_MONITOR, 0);
    plat::LocalMessage restore;
    ASSERT_TRUE(alarmMonitor.Receive(restore, kProgramWaitMs));
    EXPECT_EQ(restore.message, shell::kActivateProgramMessage);
    EXPECT_EQ(window.Companions().Launcher().GetProcessId(), 0);
    // The missing backup server says "Call Fail" and that it is missing.
    prompter.AnswerMessageBox(IDOK);
    window.SendMessage(WM_COMMAND, shell::IDC_BACKUP_SERVER, 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes().back().text, LoadResString(shell::IDS_CALL_FAIL) + "\nThe program " +
                                                (programs / "tandrel").string() + " is missing.");
    // The status monitor starts through the window's launcher.
    window.SendMessage(WM_COMMAND, shell::IDC_STATUS_MONITOR, 0);
    const int pid = window.Companions().Launcher().GetRunningProcess();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(prompter.Boxes().size(), 1u);

    dlg->DestroyWindow();
    dlg.reset();
    // Ended by the window (or its exit already taken in by the launcher).
    const bool ended = plat::WaitProcess(pid, kProgramWaitMs).has_value() || !plat::IsProcessAlive(pid);
    EXPECT_TRUE(ended);
    if (!ended)
        ::kill(pid, SIGKILL);
}

TEST_F(MainWindowLinksTest, TheStartAsksTheTermsWithTheTermsDialog) {
    ui::ScreenCaps screen{1280, 1024, 32};
    ui::SetTestScreenCaps(&screen);
    const fs::path countFile = LocalFilePath(GetAppDirectory() + CAgreementDlg::kCountFile);
    const struct {
        const char* name;
        bool accept;
        bool started;
        std::string after;
    } rows[] = {
        {"accepted", true, true, "1\r\n"},
        {"declined", false, false, "2\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        station.WriteFile("data/LAgreement.ini", "2\r\n");
        bool shown = false;
        prompter.AnswerModal(IDCANCEL, [&](CWnd& terms) {
            shown = true;
            if (row.accept) {
                ASSERT_TRUE(testing_ui::ClickControl(terms, CAgreementDlg::IDC_ACCEPT_CHECK));
                ASSERT_TRUE(testing_ui::ClickControl(terms, IDOK));
            }
        });
        CDizudeApp app;
        EXPECT_EQ(app.InitInstance() != FALSE, row.started);
        testing_ui::ProcessEvents();
        EXPECT_TRUE(shown);
        EXPECT_EQ(station.ReadFile(countFile), row.after);
        app.ExitInstance();
    }
    ui::SetTestScreenCaps(nullptr);
}

// The built client program, offscreen in a station of its own; each run ends by itself.
class DizudeProgramTest : public testing_ui::UiTest {
protected:
    // Runs the client with the arguments; its exit code, empty when it did not end in time.
    std::optional<int> RunClient(const std::vector<std::string>& args) {
        const int pid = plat::LaunchProcess(DZ_DIZUDE_PROGRAM, args, station.Root());
        EXPECT_GT(pid, 0);
        if (pid <= 0)
            return std::nullopt;
        auto code = plat::WaitProcess(pid, kProgramWaitMs);
        if (!code) {
            ::kill(pid, SIGKILL);
            plat::WaitProcess(pid, kProgramWaitMs);
        }
        return code;
    }

    testing_support::TempStation station;
    testing_support::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
};

TEST_F(DizudeProgramTest, ASecondCopyEndsAtOnce) {
    CInstanceMutex running;
    ASSERT_FALSE(running.IsAlreadyRunning());
    EXPECT_EQ(RunClient({}), 0);
}

TEST_F(DizudeProgramTest, ACopyStartedBesideARunningWindowHandsItTheRequestAndEnds) {
    const std::string title = "Pentrix Dizude";
    station.WriteFile("data/PID.dat", title + std::string(1, '\0'));
    station.WriteFile("data/LAgreement.ini", "0\r\n");
    station.WriteFile("data/A.dat", "account\nFALSE\n0\n");
    plat::LocalMessageListener running(title);
    ASSERT_TRUE(running.Open());
    EXPECT_EQ(RunClient({"/S"}), 0);
    plat::LocalMessage message;
    ASSERT_TRUE(running.Receive(message, 0));
    EXPECT_EQ(message.message, CDizudeApp::WM_ACTIVATE_PROGRAM);
    EXPECT_EQ(message.wParam, 2u);
    EXPECT_EQ(message.lParam, 0);
}

} // namespace
} // namespace skin_test
