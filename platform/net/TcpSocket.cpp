#include "platform/net/TcpSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat::net {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left of a wait that began at start; -1 means no limit (poll's form). A limit beyond
// what poll takes is waited out in slices of INT_MAX, never read as "no limit".
int RemainingMs(SteadyClock::time_point start, uint32_t timeoutMs) {
    if (timeoutMs == kNoTimeout)
        return -1;
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
    if (spent >= timeoutMs)
        return 0;
    return static_cast<int>(std::min<int64_t>(timeoutMs - spent, INT_MAX));
}

// Waits for the events on fd: 1 ready, 0 timed out, -1 failed. Interrupted polls resume.
int WaitFor(int fd, short events, uint32_t timeoutMs) {
    const auto start = SteadyClock::now();
    for (;;) {
        pollfd p{fd, events, 0};
        const int left = RemainingMs(start, timeoutMs);
        const int r = ::poll(&p, 1, left);
        if (r > 0)
            return 1;
        if (r == 0 && RemainingMs(start, timeoutMs) == 0)
            return 0;
        if (r < 0 && errno != EINTR)
            return -1;
    }
}

bool ResolveIPv4(const std::string& host, uint16_t port, sockaddr_in& out) {
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

// The IPv4 address of one end of the socket (getpeername or getsockname); empty when there is none.
std::optional<sockaddr_in> Endpoint(int fd, int (*query)(int, sockaddr*, socklen_t*)) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (fd < 0 || query(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET)
        return std::nullopt;
    return a;
}

std::string AddressText(const sockaddr_in& a) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return text;
}

} // namespace

TcpSocket::~TcpSocket() {
    Close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

int TcpSocket::Connect(const std::string& host, uint16_t port, uint32_t timeoutMs,
                       const std::atomic<bool>* abort) {
    Close();
    // A connect whose waiting user has already given up is not begun.
    if (abort && abort->load())
        return kNetAborted;
    sockaddr_in addr;
    if (!ResolveIPv4(host, port, addr))
        return kNetBadAddress;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return kNetError;
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (r != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return kNetError;
    }
    if (r != 0) {
        // Poll in short slices so that the abort flag is honoured while the connect is pending.
        auto start = SteadyClock::now();
        for (;;) {
            if (abort && abort->load()) {
                ::close(fd);
                return kNetAborted;
            }
            int left = RemainingMs(start, timeoutMs);
            if (left == 0) {
                ::close(fd);
                return kNetTimeout;
            }
            int slice = left < 0 ? 50 : std::min(left, 50);
            int w = WaitFor(fd, POLLOUT, static_cast<uint32_t>(slice));
            if (w < 0) {
                ::close(fd);
                return kNetError;
            }
            if (w > 0)
                break;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            return kNetError;
        }
    }
    // Back to blocking mode: every later wait is bounded by poll.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    return kNetOk;
}

void TcpSocket::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void TcpSocket::Shutdown() {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

int TcpSocket::SendAll(const void* data, size_t size, uint32_t timeoutMs) {
    if (m_fd < 0)
        return kNetError;
    auto bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        int w = WaitFor(m_fd, POLLOUT, timeoutMs);
        if (w == 0)
            return kNetTimeout;
        if (w < 0)
            return kNetError;
        ssize_t n = ::send(m_fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return kNetError;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return kNetOk;
}

int TcpSocket::Receive(void* data, size_t size, uint32_t timeoutMs) {
    if (m_fd < 0)
        return kNetError;
    if (size == 0)
        return kNetError;
    for (;;) {
        int w = WaitFor(m_fd, POLLIN, timeoutMs);
        if (w == 0)
            return kNetTimeout;
        if (w < 0)
            return kNetError;
        ssize_t n = ::recv(m_fd, data, std::min<size_t>(size, 0x7FFFFFFF), MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return kNetError;
    }
}

int TcpSocket::ReceiveExact(void* data, size_t size, uint32_t timeoutMs) {
    auto bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        int n = Receive(bytes, std::min<size_t>(size, 4096), timeoutMs);
        if (n <= 0)
            return n == 0 ? kNetClosed : n;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return kNetOk;
}

std::string TcpSocket::PeerAddress() const {
    const auto peer = Endpoint(m_fd, ::getpeername);
    return peer ? AddressText(*peer) : std::string();
}

uint16_t TcpSocket::PeerPort() const {
    const auto peer = Endpoint(m_fd, ::getpeername);
    return peer ? ntohs(peer->sin_port) : 0;
}

uint16_t TcpSocket::LocalPort() const {
    const auto local = Endpoint(m_fd, ::getsockname);
    return local ? ntohs(local->sin_port) : 0;
}

void TcpSocket::SetNoDelay(bool on) {
    int v = on ? 1 : 0;
    if (m_fd >= 0)
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v);
}

TcpListener::~TcpListener() {
    Close();
}

int TcpListener::Listen(const std::string& bindAddress, uint16_t port, int backlog) {
    Close();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, bindAddress.c_str(), &addr.sin_addr) != 1)
        return kNetBadAddress;
    // Non-blocking, so that an accept after poll never blocks: another thread may have taken the
    // connection, or the peer may have dropped it, between the two calls.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return kNetError;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return kNetError;
    }
    m_fd = fd;
    return kNetOk;
}

uint16_t TcpListener::Port() const {
    const auto local = Endpoint(m_fd, ::getsockname);
    return local ? ntohs(local->sin_port) : 0;
}

int TcpListener::Accept(TcpSocket& out, uint32_t timeoutMs) {
    if (m_fd < 0)
        return kNetError;
    const auto start = SteadyClock::now();
    for (;;) {
        const int left = RemainingMs(start, timeoutMs);
        const int w = WaitFor(m_fd, POLLIN, left < 0 ? kNoTimeout : static_cast<uint32_t>(left));
        if (w == 0)
            return kNetTimeout;
        if (w < 0)
            return kNetError;
        // The accepted socket blocks; every later wait on it is bounded by poll.
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            out = TcpSocket(fd);
            return kNetOk;
        }
        // Taken by another waiter, aborted by its peer or interrupted: the listener is still
        // good, so wait again for what is left of the time.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR &&
            errno != EPROTO)
            return kNetError;
    }
}

void TcpListener::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void TcpListener::Shutdown() {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

bool MakeSocketPair(TcpSocket& a, TcpSocket& b) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    a = TcpSocket(fds[0]);
    b = TcpSocket(fds[1]);
    return true;
}

} // namespace plat::net
