// One serial line to a modem: opened raw (8 data bits, no parity, one stop bit) with the modem
// control lines in use, read line by line with time-outs, and hung up by dropping DTR.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::dialup {

class SerialLine {
public:
    // The longest line kept; a modem that sends more without a line end has its bytes cut there.
    static constexpr size_t kMaxLine = 256;

    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens and sets up the device: false when it cannot be opened or is not a terminal.
    bool Open(const std::string& device);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();
    // Writes every byte within timeoutMs; false otherwise.
    bool Write(std::string_view text, uint32_t timeoutMs = 2000);
    // The next non-empty line without its line end. False when none came within timeoutMs, the line
    // failed, or the stop flag (looked at every 50 ms) was raised.
    bool ReadLine(std::string& line, uint32_t timeoutMs, const std::atomic<bool>* stop = nullptr);
    // Everything that waits, read or not yet taken as a line, waiting up to timeoutMs for the
    // first byte; empty when nothing came.
    std::string ReadAvailable(uint32_t timeoutMs);
    // The line's descriptor (-1 when closed), for a program that speaks over it.
    int Fd() const { return m_fd; }
    // Forgets what was read and not yet taken.
    void Discard();
    // Drops DTR for a moment, which makes a modem hang up; keeps the line open.
    void DropDtr();

private:
    bool TakeLine(std::string& line);

    int m_fd = -1;
    std::string m_pending;
};

} // namespace plat::dialup
