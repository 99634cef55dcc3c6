// The companion programs of the main window's buttons, the outside programs and the on-screen
// keyboard: each starts by its full path (beside a temporary "dizude", or found on PATH) in its
// own folder, a running one is brought up by its title instead, and a missing one answers "Call
// Fail" where the buttons report it; the client's start starts the backup server beside it, and the
// built client finds the built companions beside it. The fake programs report how they were
// started through a pipe the test reads.
#include "libs/statuslink/LinkMessages.h"
#include "platform/base/LocalMessage.h"
#include "platform/base/Process.h"
#include "platform/controls/ProcessManager.h"
#include "platform/ui/HtmlViewWnd.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"
#include "source/center/shell/Companions.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using shell::BringUp;

constexpr int kReportWaitMs = 10000;

// Turns the window loop in real time until done holds, for at most 20 s (a loaded sanitizer
// build); whether it held.
template <class Fn> bool Until(Fn done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        testing_ui::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class CompanionsTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        programs = station.Root().parent_path() / "programs";
        installed = station.Root().parent_path() / "installed";
        fs::create_directories(programs);
        fs::create_directories(installed);
        shell::SetClientProgramPath(programs / "dizude");
        path.emplace("PATH", "relative:" + installed.string());
        reports = station.Root().parent_path() / "reports";
        ASSERT_EQ(::mkfifo(reports.c_str(), 0600), 0);
        // Held open for reading and writing, so a fake's write never waits for a reader and the
        // pipe never reads as ended.
        reportFd = ::open(reports.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reportFd, 0);
    }
    void TearDown() override {
        shell::HideOnScreenKeyboard();
        shell::SetClientProgramPath({});
        if (reportFd >= 0)
            ::close(reportFd);
        UiTest::TearDown();
    }

    // A fake program that reports its name, working folder and arguments, then ends (or, when it
    // stays, waits until it is ended; by full path, as the tests replace PATH).
    fs::path MakeProgram(const fs::path& folder, const std::string& name, bool stays = false) {
        const fs::path file = folder / name;
        std::ofstream(file) << "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$0\" \"$(pwd)\" \"$*\" > '"
                            << reports.string() << "'\n"
                            << (stays ? "exec /usr/bin/tail -f /dev/null\n" : "");
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }
    // The next report of a started fake: "path|folder|arguments".
    std::optional<std::string> NextReport() {
        pollfd waiting{reportFd, POLLIN, 0};
        if (::poll(&waiting, 1, kReportWaitMs) != 1)
            return std::nullopt;
        std::string line;
        char c;
        while (::read(reportFd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    // Whether a report is waiting now (a program started that should not have).
    bool ReportWaiting() {
        pollfd waiting{reportFd, POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 1;
    }

    testing_support::TempStation station;
    fs::path programs;
    fs::path installed;
    fs::path reports;
    int reportFd = -1;
    std::optional<testing_support::ScopedEnv> path;
    CProcessManager launcher;
};

TEST_F(CompanionsTest, EachButtonStartsItsProgramByFullPathInItsFolder) {
    const struct {
        int button;
        bool outside;
        const char* file;
    } cases[] = {
        {shell::IDC_ALARM_MONITOR, false, "sirenta"},
        {shell::IDC_STATUS_MONITOR, false, "corvina"},
        {shell::IDC_UPGRADER, true, "astraupgrader"},
        {shell::IDC_BACKUP_SERVER, false, "tandrel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path folder = c.outside ? installed : programs;
        const fs::path program = MakeProgram(folder, c.file);
        ASSERT_EQ(shell::BringUpCompanion(c.button, launcher, nullptr), BringUp::Started);
        EXPECT_EQ(NextReport(), program.string() + "|" + folder.string() + "|");
        const int pid = launcher.GetProcessId();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(plat::WaitProcess(pid, kReportWaitMs), 0);
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}

// A program that does not start answers "Call Fail" and what failed: not installed, missing
// where it belongs, or there but not startable.
TEST_F(CompanionsTest, AProgramThatIsMissingAnswersCallFailAndWhy) {
    // Our own programs are looked for beside the client only, the upgrader on PATH only.
    MakeProgram(installed, "tandrel");
    MakeProgram(programs, "astraupgrader");
    const fs::path notExecutable = programs / "corvina";
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    CWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    struct Case {
        int button;
        std::string why;
    };
    const Case cases[] = {
        {shell::IDC_ALARM_MONITOR, "The program " + (programs / "sirenta").string() + " is missing."},
        {shell::IDC_STATUS_MONITOR, "The program " + notExecutable.string() + " could not be started."},
        {shell::IDC_UPGRADER, "astraupgrader is not installed on this station."},
        {shell::IDC_BACKUP_SERVER, "The program " + (programs / "tandrel").string() + " is missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        prompter.AnswerMessageBox(IDOK);
        const size_t before = prompter.Boxes().size();
        EXPECT_EQ(shell::BringUpCompanion(c.button, launcher, &owner), BringUp::Failed);
        ASSERT_EQ(prompter.Boxes().size(), before + 1);
        EXPECT_EQ(prompter.Boxes().back().text, "Call Fail\n" + c.why);
        EXPECT_EQ(prompter.Boxes().back().type, static_cast<UINT>(MB_OK));
    }
    EXPECT_EQ(launcher.GetProcessId(), 0);
    EXPECT_FALSE(ReportWaiting());
    owner.DestroyWindow();
}

TEST_F(CompanionsTest, ARunningCompanionIsBroughtForwardNotStarted) {
    // The monitors take only their own activation message from other programs (the one the alarm
    // monitor brings the status monitor forward with); the others the system command.
    const struct {
        int button;
        const char* listening;
        const char* file;
        UINT message;
        WPARAM wParam;
    } cases[] = {
        {shell::IDC_BACKUP_SERVER, "V-Dizude Backup Server", "tandrel", WM_SYSCOMMAND, SC_RESTORE},
        {shell::IDC_ALARM_MONITOR, "Sirenta", "sirenta", osprane::WM_ACTIVATE_PROGRAM, 0},
        {shell::IDC_STATUS_MONITOR, "Corvina v1.0a", "corvina", osprane::WM_ACTIVATE_PROGRAM, 0},
        {shell::IDC_UPGRADER, "AstraUp Site", "astraupgrader", WM_SYSCOMMAND, SC_RESTORE},
        // Only the second title of the upgrader listens.
        {shell::IDC_UPGRADER, "AstraUpgrader", "astraupgrader", WM_SYSCOMMAND, SC_RESTORE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listening);
        MakeProgram(programs, c.file);
        MakeProgram(installed, c.file);
        plat::LocalMessageListener running(c.listening);
        ASSERT_TRUE(running.Open());
        EXPECT_EQ(shell::BringUpCompanion(c.button, launcher, nullptr), BringUp::Restored);
        plat::LocalMessage message;
        ASSERT_TRUE(running.Receive(message, kReportWaitMs));
        EXPECT_EQ(message.message, c.message);
        EXPECT_EQ(message.wParam, c.wParam);
    }
    EXPECT_EQ(launcher.GetProcessId(), 0);
    EXPECT_FALSE(ReportWaiting());
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(CompanionsTest, CentralWorkStartsWhenInstalledAndSaysNothingOtherwise) {
    shell::StartCentralWork();
    EXPECT_FALSE(ReportWaiting());
    EXPECT_TRUE(prompter.Boxes().empty());

    const fs::path orvix = MakeProgram(installed, "orvix");
    shell::StartCentralWork();
    EXPECT_EQ(NextReport(), orvix.string() + "|" + installed.string() + "|");
    EXPECT_TRUE(prompter.Boxes().empty());
}

// Help shows the guide beside the client in the client's own window, drawn as it opens, whether
// or not the desktop has an opener; a help file the own window cannot show goes to the opener. A
// missing guide, or a file that neither can show, is said by name instead of nothing happening.
TEST_F(CompanionsTest, HelpShowsTheGuideInItsOwnWindowAtOnceAndOtherFilesWithTheOpener) {
    const fs::path page = programs / shell::kHelpPage;
    prompter.AnswerMessageBox(IDOK);
    EXPECT_FALSE(shell::StartHelp(nullptr));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_NE(prompter.Boxes()[0].text.find(page.string()), std::string::npos) << prompter.Boxes()[0].text;
    EXPECT_NE(prompter.Boxes()[0].text.find("missing"), std::string::npos);
    EXPECT_EQ(shell::HelpWindow(), nullptr);

    fs::create_directories(page.parent_path());
    std::ofstream(page) << "<html><body><h1>Guide</h1><p id=\"connect\">Press Connect.</p></body></html>";
    const auto closeOwnWindow = [] {
        if (CHtmlViewWnd* window = shell::HelpWindow())
            window->DestroyWindow();
        testing_ui::ProcessEvents();
    };

    // No opener installed: the client's own window shows the guide, and nothing is asked.
    EXPECT_TRUE(shell::StartHelp(nullptr));
    ASSERT_NE(shell::HelpWindow(), nullptr);
    EXPECT_TRUE(shell::HelpWindow()->IsWindowVisible());
    EXPECT_EQ(fs::path(shell::HelpWindow()->GetLocation()), page);
    EXPECT_NE(shell::HelpWindow()->GetPlainText().find("Press Connect."), std::string::npos);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    closeOwnWindow();
    ASSERT_EQ(shell::HelpWindow(), nullptr);
    // The program's end destroys the window, hidden or shown; a later Help makes a new one.
    EXPECT_TRUE(shell::StartHelp(nullptr));
    ASSERT_NE(shell::HelpWindow(), nullptr);
    shell::HelpWindow()->ShowWindow(SW_HIDE);
    shell::CloseHelpWindow();
    EXPECT_EQ(shell::HelpWindow(), nullptr);
    EXPECT_TRUE(shell::StartHelp(nullptr));
    ASSERT_NE(shell::HelpWindow(), nullptr);
    EXPECT_TRUE(shell::HelpWindow()->IsWindowVisible());
    shell::CloseHelpWindow();
    ASSERT_EQ(shell::HelpWindow(), nullptr);

    // With an opener installed, the guide still comes up in the own window at once, drawn, and the
    // opener is not started: on a desktop without a browser it would search for seconds (this one
    // never ends) before its failure let the window show the page.
    const fs::path opener = MakeProgram(installed, "xdg-open", true);
    EXPECT_TRUE(shell::StartHelp(nullptr));
    EXPECT_EQ(shell::WatchedHelpOpeners(), 0);
    ASSERT_NE(shell::HelpWindow(), nullptr);
    EXPECT_TRUE(shell::HelpWindow()->IsWindowVisible());
    EXPECT_EQ(fs::path(shell::HelpWindow()->GetLocation()), page);
    {
        // The heading and the paragraph: dark text on the page's light ground, in its upper half.
        const QImage shown = testing_ui::Grab(*shell::HelpWindow()).convertToFormat(QImage::Format_RGB32);
        int dark = 0;
        for (int y = 0; y < shown.height() / 2; ++y)
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(dark, 40) << "the guide's words are drawn";
    }
    closeOwnWindow();

    // A help file that only an outside viewer shows goes to the opener, in the client's folder,
    // and the own window stays shut.
    const fs::path compiled = programs / "guide.chm";
    std::ofstream(compiled) << "compiled help";
    MakeProgram(installed, "xdg-open");
    EXPECT_TRUE(shell::OpenHelpDocument(compiled, programs, nullptr));
    EXPECT_EQ(NextReport(), opener.string() + "|" + programs.string() + "|" + compiled.string());
    EXPECT_TRUE(Until([] { return shell::WatchedHelpOpeners() == 0; }));
    testing_ui::ProcessEvents();
    EXPECT_EQ(shell::HelpWindow(), nullptr);
    EXPECT_EQ(prompter.Boxes().size(), 1u);

    // An opener that finds nothing to open it with (as xdg-open on a desktop without a viewer of
    // compiled help): its failure is said by name.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" > '" << reports.string() << "'\nexit 3\n";
    prompter.AnswerMessageBox(IDOK);
    EXPECT_TRUE(shell::OpenHelpDocument(compiled, programs, nullptr));
    EXPECT_EQ(NextReport(), compiled.string());
    ASSERT_TRUE(Until([&] { return prompter.Boxes().size() == 2u; }));
    EXPECT_NE(prompter.Boxes()[1].text.find(opener.string()), std::string::npos) << prompter.Boxes()[1].text;
    EXPECT_EQ(shell::HelpWindow(), nullptr);
    // And without an opener at all, that the opener is not installed.
    fs::remove(opener);
    prompter.AnswerMessageBox(IDOK);
    EXPECT_FALSE(shell::OpenHelpDocument(compiled, programs, nullptr));
    ASSERT_EQ(prompter.Boxes().size(), 3u);
    EXPECT_NE(prompter.Boxes()[2].text.find("xdg-open"), std::string::npos) << prompter.Boxes()[2].text;
    EXPECT_NE(prompter.Boxes()[2].text.find("not installed"), std::string::npos);
}

TEST_F(CompanionsTest, KeyboardStartsOnceAndLeavesWhenHidden) {
    // Without a keyboard installed, showing answers 1 all the same.
    EXPECT_EQ(shell::ShowOnScreenKeyboard(nullptr), 1);
    EXPECT_FALSE(shell::HideOnScreenKeyboard());

    const fs::path onboard = MakeProgram(installed, "onboard", true);
    EXPECT_EQ(shell::ShowOnScreenKeyboard(nullptr), 1);
    EXPECT_EQ(NextReport(), onboard.string() + "|" + installed.string() + "|");
    EXPECT_EQ(shell::ShowOnScreenKeyboard(nullptr), 1);
    EXPECT_FALSE(ReportWaiting()) << "the keyboard on the screen is not started twice";
    EXPECT_TRUE(shell::HideOnScreenKeyboard());
    EXPECT_FALSE(shell::HideOnScreenKeyboard());
    // Shown again, it starts again.
    EXPECT_EQ(shell::ShowOnScreenKeyboard(nullptr), 1);
    EXPECT_EQ(NextReport(), onboard.string() + "|" + installed.string() + "|");
    EXPECT_TRUE(shell::HideOnScreenKeyboard());
}

TEST_F(CompanionsTest, AKeyboardWindowOfTheStationIsRestoredAndMinimisedByTitle) {
    MakeProgram(installed, "onboard", true);
    plat::LocalMessageListener keyboard(shell::kKeyboardTitle);
    ASSERT_TRUE(keyboard.Open());
    const struct {
        std::function<void()> call;
        UINT command;
    } steps[] = {
        {[] { EXPECT_EQ(shell::ShowOnScreenKeyboard(nullptr), 1); }, SC_RESTORE},
        {[] { EXPECT_TRUE(shell::HideOnScreenKeyboard()); }, SC_MINIMIZE},
    };
    for (const auto& step : steps) {
        step.call();
        plat::LocalMessage message;
        ASSERT_TRUE(keyboard.Receive(message, kReportWaitMs));
        EXPECT_EQ(message.message, WM_SYSCOMMAND);
        EXPECT_EQ(message.wParam, step.command);
    }
    EXPECT_FALSE(ReportWaiting());
}

TEST_F(CompanionsTest, InstalledProgramsAreFoundOnlyInAbsoluteFoldersAsExecutables) {
    // PATH begins with a relative folder, which names whatever folder the client runs in.
    const fs::path before = fs::current_path();
    fs::current_path(station.Root().parent_path());
    fs::create_directories("relative");
    MakeProgram(fs::absolute("relative"), "orvix");
    std::ofstream(installed / "orvix") << "not a program\n";
    EXPECT_EQ(shell::FindInstalledProgram("orvix"), fs::path());
    fs::permissions(installed / "orvix", fs::perms::owner_all);
    EXPECT_EQ(shell::FindInstalledProgram("orvix"), installed / "orvix");
    EXPECT_EQ(shell::FindInstalledProgram("../installed/orvix"), fs::path());
    EXPECT_EQ(shell::FindInstalledProgram(""), fs::path());
    fs::current_path(before);
}

TEST_F(CompanionsTest, TheStartOfTheClientStartsTheBackupServerBesideItAndSaysNothingWithoutIt) {
    shell::StartBackupServer();
    EXPECT_FALSE(ReportWaiting());
    EXPECT_TRUE(prompter.Boxes().empty());

    const fs::path server = MakeProgram(programs, "tandrel");
    shell::StartBackupServer();
    EXPECT_EQ(NextReport(), server.string() + "|" + programs.string() + "|");
    EXPECT_TRUE(prompter.Boxes().empty());
}

#ifdef DZ_DIZUDE_PROGRAM
TEST_F(CompanionsTest, TheBuiltClientFindsItsCompanionsBesideIt) {
    // The build lays the station's programs out together, as an install does.
    const fs::path client = DZ_DIZUDE_PROGRAM;
    shell::SetClientProgramPath(client);
    for (int button : {shell::IDC_ALARM_MONITOR, shell::IDC_STATUS_MONITOR, shell::IDC_BACKUP_SERVER}) {
        SCOPED_TRACE(button);
        const fs::path program = shell::CompanionPath(*shell::FindCompanion(button));
        EXPECT_EQ(program.parent_path(), client.parent_path());
        EXPECT_TRUE(fs::is_regular_file(program) && ::access(program.c_str(), X_OK) == 0) << program;
    }
    // The user guide lies beside it too, and covers the main road.
    std::ifstream guide(client.parent_path() / shell::kHelpPage);
    ASSERT_TRUE(guide.is_open()) << client.parent_path() / shell::kHelpPage;
    const std::string text{std::istreambuf_iterator<char>(guide), std::istreambuf_iterator<char>()};
    for (const char* section : {"Connect to a site", "Live video", "Search and play", "PTZ cameras",
                                "Stills and prints", "Backup", "Site setup", "Status and alarm monitors"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
}
#endif

TEST_F(CompanionsTest, TheTableMapsTheButtonsToTheirPrograms) {
    EXPECT_EQ(shell::ClientProgramFolder(), programs);
    EXPECT_EQ(shell::CompanionPath(*shell::FindCompanion(shell::IDC_BACKUP_SERVER)), programs / "tandrel");
    EXPECT_EQ(shell::FindCompanion(3006), nullptr);
    EXPECT_EQ(shell::BringUpCompanion(3006, launcher, nullptr), BringUp::Failed);
    // Central work and help have no window to bring up: they are not buttons of the companions.
    EXPECT_EQ(shell::BringUpCompanion(shell::IDC_CENTRAL_WORK, launcher, nullptr), BringUp::Failed);
}

} // namespace
