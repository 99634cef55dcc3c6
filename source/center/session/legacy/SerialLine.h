// One serial port driven by a watch thread that reports the line's events and every character it
// receives to an owner as posted messages. The port is named as the old ports were ("COM<n>")
// and found through the station's port map. Line events that a pseudo terminal cannot show
// (clear-to-send, ring, break, line errors) come in through InjectLineEvent, which a test drives.
#pragma once

#include "platform/base/Thread.h"

#include <termios.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CSerialLine {
public:
    // Messages to the owner: wparam 0 (the character for kMsgChar), lparam the port number.
    static constexpr uint32_t kMsgBreak = 1025;
    static constexpr uint32_t kMsgClearToSend = 1026;
    static constexpr uint32_t kMsgLineError = 1028;
    static constexpr uint32_t kMsgRing = 1029;
    static constexpr uint32_t kMsgChar = 1031;
    static constexpr uint32_t kMsgEventChar = 1032;

    // The line events that may be watched.
    static constexpr uint32_t kEvRxChar = 0x0001;
    static constexpr uint32_t kEvRxFlag = 0x0002;
    static constexpr uint32_t kEvCts = 0x0008;
    static constexpr uint32_t kEvBreak = 0x0040;
    static constexpr uint32_t kEvErr = 0x0080;
    static constexpr uint32_t kEvRing = 0x0100;

    CSerialLine();
    // Ends the watch thread and waits for it.
    ~CSerialLine();
    CSerialLine(const CSerialLine&) = delete;
    CSerialLine& operator=(const CSerialLine&) = delete;

    // Opens COM<port> for the owner (a message target's handle). True when the port opened, even
    // when a later set-up step failed (that step's error is shown); false when it cannot be opened.
    bool Open(uint32_t owner, int port, int baud = 19200, char parity = 'N', int dataBits = 8,
              int stopBits = 1,
              uint32_t eventMask = kEvRxChar | kEvCts | kEvBreak | kEvErr | kEvRing | kEvRxFlag,
              size_t writeBufferSize = 512);
    bool StartWatch();
    bool ResumeWatch();
    bool PauseWatch();
    // Hands a text to the watch thread to write. False when the text does not fit the write buffer
    // (it would have run past it) or the port is not open.
    bool QueueWrite(std::string_view text);

    termios GetLineSettings() const;
    uint32_t GetEventMask() const { return m_dwEventMask; }
    size_t GetWriteBufferSize() const { return m_nWriteBufferSize; }
    bool IsWatching() const { return m_bThreadAlive.load(); }

    // A line event the device itself cannot report (tests, and lines that tell them apart).
    void InjectLineEvent(uint32_t events);

    // The error box text of a failed step.
    static std::string ErrorText(std::string_view step, std::string_view systemText, int port);

private:
    void WatchThread();
    void StopWatch();
    void Wake();
    void ReadChars();
    int WriteBuffer();
    void ShowError(std::string_view step, int error);
    void Post(uint32_t message, uintptr_t wParam);

    plat::Thread m_thread;
    std::atomic<bool> m_bThreadAlive{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bWritePending{false};
    std::atomic<uint32_t> m_injected{0};
    int m_wakeFd = -1;
    int m_fd = -1;
    mutable std::mutex m_lock; // around every port operation
    uint32_t m_owner = 0;
    int m_nPort = 0;
    std::vector<char> m_writeBuffer;
    uint32_t m_dwEventMask = 0;
    size_t m_nWriteBufferSize = 0;
    termios m_settings{};
};
