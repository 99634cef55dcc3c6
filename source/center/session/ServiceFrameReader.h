// Takes service-channel frames off a byte source (a link's socket, or bytes in memory for tests
// and fuzzing). Reads are buffered: one receive takes whatever the source holds, up to the read
// buffer's size, and every whole frame in it is then handed out without asking the source again.
// A frame too long for the buffer has the rest of its body read straight into its own block.
// Lengths come from the peer and are checked before anything is allocated for them; a body grows
// with the bytes that actually arrive.
#pragma once

#include "source/center/session/ServiceFrame.h"

#include <cstdint>
#include <functional>
#include <vector>

class CServiceFrameReader {
public:
    // What a source's receive answers: the bytes read (> 0), 0 for an empty read (the peer has
    // closed), kSourceWait when nothing has arrived yet and it should be asked again, or
    // kSourceFailed when the source is broken or was told to stop.
    static constexpr int kSourceWait = -2;
    static constexpr int kSourceFailed = -1;
    using Source = std::function<int(void* buffer, int32_t size)>;
    // Ten empty reads within one read end it: the peer has closed the connection.
    static constexpr int kMaxEmptyReads = 10;

    // Bytes one receive may take into the read buffer.
    static constexpr int32_t kReadBufferSize = 128 * 1024;

    explicit CServiceFrameReader(Source source) : m_source(std::move(source)) {}

    // A frame whose bytes stop coming for longer than ms (on the tick count) ends the read as a
    // broken link does: a peer that goes quiet between frames is idle, one that goes quiet inside
    // a frame has lost it. The bound runs from the last byte that arrived. 0: no bound.
    void SetStallLimit(uint32_t ms) { m_nStallLimitMs = ms; }

    // Reads one frame. Answers the frame length (12 + body) with header and body filled, or -1
    // when the link has to end: a failed receive, ten empty reads, a negative length, a body
    // above kMaxSvcFrameBody, or a body cut short (the stream has lost its place, since nothing
    // but the lengths delimits frames). With progress set the process-wide receive state follows
    // the read.
    int ReadFrame(tagSVC_FRAME_HEADER& header, std::vector<uint8_t>& body, bool progress);
    // Reads exactly length bytes: length, or -1 (also for a length of 0). The bytes count as one
    // frame for the stall bound.
    int ReceiveExact(void* buffer, int32_t length);

    int GetEmptyReads() const { return m_nEmptyReads; }
    void ResetEmptyReads() { m_nEmptyReads = 0; }
    // Bytes received and not yet handed out (the start of the frames that follow).
    size_t GetBufferedBytes() const { return m_nEnd - m_nBegin; }
    // Forgets the bytes received and not yet handed out (a link that starts again).
    void DropBuffered() { m_nBegin = m_nEnd = 0; }

private:
    // One receive into the read buffer's free room: true when bytes came, false when the read has
    // to end (a failed source, ten empty reads, a stall inside a frame).
    bool Fill();
    // Fills the buffer until it holds at least count bytes (count <= kReadBufferSize); with
    // progress the receive state counts the bytes of them as they arrive.
    bool Buffer(size_t count, bool progress = false);
    // Moves count buffered bytes out to buffer.
    void Take(uint8_t* buffer, size_t count);
    // Reads length bytes straight into buffer, past the read buffer; false on failure. progress
    // counts each piece.
    bool ReceiveDirect(uint8_t* buffer, int32_t length, bool progress);
    bool ReceiveBody(std::vector<uint8_t>& body, int32_t length, bool progress);
    int ReceiveHeaderOrExact(void* buffer, int32_t length);
    // True when a frame has begun and its bytes have stopped coming for longer than the bound.
    bool Stalled() const;

    Source m_source;
    int m_nEmptyReads = 0;
    uint32_t m_nStallLimitMs = 0;
    bool m_bInFrame = false;       // a byte of the frame being read has arrived
    uint32_t m_dwLastByteTick = 0; // tick count when the last byte arrived
    std::vector<uint8_t> m_buffer; // the read buffer, made at the first read
    size_t m_nBegin = 0;           // first byte not yet handed out
    size_t m_nEnd = 0;             // end of the bytes received
};
