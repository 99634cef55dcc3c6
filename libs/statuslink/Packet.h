// One status-link packet in memory: the header, the body it owns and, once built, the wire image
// (header followed by body) that a sender hands to the socket. A packet is never copied.
#pragma once

#include "libs/statuslink/LinkProtocol.h"

#include <cstdint>
#include <memory>

// Base of protocol arguments; nothing uses it beyond its existence.
class CProtocolArg {
public:
    virtual ~CProtocolArg();
};

class CPacket {
public:
    CPacket();
    virtual ~CPacket();
    CPacket(const CPacket&) = delete;
    CPacket& operator=(const CPacket&) = delete;

    // Takes a header and its body; data holds header.dwLength bytes. The body is copied into a
    // block of that length, except that an ANS_MEMO body is always taken as one 320-byte MEMO: a
    // shorter one gives 108 and leaves the packet unchanged, the rest of a longer block is zeroed.
    // A zero length or null data leaves the packet without a body. 107 when memory runs out.
    int SetArgument(PACKET_HEADER header, const void* data);
    // The header and a copy of the body (null for length 0). 108 when the length is not 0 but the
    // packet holds no body, 107 when memory runs out.
    int GetArgument(PACKET_HEADER& header, std::unique_ptr<uint8_t[]>& data) const;
    // Builds header plus body in a block of length + 8 bytes that the packet owns until the next
    // ExportProtocol, ImportProtocol or Release. Body bytes the packet does not hold go out as zeros.
    // Null when memory runs out.
    uint8_t* ExportProtocol();
    // The inverse: a wire image of size bytes. 108 when it is shorter than 8 bytes or shorter than
    // the body its header announces; 107 when memory runs out.
    int ImportProtocol(const void* data, uint32_t size);

    int GetCommand() const { return m_header.byCommand; }
    uint32_t GetPacketLength() const { return m_header.dwLength; }
    const PACKET_HEADER& GetHeader() const { return m_header; }
    uint8_t* GetBody() const { return m_body.get(); }
    // Frees both blocks and resets the header as InitHeader does.
    void Release();
    // Command 0xFF, length 0; the padding bytes stay as they are.
    static void InitHeader(PACKET_HEADER* header);

private:
    PACKET_HEADER m_header{};
    std::unique_ptr<uint8_t[]> m_body;
    std::unique_ptr<uint8_t[]> m_wire;
};
