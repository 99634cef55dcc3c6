#include "source/center/shell/Companions.h"

#include "platform/base/LocalMessage.h"
#include "platform/base/Process.h"
#include "platform/controls/ProcessManager.h"
#include "platform/strings/ResString.h"
#include "platform/ui/HtmlViewWnd.h"
#include "platform/ui/LocalMessageLink.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ProcessWatch.h"
#include "platform/ui/Wnd.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace shell {
namespace {

// The programs of the main window's buttons. The station's own programs keep the names of their
// builds here; the upgrader and the central-work program come from elsewhere.
constexpr CompanionProgram kPrograms[] = {
    {IDC_ALARM_MONITOR, "Sirenta.exe", "sirenta", false, {"Sirenta", nullptr}, kActivateProgramMessage},
    {IDC_STATUS_MONITOR,
     "Corvina.exe",
     "corvina",
     false,
     {"Corvina v1.0a", nullptr},
     kActivateProgramMessage},
    {IDC_UPGRADER, "AstraUpgrader.exe", "astraupgrader", true, {"AstraUp Site", "AstraUpgrader"}},
    {IDC_BACKUP_SERVER, "Tandrel.exe", "tandrel", false, {"V-Dizude Backup Server", nullptr}},
    {IDC_CENTRAL_WORK, "Orvix.exe", "orvix", true, {nullptr, nullptr}},
    {IDC_HELP_BUTTON, "Helvane.exe", "xdg-open", true, {nullptr, nullptr}},
};
// The on-screen keyboard, when installed.
constexpr const char* kKeyboardProgram = "onboard";

// All of this runs on the UI thread, as the buttons and dialogs that call it do.
std::filesystem::path g_clientPath;
// The client's own help window, made on first use and kept for the next; closing it destroys
// its window only.
CHtmlViewWnd* g_helpWindow = nullptr;
int g_openersWatched = 0;
// Pages the client's own window can show.
constexpr std::string_view kHtmlExtensions[] = {".html", ".htm"};

// Programs started without anyone to end them later (help, central work): their launcher takes in
// their exit when they end, so none stays behind as a zombie.
CProcessManager& DetachedLauncher() {
    static CProcessManager launcher;
    return launcher;
}

// The keyboard's own launcher: the keyboard it started is the one it shows and hides.
CProcessManager& KeyboardLauncher() {
    static CProcessManager launcher;
    return launcher;
}

// The text of id with name in place of its "%s" (a table's text is never used as a format).
std::string WithName(unsigned id, const std::string& name) {
    std::string text = LoadResString(id);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// The first of the program's titles under which a window listens; null when none does.
const char* RunningTitle(const CompanionProgram& program) {
    for (const char* title : program.titles)
        if (title && ui::FindProgramWindow(title))
            return title;
    return nullptr;
}

} // namespace

std::string CallFailText(const std::filesystem::path& path, std::string_view fileName) {
    std::error_code ec;
    std::string why;
    if (path.empty())
        why = WithName(IDS_PROGRAM_NOT_INSTALLED, std::string(fileName));
    else if (!std::filesystem::exists(path, ec))
        why = WithName(IDS_PROGRAM_MISSING, path.string());
    else
        why = WithName(IDS_PROGRAM_NOT_STARTED, path.string());
    return LoadResString(IDS_CALL_FAIL) + "\n" + why;
}

const CompanionProgram* FindCompanion(int buttonId) {
    for (const CompanionProgram& program : kPrograms)
        if (program.buttonId == buttonId)
            return &program;
    return nullptr;
}

void SetClientProgramPath(const std::filesystem::path& path) {
    g_clientPath = path;
}

std::filesystem::path ClientProgramFolder() {
    if (!g_clientPath.empty())
        return g_clientPath.parent_path();
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path FindInstalledProgram(std::string_view fileName) {
    // Only a plain file name is looked for: a name with a folder in it is no installed program.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos)
        return {};
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        const size_t end = folders.find(':');
        const std::string_view folder = folders.substr(0, end);
        folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
        // An empty or relative entry would name the working folder, which anyone may fill.
        if (folder.empty() || folder.front() != '/')
            continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / fileName;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

std::filesystem::path CompanionPath(const CompanionProgram& program) {
    if (program.outside)
        return FindInstalledProgram(program.fileName);
    const std::filesystem::path folder = ClientProgramFolder();
    return folder.empty() ? std::filesystem::path() : folder / program.fileName;
}

BringUp BringUpCompanion(int buttonId, CProcessManager& launcher, CWnd* owner) {
    const CompanionProgram* program = FindCompanion(buttonId);
    if (!program || !program->titles[0])
        return BringUp::Failed;
    if (const char* title = RunningTitle(*program)) {
        // The monitors take no system command from another program: they come forward on their
        // own message.
        if (program->activateMessage != 0)
            plat::PostLocalMessage(title, program->activateMessage, 0, 0);
        else
            ui::PostProgramSysCommand(title, SC_RESTORE);
        return BringUp::Restored;
    }
    const std::filesystem::path path = CompanionPath(*program);
    if (!path.empty() && launcher.CreateProcess(path, path.parent_path()))
        return BringUp::Started;
    MessageBox(owner ? owner->GetSafeHwnd() : nullptr, CallFailText(path, program->fileName), nullptr, MB_OK);
    return BringUp::Failed;
}

void StartBackupServer() {
    const std::filesystem::path path = CompanionPath(*FindCompanion(IDC_BACKUP_SERVER));
    if (!path.empty() && IsExecutableFile(path))
        DetachedLauncher().CreateProcess(path, path.parent_path(), {}, SW_MINIMIZE);
}

void StartCentralWork() {
    const std::filesystem::path path = CompanionPath(*FindCompanion(IDC_CENTRAL_WORK));
    if (!path.empty())
        DetachedLauncher().CreateProcess(path, path.parent_path());
}

std::filesystem::path HelpGuidePath() {
    const std::filesystem::path folder = ClientProgramFolder();
    return folder.empty() ? std::filesystem::path(kHelpPage) : folder / kHelpPage;
}

bool StartHelp(CWnd* owner) {
    return OpenHelpDocument(HelpGuidePath(), ClientProgramFolder(), owner);
}

bool OpenHelpDocument(const std::filesystem::path& file, const std::filesystem::path& folder, CWnd* owner) {
    const HWND box = owner ? owner->GetSafeHwnd() : nullptr;
    std::error_code ec;
    // Only a file named in full: a relative name would be looked up wherever the client runs.
    if (!file.is_absolute() || !std::filesystem::is_regular_file(file, ec)) {
        MessageBox(box, WithName(IDS_HELP_NO_PAGE, file.string()), nullptr, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // A page the client's own window shows comes up there at once. The desktop's opener would
    // keep the person before an empty screen while it looks for a browser, seconds where it finds
    // none, and only its failure would bring the page here.
    if (ShowHelpWindow(file))
        return true;
    const CompanionProgram& program = *FindCompanion(IDC_HELP_BUTTON);
    const std::filesystem::path opener = CompanionPath(program);
    if (!opener.empty()) {
        const int pid = plat::LaunchProcess(opener.string(), {file.string()},
                                            folder.empty() ? std::nullopt : std::optional(folder));
        // The opener ends with a failure when the desktop has nothing that opens the file.
        if (pid > 0 && ui::WhenChildEnds(pid, [opener](int code) {
                --g_openersWatched;
                if (code != 0)
                    MessageBox(nullptr, WithName(IDS_HELP_OPENER_FAILED, opener.string()), nullptr,
                               MB_OK | MB_ICONINFORMATION);
            })) {
            ++g_openersWatched;
            return true;
        }
    }
    MessageBox(box, WithName(IDS_HELP_NO_OPENER, opener.empty() ? program.fileName : opener.string()),
               nullptr, MB_OK | MB_ICONINFORMATION);
    return false;
}

bool ShowHelpWindow(const std::filesystem::path& page) {
    const std::string extension = page.extension().string();
    if (!std::ranges::any_of(kHtmlExtensions, [&](std::string_view known) {
            return std::ranges::equal(extension, known, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            });
        }))
        return false;
    if (!g_helpWindow || !g_helpWindow->m_hWnd) {
        if (!g_helpWindow)
            g_helpWindow = new CHtmlViewWnd;
        if (!g_helpWindow->Create(LoadResString(IDS_HELP_TITLE), LoadResString(IDS_HELP_CLOSE)))
            return false;
    }
    if (!g_helpWindow->Navigate(page))
        return false;
    g_helpWindow->ShowWindow(SW_SHOW);
    g_helpWindow->SetForegroundWindow();
    return true;
}

CHtmlViewWnd* HelpWindow() {
    return g_helpWindow && g_helpWindow->m_hWnd ? g_helpWindow : nullptr;
}

void CloseHelpWindow() {
    if (!g_helpWindow)
        return;
    if (g_helpWindow->m_hWnd)
        g_helpWindow->DestroyWindow();
    delete std::exchange(g_helpWindow, nullptr);
}

int WatchedHelpOpeners() {
    return g_openersWatched;
}

int ShowOnScreenKeyboard(CWnd* /*owner*/) {
    if (ui::FindProgramWindow(kKeyboardTitle)) {
        ui::PostProgramSysCommand(kKeyboardTitle, SC_RESTORE);
        return 1;
    }
    // The keyboard started before is still on the screen: it is not started twice.
    if (KeyboardLauncher().GetRunningProcess() != 0)
        return 1;
    const std::filesystem::path path = FindInstalledProgram(kKeyboardProgram);
    if (!path.empty())
        KeyboardLauncher().CreateProcess(path, path.parent_path());
    return 1;
}

bool HideOnScreenKeyboard() {
    if (ui::FindProgramWindow(kKeyboardTitle)) {
        ui::PostProgramSysCommand(kKeyboardTitle, SC_MINIMIZE);
        return true;
    }
    // The keyboard here has no window of ours to minimise: it leaves the screen by ending, and the
    // next show starts it again.
    return KeyboardLauncher().KillProcess();
}

} // namespace shell
