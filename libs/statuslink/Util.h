// Static helpers of the station programs: installation folders and edition flags from the
// settings store, time texts, the message-dispatching wait, emergency comment texts, the settings
// files of the site status monitor, and starting or activating the other programs of the station.
#pragma once

#include "libs/statuslink/SetupRecords.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Kinds of TimeStringGenerate.
enum TIME_FORMAT : int {
    TIME_FORMAT_YMD = 0,        // "%Y/%m/%d - %H:%M:%S", also for any unknown kind
    TIME_FORMAT_MDY = 1,        // "%m/%d/%Y - %H:%M:%S"
    TIME_FORMAT_DMY = 2,        // "%d/%m/%Y - %H:%M:%S"
    TIME_FORMAT_MONTH_DAY = 3,  // "%m.%d %H:%M"
    TIME_FORMAT_HOUR_MINUTE = 4 // "%H:%M"
};

class CUtil {
public:
    // Asks a running program whose main window has this title to come to the front
    // (WM_ACTIVATE_PROGRAM) and answers whether one did. The program installs it; without one no
    // running program is found and the Excute functions start the program.
    using ProgramActivator = std::function<bool(const std::string& windowTitle)>;

    CUtil() = default;
    virtual ~CUtil() = default;

    // The client's installation folder as its installer recorded it (value "InstalledPath" of the
    // client's uninstall key; the Mirenko key in that edition); the station root when none is
    // recorded. At most 255 bytes.
    static std::string GetCenterInstalledPath();
    // The same for the recorder program's installation.
    static std::string GetSiteInstalledPath();
    // Value "Installed MainModule" of the client's uninstall key: the client program; empty when
    // none is recorded.
    static std::string GetCenterExeModulePath();
    // DWORD "LISTCONVERT" of HKLM\software\zer4: 0 when missing, 100 when the key can be neither
    // opened nor created.
    static int IsConverted();
    // DWORD "ISQUILLA" of HKLM\software\zer4: 0 when missing or when the key cannot be made.
    static int IsQuilla();
    // 1 when DWORD "COemType" of HKLM\software\zer4 is 100, else 0.
    static int IsMirenko();

    // The value as local time in the kind's format; "-" for 0.
    static std::string TimeStringGenerate(time_t value, int kind);
    // Dispatches the calling thread's messages until more than ms have passed (0: one turn).
    static void Delay(unsigned ms);
    // "Sensor On #%d.", "Video loss #%d.", "Motion detection #%d." for types 1, 2 and 5; empty else.
    static std::string GenerateEmergencyComment(int type, int number);

    // The record read from the file; null when it cannot be opened or is shorter than the record.
    static std::unique_ptr<tagSetupForQuilla> LoadToConfigData(std::string_view path);
    static std::unique_ptr<tagSetupForQuillaComm> LoadToCommConfigData(std::string_view path);
    // Writes the record as the whole file, replacing one that is there (a failed write leaves the old
    // file as it was): 1, or 0 for an empty path, a null record or a file that cannot be written.
    // The mail settings hold passwords: that file is readable by its owner only.
    static int CreateToConfigDataForQuilla(const tagSetupForQuilla* record, std::string_view path);
    static int CreateToCommConfigDataForQuilla(const tagSetupForQuillaComm* record, std::string_view path);
    // The defaults: 1, or 0 for a null record.
    static int GenerateDefaultConfig(tagSetupForQuilla* record);
    static int GenerateDefaultConfig(tagSetup* record);
    // The mail defaults into every field; nothing for a null record.
    static void GenerateDefaultCommConfig(tagSetupForQuillaComm* record);

    // Activates the program whose window title the pid file holds, or starts it with the arguments
    // (appended to its command line as they stand, " /D" with its blank): 1 when activated or
    // started, else 0.
    static int ExcuteCenter(std::string_view pidFile, std::string_view arguments);
    static int ExcuteEmergency(std::string_view pidFile, std::string_view arguments);
    static int ExcuteCorvina(std::string_view pidFile, std::string_view arguments);
    // The alarm monitor and the status monitor start from the folder of the station's programs
    // (as sirenta and corvina) and, when they are not there, from the installation folder. That
    // folder is the running program's unless one was set (a test's stand-ins); setting an empty
    // one goes back to the running program's.
    static std::filesystem::path GetProgramFolder();
    static void SetProgramFolder(const std::filesystem::path& folder);

    // Installs the activator for the process and answers the one it replaces.
    static ProgramActivator SetProgramActivator(ProgramActivator activator);
};
