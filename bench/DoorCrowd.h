// Connections that never log in, held open from the addresses given (one connection for each
// entry), on one thread: each one the server closes is opened again at once from its address, so a
// crowd larger than the server's door keeps the door full and every connection made pushes another
// out. The crowd is first made a few connections at a time, as fast as a server takes them from its
// queue, so that none waits in the system's handshake retries unseen by the server. A connection
// that cannot be made is tried again after a pause, so a server that has ended is not hammered.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class DoorCrowd {
public:
    DoorCrowd(uint16_t port, std::vector<std::string> addresses)
        : m_port(port), m_addresses(std::move(addresses)), m_fds(m_addresses.size(), -1),
          m_connected(m_addresses.size(), false), m_wasOpen(m_addresses.size(), false),
          m_retryAt(m_addresses.size()) {
        m_thread = std::thread([this] { Body(); });
    }
    ~DoorCrowd() {
        m_stop.store(true);
        m_thread.join();
        for (const int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }
    DoorCrowd(const DoorCrowd&) = delete;
    DoorCrowd& operator=(const DoorCrowd&) = delete;

    // Connections that are open now (their connect done), and how many the server has closed.
    size_t Open() const { return m_open.load(); }
    uint64_t Closed() const { return m_closed.load(); }
    // Waits until every connection was open once, at most the time given.
    bool WaitAllOpen(std::chrono::seconds most) const {
        const auto deadline = std::chrono::steady_clock::now() + most;
        while (m_everOpen.load() < m_addresses.size() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_everOpen.load() >= m_addresses.size();
    }

private:
    static constexpr auto kRetryPause = std::chrono::milliseconds(20);
    // Connections begun at each look (every few milliseconds) while the crowd is being made.
    static constexpr size_t kFillStep = 32;

    void Connect(size_t i, std::chrono::steady_clock::time_point now) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        m_fds[i] = fd;
        m_connected[i] = false;
        if (fd < 0) {
            m_retryAt[i] = now + kRetryPause;
            return;
        }
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_port);
        ::inet_pton(AF_INET, m_addresses[i].c_str(), &from.sin_addr);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
            (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
            Drop(i, now);
        }
    }
    void Drop(size_t i, std::chrono::steady_clock::time_point now) {
        if (m_fds[i] >= 0)
            ::close(m_fds[i]);
        if (m_connected[i])
            m_open.fetch_sub(1);
        m_fds[i] = -1;
        m_connected[i] = false;
        m_retryAt[i] = now + kRetryPause;
    }
    void Body() {
        std::vector<pollfd> polls;
        std::vector<size_t> which;
        size_t begun = 0;
        while (!m_stop.load()) {
            polls.clear();
            which.clear();
            auto now = std::chrono::steady_clock::now();
            for (size_t n = 0; n < kFillStep && begun < m_addresses.size(); ++n, ++begun)
                Connect(begun, now);
            for (size_t i = 0; i < begun; ++i) {
                if (m_fds[i] < 0) {
                    if (now >= m_retryAt[i])
                        Connect(i, now);
                    continue;
                }
                polls.push_back({m_fds[i], static_cast<short>(m_connected[i] ? POLLIN : POLLOUT), 0});
                which.push_back(i);
            }
            if (::poll(polls.data(), polls.size(), 5) <= 0)
                continue;
            now = std::chrono::steady_clock::now();
            for (size_t k = 0; k < polls.size(); ++k) {
                const size_t i = which[k];
                if (polls[k].revents == 0)
                    continue;
                if (!m_connected[i]) {
                    int error = 0;
                    socklen_t size = sizeof error;
                    if ((polls[k].revents & (POLLERR | POLLHUP)) ||
                        ::getsockopt(m_fds[i], SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
                        Drop(i, now);
                        continue;
                    }
                    m_connected[i] = true;
                    m_open.fetch_add(1);
                    if (!m_wasOpen[i]) {
                        m_wasOpen[i] = true;
                        m_everOpen.fetch_add(1);
                    }
                    continue;
                }
                // The server closed it (or it broke): opened again at once.
                char byte = 0;
                if (::recv(m_fds[i], &byte, 1, MSG_DONTWAIT) <= 0) {
                    ::close(m_fds[i]);
                    m_fds[i] = -1;
                    m_connected[i] = false;
                    m_open.fetch_sub(1);
                    m_closed.fetch_add(1);
                    Connect(i, now);
                }
            }
        }
    }

    const uint16_t m_port;
    const std::vector<std::string> m_addresses;
    std::vector<int> m_fds;
    std::vector<bool> m_connected;
    std::vector<bool> m_wasOpen;
    std::vector<std::chrono::steady_clock::time_point> m_retryAt;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_open{0};
    std::atomic<size_t> m_everOpen{0};
    std::atomic<uint64_t> m_closed{0};
    std::thread m_thread;
};

} // namespace bench
