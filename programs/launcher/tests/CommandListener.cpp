#include "programs/launcher/tests/CommandListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CommandListener::CommandListener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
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
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CommandListener::Listen() {
    return m_fd >= 0 && ::listen(m_fd, 16) == 0;
}

bool CommandListener::HasPendingConnection() const {
    pollfd entry{m_fd, POLLIN, 0};
    return m_fd >= 0 && ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

std::optional<std::string> CommandListener::ReceiveOne(int timeoutMs) const {
    pollfd entry{m_fd, POLLIN, 0};
    if (m_fd < 0 || ::poll(&entry, 1, timeoutMs) != 1)
        return std::nullopt;
    const int conn = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0)
        return std::nullopt;
    std::string text;
    char buffer[512];
    std::optional<std::string> result;
    // Each pass either takes bytes, sees the close, or gives up; the text is bounded.
    while (text.size() <= kMaxText) {
        pollfd wait{conn, POLLIN, 0};
        if (::poll(&wait, 1, timeoutMs) != 1)
            break;
        const ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
        if (n < 0)
            break;
        if (n == 0) {
            result = text;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(conn);
    return result;
}
