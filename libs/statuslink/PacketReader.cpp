/*
 * Assembles packets from chunks split at any point, keeping its progress in members between calls.
 * Feed fills the header, sizes the body from it and stops at the packet's end; TakePacket moves
 * the packet out and resets the counts for the next one.
 */
#include "libs/statuslink/PacketReader.h"

#include <algorithm>
#include <cstring>

namespace osprane {

size_t PacketReader::Feed(const uint8_t* data, size_t size, Result& result) {
    result = kNeedMore;
    if (m_broken) {
        result = kBadLength;
        return 0;
    }
    // Until TakePacket is called no bytes are taken, so a caller that loops on the count alone
    // would not advance.
    if (m_complete) {
        result = kPacket;
        return 0;
    }
    size_t used = 0;
    if (m_headerBytes < sizeof(PACKET_HEADER)) {
        const size_t take = std::min(size, sizeof(PACKET_HEADER) - m_headerBytes);
        std::memcpy(reinterpret_cast<uint8_t*>(&m_header) + m_headerBytes, data, take);
        m_headerBytes += take;
        used += take;
        if (m_headerBytes < sizeof(PACKET_HEADER))
            return used;
        // Tested before the body is allocated, so the announced length can't demand a huge block.
        if (m_header.dwLength > kMaxBodyLength) {
            m_broken = true;
            result = kBadLength;
            return used;
        }
        m_body.assign(m_header.dwLength, 0);
        m_bodyBytes = 0;
    }
    const size_t take = std::min(size - used, m_body.size() - m_bodyBytes);
    if (take > 0)
        std::memcpy(m_body.data() + m_bodyBytes, data + used, take);
    m_bodyBytes += take;
    used += take;
    // A zero-length body is complete as soon as the header is.
    if (m_bodyBytes == m_body.size()) {
        m_complete = true;
        result = kPacket;
    }
    return used;
}

ReadPacket PacketReader::TakePacket() {
    ReadPacket packet;
    if (!m_complete)
        return packet;
    packet.header = m_header;
    packet.body = std::move(m_body);
    m_body.clear();
    m_headerBytes = 0;
    m_bodyBytes = 0;
    m_complete = false;
    return packet;
}

} // namespace osprane
