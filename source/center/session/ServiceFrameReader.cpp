#include "source/center/session/ServiceFrameReader.h"

#include "platform/base/Clock.h"
#include "source/center/session/ReceiveProgress.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

static_assert(std::endian::native == std::endian::little, "frame headers are read as they lie on the wire");

namespace {

// A body is first given room for this much, then twice what it holds until it is whole, so a
// header that promises much and delivers little costs little.
constexpr size_t kFirstBodyChunk = 64 * 1024;

} // namespace

bool CServiceFrameReader::Stalled() const {
    return m_bInFrame && m_nStallLimitMs != 0 && plat::GetTickCount() - m_dwLastByteTick > m_nStallLimitMs;
}

bool CServiceFrameReader::ReceivePieces(uint8_t* buffer, int32_t length, bool progress) {
    int32_t done = 0;
    while (done < length) {
        const int32_t piece = std::min(length - done, kSvcSocketPiece);
        const int n = m_source(buffer + done, piece);
        if (n == kSourceWait) {
            if (Stalled())
                return false;
            continue;
        }
        if (n < 0 || n > piece)
            return false;
        if (n == 0) {
            if (++m_nEmptyReads >= kMaxEmptyReads)
                return false;
            continue;
        }
        m_bInFrame = true;
        m_dwLastByteTick = plat::GetTickCount();
        done += n;
        if (progress)
            CReceiveProgress::AddBytes(n);
    }
    return true;
}

int CServiceFrameReader::ReceiveHeaderOrExact(void* buffer, int32_t length) {
    // Waiting for the first byte is waiting between frames: no bound.
    m_bInFrame = false;
    if (length <= 0 || !buffer)
        return -1;
    if (!ReceivePieces(static_cast<uint8_t*>(buffer), length, false))
        return -1;
    m_nEmptyReads = 0;
    return length;
}

int CServiceFrameReader::ReceiveExact(void* buffer, int32_t length) {
    const int r = ReceiveHeaderOrExact(buffer, length);
    m_bInFrame = false;
    return r;
}

bool CServiceFrameReader::ReceiveBody(std::vector<uint8_t>& body, int32_t length, bool progress) {
    body.clear();
    size_t have = 0;
    const auto total = static_cast<size_t>(length);
    while (have < total) {
        const size_t room = std::min(total, std::max(have * 2, kFirstBodyChunk));
        try {
            body.resize(room);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!ReceivePieces(body.data() + have, static_cast<int32_t>(room - have), progress))
            return false;
        have = room;
    }
    m_nEmptyReads = 0;
    return true;
}

int CServiceFrameReader::ReadFrame(tagSVC_FRAME_HEADER& header, std::vector<uint8_t>& body, bool progress) {
    body.clear();
    uint8_t raw[kSvcHeaderSize];
    if (ReceiveHeaderOrExact(raw, kSvcHeaderSize) != kSvcHeaderSize) {
        m_bInFrame = false;
        return -1;
    }
    std::memcpy(&header, raw, sizeof header);
    if (header.nTextLength < 0 || header.nBinLength < 0 ||
        int64_t(header.nTextLength) + header.nBinLength > kMaxSvcFrameBody)
        return -1;
    const int32_t bodyLength = header.nTextLength + header.nBinLength;
    if (progress)
        CReceiveProgress::BeginFrame(bodyLength);
    const bool whole = bodyLength == 0 || ReceiveBody(body, bodyLength, progress);
    if (progress)
        CReceiveProgress::EndFrame(); // also when the link ends: no frame is being read any more
    m_bInFrame = false;
    if (!whole) {
        body.clear();
        return -1;
    }
    return kSvcHeaderSize + bodyLength;
}
