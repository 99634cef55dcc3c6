// The PPP daemon that carries a dial-up link once the modem has connected. It is started with an
// argument vector (never a shell line) on the modem's device, reads the account from a private
// options file (so the password never shows in the process list) and writes its progress to a
// private log file, which is read here line by line to follow the link's set-up.
#pragma once

#include "platform/dialup/DialUpTypes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::dialup {

class PppDaemon {
public:
    // What one line of the daemon's log tells.
    struct LogEvent {
        enum Kind { kNone, kStarted, kAuthenticated, kConnected, kAuthFailed, kHungUp };
        Kind kind = kNone;
        std::string address; // kConnected: the far end's address
    };

    // The longest log line looked at, and how much log is read at most.
    static constexpr size_t kMaxLogLine = 512;
    static constexpr size_t kMaxLogBytes = 1024 * 1024;
    // How long the daemon has to end after it was told to; then it is killed.
    static constexpr uint32_t kStopMs = 3000;

    PppDaemon() = default;
    ~PppDaemon();
    PppDaemon(const PppDaemon&) = delete;
    PppDaemon& operator=(const PppDaemon&) = delete;

    // Writes the private files into folder and starts the daemon on device. kOk, or
    // kErrorInvalidParameter for a user or password that cannot be passed, or kErrorPppNotStarted.
    long Start(const std::filesystem::path& folder, const std::string& name, const std::string& device,
               uint32_t options, const std::string& user, const std::string& password);
    // Waits up to ms for the daemon to end, then reads what it logged meanwhile. Answers its exit
    // code once it has ended.
    std::optional<int> Poll(uint32_t ms, std::vector<LogEvent>& events);
    // Ends the daemon (a bounded wait, then a kill) and removes the private files.
    void Stop();
    int Pid() const { return m_pid; }
    bool IsRunning() const { return m_pid > 0 && !m_exit; }
    // Removes the options file (the daemon has read it once it logs).
    void ForgetSecrets();

    // The daemon's arguments after its name: device, speed, the fixed options, the options of the
    // entry's bits, the log file and the options file.
    static std::vector<std::string> Arguments(const std::string& device, uint32_t options,
                                              const std::string& logFile, const std::string& optionsFile);
    // A word for the options file: in double quotes with '\' and '"' escaped. Empty when the text
    // holds a line end, a zero byte or another control character, which could end the word.
    static std::optional<std::string> Quote(std::string_view text);
    static LogEvent ParseLogLine(std::string_view line);
    // The dial-up error of the daemon's exit code when it ended before the link was up.
    static long ErrorOfExit(int code);
    // The start time of a process (clock ticks after boot), to tell it from a later one with the
    // same number; 0 when it is not running.
    static uint64_t ProcessStartTime(int pid);

private:
    void ReadLog(std::vector<LogEvent>& events);

    int m_pid = -1;
    std::optional<int> m_exit;
    std::filesystem::path m_logFile;
    std::filesystem::path m_optionsFile;
    uint64_t m_logOffset = 0;
    std::string m_partial;
};

} // namespace plat::dialup
