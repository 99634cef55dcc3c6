/*
 * Wraps a non-blocking IPv4 TCP socket and turns readiness on the Qt event loop into virtual
 * calls. Create only binds; Listen, Connect and Accept go through Attach, which makes a read and a
 * write notifier that call ReadReady and WriteReady. Each notifier switches itself off when it
 * fires and is switched on again by the matching call: Receive or Accept for reading, a Send that
 * found the buffer full for writing. Failures are kept per thread as Winsock codes for
 * GetLastError.
 */
#include "platform/ui/AsyncSocket.h"

#include "platform/ui/UiThread.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

thread_local int t_lastError = 0;

// Errors without a case of their own come out as WSAENETDOWN, so that code does not prove the
// network is down.
int Translate(int err) {
    switch (err) {
    case EAGAIN:
    case EINPROGRESS:
        return WSAEWOULDBLOCK;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case ENOTCONN:
        return WSAENOTCONN;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case EBADF:
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EINVAL:
        return WSAEINVAL;
    default:
        return WSAENETDOWN;
    }
}

// Takes an errno value, not a Winsock code, and returns SOCKET_ERROR so that Receive and Send can
// return it directly.
int Fail(int err) {
    t_lastError = Translate(err);
    return SOCKET_ERROR;
}

// The port is converted from network to host order. On failure address and port keep their old
// values.
bool NameOf(int fd, bool peer, std::string& address, UINT& port) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    const int r = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len)
                       : getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    if (r != 0)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    address = text;
    port = ntohs(sa.sin_port);
    return true;
}

} // namespace

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket() {
    // In a destructor a virtual call stays in this class, so an override of Close in a derived
    // class is not run from here.
    Close();
}

int CAsyncSocket::GetLastError() {
    return t_lastError;
}

void CAsyncSocket::StopNotifiers() {
    for (QSocketNotifier** n : {&m_read, &m_write}) {
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->deleteLater(); // may be the notifier whose signal is running
            *n = nullptr;
        }
    }
}

// Replaces notifiers left from an earlier call. The lambda captures the arguments by reference, so
// it has to finish before Attach returns.
void CAsyncSocket::Attach(SOCKET s, bool listening, bool connecting) {
    m_hSocket = s;
    m_listening = listening;
    m_connecting = connecting;
    m_closeSent = false;
    ui::OnUiThread([&] {
        StopNotifiers();
        m_read = new QSocketNotifier(s, QSocketNotifier::Read);
        QObject::connect(m_read, &QSocketNotifier::activated, [this] { ReadReady(); });
        m_write = new QSocketNotifier(s, QSocketNotifier::Write);
        // Watched for writing only while connecting. A connected socket is writable nearly all the
        // time, and an enabled notifier would fire without pause.
        m_write->setEnabled(connecting);
        QObject::connect(m_write, &QSocketNotifier::activated, [this] { WriteReady(); });
    });
}

BOOL CAsyncSocket::Create(UINT port, int type, long events, const char* address) {
    if (m_hSocket != INVALID_SOCKET || type != SOCK_STREAM) {
        t_lastError = WSAEINVAL;
        return FALSE;
    }
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        Fail(errno);
        return FALSE;
    }
    const int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    // A null or empty address skips the parsing and keeps INADDR_ANY.
    if (address && *address && inet_pton(AF_INET, address, &sa.sin_addr) != 1) {
        close(s);
        t_lastError = WSAEINVAL;
        return FALSE;
    }
    if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        close(s);
        Fail(err);
        return FALSE;
    }
    m_events = events;
    // Set once bind has succeeded, so after a failure the object is still empty and Create can be
    // tried again.
    m_hSocket = s;
    return TRUE;
}

