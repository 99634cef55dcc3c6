/*
 * Gathers process-wide helpers over the settings store, the clock and the file system, and
 * launches sibling programs. The installation paths are looked up under a key chosen by the
 * edition flag and fall back to the station root. The Excute functions first hand the title from a
 * pid file to the installed activator; only if that brings nothing forward do they resolve a
 * program file and launch it. The activator and the program folder are shared by all threads, each
 * behind its own mutex.
 */
#include "libs/statuslink/Util.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/LocalClock.h"
#include "libs/statuslink/LocalPath.h"
#include "libs/statuslink/MsgWindow.h"
#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "platform/base/Process.h"
#include "platform/base/Settings.h"
#include "platform/base/StationRoot.h"

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

using plat::Hive;
using plat::Settings;

constexpr std::string_view kZer4Key = "software\\zer4";
constexpr std::string_view kCenterKey =
    "software\\Microsoft\\Windows\\currentVersion\\Uninstall\\RODAZIRAZEVE";
constexpr std::string_view kMirenkoCenterKey =
    "software\\Microsoft\\Windows\\currentVersion\\Uninstall\\MIRENKOCENTER";
constexpr std::string_view kSiteKey = "software\\Microsoft\\Windows\\currentVersion\\Uninstall\\OSTRELSITE";
constexpr std::string_view kMirenkoSiteKey =
    "software\\Microsoft\\Windows\\currentVersion\\Uninstall\\MIRENKOSITE";
constexpr size_t kMaxPathText = 255;
constexpr size_t kMaxPidTitle = 1024;
constexpr uint32_t kMirenkoOem = 100;

struct TimeFormat {
    int kind;
    const char* format;
};
// TIME_FORMAT_YMD has no entry on purpose: it falls through to kDefaultTimeFormat like an unknown
// kind.
constexpr std::array kTimeFormats{
    TimeFormat{TIME_FORMAT_MDY, "%m/%d/%Y - %H:%M:%S"},
    TimeFormat{TIME_FORMAT_DMY, "%d/%m/%Y - %H:%M:%S"},
    TimeFormat{TIME_FORMAT_MONTH_DAY, "%m.%d %H:%M"},
    TimeFormat{TIME_FORMAT_HOUR_MINUTE, "%H:%M"},
};
constexpr const char* kDefaultTimeFormat = "%Y/%m/%d - %H:%M:%S";

// The format must hold exactly one %d, because GenerateEmergencyComment passes it to snprintf with
// a single int.
struct EmergencyComment {
    int type;
    const char* format;
};
constexpr std::array kEmergencyComments{
    EmergencyComment{1, "Sensor On #%d."},
    EmergencyComment{2, "Video loss #%d."},
    EmergencyComment{5, "Motion detection #%d."},
};

// Placeholders for new mail settings; the operator enters the real ones.
constexpr const char* kDefaultMailServer = "mail.example.com";
constexpr const char* kDefaultReportMail = "report@example.com";
constexpr const char* kDefaultAdminMail = "station@example.com";

std::mutex g_activatorLock;
CUtil::ProgramActivator g_activator;

std::string ReadPathValue(std::string_view key, std::string_view name) {
    std::string value = Settings::GetString(Hive::LocalMachine, key, name, "");
    // An overlong value is cut, not refused, so the result may name a path that does not exist.
    if (value.size() > kMaxPathText)
        value.resize(kMaxPathText);
    return value;
}

