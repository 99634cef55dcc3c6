// A TCP port held for a test: bound on every address (not listened on) for as long as the object
// lives, so no other program of this machine gets it, neither a listener that asks for any free
// port nor a client's outgoing connection, while the program the test runs still listens on it on
// one address or on all (every listener of the station sets SO_REUSEADDR, and a port that is
// only bound keeps no such listener out). A port merely found free and let go could be taken by
// another program on one address before the program under test moves to all addresses on it.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <deque>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

class HeldPort {
public:
    HeldPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return;
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t size = sizeof address;
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~HeldPort() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    // 0 when no port could be had.
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// A port held until this process ends: for a program a test or the demo starts, which reads its
// port from the settings store and runs as long as they do.
inline uint16_t HoldPortForThisProcess() {
    static std::deque<HeldPort> held; // never moved: each keeps its descriptor
    return held.emplace_back().Port();
}

} // namespace testing_support
