// The companion programs that the main window brings up (alarm monitor, site status monitor, site
// upgrader, backup server), the outside programs it starts (central work, help) and the on-screen
// keyboard of the password dialogs. The station's own programs lie beside the client program and
// start by their full path; outside programs start only when they are installed (found on PATH,
// and then by the full path found). A program that already runs is found by its window title and
// brought up instead of started again.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

class CHtmlViewWnd;
class CProcessManager;
class CWnd;

namespace shell {

// Button ids of the main window.
inline constexpr int IDC_ALARM_MONITOR = 3001;
inline constexpr int IDC_STATUS_MONITOR = 3002;
inline constexpr int IDC_UPGRADER = 3003;
inline constexpr int IDC_BACKUP_SERVER = 3004;
inline constexpr int IDC_CENTRAL_WORK = 3005;
inline constexpr int IDC_HELP_BUTTON = 6253;
// "Call Fail": a companion program could not start. The line under it says what failed: the
// program is not installed (%s its name), is missing where it belongs, or could not be started
// (%s its path).
inline constexpr unsigned IDS_CALL_FAIL = 9592;
inline constexpr unsigned IDS_PROGRAM_NOT_INSTALLED = 27291;
inline constexpr unsigned IDS_PROGRAM_MISSING = 27292;
inline constexpr unsigned IDS_PROGRAM_NOT_STARTED = 27293;
// Help cannot be shown: the opener (%s) is not installed, or the help page (%s) is missing.
inline constexpr unsigned IDS_HELP_NO_OPENER = 27270;
inline constexpr unsigned IDS_HELP_NO_PAGE = 27271;
// The opener (%s) could not open the help, and the client's own window cannot show it.
inline constexpr unsigned IDS_HELP_OPENER_FAILED = 27272;
// The title of the client's own help window, and its button that closes it.
inline constexpr unsigned IDS_HELP_TITLE = 27273;
inline constexpr unsigned IDS_HELP_CLOSE = 27290;
// The keyboard's window title, by which a running keyboard is found.
inline constexpr const char* kKeyboardTitle = "On-Screen Keyboard";

// The message by which the station's monitors bring their running window forward (the alarm
// monitor's buttons bring the client and the status monitor up with it).
inline constexpr unsigned kActivateProgramMessage = 1724;

// One program the main window starts: its name in the station's design, its file here, where it
// lies, the window titles it is found by, in the order they are looked for, and the message that
// brings its running window forward (0: the system command SC_RESTORE).
struct CompanionProgram {
    int buttonId;
    const char* designName;
    const char* fileName;
    bool outside; // installed elsewhere (found on PATH), not beside the client
    std::array<const char*, 2> titles;
    unsigned activateMessage = 0;
};

// The table of the buttons' programs; null for another id.
const CompanionProgram* FindCompanion(int buttonId);

// The folder of the client program, where the station's programs lie: the folder of the running
// program unless the client's path was set.
std::filesystem::path ClientProgramFolder();
// Sets the client program's own path (start-up; tests give a temporary "dizude"). Empty: the
// running program.
void SetClientProgramPath(const std::filesystem::path& path);
// Where a program of the table lies: beside the client, or on PATH for an outside program (empty
// when it is not installed).
std::filesystem::path CompanionPath(const CompanionProgram& program);
// The full path of an installed program found on PATH (an executable file); empty when none.
std::filesystem::path FindInstalledProgram(std::string_view fileName);

// "Call Fail" with what failed for a program that did not start from path (empty: not found),
// named fileName where it is not installed.
std::string CallFailText(const std::filesystem::path& path, std::string_view fileName);

enum class BringUp { Restored, Started, Failed };
// Buttons 3001 to 3004: brings the program's window forward when one of its titles is found (with
// the program's own message), else starts the program through the main window's launcher in the
// program's folder; a failed start shows "Call Fail" and what failed over the owner.
BringUp BringUpCompanion(int buttonId, CProcessManager& launcher, CWnd* owner);
// The start of the client: starts the backup server beside it, minimised (behind the client where
// no window manager minimises it), when it lies there; no check, no message, and nothing ends it
// with the client.
void StartBackupServer();
// Button 3005: starts the central-work program when installed; no check, no message.
void StartCentralWork();
// The user guide, below the client's folder (kHelpPage).
std::filesystem::path HelpGuidePath();
// The HELP button and the search panel's "?": opens the user guide beside the client (see
// OpenHelpDocument). The button's pressed look is the window's to cancel.
bool StartHelp(CWnd* owner);
// Opens a help file: an HTML page in the client's own help window, drawn at once; a file of
// another kind (a compiled help file) with the desktop's opener (xdg-open), the opener working in
// folder. What cannot be shown is said by name (a missing file, no way to open it, an opener that
// found nothing on the desktop that opens the file), since the person would otherwise see nothing
// happen. True when the page is shown or the opener was started.
bool OpenHelpDocument(const std::filesystem::path& file, const std::filesystem::path& folder, CWnd* owner);
// Shows an HTML page in the client's own help window (made on first use, then brought to the
// front); false for a file of another kind or one that cannot be read.
bool ShowHelpWindow(const std::filesystem::path& page);
// The client's own help window while it is open; null otherwise.
CHtmlViewWnd* HelpWindow();
// Destroys the client's own help window, shown or hidden, at the program's end: a top-level
// window outlives its program's application object unless it is destroyed before.
void CloseHelpWindow();
// Openers started by OpenHelpDocument that have not ended yet.
int WatchedHelpOpeners();
// Restores the keyboard when it runs, else starts it (onboard, when installed). Always 1.
int ShowOnScreenKeyboard(CWnd* owner);
// Takes the keyboard off the screen when it runs: true; false when none runs.
bool HideOnScreenKeyboard();

// The help page, below the client's folder.
inline constexpr std::string_view kHelpPage = "help/index.html";

} // namespace shell
