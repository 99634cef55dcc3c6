// Cuts a TCP byte stream into the payloads of the file-transfer frames: the 4 length bytes (which
// may come split across reads), then length - 4 payload bytes; bytes after a payload start the
// next frame. A length below 4 or a payload over the receiver's limit breaks the stream: the
// caller ends the connection. A frame of length 4 carries no payload and gives none.
#pragma once

#include "libs/filetransfer/lanmere/FTProtocol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ft {

struct Payload {
    std::unique_ptr<uint8_t[]> data;
    uint32_t length = 0;
};

class FrameAssembler {
public:
    explicit FrameAssembler(uint32_t maxPayload) : m_maxPayload(maxPayload) {}

    // Appends every payload the bytes complete to out. false once the stream is broken (then and
    // afterwards nothing more is given).
    bool Feed(const uint8_t* data, size_t size, std::vector<Payload>& out);
    // The largest payload taken from the next frame whose length is read on: a receiver may hold
    // its peer to less until it knows who the peer is.
    void SetMaxPayload(uint32_t maxPayload) { m_maxPayload = maxPayload; }
    // Forgets a partial frame and a broken state.
    void Reset();
    bool Broken() const { return m_broken; }
    // Bytes of the frame in progress (length bytes included), for tests.
    size_t Pending() const { return m_lengthHave + m_payload.size(); }

private:
    uint32_t m_maxPayload;
    uint8_t m_lengthBytes[4] = {};
    size_t m_lengthHave = 0;
    uint32_t m_expected = 0; // payload bytes of the current frame, once its length is known
    std::vector<uint8_t> m_payload;
    bool m_broken = false;
};

} // namespace ft
