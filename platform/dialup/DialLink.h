// One dial-up connection of this program: its own thread opens the entry's modem, dials, starts
// the PPP daemon and follows it until the link is up, then watches the link until it ends or is
// hung up. Every step is reported to the dial's notifier and can be read as the connection's
// status; every wait is bounded.
#pragma once

#include "platform/base/Thread.h"
#include "platform/dialup/DialUpTypes.h"
#include "platform/dialup/LinkRecord.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace plat::dialup {

class DialLink {
public:
    // How long the PPP daemon may take to bring the link up after the modem connected.
    static constexpr uint32_t kPppConnectMs = 60000;
    // How often the daemon and its log are looked at.
    static constexpr uint32_t kPollMs = 100;
    // The longest a hang-up waits for the thread (the daemon's own bounded stop included).
    static constexpr uint32_t kJoinMs = 20000;

    DialLink(uint32_t number, const Entry& entry, const DialParams& params, DialNotifier notifier);
    ~DialLink();
    DialLink(const DialLink&) = delete;
    DialLink& operator=(const DialLink&) = delete;

    bool Start();
    // Ends the connection in any state and waits for its thread; no report follows.
    void HangUp();
    ConnectionStatus Status() const;
    const LinkRecord& Record() const { return m_record; }

private:
    void Run();
    long Connect(class SerialLine& line, class PppDaemon& daemon);
    void WatchLink(class PppDaemon& daemon);
    void Report(uint32_t state, long error = kOk);

    const Entry m_entry;
    DialParams m_params;
    const DialNotifier m_notifier;
    LinkRecord m_record; // written by the thread until it ends
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    ConnectionStatus m_status;
    Thread m_thread; // last: ends before the members it uses
};

} // namespace plat::dialup
