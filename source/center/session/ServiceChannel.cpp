/*
 * Runs one connection as a socket, two threads and two frame slots. SendFrame composes into the
 * outgoing slot and signals the send thread; the receive thread fills the incoming slot, which
 * TakeReceivedFrame empties. Connect and Close exclude each other through m_state, while SendFrame
 * takes only m_senders and the send thread's lock, so a close can overtake a waiting sender, which
 * then sees the stopped thread and gives up.
 */
#include "source/center/session/ServiceChannel.h"

#include "source/center/session/SessionWaits.h"

#include <chrono>

CServiceChannel::~CServiceChannel() {
    Close();
}

int CServiceChannel::Connect(const char* host, uint16_t port, plat::Event* dataEvent,
                             plat::Event* sendStopEvent, plat::Event* sendEndedEvent,
                             plat::Event* recvEndedEvent) {
    std::lock_guard state(m_state);
    m_nConnectResult.store(plat::net::kNetError);
    if (!host || !dataEvent || !sendStopEvent || !sendEndedEvent || !recvEndedEvent)
        return -1;
    // A link still running from an earlier connect is ended first.
    CloseLocked();
    // An Abort raised before this point is used up here and ends this connect before the socket is
    // tried.
    if (m_bAbort.exchange(false)) {
        m_nConnectResult.store(plat::net::kNetAborted);
        return -1;
    }
    const int r = m_socket.Connect(host, port, plat::net::kNoTimeout, &m_bAbort);
    m_nConnectResult.store(r);
    if (r != plat::net::kNetOk) {
        if (r == plat::net::kNetAborted)
            m_bAbort.store(false);
        return -1;
    }
    m_bAbort.store(false);
    m_socket.SetNoDelay(true);
    m_nSocketId.store(m_socket.Fd());
    m_pData.store(dataEvent);
    // Whatever the previous link left in the incoming slot and the taken events is cleared before
    // the threads start, so it cannot pass for the new link's.
    std::vector<uint8_t> stale;
    tagSVC_FRAME_HEADER staleHeader{};
    m_in.TakeReceived(staleHeader, stale);
    m_in.TakenEvent().Reset();
    m_out.TakenEvent().Reset();
    m_recv.SetStallLimit(GetFrameStallLimit());
    // When only the receive thread fails to start, the send thread is already running, so
    // CloseLocked has to end it.
    if (m_send.Start(&m_socket, sendStopEvent, sendEndedEvent, &m_out) != 0 ||
        m_recv.Start(&m_socket, dataEvent, recvEndedEvent, &m_in) != 0) {
        CloseLocked();
        m_nConnectResult.store(plat::net::kNetError);
        return -1;
    }
    return 0;
}

int CServiceChannel::SendFrame(int32_t code, const void* text, int32_t textLength, const void* bin,
                               int32_t binLength, plat::Event* sentEvent) {
    if (textLength < 0 || binLength < 0 || (textLength > 0 && !text) || (binLength > 0 && !bin))
        return -1;
    std::lock_guard senders(m_senders);
    if (m_send.IsStopped())
        return -1;
    // The frame before this one has to be on its way first: composing now would replace it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(GetSessionWait(SessionWait::SendSlot));
    while (!m_out.IsEmpty()) {
        if (m_send.IsStopped() || std::chrono::steady_clock::now() >= deadline)
            return -1;
        // Waiting in steps of 20 ms lets the loop notice a stopped thread or the deadline even if
        // the event is never set.
        m_out.TakenEvent().Wait(20);
    }
    {
        // The send thread takes frame and sent event under this lock, so they travel together.
        std::lock_guard compose(m_send.GetLock());
        if (m_out.BeginFrame(code, textLength, binLength) != 0)
            return -1;
        if ((textLength > 0 && m_out.AppendText(text, textLength) != 0) ||
            (binLength > 0 && m_out.AppendBinary(bin, binLength) != 0)) {
            // A half-composed frame is taken out while the lock is still held, so the send thread
            // cannot pick it up.
            std::vector<uint8_t> dropped;
            m_out.TakeOutgoing(dropped);
            return -1;
        }
        if (sentEvent)
            m_send.ArmSentEvent(sentEvent);
    }
    // Without a signal the frame is withdrawn and the sent event disarmed, so a failed call leaves
    // neither behind.
    if (!m_send.Signal()) {
        std::lock_guard compose(m_send.GetLock());
        std::vector<uint8_t> dropped;
        m_out.TakeOutgoing(dropped);
        m_send.ArmSentEvent(nullptr);
        return -1;
    }
    return 0;
}

int CServiceChannel::TakeReceivedFrame(tagSVC_FRAME_HEADER& header, std::vector<uint8_t>& body) {
    if (!m_in.TakeReceived(header, body))
        return -1;
    if (m_recv.Refill()) {
        if (plat::Event* data = m_pData.load())
            data->Set();
    }
    return 0;
}

int CServiceChannel::Close() {
    std::lock_guard state(m_state);
    CloseLocked();
    return 0;
}

// The caller holds m_state, which is not recursive; that is why Connect calls this and not Close.
void CServiceChannel::CloseLocked() {
    plat::Event ack(true);
    // The receive thread goes first: shutting the socket down for it also releases a send thread
    // blocked in a write.
    if (!m_recv.IsStopped())
        m_recv.Stop(&ack);
    m_socket.Shutdown();
    m_recv.ThreadWait(plat::kInfinite);
    // One local event serves both stops, so it is cleared before the second.
    ack.Reset();
    if (!m_send.IsStopped())
        m_send.Stop(&ack);
    m_send.ThreadWait(plat::kInfinite);
    // Both threads were given a pointer to this socket, so it is closed only once they have ended.
    m_socket.Close();
    std::vector<uint8_t> dropped;
    m_out.TakeOutgoing(dropped);
    m_recv.DropReadAhead();
}
