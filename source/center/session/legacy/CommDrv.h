// The line driver of the modem command link: the serial line (termios), AT dialling, waiting for
// the words of the modem and the site, and ZMODEM file transfers through lrzsz's rz and sz, which
// run with the line as their standard input and output. One object serves one line.
#pragma once

#include "platform/dialup/SerialLine.h"
#include "source/center/session/legacy/LegacyLinkHost.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CCommDrv {
public:
    static constexpr int kModeClosed = -1;
    static constexpr int kModeTone = 0;
    static constexpr int kModePulse = 1;
    static constexpr int kModeDirect = 2;
    // The driver's tick: 18 to the second.
    static constexpr uint32_t kTickMs = 55;
    static constexpr size_t kPendingBytes = 1024;
    static constexpr int kMaxTransferErrors = 10;
    // A transfer that has not ended after this long is ended.
    static constexpr uint32_t kTransferLimitMs = 30 * 60 * 1000;
    // How often a running transfer is looked at.
    static constexpr uint32_t kTransferStepMs = 50;
    // After a transfer the line must be quiet this long (at most this many times) before the
    // commands kept meanwhile go out.
    static constexpr uint32_t kTailQuietMs = 300;
    static constexpr int kTailRounds = 10;

    // What a receive asks of its owner while it runs.
    struct Callbacks {
        std::function<bool()> textCheck; // false aborts the receive
        std::function<void()> error;     // too many errors or the line was lost
        std::function<void()> cancelled; // a hang-up cancelled the receive
    };

    CCommDrv();
    ~CCommDrv();
    CCommDrv(const CCommDrv&) = delete;
    CCommDrv& operator=(const CCommDrv&) = delete;

    void SetHost(CLegacyLinkHost* host) { m_pHost = host; }
    void SetCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // The programs that speak ZMODEM ("rz" and "sz" on the path unless set).
    void SetTransferPrograms(std::string rz, std::string sz);

    // Opens COM<comNumber> through the station's port map. False, with the line closed, when it
    // cannot.
    bool OpenPort(int dialMode, int comNumber, int irq = 0, int rate = 19200);
    void ClosePort();
    bool IsOpen() const { return m_line.IsOpen(); }
    int GetDialMode() const { return m_nDialMode; }

    // Dials: 0 connected; 1 NO DIALTONE, 2 BUSY, 3 NO CARRIER, 4 ERROR; -1 on a time-out (hung up),
    // in direct mode (marked connected without dialling), for a closed port, and for a number that
    // holds anything but dial characters (nothing is sent then).
    int Dial(const std::string& number, uint32_t ticks);
    // Writes text (when not empty), then reads until one of the words appears: its index in the
    // list (earlier words win), or -1 after ticks. What was read is kept (LastText).
    int WaitForWords(const std::string& text, const std::vector<std::string>& words, uint32_t ticks);
    const std::string& LastText() const { return m_strLast; }
    // Takes more of the current line after a word (up to a line end or silence), at most limit.
    std::string ReadRestOfLine(size_t limit);
    // Everything waiting on the line, waiting up to ms for the first byte.
    std::string ReadAvailable(uint32_t ms);

    // Writes a text; false when the port is closed or a transfer runs.
    bool SendString(const std::string& text);
    // Keeps a text to be written once the running transfer has ended; false when it does not fit.
    bool AppendPending(const std::string& text);
    const std::string& GetPending() const { return m_strPending; }

    bool IsConnected() const { return m_bConnected.load(); }
    void SetConnected(bool connected) { m_bConnected = connected; }
    // Hangs the modem up (drops DTR) and clears the connected flag.
    void Disconnect();
    bool IsDialling() const { return m_bDialling.load(); }

    // ZMODEM: receives the site's file (or files) into target: a folder takes each under its own
    // name, any other path takes the one file. True when the transfer ended well.
    bool ReceiveFile(const std::filesystem::path& target, bool option = true);
    bool SendFile(const std::filesystem::path& source);
    // Ends a running transfer (a hang-up); the receive deletes what it had.
    void CancelTransfer();
    bool IsReceiving() const { return m_bReceiving.load(); }
    bool IsSending() const { return m_bSending.load(); }
    int64_t GetReceivedSize() const { return m_nReceived.load(); }

private:
    enum class Outcome { kDone, kFailed, kCancelled };
    Outcome RunTransfer(const std::string& program, const std::vector<std::string>& args,
                        const std::filesystem::path& folder, std::atomic<bool>& running, bool receive);
    void FlushPending();
    CLegacyLinkHost& Host() { return m_pHost ? *m_pHost : m_noHost; }

    std::atomic<int> m_nDialMode{kModeClosed};
    plat::dialup::SerialLine m_line;
    std::string m_strPending;
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bDialling{false};
    std::atomic<bool> m_bReceiving{false};
    std::atomic<bool> m_bSending{false};
    std::atomic<bool> m_bCancel{false};
    std::atomic<int64_t> m_nReceived{0};
    std::string m_strLast;
    std::string m_rz = "rz";
    std::string m_sz = "sz";
    Callbacks m_callbacks;
    CLegacyLinkHost* m_pHost = nullptr;
    CNoLegacyLinkHost m_noHost;
};
