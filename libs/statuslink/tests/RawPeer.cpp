/*
 * Turns the bytes arriving on a test's socket into whole packets, queued in arrival order for Next
 * to hand out. Next and WaitClosed both alternate message pumping with ReadSome, so a server on
 * the same thread can work between reads. The closed mark stays once set, but packets queued
 * before it can still be taken.
 */
#include "libs/statuslink/tests/RawPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace statuslink_test {

bool RawPeer::ConnectFrom(uint16_t port, const char* from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // The local port is left at 0, so the system picks one and only the source address is fixed.
    if (inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return false;
    }
    m_socket = plat::net::TcpSocket(fd);
    return true;
}

bool RawPeer::ReadSome() {
    if (m_closed)
        return false;
    uint8_t buffer[4096];
    const int got = m_socket.Receive(buffer, sizeof buffer, 5);
    // A timeout means a quiet line, not an ended one, so it must be told apart before the test for
    // zero and errors.
    if (got == plat::net::kNetTimeout)
        return true;
    if (got <= 0) {
        m_closed = true;
        return false;
    }
    size_t used = 0;
    // One read can bring several packets or part of one, so the reader is fed again from where it
    // stopped until the bytes are used up.
    while (used < static_cast<size_t>(got)) {
        osprane::PacketReader::Result result;
        used += m_reader.Feed(buffer + used, static_cast<size_t>(got) - used, result);
        if (result == osprane::PacketReader::kPacket)
            m_packets.push_back(m_reader.TakePacket());
        if (result == osprane::PacketReader::kBadLength) {
            m_closed = true;
            return false;
        }
    }
    return true;
}

std::optional<osprane::ReadPacket> RawPeer::Next(uint32_t ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (m_packets.empty() && std::chrono::steady_clock::now() < deadline) {
        osprane::PumpMessages(5);
        // Packets that came in the same read as the close are still delivered: the end is reported
        // only once the queue is empty.
        if (!ReadSome() && m_packets.empty())
            return std::nullopt;
    }
    if (m_packets.empty())
        return std::nullopt;
    osprane::ReadPacket packet = std::move(m_packets.front());
    m_packets.pop_front();
    return packet;
}

bool RawPeer::WaitClosed(uint32_t ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        osprane::PumpMessages(5);
        if (!ReadSome())
            return true;
    }
    return false;
}

} // namespace statuslink_test
