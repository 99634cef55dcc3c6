// Sends the file-transfer frames of one connection: the u32 length and the payload in one buffer,
// out within 60 seconds from the first attempt. Frames from several threads go out one at a time
// and never interleave. A frame that cannot be sent in full leaves the stream unusable: the
// connection is shut down and the failure is reported, so the peer and the caller both see it.
#pragma once

#include "platform/net/TcpSocket.h"

#include <cstdint>
#include <mutex>
#include <span>

namespace ft {

inline constexpr uint32_t kSendLimitMs = 60000;

class FrameSender {
public:
    explicit FrameSender(plat::net::TcpSocket& socket) : m_socket(socket) {}

    // plat::net::kNetOk when the whole frame is out; kNetTimeout or kNetError otherwise (and the
    // socket is shut down).
    int Send(std::span<const uint8_t> payload, uint32_t limitMs = kSendLimitMs);

private:
    plat::net::TcpSocket& m_socket;
    std::mutex m_lock;
};

} // namespace ft
