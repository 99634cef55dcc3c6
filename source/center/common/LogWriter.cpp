/*
 * Appends encoded one-line records to a dated log file inside a month folder. Constructing a
 * writer chooses the root folder; SetLogRoot stores it, and CreateLogPath derives the names from
 * the current local time and makes the folders. The constructor keeps that outcome in
 * m_nPathCreated, which WriteLineAs checks before it opens anything. WriteLine, LogAction and
 * LogActionAs all end in WriteLineAs, which opens and closes the file for each line and uses
 * m_pFile as its busy mark. Text splitting, system and account names and the text codec sit beside
 * this path.
 */
#include "source/center/common/LogWriter.h"

#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "platform/base/Notice.h"
#include "platform/base/TimerService.h"
#include "platform/base/UiWaitCheck.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/HexCodec.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// The writer's fixed text: handed out beside the codec's results and otherwise unused.
constexpr std::string_view kFixedText = "Station log writer text.";
static_assert(kFixedText.size() == 24);

// Stands in m_strAccount until ReadAccountName succeeds.
constexpr std::string_view kDefaultAccount = "Domain\\Username";
// Where the logs go when the program folder cannot be written.
constexpr std::string_view kReadOnlyFallbackRoot = "C:\\temp";
// A line is followed by a short pause, as the log always has done.
constexpr uint32_t kLinePauseMs = 100;

// Month folders carry the English month name whatever the locale.
constexpr std::array<std::string_view, 12> kMonthNames{"January",   "February", "March",    "April",
                                                       "May",       "June",     "July",     "August",
                                                       "September", "October",  "November", "December"};

std::tm LocalNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(plat::Now());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Measures first, then prints into a text one byte longer, because snprintf also writes a
// terminating zero; the last resize drops it. An empty result and a formatting error both give an
// empty text. Arguments go through C varargs, so a std::string must be passed as c_str().
std::string Format(const char* format, auto... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0)
        return {};
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<size_t>(size));
    return text;
}

std::string TimeText(const std::tm& t) {
    return Format("%.2i:%.2i:%.2i", t.tm_hour, t.tm_min, t.tm_sec);
}

// Tests the mount's read-only flag, not the folder's permissions. When statvfs fails the answer is
// false, so the constructor stays with the program folder.
bool IsReadOnlyFolder(const std::string& folder) {
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

void WithTrailingSlash(std::string& path) {
    if (path.empty() || path.back() != '/')
        path += '/';
}

// How the running system is classified for GetOsName.
enum class OsPlatform { Win32s, Windows95, WindowsNT, Other };

struct OsRow {
    OsPlatform platform;
    bool (*applies)(unsigned major, unsigned minor);
    std::string_view text;
    int code;
};

// The first row that applies wins, so narrower rows must stand above wider ones: Windows95 with
// 4.10 stops at "Win98", while 4.0 falls through to "Win95".
constexpr std::array kOsRows{
    OsRow{OsPlatform::WindowsNT, [](unsigned major, unsigned) { return major > 4; }, "Win2000", 5},
    OsRow{OsPlatform::WindowsNT, [](unsigned major, unsigned) { return major == 4; }, "WinNT4", 4},
    OsRow{OsPlatform::Windows95,
          [](unsigned major, unsigned minor) { return major > 4 || (major == 4 && minor != 0); }, "Win98", 3},
    OsRow{OsPlatform::Windows95, [](unsigned, unsigned) { return true; }, "Win95", 2},
    OsRow{OsPlatform::Win32s, [](unsigned, unsigned) { return true; }, "Win32s", 1},
};
constexpr std::string_view kOsNotRecognized = "Not Recognized";

} // namespace

CLogWriter::CLogWriter() : m_strFixed(kFixedText), m_strAccount(kDefaultAccount) {
    std::string root = GetAppDirectory();
    if (IsReadOnlyFolder(root))
        root = LocalFilePath(kReadOnlyFallbackRoot).string();
    // The error code overload keeps a failure from throwing; the folder walk in CreateLogPath
    // tries each level again and reports what it cannot make.
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    WithTrailingSlash(root);
    m_nPathCreated = SetLogRoot(LocalFilePath(root + "Logs").string());
}

CLogWriter::~CLogWriter() = default;

