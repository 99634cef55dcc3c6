// A station or site that speaks the status link byte by byte, for tests that need to see or shape
// the exact stream. Its reads keep the test thread's messages flowing, so a server or client on
// the same thread answers meanwhile.
#pragma once

#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/PacketReader.h"
#include "platform/net/TcpSocket.h"

#include <poll.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace statuslink_test {

inline std::vector<uint8_t> PacketBytes(uint8_t command, const void* body, uint32_t length) {
    std::vector<uint8_t> bytes(sizeof(PACKET_HEADER) + length);
    PACKET_HEADER header{};
    header.byCommand = command;
    header.dwLength = length;
    std::memcpy(bytes.data(), &header, sizeof header);
    if (length)
        std::memcpy(bytes.data() + sizeof header, body, length);
    return bytes;
}

template <typename Record> std::vector<uint8_t> PacketBytes(uint8_t command, const Record& record) {
    return PacketBytes(command, &record, sizeof record);
}

class RawPeer {
public:
    RawPeer() = default;
    explicit RawPeer(plat::net::TcpSocket socket) : m_socket(std::move(socket)) {}

    bool Connect(uint16_t port) { return m_socket.Connect("127.0.0.1", port, 2000) == plat::net::kNetOk; }
    // Connects to 127.0.0.1 leaving from another loopback address (a second peer's, "127.0.0.2").
    bool ConnectFrom(uint16_t port, const char* from);
    bool SendBytes(const std::vector<uint8_t>& bytes) {
        return m_socket.SendAll(bytes.data(), bytes.size(), 2000) == plat::net::kNetOk;
    }
    bool Send(uint8_t command, const void* body = nullptr, uint32_t length = 0) {
        return SendBytes(PacketBytes(command, body, length));
    }
    void Close() { m_socket.Close(); }
    plat::net::TcpSocket& Socket() { return m_socket; }

    // The next packet, pumping meanwhile; nothing when none came within ms or the peer closed.
    std::optional<osprane::ReadPacket> Next(uint32_t ms = 3000);
    // True when the peer closed the connection within ms (packets before it are dropped).
    bool WaitClosed(uint32_t ms = 3000);

private:
    // Reads what has arrived; false when the peer closed or the socket failed.
    bool ReadSome();

    plat::net::TcpSocket m_socket;
    osprane::PacketReader m_reader;
    std::deque<osprane::ReadPacket> m_packets;
    bool m_closed = false;
};

} // namespace statuslink_test
