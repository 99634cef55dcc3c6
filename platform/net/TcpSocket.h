// A blocking TCP socket with time-outs, as the service channel, the file transfer and the status
// link use it. Every wait is bounded, the name look-up of a connect included; a connect can be
// cancelled through an abort flag, and a blocked receive ends when another thread calls Shutdown.
// A wait that blocks on the user-interface thread is reported (plat::ui_wait).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace plat::net {

inline constexpr uint32_t kNoTimeout = 0xFFFFFFFFu;

// Results of the socket calls (negative; a receive answers its byte count when positive).
inline constexpr int kNetOk = 0;
inline constexpr int kNetClosed = 0;       // Receive: the peer closed the connection
inline constexpr int kNetError = -1;       // the call failed; the socket is no longer usable
inline constexpr int kNetTimeout = -2;     // nothing happened within the time-out
inline constexpr int kNetAborted = -3;     // the abort flag was raised
inline constexpr int kNetBadAddress = -4;  // the host name or address does not resolve
inline constexpr int kNetRefused = -5;     // Connect: the host answered that nothing listens there
inline constexpr int kNetUnreachable = -6; // Connect: the network has no way to the host

class TcpSocket {
public:
    TcpSocket() = default;
    explicit TcpSocket(int fd) : m_fd(fd) {}
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Connects to host (name or dotted address) within timeoutMs, which covers the name look-up
    // and the connect together: a look-up that does not finish in time answers kNetTimeout (it is
    // left to end on its own). The abort flag, when given, is looked at before the connect begins
    // and every 50 ms while it waits, so a waiting user can cancel. kNetOk or a negative result:
    // a host that does not answer within the time gives kNetTimeout (so does one whose own
    // attempts the system gave up), a refusal kNetRefused, no route kNetUnreachable.
    int Connect(const std::string& host, uint16_t port, uint32_t timeoutMs,
                const std::atomic<bool>* abort = nullptr);
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Close();
    // Ends both directions without closing the descriptor: a receive blocked in another thread
    // returns at once. Safe to call from any thread while the socket is open.
    void Shutdown();
    // Ends the sending direction only: the peer reads the end of the stream after the bytes sent,
    // and this side still receives what the peer answers. A socket that is not open is left alone.
    void ShutdownSend();

    // Sends every byte: kNetOk, kNetTimeout when the peer takes nothing for timeoutMs, or kNetError.
    int SendAll(const void* data, size_t size, uint32_t timeoutMs = kNoTimeout);
    // Receives at most size bytes: the count (> 0), kNetClosed (0) when the peer closed, kNetTimeout,
    // or kNetError. One thread receives on a socket at a time.
    int Receive(void* data, size_t size, uint32_t timeoutMs);
    // Receives exactly size bytes in pieces of at most 4096: kNetOk, kNetClosed when the peer closed
    // first, kNetTimeout when a piece takes longer than timeoutMs, or kNetError.
    int ReceiveExact(void* data, size_t size, uint32_t timeoutMs);

    std::string PeerAddress() const;
    uint16_t PeerPort() const;
    uint16_t LocalPort() const;
    void SetNoDelay(bool on);

private:
    // Whether a receive may wait inside the receive call under the socket's receive time-out,
    // which is then set to timeoutMs when it is not already.
    bool WaitsInReceive(uint32_t timeoutMs);

    int m_fd = -1;
    // What the receiving thread knows of the descriptor: unknown until its first receive.
    enum class ReceiveWait : uint8_t { Unknown, InCall, Poll };
    ReceiveWait m_receiveWait = ReceiveWait::Unknown;
    uint32_t m_receiveTimeoutMs = 0; // the receive time-out set on the socket; 0: none set
};

class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on the address ("127.0.0.1", "0.0.0.0", ...) and port (0: any free port).
    int Listen(const std::string& bindAddress, uint16_t port, int backlog = 16);
    bool IsOpen() const { return m_fd >= 0; }
    // The listening descriptor, for a caller that waits on it together with others (-1: closed).
    int Fd() const { return m_fd; }
    uint16_t Port() const;
    // Waits up to timeoutMs for a connection: kNetOk with the socket filled, kNetTimeout, kNetError.
    int Accept(TcpSocket& out, uint32_t timeoutMs);
    void Close();
    // Wakes an Accept blocked in another thread; it answers kNetError.
    void Shutdown();

private:
    int m_fd = -1;
};

// A connected pair of stream sockets on this machine, for tests of framing code.
bool MakeSocketPair(TcpSocket& a, TcpSocket& b);

// The name look-up that Connect uses for a host that is no dotted address: true with the IPv4
// address (network byte order) of the name. It may block; Connect bounds the wait for it.
using NameResolver = std::function<bool(const std::string& host, uint32_t& address)>;
// For tests only: looks names up with resolver instead of the system's resolver (null restores it).
void SetNameResolverForTests(NameResolver resolver);

// Looks a host name up as Connect does, bounded the same way: kNetOk with the IPv4 address
// (network byte order), kNetTimeout when the look-up does not finish within timeoutMs (it is left
// to end on its own), kNetAborted, or kNetBadAddress when the name does not resolve.
int LookUpHost(const std::string& host, uint32_t timeoutMs, uint32_t& address,
               const std::atomic<bool>* abort = nullptr);

} // namespace plat::net