// An empty path answers 0 and leaves the earlier root and file names in place. Otherwise the
// answer is that of CreateLogPath.
int CLogWriter::SetLogRoot(std::string_view path) {
    if (path.empty())
        return 0;
    m_strLogRoot = LocalFilePath(path).string();
    WithTrailingSlash(m_strLogRoot);
    return CreateLogPath();
}

int CLogWriter::CreateLogPath() {
    if (m_strLogRoot.empty()) {
        plat::Notify(plat::NoticeKind::Error,
                     "Error: CreateLogPath\nYou must have a directory name to Create the Log Path!");
        return 0;
    }
    // One clock reading serves all the names, so folder and file agree even when midnight passes
    // during the call. With tm_mday 5, tm_mon 2 and tm_year 124 the folder is "March2024.logs" and
    // the file "lg05032024.log"; tm_mon counts from 0, hence the added 1 in the file name only.
    const std::tm now = LocalNow();
    const std::string monthFolder =
        Format("%s%d.logs", std::string(kMonthNames[static_cast<size_t>(now.tm_mon) % 12]).c_str(),
               now.tm_year + 1900);
    m_strTime = TimeText(now);
    m_strFileName = Format("lg%.2i%.2i%i.log", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
    m_strMonthFolder = LocalFilePath(m_strLogRoot + monthFolder).string();
    WithTrailingSlash(m_strMonthFolder);
    m_strLogFile = LocalFilePath(m_strMonthFolder + m_strFileName).string();

    // Walk down from the top, creating what is missing.
    std::string running = m_strMonthFolder.front() == '/' ? "/" : "";
    size_t start = 0;
    while (start < m_strMonthFolder.size()) {
        size_t end = m_strMonthFolder.find('/', start);
        if (end == std::string::npos)
            end = m_strMonthFolder.size();
        // Doubled slashes give an empty part, which is skipped. "/a/b/" makes "/a/" and then
        // "/a/b/", since mkdir creates one level at a time.
        if (end > start) {
            running.append(m_strMonthFolder, start, end - start);
            running += '/';
            if (!CreateFolder(running))
                return 0;
        }
        start = end + 1;
    }
    return 1;
}

int CLogWriter::CreateFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return 1;
    // EEXIST counts as success because another writer may make the folder between the stat and
    // this call.
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST)
        return 1;
    // Saved at once, as the calls that build and show the notice may change errno.
    const int error = errno;
    plat::Notify(plat::NoticeKind::Error,
                 Format("Error: %u\n", static_cast<unsigned>(error)) + FormatSystemError(error));
    return 0;
}

// Replaces the contents of out with the pieces of text. An empty piece is kept only on request,
// and never after a final separator: "a,,b," gives "a", "", "b" with keepEmpty and "a", "b"
// without.
void CLogWriter::SplitText(std::string_view text, std::string_view separator, CStringList& out,
                           bool keepEmpty) {
    if (separator.empty())
        separator = ",";
    out.RemoveAll();
    size_t start = 0;
    for (size_t found = text.find(separator); found != std::string_view::npos;
         found = text.find(separator, start)) {
        if (found > start || keepEmpty)
            out.AddTail(std::string(text.substr(start, found - start)));
        start = found + separator.size();
    }
    if (start < text.size())
        out.AddTail(std::string(text.substr(start)));
}

void CLogWriter::WriteLine(std::string_view message, int32_t code) {
    WriteLineAs(m_strUser, message, code);
}

// The user goes through SetUserText first because WriteLine takes its name from m_strUser. The
// answer is 1 whether or not a line reached the file.
int CLogWriter::LogAction(std::string_view user, std::string_view message, int32_t code) {
    SetUserText(user);
    WriteLine(message, code);
    return 1;
}

// Hands the name straight to WriteLineAs, so m_strUser is not consulted.
void CLogWriter::LogActionAs(std::string_view user, std::string_view message, int32_t code) {
    WriteLineAs(user, message, code);
}

