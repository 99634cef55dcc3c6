// Cuts a TCP byte stream into status-link packets: 8 header bytes, then exactly the body the
// header announces. A header that announces more than kMaxBodyLength ends the stream: nothing in
// use is longer, and a peer that sends such a length is not speaking the protocol.
#pragma once

#include "libs/statuslink/LinkProtocol.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace osprane {

struct ReadPacket {
    PACKET_HEADER header{};
    std::vector<uint8_t> body; // exactly header.dwLength bytes
};

class PacketReader {
public:
    enum Result { kNeedMore, kPacket, kBadLength };

    // Takes bytes until one packet is complete or the bytes run out, and answers how many it took.
    // result is kPacket when a packet is complete (take it with TakePacket before feeding more),
    // kBadLength when the header announced too long a body (the reader is then stuck: the stream
    // cannot be resynchronised), else kNeedMore.
    size_t Feed(const uint8_t* data, size_t size, Result& result);
    ReadPacket TakePacket();
    // A packet has begun and is not complete.
    bool InPacket() const { return m_headerBytes > 0 && !m_complete; }
    bool IsBroken() const { return m_broken; }

private:
    PACKET_HEADER m_header{};
    size_t m_headerBytes = 0;
    std::vector<uint8_t> m_body;
    size_t m_bodyBytes = 0;
    bool m_complete = false;
    bool m_broken = false;
};

} // namespace osprane
