// One link of the service channel: a TCP socket with a send thread and a receive thread, an
// outgoing and an incoming frame slot, and the events the session hands in so that it can wait on
// all its links at once. A link never looks inside frames: it moves whole frames between the
// socket and its slots and reports, through events, that a frame arrived or that a thread ended.
#pragma once

#include "platform/base/Event.h"
#include "platform/net/TcpSocket.h"
#include "source/center/session/FrameSlot.h"
#include "source/center/session/ServiceRecvThread.h"
#include "source/center/session/ServiceSendThread.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CServiceChannel {
public:
    CServiceChannel() = default;
    ~CServiceChannel();
    CServiceChannel(const CServiceChannel&) = delete;
    CServiceChannel& operator=(const CServiceChannel&) = delete;

    // Connects to host (name or dotted address) and port, then starts both threads with the
    // session's events. There is no time limit of the link's own: the wait ends with the system's
    // connect time-out, a refusal, success or Abort. 0, or -1. A link that stalls inside a frame
    // for longer than the settings store's bound (GetFrameStallLimit) ends as a broken one does.
    int Connect(const char* host, uint16_t port, plat::Event* dataEvent, plat::Event* sendStopEvent,
                plat::Event* sendEndedEvent, plat::Event* recvEndedEvent);
    // How the last Connect ended at the socket (plat::net::kNetOk, kNetRefused, kNetBadAddress,
    // ...), so a failed connection can name its cause.
    int GetConnectResult() const { return m_nConnectResult.load(); }
    // Composes one frame in the outgoing slot and wakes the send thread. Senders on several
    // threads take turns: each waits (up to the send-slot wait) until the send thread has taken the
    // frame before it, so no frame replaces another that has not gone out. The sent event, when
    // given, is set once this frame has been written (or the link ended first). 0, or -1 when
    // the link is not up, the lengths are bad, or the slot did not come free in time.
    int SendFrame(int32_t code, const void* text, int32_t textLength, const void* bin, int32_t binLength,
                  plat::Event* sentEvent = nullptr);
    // Takes the incoming frame: 0 with the header and body, or -1 when the slot is empty. The
    // caller owns the body. A frame the receive thread read ahead moves into the slot, and the data
    // event is set again for it.
    int TakeReceivedFrame(tagSVC_FRAME_HEADER& header, std::vector<uint8_t>& body);
    // With whole set the length of the incoming frame (0 when none), else that length less 12.
    int32_t GetReceivedLength(bool whole) { return m_in.GetLength(whole); }
    // Stops the receive thread, then the send thread, waiting for each, and closes the socket; 0.
    int Close();
    // Frames this link hands on from its receive thread instead of through the incoming slot (see
    // CServiceRecvThread::SetDirectHandler); set while the link is not connected.
    void SetDirectHandler(CServiceRecvThread::DirectHandler handler) {
        m_recv.SetDirectHandler(std::move(handler));
    }
    // Makes a connect in progress give up; the connect that sees the flag clears it.
    void Abort() { m_bAbort.store(true); }
    // The socket's number while connected and after, -1 when never connected. It only names the
    // link (the main window keys its notices of closed links by it).
    int GetSocket() const { return m_nSocketId.load(); }
    // True while both threads run.
    bool IsUp() const { return !m_send.IsStopped() && !m_recv.IsStopped(); }

private:
    void CloseLocked();

    std::atomic<bool> m_bAbort{false};
    CFrameSlot m_out;
    CFrameSlot m_in;
    plat::net::TcpSocket m_socket;
    std::atomic<int> m_nSocketId{-1};
    std::atomic<int> m_nConnectResult{plat::net::kNetOk};
    std::mutex m_senders; // one composer of the outgoing slot at a time
    std::mutex m_state;   // connect and close one at a time
    std::atomic<plat::Event*> m_pData{nullptr};
    CServiceSendThread m_send;
    CServiceRecvThread m_recv;
};
