#include "platform/net/TcpSocket.h"

#include "platform/base/UiWaitCheck.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace plat::net {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left of a wait that began at start; -1 means no limit (poll's form). A limit beyond
// what poll takes is waited out in slices of INT_MAX, never read as "no limit".
// The result of a connect that the system ended with error: the causes a person can act on are
// told apart.
int ConnectFailure(int error) {
    switch (error) {
    case ECONNREFUSED:
        return kNetRefused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
        return kNetUnreachable;
    case ETIMEDOUT:
        return kNetTimeout;
    default:
        return kNetError;
    }
}

int RemainingMs(SteadyClock::time_point start, uint32_t timeoutMs) {
    if (timeoutMs == kNoTimeout)
        return -1;
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
    if (spent >= timeoutMs)
        return 0;
    return static_cast<int>(std::min<int64_t>(timeoutMs - spent, INT_MAX));
}

// Waits for the events on fd: 1 ready, 0 timed out, -1 failed. Interrupted polls resume. A wait
// that has to block is reported when it is made on the user-interface thread (unless the caller
// reports it once for many slices).
int WaitFor(int fd, short events, uint32_t timeoutMs, bool check = true) {
    if (check && timeoutMs != 0 && ui_wait::IsUiThread()) {
        pollfd ready{fd, events, 0};
        if (::poll(&ready, 1, 0) == 0)
            ui_wait::BlockingWait(ui_wait::kSocket);
    }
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

// The slice in which a connect looks at its abort flag.
constexpr int kAbortSliceMs = 50;

std::mutex g_resolverLock;
NameResolver g_resolver; // null: the system's

bool SystemLookup(const std::string& host, uint32_t& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

// One look-up, shared between the worker that makes it and the connect that waits for it: a
// connect that gives up leaves, and the worker ends on its own later.
struct Lookup {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool found = false;
    uint32_t address = 0;
};

// Looks the name up on a worker, so the wait for it keeps the connect's time limit and abort
// flag (getaddrinfo itself takes neither). kNetOk with the address, or a negative result.
int LookUpBounded(const std::string& host, SteadyClock::time_point start, uint32_t timeoutMs,
                  const std::atomic<bool>* abort, uint32_t& address) {
    NameResolver resolver;
    {
        std::lock_guard guard(g_resolverLock);
        resolver = g_resolver;
    }
    std::shared_ptr<Lookup> lookup;
    try {
        lookup = std::make_shared<Lookup>();
        std::thread([lookup, host, resolver] {
            uint32_t found = 0;
            const bool ok = resolver ? resolver(host, found) : SystemLookup(host, found);
            {
                std::lock_guard guard(lookup->lock);
                lookup->finished = true;
                lookup->found = ok;
                lookup->address = found;
            }
            lookup->done.notify_all();
        }).detach();
    } catch (const std::exception&) {
        return kNetError;
    }
    std::unique_lock guard(lookup->lock);
    bool reported = false;
    while (!lookup->finished) {
        if (abort && abort->load())
            return kNetAborted;
        const int left = RemainingMs(start, timeoutMs);
        if (left == 0)
            return kNetTimeout;
        if (!reported) {
            reported = true;
            guard.unlock();
            ui_wait::BlockingWait(ui_wait::kNameLookup);
            guard.lock();
            continue;
        }
        const int slice = left < 0 ? kAbortSliceMs : std::min(left, kAbortSliceMs);
        lookup->done.wait_for(guard, std::chrono::milliseconds(slice));
    }
    if (!lookup->found)
        return kNetBadAddress;
    address = lookup->address;
    return kNetOk;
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

TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : m_fd(other.m_fd), m_receiveWait(other.m_receiveWait), m_receiveTimeoutMs(other.m_receiveTimeoutMs) {
    other.m_fd = -1;
    other.m_receiveWait = ReceiveWait::Unknown;
    other.m_receiveTimeoutMs = 0;
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_receiveWait = other.m_receiveWait;
        m_receiveTimeoutMs = other.m_receiveTimeoutMs;
        other.m_fd = -1;
        other.m_receiveWait = ReceiveWait::Unknown;
        other.m_receiveTimeoutMs = 0;
    }
    return *this;
}

int TcpSocket::Connect(const std::string& host, uint16_t port, uint32_t timeoutMs,
                       const std::atomic<bool>* abort) {
    Close();
    // A connect whose waiting user has already given up is not begun.
    if (abort && abort->load())
        return kNetAborted;
    const auto start = SteadyClock::now();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        uint32_t address = 0;
        if (const int found = LookUpBounded(host, start, timeoutMs, abort, address); found != kNetOk)
            return found;
        addr.sin_addr.s_addr = address;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return kNetError;
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (r != 0 && errno != EINPROGRESS) {
        const int error = errno;
        ::close(fd);
        return ConnectFailure(error);
    }
    if (r != 0) {
        // Poll in short slices so that the abort flag is honoured while the connect is pending.
        // What the look-up took is part of the time limit.
        ui_wait::BlockingWait(ui_wait::kSocket);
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
            int slice = left < 0 ? kAbortSliceMs : std::min(left, kAbortSliceMs);
            int w = WaitFor(fd, POLLOUT, static_cast<uint32_t>(slice), false);
            if (w < 0) {
                ::close(fd);
                return kNetError;
            }
            if (w > 0)
                break;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
            ::close(fd);
            return kNetError;
        }
        if (err != 0) {
            ::close(fd);
            return ConnectFailure(err);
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
    m_receiveWait = ReceiveWait::Unknown;
    m_receiveTimeoutMs = 0;
}

void TcpSocket::Shutdown() {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void TcpSocket::ShutdownSend() {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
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

bool TcpSocket::WaitsInReceive(uint32_t timeoutMs) {
    if (m_receiveWait == ReceiveWait::Unknown) {
        // A descriptor handed in may not block; its receives keep to poll.
        const int flags = ::fcntl(m_fd, F_GETFL);
        m_receiveWait = flags >= 0 && !(flags & O_NONBLOCK) ? ReceiveWait::InCall : ReceiveWait::Poll;
    }
    if (m_receiveWait != ReceiveWait::InCall)
        return false;
    if (m_receiveTimeoutMs != timeoutMs) {
        // A zero time-out waits without limit.
        timeval limit{};
        if (timeoutMs != kNoTimeout) {
            limit.tv_sec = static_cast<time_t>(timeoutMs / 1000);
            limit.tv_usec = static_cast<suseconds_t>(timeoutMs % 1000) * 1000;
        }
        if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
            m_receiveWait = ReceiveWait::Poll;
            return false;
        }
        m_receiveTimeoutMs = timeoutMs;
    }
    return true;
}

int TcpSocket::Receive(void* data, size_t size, uint32_t timeoutMs) {
    if (m_fd < 0)
        return kNetError;
    if (size == 0)
        return kNetError;
    // Off the user-interface thread a bounded receive waits inside the receive call, under the
    // socket's receive time-out: one call for each arrival where a poll and a read made two, which
    // the links of live video pay for every frame. Shutdown ends the wait as it ends a poll.
    if (timeoutMs != 0 && !ui_wait::IsUiThread() && WaitsInReceive(timeoutMs)) {
        for (;;) {
            const ssize_t n = ::recv(m_fd, data, std::min<size_t>(size, 0x7FFFFFFF), 0);
            if (n >= 0)
                return static_cast<int>(n);
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return kNetTimeout;
            if (errno != EINTR)
                return kNetError;
        }
    }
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

void SetNameResolverForTests(NameResolver resolver) {
    std::lock_guard guard(g_resolverLock);
    g_resolver = std::move(resolver);
}

int LookUpHost(const std::string& host, uint32_t timeoutMs, uint32_t& address,
               const std::atomic<bool>* abort) {
    return LookUpBounded(host, SteadyClock::now(), timeoutMs, abort, address);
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