// An empty value counts as not recorded.
std::string InstalledPathOr(std::string value) {
    if (!value.empty())
        return value;
    std::string root = plat::StationRoot().string();
    // Trailing slashes are dropped so a caller can append its own separator: "/opt/station//"
    // becomes "/opt/station". A root of just "/" is kept.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

// Reads the DWORD of software\zer4, creating the key when it is missing; failed when it cannot.
int ReadZer4Dword(std::string_view name, int failed) {
    // Creation is tried only when the key is missing. A key made here holds no value yet, so the
    // read below then gives its default, 0.
    if (!Settings::KeyExists(Hive::LocalMachine, kZer4Key) &&
        Settings::CreateKey(Hive::LocalMachine, kZer4Key) != plat::kRegOk)
        return failed;
    return static_cast<int>(Settings::GetDword(Hive::LocalMachine, kZer4Key, name, 0));
}

// The file is the struct's memory image, so changing a record's fields, their order or their
// padding makes files already saved unreadable or wrongly read. Record must be a plain struct that
// can be filled byte by byte.
template <typename Record> std::unique_ptr<Record> LoadRecord(std::string_view path) {
    if (path.empty())
        return nullptr;
    std::ifstream in(osprane::LocalFilePath(path), std::ios::binary);
    if (!in)
        return nullptr;
    auto record = std::make_unique<Record>();
    in.read(reinterpret_cast<char*>(record.get()), sizeof(Record));
    // A short file is refused whole rather than returned half filled; bytes beyond the record are
    // ignored.
    if (in.gcount() != static_cast<std::streamsize>(sizeof(Record)))
        return nullptr;
    return record;
}

// Replaces the file whole, so a failed write leaves the settings that were there.
int WriteRecord(const void* record, size_t size, std::string_view path, mode_t mode) {
    if (!record || path.empty())
        return 0;
    const std::string_view bytes(static_cast<const char*>(record), size);
    return plat::ReplaceFileContents(osprane::LocalFilePath(path), bytes, mode) ? 1 : 0;
}

// Splits at blanks and tabs, with runs of them giving no empty arguments: " /D  x" becomes "/D"
// and "x". Quotes have no special meaning, so an argument cannot contain a blank.
std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> args;
    std::string item;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            if (!item.empty())
                args.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty())
        args.push_back(item);
    return args;
}

