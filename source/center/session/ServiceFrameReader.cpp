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

bool CServiceFrameReader::Fill() {
    if (m_buffer.empty()) {
        try {
            m_buffer.resize(size_t(kReadBufferSize));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    for (;;) {
        const auto room = static_cast<int32_t>(m_buffer.size() - m_nEnd);
        const int n = m_source(m_buffer.data() + m_nEnd, room);
        if (n == kSourceWait) {
            if (Stalled())
                return false;
            continue;
        }
        if (n < 0 || n > room)
            return false;
        if (n == 0) {
            if (++m_nEmptyReads >= kMaxEmptyReads)
                return false;
            continue;
        }
        m_bInFrame = true;
        m_dwLastByteTick = plat::GetTickCount();
        m_nEnd += size_t(n);
        return true;
    }
}

bool CServiceFrameReader::Buffer(size_t count, bool progress) {
    // With progress, the bytes of the body count as they arrive (those already buffered first).
    size_t counted = 0;
    const auto countArrived = [&] {
        const size_t arrived = std::min(GetBufferedBytes(), count);
        if (progress && arrived > counted) {
            CReceiveProgress::AddBytes(static_cast<int32_t>(arrived - counted));
            counted = arrived;
        }
    };
    countArrived();
    while (GetBufferedBytes() < count) {
        // The bytes held move to the front when what is missing would not fit behind them.
        if (m_nBegin > 0 && (m_nBegin == m_nEnd || m_buffer.size() - m_nBegin < count)) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_nBegin, m_nEnd - m_nBegin);
            m_nEnd -= m_nBegin;
            m_nBegin = 0;
        }
        if (!Fill())
            return false;
        countArrived();
    }
    return true;
}

void CServiceFrameReader::Take(uint8_t* buffer, size_t count) {
    if (count > 0)
        std::memcpy(buffer, m_buffer.data() + m_nBegin, count);
    m_nBegin += count;
    if (m_nBegin == m_nEnd)
        m_nBegin = m_nEnd = 0;
}

bool CServiceFrameReader::ReceiveDirect(uint8_t* buffer, int32_t length, bool progress) {
    int32_t done = 0;
    while (done < length) {
        const int32_t want = length - done;
        const int n = m_source(buffer + done, want);
        if (n == kSourceWait) {
            if (Stalled())
                return false;
            continue;
        }
        if (n < 0 || n > want)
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
    // Waiting for the first byte is waiting between frames: no bound. Bytes already received
    // belong to this frame, and its bound runs from their arrival.
    m_bInFrame = GetBufferedBytes() > 0;
    if (length <= 0 || !buffer)
        return -1;
    auto* out = static_cast<uint8_t*>(buffer);
    if (length <= kReadBufferSize) {
        if (!Buffer(size_t(length)))
            return -1;
        Take(out, size_t(length));
    } else {
        const size_t ready = GetBufferedBytes();
        Take(out, ready);
        if (!ReceiveDirect(out + ready, length - int32_t(ready), false))
            return -1;
    }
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
    const auto total = static_cast<size_t>(length);
    if (length <= kReadBufferSize) {
        // The usual frame: whole in the read buffer, then out in one copy.
        if (!Buffer(total, progress))
            return false;
        try {
            body.resize(total);
        } catch (const std::bad_alloc&) {
            return false;
        }
        Take(body.data(), total);
        m_nEmptyReads = 0;
        return true;
    }
    // A frame longer than the buffer: what the buffer holds, then the rest straight into the body,
    // which is first given room for kFirstBodyChunk, then twice what it holds until it is whole.
    size_t have = std::min(GetBufferedBytes(), total);
    try {
        body.resize(have);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Take(body.data(), have);
    if (progress && have > 0)
        CReceiveProgress::AddBytes(static_cast<int32_t>(have));
    while (have < total) {
        const size_t room = std::min(total, std::max(have * 2, kFirstBodyChunk));
        try {
            body.resize(room);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!ReceiveDirect(body.data() + have, static_cast<int32_t>(room - have), progress))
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
