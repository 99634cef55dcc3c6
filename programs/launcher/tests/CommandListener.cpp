/*
 * Accepts connections on a loopback socket and records the text each one brings. The constructor
 * binds the socket, and Listen starts one thread that serves connections one after another. That
 * thread queues each text in m_served under m_lock and signals m_changed, which ReceiveServed
 * waits on. The settings are shared under the same lock and read anew for each connection, so a
 * test sets them before the connection they are meant for.
 */
#include "programs/launcher/tests/CommandListener.h"

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How often the serving thread looks at its stop flag.
constexpr int kStopCheckMs = 50;

} // namespace

CommandListener::CommandListener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
}

CommandListener::~CommandListener() {
    // The thread uses m_fd and m_held, so it must have ended before either is closed.
    m_stop = true;
    if (m_server.joinable())
        m_server.join();
    for (const int conn : m_held)
        ::close(conn);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CommandListener::Listen() {
    // A second call fails, as the serving thread already exists.
    if (m_fd < 0 || m_server.joinable() || ::listen(m_fd, 16) != 0)
        return false;
    m_server = std::thread([this] { Serve(); });
    return true;
}

void CommandListener::Refuse(const std::string& line) {
    std::lock_guard guard(m_lock);
    m_refusal = line;
}

void CommandListener::EndTextsAtCloseOnly() {
    std::lock_guard guard(m_lock);
    m_pauseEndsText = false;
}

void CommandListener::HoldConnectionsOpen() {
    std::lock_guard guard(m_lock);
    m_holdOpen = true;
}

bool CommandListener::HasPendingConnection() const {
    std::lock_guard guard(m_lock);
    return !m_served.empty();
}

std::optional<CommandListener::Served> CommandListener::ReceiveServed(int timeoutMs) {
    std::unique_lock guard(m_lock);
    // The condition is checked before waiting, so a text queued before the call is returned at
    // once.
    if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                            [this] { return !m_served.empty(); }))
        return std::nullopt;
    Served served = std::move(m_served.front());
    m_served.pop_front();
    return served;
}

std::optional<std::string> CommandListener::ReceiveOne(int timeoutMs) {
    std::optional<Served> served = ReceiveServed(timeoutMs);
    if (!served)
        return std::nullopt;
    return std::move(served->text);
}

void CommandListener::Serve() {
    while (!m_stop) {
        pollfd entry{m_fd, POLLIN, 0};
        // A time-out or an interrupted poll only leads back to the stop flag.
        if (::poll(&entry, 1, kStopCheckMs) != 1)
            continue;
        const int conn = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn >= 0)
            ServeConnection(conn);
    }
}

void CommandListener::ServeConnection(int conn) {
    bool pauseEndsText = true;
    {
        std::lock_guard guard(m_lock);
        pauseEndsText = m_pauseEndsText;
    }
    Served served;
    // Stands when the loop ends by its own condition, at the size bound or on a stop; each break
    // sets another end.
    served.end = TextEnd::TooLong;
    char buffer[512];
    // Each pass either takes bytes, sees the pause, the silence or the close, or gives up; the
    // text is bounded. The stop flag is looked at between waits of at most kStopCheckMs.
    int silentMs = 0;
    const int endAfterMs = pauseEndsText ? kPauseMs : kSilentCloseMs;
    while (served.text.size() <= kMaxText && !m_stop) {
        pollfd wait{conn, POLLIN, 0};
        // The wait is cut to what is left, so silentMs reaches endAfterMs exactly: a pause of 200
        // ms is four waits of 50.
        const int ready = ::poll(&wait, 1, std::min(kStopCheckMs, endAfterMs - silentMs));
        if (ready == 0) {
            silentMs += std::min(kStopCheckMs, endAfterMs - silentMs);
            if (silentMs < endAfterMs)
                continue;
            served.end = pauseEndsText ? TextEnd::Pause : TextEnd::Silence;
            break;
        }
        const ssize_t n = ready == 1 ? ::recv(conn, buffer, sizeof buffer, 0) : -1;
        // recv gives 0 once the peer has closed its sending direction, though it may still be
        // reading. Errors of poll or recv end the text the same way.
        if (n <= 0) {
            served.end = TextEnd::PeerClosed;
            break;
        }
        silentMs = 0;
        served.text.append(buffer, static_cast<size_t>(n));
    }
    std::string refusal;
    bool hold = false;
    {
        std::lock_guard guard(m_lock);
        refusal = m_refusal;
        hold = m_holdOpen;
        // Queued before the answer and the close, so a sender that has seen the close can count on
        // its text being here.
        m_served.push_back(served);
    }
    m_changed.notify_all();
    // Holding wins over a refusal: nothing is sent, and the destructor closes the connection.
    if (hold) {
        m_held.push_back(conn);
        return;
    }
    // Without MSG_NOSIGNAL, a peer that has already gone could end the whole test process with
    // SIGPIPE.
    if (!refusal.empty())
        ::send(conn, refusal.data(), refusal.size(), MSG_NOSIGNAL);
    ::close(conn);
}
