// The send thread of one service-channel link: waits for its send event, takes the frame out of
// the link's outgoing slot and writes it to the socket in pieces of at most 4096 bytes.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"
#include "platform/net/TcpSocket.h"
#include "platform/tools/VThread.h"
#include "source/center/session/FrameSlot.h"

#include <atomic>

class CServiceSendThread : public CVThread {
public:
    CServiceSendThread() = default;
    ~CServiceSendThread() override;

    // Starts the body over the socket and the outgoing slot. The stop event wakes it to end; the
    // ended event is set when it ends without being asked. 0, or -1 when it cannot start.
    int Start(plat::net::TcpSocket* socket, plat::Event* stopEvent, plat::Event* endedEvent,
              CFrameSlot* slot);
    // Asks the body to end; it sets ack (when given) instead of the ended event as it goes.
    void Stop(plat::Event* ack);
    // The caller's event is set once the next frame taken from the slot has been written (or
    // failed, or found the slot empty). Call under GetLock together with composing the frame, so
    // that the frame and its event are taken together.
    void ArmSentEvent(plat::Event* sent);
    // Wakes the body for the slot's frame; false when no body runs.
    bool Signal();
    bool IsStopped() const { return m_bStopped.load(); }
    plat::CriticalSection& GetLock() { return m_lock; }

    unsigned ThreadProc(void* param) override;

private:
    void WriteFrame(const std::vector<uint8_t>& frame);

    plat::CriticalSection m_lock; // guards the armed event and the acknowledgement
    plat::Event m_send{true};
    plat::Event* m_pStop = nullptr;
    plat::Event* m_pEnded = nullptr;
    plat::Event* m_pAck = nullptr;
    bool m_bAckAsked = false;
    plat::Event* m_pSent = nullptr;
    bool m_bArmed = false;
    CFrameSlot* m_pSlot = nullptr;
    plat::net::TcpSocket* m_pSocket = nullptr;
    std::atomic<bool> m_bStopped{true};
};