BOOL CAsyncSocket::Listen(int backlog) {
    if (m_hSocket == INVALID_SOCKET || listen(m_hSocket, backlog) != 0) {
        Fail(m_hSocket == INVALID_SOCKET ? ENOTSOCK : errno);
        return FALSE;
    }
    Attach(m_hSocket, true, false);
    return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& connected) {
    if (m_hSocket == INVALID_SOCKET || connected.m_hSocket != INVALID_SOCKET) {
        t_lastError = WSAEINVAL;
        return FALSE;
    }
    // The listener is switched on again before the result is tested; otherwise one failed accept
    // would silence it for good.
    const int s = accept4(m_hSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Another connection may wait: the listener hears of it again.
    if (m_read)
        m_read->setEnabled(true);
    if (s < 0) {
        Fail(errno);
        return FALSE;
    }
    // An accepted socket hears of every event, whatever the listener asked for.
    connected.m_events = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
    connected.Attach(s, false, false);
    return TRUE;
}

BOOL CAsyncSocket::Connect(const char* host, UINT port) {
    if (m_hSocket == INVALID_SOCKET || !host) {
        t_lastError = WSAEINVAL;
        return FALSE;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The name lookup blocks the calling thread; just the connect itself is asynchronous. The
    // first address found is the one used.
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        t_lastError = WSAEINVAL;
        return FALSE;
    }
    sockaddr_in sa = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(m_hSocket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        // Even an immediate success is attached as connecting, so OnConnect still arrives through
        // the event loop, as in the slower case.
        Attach(m_hSocket, false, true);
        return TRUE;
    }
    const int err = errno;
    if (err != EINPROGRESS) {
        Fail(err);
        return FALSE;
    }
    Attach(m_hSocket, false, true);
    t_lastError = WSAEWOULDBLOCK;
    return FALSE;
}

int CAsyncSocket::Receive(void* buffer, int length, int flags) {
    if (m_hSocket == INVALID_SOCKET)
        return Fail(ENOTSOCK);
    if (length < 0 || (!buffer && length > 0))
        return Fail(EINVAL);
    const ssize_t n = recv(m_hSocket, buffer, static_cast<size_t>(length), flags);
    // Reading again allows the next read notification, as on Windows.
    if (m_read && !m_closeSent)
        ui::OnUiThread([&] {
            if (m_read)
                m_read->setEnabled(true);
        });
    if (n < 0)
        return Fail(errno);
    return static_cast<int>(n);
}

int CAsyncSocket::Send(const void* buffer, int length, int flags) {
    if (m_hSocket == INVALID_SOCKET)
        return Fail(ENOTSOCK);
    if (length < 0 || (!buffer && length > 0))
        return Fail(EINVAL);
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE, reported as WSAECONNRESET,
    // where SIGPIPE would end the process. Fewer bytes than asked may be sent; the caller must
    // send the rest.
    const ssize_t n = send(m_hSocket, buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    if (n < 0) {
        const int err = errno;
        if (err == EAGAIN && m_write)
            ui::OnUiThread([&] {
                // Tested again here because the notifier may have been dropped before this runs on
                // the user-interface thread.
                if (m_write)
                    m_write->setEnabled(true);
            });
        return Fail(err);
    }
    return static_cast<int>(n);
}

void CAsyncSocket::Close() {
    // The notifiers go first, so none is left watching a descriptor number that the system may
    // give to another file. Calling Close twice does no harm, as the second call finds nothing to
    // release.
    ui::OnUiThread([&] { StopNotifiers(); });
    if (m_hSocket != INVALID_SOCKET) {
        close(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    m_listening = false;
    m_connecting = false;
}

BOOL CAsyncSocket::GetSockName(std::string& address, UINT& port) const {
    return m_hSocket != INVALID_SOCKET && NameOf(m_hSocket, false, address, port) ? TRUE : FALSE;
}

BOOL CAsyncSocket::GetPeerName(std::string& address, UINT& port) const {
    return m_hSocket != INVALID_SOCKET && NameOf(m_hSocket, true, address, port) ? TRUE : FALSE;
}

void CAsyncSocket::ReadReady() {
    if (m_hSocket == INVALID_SOCKET || !m_read)
        return;
    // One notification until the handler reads (or accepts) again.
    m_read->setEnabled(false);
    if (m_listening) {
        if (m_events & FD_ACCEPT)
            OnAccept(0);
        return;
    }
    char probe;
    // Peeking tells data, end and error apart without taking the byte, so the handler's Receive
    // still gets it.
    const ssize_t n = recv(m_hSocket, &probe, 1, MSG_PEEK);
    if (n > 0) {
        if (m_events & FD_READ)
            OnReceive(0);
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        // Nothing was there after all. No handler runs, so no Receive would switch the notifier on
        // again.
        m_read->setEnabled(true);
        return;
    }
    // Set before OnClose, so a handler that reads the last data does not start the notifications
    // again.
    m_closeSent = true;
    if (m_events & FD_CLOSE)
        OnClose(n == 0 ? 0 : Translate(errno));
}

void CAsyncSocket::WriteReady() {
    if (m_hSocket == INVALID_SOCKET || !m_write)
        return;
    m_write->setEnabled(false);
    if (m_connecting) {
        m_connecting = false;
        int err = 0;
        socklen_t len = sizeof err;
        // Writability only says that the connect has ended; SO_ERROR says how. Success goes on to
        // OnSend after OnConnect, failure returns before it.
        getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &err, &len);
        if (m_events & FD_CONNECT)
            OnConnect(err ? Translate(err) : 0);
        if (err)
            return;
    }
    if (m_events & FD_WRITE)
        OnSend(0);
}

// The defaults do nothing, so a derived class overrides just the events it needs.
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
