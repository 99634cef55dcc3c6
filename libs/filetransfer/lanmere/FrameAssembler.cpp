/*
 * Collects stream bytes in two stages, the 4 length bytes and then the payload, and keeps both
 * across calls, so a frame may be cut at any point. Each pass of the loop works on one frame and
 * clears its state once the payload is full. A bad length leaves a lasting broken state that only
 * Reset lifts.
 */
#include "libs/filetransfer/lanmere/FrameAssembler.h"

#include "platform/base/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace ft {
namespace {

// Memory grows with the bytes that really arrive, not with what a length field announces.
constexpr size_t kInitialReserve = 64 * 1024;

} // namespace

bool FrameAssembler::Feed(const uint8_t* data, size_t size, std::vector<Payload>& out) {
    if (m_broken)
        return false;
    size_t at = 0;
    while (at < size) {
        if (m_lengthHave < sizeof m_lengthBytes) {
            const size_t take = std::min(sizeof m_lengthBytes - m_lengthHave, size - at);
            std::memcpy(m_lengthBytes + m_lengthHave, data + at, take);
            m_lengthHave += take;
            at += take;
            if (m_lengthHave < sizeof m_lengthBytes)
                break;
            const uint32_t length = plat::ReadLe32(m_lengthBytes);
            // The lower bound comes first because length - 4 would wrap for 0 to 3. With a limit
            // of 100, a length of 104 passes and 105 breaks the stream.
            if (length < sizeof m_lengthBytes || length - sizeof m_lengthBytes > m_maxPayload) {
                m_broken = true;
                m_payload.clear();
                return false;
            }
            m_expected = length - static_cast<uint32_t>(sizeof m_lengthBytes);
            m_payload.clear();
            m_payload.reserve(std::min<size_t>(m_expected, kInitialReserve));
        }
        // This is 0 when the input ended with the length bytes; a length of 4 still completes its
        // empty frame here.
        const size_t take = std::min<size_t>(m_expected - m_payload.size(), size - at);
        m_payload.insert(m_payload.end(), data + at, data + at + take);
        at += take;
        if (m_payload.size() == m_expected) {
            if (m_expected > 0) {
                Payload payload;
                payload.data = std::make_unique<uint8_t[]>(m_expected);
                std::memcpy(payload.data.get(), m_payload.data(), m_expected);
                payload.length = m_expected;
                out.push_back(std::move(payload));
            }
            m_payload.clear();
            m_lengthHave = 0;
            m_expected = 0;
        }
    }
    return true;
}

void FrameAssembler::Reset() {
    m_lengthHave = 0;
    m_expected = 0;
    m_payload.clear();
    m_payload.shrink_to_fit();
    m_broken = false;
}

} // namespace ft
