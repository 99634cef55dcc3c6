// The receive thread of one service-channel link: reads one frame at a time into the link's
// incoming slot, tells the session through its data event and reads nothing more until the session
// has taken that frame, which throttles a fast site to the session's pace.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"
#include "platform/net/TcpSocket.h"
#include "platform/tools/VThread.h"
#include "source/center/session/FrameSlot.h"
#include "source/center/session/ServiceFrameReader.h"

#include <atomic>

class CServiceRecvThread : public CVThread {
public:
    CServiceRecvThread();
    ~CServiceRecvThread() override;

    // Starts the body over the socket and the incoming slot. The data event is set for each frame
    // kept; the ended event when the body ends without being asked (socket failure, peer closed,
    // a frame the link cannot trust). 0, or -1 when it cannot start.
    int Start(plat::net::TcpSocket* socket, plat::Event* dataEvent, plat::Event* endedEvent,
              CFrameSlot* slot);
    // Asks the body to end and wakes a receive in progress by shutting the socket down; the body
    // sets ack (when given) instead of the ended event as it goes.
    void Stop(plat::Event* ack);
    // Reads one frame into the slot: the frame length, or -1 when the link has to end.
    int ReadFrame();
    // Reads exactly length bytes off the socket: length, or -1.
    int ReceiveExact(void* buffer, int32_t length);
    bool IsStopped() const { return m_bStopped.load(); }

    unsigned ThreadProc(void* param) override;

private:
    int ReceivePiece(void* buffer, int32_t size);

    CServiceFrameReader m_reader;
    plat::Event* m_pData = nullptr;
    plat::Event* m_pEnded = nullptr;
    plat::CriticalSection m_lock; // guards the acknowledgement
    plat::Event* m_pAck = nullptr;
    bool m_bAckAsked = false;
    CFrameSlot* m_pSlot = nullptr;
    plat::net::TcpSocket* m_pSocket = nullptr;
    std::atomic<bool> m_bStopped{true};
};
