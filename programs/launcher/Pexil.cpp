/*
 * Turns a command file into one command on the client's port and the outcome into an exit code.
 * ReadOptions fills the options first. Run then catches what RunSteps throws; RunSteps loads the
 * file and passes its command to SendWithClientStart. That tries the port once, starts the client
 * only if the command could not be sent, and tries again a limited number of times. Each failing
 * step reports its own error where it is found, so callers only pass the exit code on.
 */
#include "programs/launcher/Pexil.h"

#include "platform/base/DriveMap.h"
#include "platform/base/Notice.h"
#include "programs/common/commandport/CommandPortSetting.h"
#include "programs/launcher/ClientStarter.h"
#include "programs/launcher/CommandFile.h"
#include "programs/launcher/ExitCodes.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

namespace pexil {

namespace {

struct StatusExit {
    CommandFile::Status status;
    int exitCode;
};
// Several statuses share a code: a file that cannot be opened or read gives 3, and a line or a
// command that is too long gives 5. The message from Describe is made from the status itself, not
// from the code.
constexpr StatusExit kStatusExits[] = {
    {CommandFile::Status::Ok, kExitOk},
    {CommandFile::Status::CannotOpen, kExitNoCommandFile},
    {CommandFile::Status::CannotRead, kExitNoCommandFile},
    {CommandFile::Status::HoldsNul, kExitBadLine},
    {CommandFile::Status::LineTooLong, kExitCommandTooLong},
    {CommandFile::Status::LineTooShort, kExitLineTooShort},
    {CommandFile::Status::CommandTooLong, kExitCommandTooLong},
};

int ExitCodeOf(CommandFile::Status status) {
    for (const StatusExit& entry : kStatusExits)
        if (entry.status == status)
            return entry.exitCode;
    // A status with no entry in the table still ends as a failure, never as kExitOk.
    return kExitNoCommandFile;
}

void ReportError(const std::string& text) {
    plat::Notify(plat::NoticeKind::Error, "pexil: " + text);
}

// A port number in decimal, 1 to 65535, and nothing else.
std::optional<uint16_t> ParsePort(std::string_view text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and takes no sign, and stop must reach the end, so "80x" is
    // refused. "70000" fits an unsigned and falls to the range check; a number too big for an
    // unsigned falls to error.
    if (text.empty() || error != std::errc() || stop != end || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::string SecondsText(uint32_t ms) {
    char text[32];
    // Dividing by 1000.0 keeps the fraction: 1500 gives "1.5 s".
    std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
    return text;
}

} // namespace

int Pexil::ReadOptions(const std::vector<std::string>& args, PexilOptions& options) {
    options = PexilOptions{};
    // An empty argument is refused like a second one, so it is neither used as a path nor replaced
    // by the default file.
    if (args.size() > 1 || (args.size() == 1 && args[0].empty())) {
        ReportError("usage: pexil [command file]");
        return kExitStartupFailed;
    }
    options.commandFile =
        args.empty() ? plat::ToLocalPath(CommandFile::kDefaultPath) : std::filesystem::path(args[0]);
    // The client of this station listens on the station's command port.
    options.port = cmdport::StationCommandPort();
    // A variable that is set but empty is not the same as one that is unset: ParsePort refuses the
    // empty text and the run ends here.
    if (const char* port = std::getenv(kTestPortVariable); port != nullptr) {
        const std::optional<uint16_t> number = ParsePort(port);
        if (!number) {
            ReportError(std::string(kTestPortVariable) + " is not a port number: " + port);
            return kExitStartupFailed;
        }
        options.port = *number;
    }
    options.clientProgram = ClientStarter::FindClientProgram();
    return kExitOk;
}

Pexil::Pexil(PexilOptions options, SleepFunction sleep)
    : m_options(std::move(options)), m_sleep(std::move(sleep)) {}

int Pexil::Run() {
    // Nothing may escape as a crash: a failed allocation is a failure like any other.
    try {
        return RunSteps();
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so its handler must come first, or running out of
        // memory would end as kExitStartupFailed.
        ReportError("out of memory");
        return kExitOutOfMemory;
    } catch (const std::exception& e) {
        ReportError(std::string("failed: ") + e.what());
        return kExitStartupFailed;
    }
}

int Pexil::RunSteps() {
    std::string command;
    const CommandFile::Status status = CommandFile::Load(m_options.commandFile, command);
    // A bad file ends the run before any connection is made, so it neither reaches the port nor
    // starts the client.
    if (status != CommandFile::Status::Ok) {
        ReportError(CommandFile::Describe(status, m_options.commandFile));
        return ExitCodeOf(status);
    }
    return SendWithClientStart(command);
}

int Pexil::SendWithClientStart(const std::string& command) {
    const CommandPort port(m_options.port, m_options.answerWaitMs);
    // A client that answers refuses the command: its words are shown, and the run has failed. What
    // takes the text and never closes is not the client: the run has failed too, and says so
    // (starting the client would not free the port).
    std::string answer;
    // Gives the exit code when the outcome settles the run, and nothing for NotSent, the one
    // outcome worth another try. It reads answer by reference, which SendCommandText has filled by
    // the time the body runs.
    const auto taken = [&](CommandPort::Outcome outcome) -> std::optional<int> {
        switch (outcome) {
        case CommandPort::Outcome::Taken:
            return kExitOk;
        case CommandPort::Outcome::Refused:
            ReportError(answer);
            return kExitRefused;
        case CommandPort::Outcome::Unconfirmed:
            ReportError("the command was sent on port " + std::to_string(port.Port()) +
                        ", but nothing there answered or closed the connection within " +
                        SecondsText(m_options.answerWaitMs) +
                        ", as the client does once it has a command: the client may not have it");
            return kExitUnconfirmed;
        case CommandPort::Outcome::NotSent:
            break;
        }
        return std::nullopt;
    };
    if (const std::optional<int> code = taken(port.SendCommandText(command, answer)))
        return *code;

    // The client is started at most once per run. m_startedClient keeps its value even if all
    // later tries fail.
    m_startedClient = ClientStarter::Start(m_options.clientProgram);
    if (!m_startedClient) {
        ReportError("the client does not answer on port " + std::to_string(port.Port()) +
                    " and cannot be started from " + m_options.clientProgram.string());
        return kExitClientNotStarted;
    }
    Sleep(kClientStartWaitMs);
    // With the waits as set, 11 tries have 10 pauses of 1 s between them, after the first 3 s: 13
    // s of waiting, plus the time the tries take. Refused and Unconfirmed leave the loop at once,
    // so a command that went out whole is not sent twice.
    for (int attempt = 0; attempt < kTriesAfterStart; ++attempt) {
        if (attempt > 0)
            Sleep(kRetryWaitMs);
        if (const std::optional<int> code = taken(port.SendCommandText(command, answer)))
            return *code;
    }
    ReportError("the client was started but did not take the command on port " + std::to_string(port.Port()));
    return kExitNotSent;
}

void Pexil::Sleep(uint32_t ms) const {
    if (m_sleep)
        m_sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace pexil
