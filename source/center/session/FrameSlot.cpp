/*
 * Holds one frame in either of two forms: m_block for one being composed, or a header and body
 * marked by m_bReceived. An outgoing frame runs through BeginFrame, AppendText, AppendBinary and
 * TakeOutgoing, a received one through StoreReceived and TakeReceived. Starting either kind drops
 * what the slot held, even if the new frame is then refused.
 */
#include "source/center/session/FrameSlot.h"

#include <cstring>
#include <mutex>
#include <new>

int CFrameSlot::BeginFrame(int32_t code, int32_t textLength, int32_t binLength) {
    std::lock_guard lock(m_lock);
    m_bReceived = false;
    m_receivedBody.clear();
    m_block.clear();
    m_nWritePos = 0;
    // The sum is taken in 64 bits, since two large lengths could overflow 32.
    if (textLength < 0 || binLength < 0 || int64_t(textLength) + binLength > kMaxSvcFrameBody)
        return -1;
    try {
        // The block gets its full size now, so the appends only copy into it. Bytes not appended
        // go out as zeros.
        m_block.assign(size_t(kSvcHeaderSize) + size_t(textLength) + size_t(binLength), 0);
    } catch (const std::bad_alloc&) {
        m_block.clear();
        return -1;
    }
    const tagSVC_FRAME_HEADER header{code, textLength, binLength};
    std::memcpy(m_block.data(), &header, sizeof header);
    m_nWritePos = kSvcHeaderSize;
    return 0;
}

// The caller holds m_lock. One write position serves both parts, so text must be appended before
// binary. With text 4 and binary 8 the block is 24 bytes: text goes to 12, binary to 16, and one
// byte more answers -1.
int CFrameSlot::Append(const void* bytes, int32_t length) {
    if (length < 0 || !bytes || int64_t(m_nWritePos) + length > int64_t(m_block.size()))
        return -1;
    std::memcpy(m_block.data() + m_nWritePos, bytes, size_t(length));
    m_nWritePos += length;
    return 0;
}

int CFrameSlot::AppendText(const void* bytes, int32_t length) {
    std::lock_guard lock(m_lock);
    if (length == 0)
        return 1;
    if (m_block.empty())
        return 2;
    return Append(bytes, length);
}

int CFrameSlot::AppendBinary(const void* bytes, int32_t length) {
    std::lock_guard lock(m_lock);
    if (length == 0 || m_block.empty())
        return -1;
    return Append(bytes, length);
}

bool CFrameSlot::TakeOutgoing(std::vector<uint8_t>& frame) {
    {
        std::lock_guard lock(m_lock);
        if (m_block.empty())
            return false;
        frame = std::move(m_block);
        // An empty m_block is the sign of a free slot, and a move alone does not promise to leave
        // it empty.
        m_block.clear();
        m_nWritePos = 0;
    }
    // Set after the lock is released, so a woken thread does not run straight into it.
    m_taken.Set();
    return true;
}

namespace {

bool BodyFits(const tagSVC_FRAME_HEADER& header, int64_t bodyLength) {
    return header.nTextLength >= 0 && header.nBinLength >= 0 &&
           int64_t(header.nTextLength) + header.nBinLength == bodyLength && bodyLength <= kMaxSvcFrameBody;
}

} // namespace

bool CFrameSlot::StoreReceived(const tagSVC_FRAME_HEADER& header, const uint8_t* body, int32_t bodyLength) {
    std::lock_guard lock(m_lock);
    m_block.clear();
    m_nWritePos = 0;
    m_bReceived = false;
    m_receivedBody.clear();
    // A null body is accepted with length 0, as a frame may be a header alone.
    if (!BodyFits(header, bodyLength) || (bodyLength > 0 && !body))
        return false;
    try {
        m_receivedBody.assign(body, body + bodyLength);
    } catch (const std::bad_alloc&) {
        m_receivedBody.clear();
        return false;
    }
    m_receivedHeader = header;
    // The flag is needed because a frame with no body leaves m_receivedBody empty, just like a
    // free slot.
    m_bReceived = true;
    return true;
}

bool CFrameSlot::StoreReceived(const tagSVC_FRAME_HEADER& header, std::vector<uint8_t>&& body) {
    std::lock_guard lock(m_lock);
    m_block.clear();
    m_nWritePos = 0;
    m_bReceived = false;
    m_receivedBody.clear();
    if (!BodyFits(header, int64_t(body.size())))
        return false;
    m_receivedBody = std::move(body);
    m_receivedHeader = header;
    m_bReceived = true;
    return true;
}

bool CFrameSlot::TakeReceived(tagSVC_FRAME_HEADER& header, std::vector<uint8_t>& body) {
    {
        std::lock_guard lock(m_lock);
        if (!m_bReceived)
            return false;
        header = m_receivedHeader;
        body = std::move(m_receivedBody);
        m_receivedBody.clear();
        m_bReceived = false;
    }
    m_taken.Set();
    return true;
}

int32_t CFrameSlot::GetLength(bool whole) {
    std::lock_guard lock(m_lock);
    int32_t length = 0;
    if (m_bReceived)
        length = kSvcHeaderSize + static_cast<int32_t>(m_receivedBody.size());
    else
        length = static_cast<int32_t>(m_block.size());
    // Without whole, an empty slot answers -12, which tells it from a held frame with no body,
    // which answers 0.
    if (length == 0)
        return whole ? 0 : -kSvcHeaderSize;
    return whole ? length : length - kSvcHeaderSize;
}
