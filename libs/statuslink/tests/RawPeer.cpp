#include "libs/statuslink/tests/RawPeer.h"

namespace statuslink_test {

bool RawPeer::ReadSome() {
    if (m_closed)
        return false;
    uint8_t buffer[4096];
    const int got = m_socket.Receive(buffer, sizeof buffer, 5);
    if (got == plat::net::kNetTimeout)
        return true;
    if (got <= 0) {
        m_closed = true;
        return false;
    }
    size_t used = 0;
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