// The title a program wrote into its pid file: up to the first zero byte, at most 1024 bytes.
std::string ReadPidTitle(std::string_view pidFile) {
    if (pidFile.empty())
        return {};
    std::ifstream in(osprane::LocalFilePath(pidFile), std::ios::binary);
    if (!in)
        return {};
    std::string text(kMaxPidTitle, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cut to the bytes really read. A title that fills the file without a zero byte is taken as it
    // is, and one starting with a zero byte comes out empty, which Activate refuses.
    text.resize(static_cast<size_t>(in.gcount()));
    const size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

// False also when no activator is installed, which makes the Excute functions go on to start the
// program.
bool Activate(const std::string& title) {
    if (title.empty())
        return false;
    CUtil::ProgramActivator activator;
    {
        // The activator is copied under the lock and called outside it, so a slow one does not
        // block other threads and one that calls SetProgramActivator does not deadlock.
        std::lock_guard guard(g_activatorLock);
        activator = g_activator;
    }
    return activator && activator(title);
}

// A program named the Windows way ("...\Sirenta.exe") is also found without its ".exe".
std::filesystem::path ProgramFile(std::string_view commandPath) {
    std::filesystem::path file = osprane::LocalFilePath(commandPath);
    // The error_code forms keep an unreadable path from throwing; it then simply counts as not
    // found.
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        return file;
    const std::string name = file.filename().string();
    // The length test keeps a file named just ".exe" from being stripped to an empty name.
    if (name.size() > 4 && plat::EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".exe")) {
        // The ending is cut from the path as given, which is then converted afresh:
        // "...\Sirenta.exe" is tried as "...\Sirenta".
        std::filesystem::path bare =
            osprane::LocalFilePath(std::string(commandPath.substr(0, commandPath.size() - 4)));
        if (std::filesystem::exists(bare, ec))
            return bare;
    }
    // With neither file present the original name goes back, and it is left to the launch to fail.
    return file;
}

// The folder of the station's programs when one was set; empty: the running program's.
std::mutex g_programFolderLock;
std::filesystem::path g_programFolder;

// The station's programs lie together in one folder: a program is looked for there under its file
// name first, then in the installation folder under its Windows name.
std::filesystem::path StationProgram(std::string_view fileName, std::string_view windowsName) {
    const std::filesystem::path folder = CUtil::GetProgramFolder();
    if (!folder.empty()) {
        const std::filesystem::path beside = folder / std::string(fileName);
        std::error_code ec;
        // A folder of that name, or a file this process may not execute, does not count, and the
        // search moves on to the installation folder.
        if (std::filesystem::is_regular_file(beside, ec) && ::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
    // Joined the Windows way; ProgramFile converts the whole path and also tries it without
    // ".exe".
    return ProgramFile(CUtil::GetCenterInstalledPath() + "\\" + std::string(windowsName));
}

// Starts the program in the installation folder (when that folder exists): 1 when it started.
int Start(const std::filesystem::path& program, std::string_view arguments) {
    const std::filesystem::path folder = osprane::LocalFilePath(CUtil::GetCenterInstalledPath());
    std::error_code ec;
    std::optional<std::filesystem::path> workingFolder;
    // Without that folder no working folder is passed to the launch.
    if (std::filesystem::is_directory(folder, ec))
        workingFolder = folder;
    const int pid = plat::LaunchProcess(program.string(), SplitArguments(arguments), workingFolder);
    if (pid <= 0)
        return 0;
    // The started program runs on its own: its end is taken in whenever it comes.
    plat::ReapWhenEnded(pid);
    // Means only that the launch succeeded; a program that ends at once still counts as started.
    return 1;
}

} // namespace

std::string CUtil::GetCenterInstalledPath() {
    // The edition is read from the settings at each call, so a changed "COemType" takes effect
    // without a restart.
    return InstalledPathOr(ReadPathValue(IsMirenko() ? kMirenkoCenterKey : kCenterKey, "InstalledPath"));
}

std::string CUtil::GetSiteInstalledPath() {
    return InstalledPathOr(ReadPathValue(IsMirenko() ? kMirenkoSiteKey : kSiteKey, "InstalledPath"));
}

// Unlike the installation folders this has no fallback to the station root, so ExcuteCenter can
// tell that no client is recorded and give up.
std::string CUtil::GetCenterExeModulePath() {
    return ReadPathValue(IsMirenko() ? kMirenkoCenterKey : kCenterKey, "Installed MainModule");
}

int CUtil::IsConverted() {
    return ReadZer4Dword("LISTCONVERT", 100);
}

int CUtil::IsQuilla() {
    return ReadZer4Dword("ISQUILLA", 0);
}

int CUtil::IsMirenko() {
    // Only reads, so asking for the edition never creates the key; a missing value reads as 0 and
    // gives the ordinary edition.
    return Settings::GetDword(Hive::LocalMachine, kZer4Key, "COemType", 0) == kMirenkoOem ? 1 : 0;
}

std::string CUtil::TimeStringGenerate(time_t value, int kind) {
    if (value == 0)
        return "-";
    const char* format = kDefaultTimeFormat;
    for (const auto& entry : kTimeFormats)
        if (entry.kind == kind)
            format = entry.format;
    std::tm tm{};
    // A time that cannot be converted shows as "-", the same as no time.
    if (!osprane::ToLocalTm(value, tm))
        return "-";
    char text[64];
    // strftime answers 0 when the text does not fit; the longest format gives 21 characters for a
    // four-digit year, well within the buffer.
    const size_t size = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, size);
}

// Handlers of other messages run inside this call, so a caller must expect its state to have
// changed on return. Time is measured on the steady clock, which setting the system time does not
// affect.
void CUtil::Delay(unsigned ms) {
    // At least one turn, then until more than ms have passed.
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(ms);
    for (;;) {
        const auto spent = std::chrono::steady_clock::now() - start;
        const auto left =
            spent < limit ? std::chrono::duration_cast<std::chrono::milliseconds>(limit - spent).count() : 0;
        // The remainder was rounded down to whole milliseconds, so one is added: of 10 ms with 3.4
        // spent, 6.6 becomes 6 and the pump is given 7, enough to pass the limit without an extra
        // turn.
        osprane::PumpMessages(static_cast<uint32_t>(left + 1));
        if (std::chrono::steady_clock::now() - start > limit)
            return;
    }
}

// Type 2 with number 7 gives "Video loss #7."; the longest text, with an eleven-character number,
// takes 30 characters of the 64.
std::string CUtil::GenerateEmergencyComment(int type, int number) {
    for (const auto& entry : kEmergencyComments) {
        if (entry.type == type) {
            char text[64];
            std::snprintf(text, sizeof text, entry.format, number);
            return text;
        }
    }
    return {};
}

std::unique_ptr<tagSetupForQuilla> CUtil::LoadToConfigData(std::string_view path) {
    return LoadRecord<tagSetupForQuilla>(path);
}

std::unique_ptr<tagSetupForQuillaComm> CUtil::LoadToCommConfigData(std::string_view path) {
    return LoadRecord<tagSetupForQuillaComm>(path);
}

// sizeof does not evaluate its operand, so a null record is not dereferenced here and reaches the
// check in WriteRecord.
int CUtil::CreateToConfigDataForQuilla(const tagSetupForQuilla* record, std::string_view path) {
    return WriteRecord(record, sizeof *record, path, 0644);
}

int CUtil::CreateToCommConfigDataForQuilla(const tagSetupForQuillaComm* record, std::string_view path) {
    return WriteRecord(record, sizeof *record, path, 0600);
}

int CUtil::GenerateDefaultConfig(tagSetupForQuilla* record) {
    if (!record)
        return 0;
    *record = tagSetupForQuilla{30, 0, 1, 1, 12};
    return 1;
}

int CUtil::GenerateDefaultConfig(tagSetup* record) {
    if (!record)
        return 0;
    *record = tagSetup{};
    return 1;
}

// The record is not cleared first, so a field added to the struct must be given its default here
// as well.
void CUtil::GenerateDefaultCommConfig(tagSetupForQuillaComm* record) {
    if (!record)
        return;
    using osprane::WriteField;
    record->nModemMailing = 0;
    WriteField(record->szProviderPhone, "");
    WriteField(record->szProviderUser, "");
    WriteField(record->szProviderPassword, "");
    record->nSmtpAuth = 0;
    WriteField(record->szMailServer, kDefaultMailServer);
    WriteField(record->szMailUser, osprane::DefaultMailUser());
    WriteField(record->szMailPassword, osprane::DefaultMailPassword());
    WriteField(record->szReportMail, kDefaultReportMail);
    WriteField(record->szAdminMail, kDefaultAdminMail);
}

// Activation comes first so that a running client is brought forward instead of a second one being
// started. The recorded module path is used directly, without a look in the program folder.
int CUtil::ExcuteCenter(std::string_view pidFile, std::string_view arguments) {
    if (Activate(ReadPidTitle(pidFile)))
        return 1;
    const std::string program = GetCenterExeModulePath();
    if (program.empty())
        return 0;
    return Start(ProgramFile(program), arguments);
}

int CUtil::ExcuteEmergency(std::string_view pidFile, std::string_view arguments) {
    if (Activate(ReadPidTitle(pidFile)))
        return 1;
    // Both names are needed: the first is looked for beside the running program, the second in the
    // installation folder.
    return Start(StationProgram("sirenta", "Sirenta.exe"), arguments);
}

int CUtil::ExcuteCorvina(std::string_view pidFile, std::string_view arguments) {
    if (Activate(ReadPidTitle(pidFile)))
        return 1;
    return Start(StationProgram("corvina", "corvina.exe"), arguments);
}

std::filesystem::path CUtil::GetProgramFolder() {
    {
        // The lock covers only the look at the override; the link below is read without it.
        std::lock_guard guard(g_programFolderLock);
        if (!g_programFolder.empty())
            return g_programFolder;
    }
    std::error_code ec;
    // On Linux this link names the running executable. When it cannot be read the answer is empty,
    // and StationProgram goes straight to the installation folder.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

void CUtil::SetProgramFolder(const std::filesystem::path& folder) {
    std::lock_guard guard(g_programFolderLock);
    g_programFolder = folder;
}

// After the swap the parameter holds the previous activator, which a caller can keep and install
// again later. Passing an empty one turns activation off.
CUtil::ProgramActivator CUtil::SetProgramActivator(ProgramActivator activator) {
    std::lock_guard guard(g_activatorLock);
    std::swap(g_activator, activator);
    return activator;
}
