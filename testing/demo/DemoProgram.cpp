/*
 * Follows one child process by its pid, from Started to the single report of its end.
 * EndedByItself polls and End requests; whichever sees the end sets m_pid to -1 and hands the exit
 * code to Report, which prints it and records a failure if it was not in order. With m_pid at -1
 * both of them, and the destructor, do nothing.
 */
#include "testing/demo/DemoProgram.h"

#include "platform/base/Process.h"
#include "testing/demo/DemoStation.h"

#include <csignal>
#include <cstring>
#include <optional>
#include <utility>

namespace demo {
namespace {

// Process.h gives a program that a signal ended the code 128 + the signal's number.
constexpr int kSignalCodeBase = 128;

} // namespace

void Say(std::FILE* out, const std::string& line) {
    if (!out)
        return;
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

std::string EndedWithCode(int code) {
    std::string text = "code " + std::to_string(code);
    // 143 is 128 + 15 and gives "code 143 (SIGTERM)"; a number without a signal name keeps the
    // bare code.
    if (code > kSignalCodeBase && code < kSignalCodeBase + NSIG)
        if (const char* name = ::sigabbrev_np(code - kSignalCodeBase))
            text += std::string(" (SIG") + name + ")";
    return text;
}

DemoProgram::~DemoProgram() {
    // A program still held here did not go through End, so it is killed at once and nothing is
    // reported.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    plat::WaitProcess(m_pid, kProgramEndMs);
}

void DemoProgram::Started(int pid, std::string name) {
    m_pid = pid;
    m_name = std::move(name);
}

bool DemoProgram::EndedByItself(std::FILE* out, DemoFailures& failures) {
    if (m_pid <= 0)
        return false;
    // A wait of 0 ms only looks; no value means the program still runs.
    const std::optional<int> code = plat::WaitProcess(m_pid, 0);
    if (!code)
        return false;
    m_pid = -1;
    Report(*code, true, false, out, failures);
    return true;
}

void DemoProgram::End(std::FILE* out, DemoFailures& failures) {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    std::optional<int> code = plat::WaitProcess(m_pid, kProgramEndMs);
    const bool killed = !code;
    if (killed) {
        ::kill(m_pid, SIGKILL);
        code = plat::WaitProcess(m_pid, kProgramEndMs);
    }
    m_pid = -1;
    // The code is -1 when even the killed program gave none in time.
    Report(code.value_or(-1), false, killed, out, failures);
}

// Code 143 is in order after End but a failure when the program ended by itself.
void DemoProgram::Report(int code, bool byItself, bool killed, std::FILE* out, DemoFailures& failures) {
    // Asked to end, a program may end on the signal itself; by itself only code 0 is in order.
    const bool inOrder = !killed && (code == 0 || (!byItself && code == kSignalCodeBase + SIGTERM));
    const std::string ended = "ended with " + EndedWithCode(code);
    if (inOrder) {
        Say(out, m_role + ": " + ended);
        return;
    }
    std::string context;
    if (killed)
        context =
            ", killed when it stayed " + std::to_string(kProgramEndMs / 1000) + " s after its end request";
    else if (byItself)
        context = " while the demo ran";
    else
        context = " on its end request";
    Say(out, m_role + ": " + ended + context + ": " + m_name + " failed");
    failures.push_back(m_name + " " + ended + context);
}

} // namespace demo
