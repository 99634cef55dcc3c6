// The transport under a CPacketSocket: one TCP connection and the worker thread that connects it
// and reads from it. The worker cuts the stream into whole packets and posts one notice per packet
// to the socket's window, so the window's thread sees whole packets only and never waits for the
// network. The owner's sends are made on its own thread, each bounded by kSendTimeoutMs.
#pragma once

#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/PacketReader.h"
#include "platform/base/Thread.h"
#include "platform/net/TcpSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace osprane {

// Notices a link posts to its socket's window (private to that window).
inline constexpr UINT kNoticeRead = 0x7F01;    // a packet waits (TakePacket)
inline constexpr UINT kNoticeWrite = 0x7F02;   // the connection can send
inline constexpr UINT kNoticeConnect = 0x7F03; // (0 or error): the connect ended
inline constexpr UINT kNoticeClose = 0x7F04;   // (0 or error): the connection ended
inline constexpr UINT kNoticeAccept = 0x7F05;  // a listener has a connection waiting

// Socket error numbers carried by the notices, as their receivers know them.
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAHOST_NOT_FOUND = 11001;

class PacketLink {
public:
    static constexpr uint32_t kConnectTimeoutMs = 20000;
    // A peer that takes none of our bytes for this long has failed the send.
    static constexpr uint32_t kSendTimeoutMs = 5000;
    // Whole packets read ahead of the owner; beyond this the reader stops reading, so a fast peer
    // is held back by TCP rather than by our memory.
    static constexpr size_t kMaxPendingPackets = 64;
    // How often the worker looks at its stop flag while it waits.
    static constexpr uint32_t kPollMs = 250;

    explicit PacketLink(HWND window);
    ~PacketLink();
    PacketLink(const PacketLink&) = delete;
    PacketLink& operator=(const PacketLink&) = delete;

    // Starts connecting on the worker; the outcome arrives as kNoticeConnect. false when the
    // worker cannot start.
    bool StartConnect(const std::string& host, uint16_t port);
    // Takes a connection a listener accepted and starts reading it (a write notice follows).
    bool StartAccepted(plat::net::TcpSocket socket);

    // Sends every byte: 0, or a socket error number (WSAENOTCONN when not connected).
    int Send(const void* data, size_t size);
    // The oldest packet read; false when none waits.
    bool TakePacket(ReadPacket& out);
    // Asks for one kNoticeWrite; at most one waits at a time.
    void RequestWriteNotice();
    // The window handles a write notice: the next request posts a new one.
    void WriteNoticeTaken() { m_state->writePending.store(false); }

    bool IsConnected() const { return m_state->connected.load(); }
    std::string PeerAddress() const;
    // Ends the connection and the worker; no notice follows. On the user-interface thread the
    // worker, told to end, is joined off that thread (its last steps are its own), and the link is
    // ready for a new connection at once.
    void Close();

private:
    // What the worker uses: shared with it, so that a worker joined off the window's thread still
    // has it after the link has moved on or gone.
    struct State {
        explicit State(HWND w) : window(w) {}
        const HWND window;
        plat::net::TcpSocket socket;
        std::atomic<bool> connected{false};
        std::atomic<bool> stop{false};
        std::atomic<bool> writePending{false};
        std::mutex lock; // also orders the notices after the stop: none is posted once it is set
        std::condition_variable space;
        std::deque<ReadPacket> packets;
    };

    static void Connect(State& state, const std::string& host, uint16_t port);
    static void ReadLoop(State& state);
    static bool Queue(State& state, ReadPacket packet);
    static void Notify(State& state, UINT notice, WPARAM wParam);
    static void RequestWriteNotice(State& state);

    const HWND m_window;
    std::shared_ptr<State> m_state;
    std::shared_ptr<plat::Thread> m_worker;
};

} // namespace osprane
