/*
 * Keeps a packet as a header and a separate body block, and converts it to and from one contiguous
 * wire image. SetArgument and ImportProtocol build the new body in a local pointer and replace the
 * members only after the last step that can fail, so an error leaves the old packet whole.
 */
#include "libs/statuslink/Packet.h"

#include "libs/statuslink/ResultCodes.h"

#include <cstring>
#include <new>

using namespace osprane;

CProtocolArg::~CProtocolArg() = default;

CPacket::CPacket() {
    InitHeader(&m_header);
}

CPacket::~CPacket() {
    Release();
}

void CPacket::InitHeader(PACKET_HEADER* header) {
    if (!header)
        return;
    header->byCommand = kNoCommand;
    header->dwLength = 0;
}

void CPacket::Release() {
    m_body.reset();
    m_wire.reset();
    InitHeader(&m_header);
}

int CPacket::SetArgument(PACKET_HEADER header, const void* data) {
    // The header keeps its announced length even when data is null. With a length of 12,
    // GetArgument then answers kBadData, while ExportProtocol writes 12 zero bytes.
    if (header.dwLength == 0 || data == nullptr) {
        m_body.reset();
        m_header = header;
        return kOk;
    }
    // A memo answer is read as a whole MEMO whatever its announced length.
    const bool memo = header.byCommand == ANS_MEMO;
    if (memo && header.dwLength < sizeof(MEMO))
        return kBadData;
    std::unique_ptr<uint8_t[]> body(new (std::nothrow) uint8_t[header.dwLength]);
    if (!body)
        return kNoMemory;
    // A memo announced as 400 bytes has 320 copied and the last 80 zeroed; its header still says
    // 400.
    const uint32_t take = memo ? static_cast<uint32_t>(sizeof(MEMO)) : header.dwLength;
    std::memcpy(body.get(), data, take);
    std::memset(body.get() + take, 0, header.dwLength - take);
    m_body = std::move(body);
    m_header = header;
    return kOk;
}

int CPacket::GetArgument(PACKET_HEADER& header, std::unique_ptr<uint8_t[]>& data) const {
    header = m_header;
    // The caller's old block is freed and the header filled in before the checks, so both change
    // even when an error is returned.
    data.reset();
    if (m_header.dwLength == 0)
        return kOk;
    if (!m_body)
        return kBadData;
    data.reset(new (std::nothrow) uint8_t[m_header.dwLength]);
    if (!data)
        return kNoMemory;
    std::memcpy(data.get(), m_body.get(), m_header.dwLength);
    return kOk;
}

uint8_t* CPacket::ExportProtocol() {
    m_wire.reset();
    // Widening before the addition keeps a length near the 32-bit limit from wrapping where size_t
    // is 64 bits.
    const size_t size = size_t{m_header.dwLength} + sizeof(PACKET_HEADER);
    std::unique_ptr<uint8_t[]> wire(new (std::nothrow) uint8_t[size]);
    if (!wire)
        return nullptr;
    std::memcpy(wire.get(), &m_header, sizeof(PACKET_HEADER));
    if (m_body)
        std::memcpy(wire.get() + sizeof(PACKET_HEADER), m_body.get(), m_header.dwLength);
    else
        std::memset(wire.get() + sizeof(PACKET_HEADER), 0, m_header.dwLength);
    m_wire = std::move(wire);
    return m_wire.get();
}

int CPacket::ImportProtocol(const void* data, uint32_t size) {
    if (!data || size < sizeof(PACKET_HEADER))
        return kBadData;
    PACKET_HEADER header;
    std::memcpy(&header, data, sizeof header);
    // Subtracting is sound because size is at least 8 here; adding 8 to the announced length could
    // wrap. An image of 20 bytes allows a body of up to 12, and bytes past the announced body are
    // ignored.
    if (header.dwLength > size - sizeof(PACKET_HEADER))
        return kBadData;
    std::unique_ptr<uint8_t[]> body;
    if (header.dwLength > 0) {
        body.reset(new (std::nothrow) uint8_t[header.dwLength]);
        if (!body)
            return kNoMemory;
        std::memcpy(body.get(), static_cast<const uint8_t*>(data) + sizeof(PACKET_HEADER), header.dwLength);
    }
    // An image built earlier belongs to the packet being replaced.
    m_wire.reset();
    m_body = std::move(body);
    m_header = header;
    return kOk;
}
