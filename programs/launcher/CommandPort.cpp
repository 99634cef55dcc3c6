#include "programs/launcher/CommandPort.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace pexil {

namespace {

// Closes the descriptor on every way out.
class SocketHandle {
public:
    explicit SocketHandle(int fd) : m_fd(fd) {}
    ~SocketHandle() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool CommandPort::SendCommandText(std::string_view text) const {
    SocketHandle sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (sock.Fd() < 0)
        return false;
    // On Linux the send time-out bounds the connect as well.
    timeval limit{};
    limit.tv_sec = kAttemptTimeoutMs / 1000;
    limit.tv_usec = static_cast<suseconds_t>((kAttemptTimeoutMs % 1000) * 1000);
    if (::setsockopt(sock.Fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0)
        return false;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;

    // A short send would leave the client a cut command that it might still act on; send the rest.
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(sock.Fd(), text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace pexil