void CLogWriter::WriteLineAs(std::string_view user, std::string_view message, int32_t code) {
    // A line asked for while another is being written (from inside its writing) is dropped.
    if (m_pFile)
        return;
    if (!m_nPathCreated) {
        plat::Notify(plat::NoticeKind::Error,
                     "Error: Accessing Log Directory\n" +
                         Format("Logging Directory doesn't exist [%s]!", m_strLogRoot.c_str()));
        return;
    }
    m_pFile = std::fopen(m_strLogFile.c_str(), "ab");
    if (m_pFile) {
        // User "kim", code 3 and message "Start" at 09:05:07 give "kim~3~09:05:07~Start" before
        // encoding. The message stands last, so a "~" inside it does not shift the fields before
        // it.
        std::string line = std::string(user) + "~" + std::to_string(code) + "~" + GetTimeText() + "~";
        line += message;
        // The line end is added after encoding, so it stays a plain CR LF between records.
        const std::string encoded = EncodeText(line) + "\r\n";
        std::fwrite(encoded.data(), 1, encoded.size(), m_pFile);
        // Buffered bytes may reach the disk only at closing, so a full disk can first show here.
        if (std::fclose(m_pFile) != 0)
            plat::Notify(plat::NoticeKind::Error, "Error: Closing file\nProblem closing log file");
        // Cleared before the pause below, so that a handler run during the pause can log a line of
        // its own.
        m_pFile = nullptr;
    }
    // On the user-interface thread the pause keeps the loop turning, so windows stay live while
    // the log paces its lines; elsewhere it is a plain pause that runs no handlers.
    if (plat::ui_wait::IsUiThread())
        plat::DelayDispatching(kLinePauseMs);
    else
        plat::PlainSleep(kLinePauseMs);
}

std::string CLogWriter::GetTimeText() const {
    return TimeText(LocalNow());
}

int CLogWriter::GetOsName(std::string& text, int& code) {
    // This station does not run Windows, so no row of the table applies.
    const OsPlatform platform = OsPlatform::Other;
    const unsigned major = 0;
    const unsigned minor = 0;
    for (const OsRow& row : kOsRows) {
        if (row.platform == platform && row.applies(major, minor)) {
            text = row.text;
            code = row.code;
            return 1;
        }
    }
    // Reached when no row matched. For WindowsNT the caller's text and code would stay untouched;
    // with Other they become "Not Recognized" and -1. The answer is 1 either way.
    if (platform != OsPlatform::WindowsNT) {
        text = kOsNotRecognized;
        code = -1;
    }
    return 1;
}

int CLogWriter::ReadAccountName() {
    // Holds the strings that entry points to, so it must live until pw_name has been copied below.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error != 0 || !found) {
        // getpwuid_r returns 0 with a null result when the user has no entry, so ENOENT stands in
        // for the missing error number.
        const int number = error != 0 ? error : ENOENT;
        WriteLine(Format("Error(%u): LookupAccountSid: %s", static_cast<unsigned>(number),
                         FormatSystemError(static_cast<uint32_t>(number)).c_str()),
                  0);
        return 0;
    }
    char host[256] = {};
    // The last byte is held back and stays zero, which keeps a cut-off host name terminated.
    if (::gethostname(host, sizeof host - 1) != 0) {
        const int number = errno;
        WriteLine(Format("Error(%u): GetTokenInformation: %s", static_cast<unsigned>(number),
                         FormatSystemError(static_cast<uint32_t>(number)).c_str()),
                  0);
        return 0;
    }
    // Set only after both lookups succeed, so a failure leaves the former account name. Host
    // "desk1" and user "kim" give "desk1\kim".
    m_strAccount = std::string(host) + "\\" + found->pw_name;
    return 1;
}

std::string CLogWriter::FormatSystemError(uint32_t error) {
    char buffer[256] = {};
    // This strerror_r returns a pointer that need not be buffer, so its result is used rather than
    // the array.
    return strerror_r(static_cast<int>(error), buffer, sizeof buffer);
}

std::string CLogWriter::EncodeText(std::string_view text) const {
    std::string hex;
    CHexCodec::Encode(text, hex);
    return hex;
}

std::string CLogWriter::DecodeText(std::string_view hex) const {
    std::string text;
    CHexCodec::Decode(hex, text);
    // Cuts the decoded text at its first zero byte, so whatever follows one does not come back.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Gives the same result as the one-argument form and also overwrites fixedText with the fixed
// text, whatever the input.
std::string CLogWriter::EncodeText(std::string_view text, std::string& fixedText) const {
    fixedText = m_strFixed;
    return EncodeText(text);
}

std::string CLogWriter::DecodeText(std::string_view hex, std::string& fixedText) const {
    fixedText = m_strFixed;
    return DecodeText(hex);
}
