// The AT dialogue with a modem on a serial line: the probe that tells a modem from an empty port,
// and the dial with the modem's result words turned into dial-up errors.
#pragma once

#include "platform/dialup/SerialLine.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::dialup {

class Modem {
public:
    static constexpr uint32_t kProbeMs = 1000;
    // How long a modem may take to report the outcome of a dial (it gives up by itself sooner).
    static constexpr uint32_t kDialAnswerMs = 90000;

    // Sends "AT" and waits for "OK": whether a modem answers on the line.
    static bool Probe(SerialLine& line);
    // Dials the number ("ATDT"): kOk when the modem reports CONNECT, else the dial-up error of its
    // answer (kErrorHardwareFailure when it gives none in time, kErrorUserDisconnection when the stop
    // flag ended the wait).
    static long Dial(SerialLine& line, std::string_view number, const std::atomic<bool>* stop);
    // Whether a telephone number holds only what a dial string may: digits and the dial modifiers
    // (blanks, "-", "(", ")", "+", "*", "#", ",", "W", "P", "T", "!", "@"). Anything else could
    // become a command to the modem.
    static bool IsDialString(std::string_view number);
    // The dial-up error of one line the modem sent after a dial; kOk for CONNECT, -1 for a line
    // that is no result word (an echo or a progress line).
    static long ResultOf(std::string_view line);
};

} // namespace plat::dialup
