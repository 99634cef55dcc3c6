/*
 * Runs the PPP daemon as a child process and follows it through its log. Start writes the private
 * files and launches the process; Poll is then called repeatedly to wait for the exit and collect
 * log events, and Stop ends the process and removes the files. The process number, the stored exit
 * code and the log position are shared by these calls, and the exit code decides whether the
 * process may still be waited for or signalled. The remaining functions are stateless translations
 * between dial-up values and the daemon's options, log texts and exit codes.
 */
#include "platform/dialup/PppDaemon.h"

#include "platform/base/FileWrite.h"
#include "platform/base/Process.h"
#include "platform/dialup/DialUpSettings.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace plat::dialup {
namespace {

constexpr const char* kSpeed = "115200";

// What the daemon is always told: stay a child of ours, use the modem's control lines and its
// hardware flow control, take the address the far end gives.
constexpr std::array<const char*, 4> kFixedOptions{"nodetach", "modem", "crtscts", "noipdefault"};

// Ties one option bit to up to three daemon words, with null in the unused places. Because whenSet
// can be false, a missing bit can add words too: without kOptionSoftwareCompression the daemon is
// told nobsdcomp and nodeflate.
struct OptionWords {
    uint32_t bit;
    bool whenSet; // the words apply when the bit is set (true) or clear (false)
    std::array<const char*, 3> words;
};

// The entry's option bits as the daemon's options.
constexpr std::array kOptionTable{
    OptionWords{kOptionIpHeaderCompression, false, {"novj", nullptr, nullptr}},
    OptionWords{kOptionRemoteDefaultGateway, true, {"defaultroute", nullptr, nullptr}},
    OptionWords{kOptionSoftwareCompression, false, {"nobsdcomp", "nodeflate", nullptr}},
    OptionWords{kOptionRequireEncryptedPassword, true, {"refuse-pap", nullptr, nullptr}},
    OptionWords{kOptionRequireMsEncryptedPassword, true, {"refuse-pap", "refuse-chap", "refuse-eap"}},
};

// A piece of text looked for anywhere in a log line, so whatever the daemon puts before or after
// it does not matter.
struct LogText {
    std::string_view text;
    PppDaemon::LogEvent::Kind kind;
};

constexpr std::array kLogTexts{
    LogText{"Connect: ", PppDaemon::LogEvent::kStarted},
    LogText{"authentication succeeded", PppDaemon::LogEvent::kAuthenticated},
    LogText{"authentication failed", PppDaemon::LogEvent::kAuthFailed},
    LogText{"remote IP address ", PppDaemon::LogEvent::kConnected},
    LogText{"Modem hangup", PppDaemon::LogEvent::kHungUp},
};

struct ExitError {
    int code;
    long error;
};

// The daemon's documented exit codes, as dial-up errors.
constexpr std::array kExitErrors{
    ExitError{6, kErrorPortNotAvailable},       // the port could not be locked
    ExitError{7, kErrorPortNotAvailable},       // the port could not be opened
    ExitError{10, kErrorPppTimeout},            // the link negotiation failed
    ExitError{11, kErrorAuthenticationFailure}, // the far end failed to authenticate itself
    ExitError{15, kErrorPppTimeout},            // the far end stopped answering
    ExitError{16, kErrorRemoteDisconnection},   // the modem hung up
    ExitError{19, kErrorAuthenticationFailure}, // we failed to authenticate ourselves
};

} // namespace

// A daemon still running ends with its owner, so destruction can block for the bounded waits of
// Stop.
PppDaemon::~PppDaemon() {
    Stop();
}

std::optional<std::string> PppDaemon::Quote(std::string_view text) {
    std::string word = "\"";
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
        // The backslash must be escaped as well as the quote, else a text ending in a backslash
        // would escape the closing quote and leave the word open.
        if (c == '\\' || c == '"')
            word += '\\';
        word += c;
    }
    return word + "\"";
}

std::vector<std::string> PppDaemon::Arguments(const std::string& device, uint32_t options,
                                              const std::string& logFile, const std::string& optionsFile) {
    std::vector<std::string> args{device, kSpeed};
    for (const char* word : kFixedOptions)
        args.emplace_back(word);
    for (const OptionWords& entry : kOptionTable) {
        // Skips the entry when the state of the bit differs from the one that calls for its words.
        if (((options & entry.bit) != 0) != entry.whenSet)
            continue;
        // Words already present are left out: both password options ask for refuse-pap, and with
        // both bits set it is still passed once.
        for (const char* word : entry.words)
            if (word && std::find(args.begin(), args.end(), word) == args.end())
                args.emplace_back(word);
    }
    args.insert(args.end(), {"logfile", logFile, "file", optionsFile});
    return args;
}

// The first table entry found in the line decides, so table order matters if a line holds several
// of the texts. A line with none of them gives kNone.
PppDaemon::LogEvent PppDaemon::ParseLogLine(std::string_view line) {
    LogEvent event;
    for (const LogText& entry : kLogTexts) {
        const size_t at = line.find(entry.text);
        if (at == std::string_view::npos)
            continue;
        event.kind = entry.kind;
        if (entry.kind == LogEvent::kConnected) {
            std::string_view rest = line.substr(at + entry.text.size());
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            // When the address runs to the end of the line this is npos, and substr then takes the
            // whole rest.
            const size_t end = rest.find_first_not_of("0123456789.");
            event.address = std::string(rest.substr(0, end));
        }
        return event;
    }
    return event;
}

