/*
 * Speaks AT commands over a serial line, to find out whether a modem answers and to place a call.
 * Each conversation drops stale input, writes one command and then reads lines against a single
 * deadline, so echoes and progress lines cannot lengthen the wait. A dial checks the number before
 * anything is written, then classifies each received line through the result word table until one
 * of them settles the outcome.
 */
#include "platform/dialup/Modem.h"

#include "platform/dialup/DialUpTypes.h"

#include <array>
#include <chrono>

namespace plat::dialup {
namespace {

struct ResultWord {
    std::string_view word;
    long error;
};

// Longer words first where one begins another.
constexpr std::array kResultWords{
    ResultWord{"CONNECT", kOk},
    ResultWord{"BUSY", kErrorLineBusy},
    ResultWord{"NO CARRIER", kErrorNoCarrier},
    ResultWord{"NO DIALTONE", kErrorNoDialTone},
    ResultWord{"NO DIAL TONE", kErrorNoDialTone},
    ResultWord{"NO ANSWER", kErrorNoAnswer},
    ResultWord{"DELAYED", kErrorLineBusy},
    ResultWord{"BLACKLISTED", kErrorLineBusy},
    ResultWord{"ERROR", kErrorHardwareFailure},
};

int MsLeft(std::chrono::steady_clock::time_point deadline) {
    // Clamped at zero because callers cast the result to an unsigned time-out, where a negative
    // value would turn into a very long wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

long Modem::ResultOf(std::string_view line) {
    for (const ResultWord& entry : kResultWords) {
        // substr stops at the end of the line, so a line shorter than the word simply fails to
        // match. "CONNECT 9600" yields kOk, while "CONNECTED" matches no entry and ends as -1.
        if (line.substr(0, entry.word.size()) != entry.word)
            continue;
        // "CONNECT" stands alone or is followed by the speed.
        if (line.size() == entry.word.size() || line[entry.word.size()] == ' ')
            return entry.error;
    }
    return -1;
}

bool Modem::IsDialString(std::string_view number) {
    if (number.empty() || number.size() > 64)
        return false;
    for (const char c : number) {
        const bool digit = c >= '0' && c <= '9';
        const bool modifier = std::string_view(" -()+*#,WwPpTt!@").find(c) != std::string_view::npos;
        if (!digit && !modifier)
            return false;
    }
    return true;
}

bool Modem::Probe(SerialLine& line) {
    line.Discard();
    if (!line.Write("AT\r"))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeMs);
    std::string answer;
    while (line.ReadLine(answer, static_cast<uint32_t>(MsLeft(deadline)))) {
        if (answer == "OK")
            return true;
        if (answer == "ERROR")
            return false;
    }
    return false;
}

long Modem::Dial(SerialLine& line, std::string_view number, const std::atomic<bool>* stop) {
    if (!IsDialString(number))
        return kErrorInvalidParameter;
    line.Discard();
    if (!line.Write("ATDT" + std::string(number) + "\r"))
        return kErrorHardwareFailure;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDialAnswerMs);
    std::string answer;
    while (line.ReadLine(answer, static_cast<uint32_t>(MsLeft(deadline)), stop)) {
        const long result = ResultOf(answer);
        // The modem's echo of the command gives -1 and the wait goes on with the time that is
        // left.
        if (result >= 0)
            return result;
    }
    // ReadLine answers false alike for a time-out, a failed line and a raised flag, so the flag is
    // read again to tell a cancelled dial from the others.
    return stop && stop->load() ? kErrorUserDisconnection : kErrorHardwareFailure;
}

} // namespace plat::dialup
