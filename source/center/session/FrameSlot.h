// A one-frame slot: the frame a link composes for its send thread, held as one block laid out
// exactly as on the wire, or the last frame its receive thread read, held as its header and body.
// Every operation takes the slot's lock for its whole duration. Whoever takes a frame out owns
// what it gets.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"
#include "source/center/session/ServiceFrame.h"

#include <cstdint>
#include <vector>

class CFrameSlot {
public:
    CFrameSlot() = default;
    CFrameSlot(const CFrameSlot&) = delete;
    CFrameSlot& operator=(const CFrameSlot&) = delete;

    // Drops any frame still held (an unsent frame is lost), makes room for header and body and
    // writes the header; parts are appended after it. 0, or -1 for a negative length, a body
    // above kMaxSvcFrameBody or a block that cannot be had.
    int BeginFrame(int32_t code, int32_t textLength, int32_t binLength);
    // Copies bytes at the write position and moves it on: 0; 1 when the length is 0; 2 when no
    // frame is being composed; -1 when the bytes would run past the frame begun.
    int AppendText(const void* bytes, int32_t length);
    // As AppendText: 0, or -1 when the length is 0, no frame is being composed or the bytes would
    // run past the frame begun.
    int AppendBinary(const void* bytes, int32_t length);
    // Hands out the whole frame and empties the slot; false when the slot is empty. Sets the
    // taken event, so a sender waiting for room learns that the slot is free.
    bool TakeOutgoing(std::vector<uint8_t>& frame);

    // Keeps header and body (text part then binary part) as the slot's frame, replacing any frame
    // still held. The body must hold text length + binary length bytes. False when the lengths
    // disagree with the body or the block cannot be had.
    bool StoreReceived(const tagSVC_FRAME_HEADER& header, const uint8_t* body, int32_t bodyLength);
    // The same, keeping the body itself instead of a copy; on false the body is left as it was.
    bool StoreReceived(const tagSVC_FRAME_HEADER& header, std::vector<uint8_t>&& body);
    // Copies the header out, hands out the body and empties the slot; sets the taken event.
    // False when the slot is empty.
    bool TakeReceived(tagSVC_FRAME_HEADER& header, std::vector<uint8_t>& body);
    // With whole set the frame length (header included, 0 when empty), else that length less the
    // 12 header bytes.
    int32_t GetLength(bool whole);
    bool IsEmpty() { return GetLength(true) == 0; }
    // Auto-reset; set each time a frame is taken out.
    plat::Event& TakenEvent() { return m_taken; }

private:
    int Append(const void* bytes, int32_t length);

    plat::Event m_taken{false};
    int32_t m_nWritePos = 0;
    plat::CriticalSection m_lock;
    std::vector<uint8_t> m_block; // an outgoing frame; empty when the slot holds none
    bool m_bReceived = false;     // a received frame is held
    tagSVC_FRAME_HEADER m_receivedHeader{};
    std::vector<uint8_t> m_receivedBody;
};