// Codes outside the table, 0 among them, count as a daemon that did not start properly.
long PppDaemon::ErrorOfExit(int code) {
    for (const ExitError& entry : kExitErrors)
        if (entry.code == code)
            return entry.error;
    return kErrorPppNotStarted;
}

uint64_t PppDaemon::ProcessStartTime(int pid) {
    if (pid <= 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text))
        return 0;
    // The command name (in parentheses) may hold blanks: count the fields after its end.
    const size_t close = text.rfind(')');
    // The search runs from the right because the command name may contain closing parentheses of
    // its own.
    if (close == std::string::npos)
        return 0;
    // Two characters after the parenthesis stands field 3, the process state. The loop steps over
    // 19 blanks to reach field 22, the start time.
    size_t pos = close + 2;
    for (int field = 3; field < 22 && pos < text.size(); ++field) {
        pos = text.find(' ', pos);
        if (pos == std::string::npos)
            return 0;
        ++pos;
    }
    return std::strtoull(text.c_str() + pos, nullptr, 10);
}

long PppDaemon::Start(const std::filesystem::path& folder, const std::string& name, const std::string& device,
                      uint32_t options, const std::string& user, const std::string& password) {
    // An earlier daemon and its files go first, even when the new arguments are then refused.
    Stop();
    const std::optional<std::string> quotedUser = Quote(user);
    const std::optional<std::string> quotedPassword = Quote(password);
    if (!quotedUser || !quotedPassword)
        return kErrorInvalidParameter;
    if (folder.empty())
        return kErrorPppNotStarted;
    m_logFile = folder / (name + ".log");
    m_optionsFile = folder / (name + ".options");
    std::string secrets = "user " + *quotedUser + "\npassword " + *quotedPassword + "\n";
    const bool written =
        ReplaceFileContents(m_logFile, "", 0600) && ReplaceFileContents(m_optionsFile, secrets, 0600);
    std::fill(secrets.begin(), secrets.end(), '\0');
    // One of the two files may exist by now; Stop removes it and clears the paths. No process is
    // running at this point, so nothing is signalled.
    if (!written) {
        Stop();
        return kErrorPppNotStarted;
    }
    // Reading restarts at the top of the fresh log. The old exit code must go too, or Poll would
    // report it at once and never wait for the new process.
    m_logOffset = 0;
    m_partial.clear();
    m_exit.reset();
    m_pid = LaunchProcess(PppdPath(), Arguments(device, options, m_logFile.string(), m_optionsFile.string()));
    if (m_pid <= 0) {
        Stop();
        return kErrorPppNotStarted;
    }
    return kOk;
}

// Continues where the last call ended, opening the file again each time. A line whose end has not
// been written yet stays in m_partial until a later call completes it.
void PppDaemon::ReadLog(std::vector<LogEvent>& events) {
    if (m_logFile.empty() || m_logOffset >= kMaxLogBytes)
        return;
    std::ifstream in(m_logFile, std::ios::binary);
    if (!in)
        return;
    in.seekg(static_cast<std::streamoff>(m_logOffset));
    char buffer[4096];
    while (in && m_logOffset < kMaxLogBytes) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        m_logOffset += static_cast<uint64_t>(got);
        m_partial.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = m_partial.find('\n')) != std::string::npos) {
            // Only the first kMaxLogLine bytes of a long line are examined, though the whole line
            // is removed from the buffer.
            const LogEvent event =
                ParseLogLine(std::string_view(m_partial).substr(0, std::min(end, kMaxLogLine)));
            if (event.kind != LogEvent::kNone)
                events.push_back(event);
            m_partial.erase(0, end + 1);
        }
        // Bounds the memory an endless line can take: 4096 bytes without a line end shrink to the
        // last 512.
        if (m_partial.size() > kMaxLogLine)
            m_partial.erase(0, m_partial.size() - kMaxLogLine);
    }
}

std::optional<int> PppDaemon::Poll(uint32_t ms, std::vector<LogEvent>& events) {
    // Once the exit code is known the process is not waited for again, since its status can be
    // collected only once.
    if (m_pid > 0 && !m_exit)
        m_exit = WaitProcess(m_pid, ms);
    // Read after the wait, so what the daemon logged just before it ended still reaches the caller
    // together with the exit code.
    ReadLog(events);
    return m_exit;
}

// Can be called more than once: the path is kept, and removing a file that is already gone raises
// nothing because the error code is ignored.
void PppDaemon::ForgetSecrets() {
    if (m_optionsFile.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(m_optionsFile, ec);
}

void PppDaemon::Stop() {
    // A process whose exit has been collected must not be signalled, as the system may have given
    // its number to another one.
    if (m_pid > 0 && !m_exit) {
        ::kill(m_pid, SIGTERM);
        m_exit = WaitProcess(m_pid, kStopMs);
        // The forced kill gets a wait of its own, so that the ended child is collected and does
        // not linger as a zombie.
        if (!m_exit) {
            ::kill(m_pid, SIGKILL);
            m_exit = WaitProcess(m_pid, kStopMs);
        }
    }
    ForgetSecrets();
    std::error_code ec;
    if (!m_logFile.empty())
        std::filesystem::remove(m_logFile, ec);
    // With the number and paths reset, another call, such as the destructor's, finds nothing to
    // do. m_exit is kept, so Poll still reports the last exit code until the next Start.
    m_pid = -1;
    m_logFile.clear();
    m_optionsFile.clear();
}

} // namespace plat::dialup
