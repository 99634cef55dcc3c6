// The receive thread of one service-channel link: reads the frames off the socket (each receive
// takes every whole frame the socket holds) into the link's incoming slot and tells the session
// through its data event. A frame the link's direct handler takes (live video) is handed on here,
// as it arrives, without passing through the slot and the session thread. While the session still handles the
// slot's frame it reads on into a short read-ahead, which the session empties into the slot as it
// takes frames, so a burst of frames passes without the two threads handing over for each frame.
// The read-ahead is bounded in frames and bytes; when it is full the thread reads nothing more
// until the session has taken a frame, which throttles a fast site to the session's pace.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"
#include "platform/net/TcpSocket.h"
#include "platform/tools/VThread.h"
#include "source/center/session/FrameSlot.h"
#include "source/center/session/ServiceFrameReader.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class CServiceRecvThread : public CVThread {
public:
    // Bounds of the read-ahead: frames, and bytes of their bodies (a single larger frame may wait
    // there alone).
    static constexpr size_t kReadAheadFrames = 16;
    static constexpr size_t kReadAheadBytes = 1024 * 1024;

    // Takes a frame just read on the receive thread: true when it has handled the frame (which may
    // then take the body), false to let it go to the slot as any frame does. Frames it takes are
    // handed on in the order they arrive, one at a time.
    using DirectHandler = std::function<bool(const tagSVC_FRAME_HEADER& header, std::vector<uint8_t>& body)>;

    CServiceRecvThread();
    ~CServiceRecvThread() override;

    // Sets the direct handler; only while the thread is not running.
    void SetDirectHandler(DirectHandler handler) { m_direct = std::move(handler); }

    // Starts the body over the socket and the incoming slot. The data event is set for each frame
    // kept; the ended event when the body ends without being asked (socket failure, peer closed,
    // a frame the link cannot trust). 0, or -1 when it cannot start.
    int Start(plat::net::TcpSocket* socket, plat::Event* dataEvent, plat::Event* endedEvent,
              CFrameSlot* slot);
    // The bound on a frame whose bytes stop coming (see CServiceFrameReader::SetStallLimit); set
    // before Start.
    void SetStallLimit(uint32_t ms) { m_reader.SetStallLimit(ms); }
    // Asks the body to end and wakes a receive in progress by shutting the socket down; the body
    // sets ack (when given) instead of the ended event as it goes.
    void Stop(plat::Event* ack);
    // Reads one frame into the slot: the frame length, or -1 when the link has to end.
    int ReadFrame();
    // Reads exactly length bytes off the socket: length, or -1.
    int ReceiveExact(void* buffer, int32_t length);
    // After the session took the slot's frame: moves the oldest frame read ahead into the slot;
    // true when it did.
    bool Refill();
    // Drops the frames read ahead.
    void DropReadAhead();
    bool IsStopped() const { return m_bStopped.load(); }

    unsigned ThreadProc(void* param) override;

private:
    struct Frame {
        tagSVC_FRAME_HEADER header;
        std::vector<uint8_t> body;
    };
    int ReceivePiece(void* buffer, int32_t size);
    // Puts a frame just read into the slot (InSlot), or behind the frames read ahead (Ahead): Full
    // while the read-ahead is full, Failed when the slot cannot hold it.
    enum KeepResult { InSlot, Ahead, Full, Failed };
    KeepResult Keep(Frame& frame);

    CServiceFrameReader m_reader;
    DirectHandler m_direct;
    plat::Event* m_pData = nullptr;
    plat::Event* m_pEnded = nullptr;
    plat::CriticalSection m_lock; // guards the acknowledgement
    plat::Event* m_pAck = nullptr;
    bool m_bAckAsked = false;
    CFrameSlot* m_pSlot = nullptr;
    plat::net::TcpSocket* m_pSocket = nullptr;
    std::atomic<bool> m_bStopped{true};
    std::mutex m_aheadLock; // guards the read-ahead and its moves into the slot
    std::deque<Frame> m_ahead;
    size_t m_nAheadBytes = 0;
};
