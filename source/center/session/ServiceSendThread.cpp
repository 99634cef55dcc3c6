/*
 * Runs the thread that writes a link's outgoing frames. A sender composes a frame in the slot and
 * may arm an event under the same lock, then calls Signal; the body wakes, takes both under that
 * lock, writes the frame outside it and sets the event. Stop raises the flag and the stop event,
 * and the body's last act is to set either the acknowledgement or the ended event.
 */
#include "source/center/session/ServiceSendThread.h"

#include <algorithm>
#include <mutex>

CServiceSendThread::~CServiceSendThread() {
    if (IsThreadRunning()) {
        // The body uses this object's members, so it has to end before they are destroyed.
        Stop(nullptr);
        ThreadWait(plat::kInfinite);
    }
}

int CServiceSendThread::Start(plat::net::TcpSocket* socket, plat::Event* stopEvent, plat::Event* endedEvent,
                              CFrameSlot* slot) {
    if (!socket || !stopEvent || !endedEvent || !slot)
        return -1;
    if (IsThreadRunning()) {
        Stop(nullptr);
        ThreadWait(plat::kInfinite);
    }
    {
        std::lock_guard lock(m_lock);
        m_pSocket = socket;
        m_pStop = stopEvent;
        m_pEnded = endedEvent;
        m_pSlot = slot;
        m_pAck = nullptr;
        m_bAckAsked = false;
        m_pSent = nullptr;
        m_bArmed = false;
    }
    m_send.Reset();
    // A stop event left set by an earlier Stop would end the new body on its first wait.
    m_pStop->Reset();
    m_bStopped.store(false);
    if (!CreateVThread()) {
        m_bStopped.store(true);
        return -1;
    }
    return 0;
}

void CServiceSendThread::Stop(plat::Event* ack) {
    {
        std::lock_guard lock(m_lock);
        if (ack) {
            m_pAck = ack;
            m_bAckAsked = true;
        }
    }
    // The flag goes up before the event, so a body woken by the event already sees it.
    m_bStopped.store(true);
    if (m_pStop)
        m_pStop->Set();
    Exit();
}

void CServiceSendThread::ArmSentEvent(plat::Event* sent) {
    std::lock_guard lock(m_lock);
    m_pSent = sent;
    m_bArmed = sent != nullptr;
}

bool CServiceSendThread::Signal() {
    if (m_bStopped.load() || !IsThreadRunning())
        return false;
    m_send.Set();
    return true;
}

void CServiceSendThread::WriteFrame(const std::vector<uint8_t>& frame) {
    size_t done = 0;
    while (done < frame.size()) {
        // With the 4096-byte limit, a frame of 10000 bytes goes out as 4096, 4096 and 1808.
        const size_t piece = std::min(frame.size() - done, size_t(kSvcSocketPiece));
        // A failed write abandons the rest of the frame; the loss of the link shows on the
        // receive side.
        if (m_pSocket->SendAll(frame.data() + done, piece) != plat::net::kNetOk)
            return;
        done += piece;
    }
}

unsigned CServiceSendThread::ThreadProc(void*) {
    plat::Event* const events[] = {&m_send, m_pStop};
    while (!m_bStopped.load()) {
        const uint32_t r = plat::WaitForAny(events, plat::kInfinite);
        if (r != plat::kWaitObject0) {
            m_pStop->Reset();
            m_bStopped.store(true);
            m_pStop->Set();
            break;
        }
        // Reset before the slot is read: a Signal arriving from here on stays set and brings
        // another pass.
        m_send.Reset();
        std::vector<uint8_t> frame;
        bool took = false;
        plat::Event* sent = nullptr;
        {
            std::lock_guard lock(m_lock);
            took = m_pSlot->TakeOutgoing(frame);
            if (m_bArmed) {
                sent = m_pSent;
                // When the slot was empty the event is still set below but stays armed for the
                // next frame.
                if (took) {
                    m_bArmed = false;
                    m_pSent = nullptr;
                }
            }
        }
        if (took)
            WriteFrame(frame);
        if (sent)
            sent->Set();
    }
    std::lock_guard lock(m_lock);
    // A sender still waiting for its frame to go out learns that it never will.
    if (m_bArmed && m_pSent)
        m_pSent->Set();
    m_bArmed = false;
    m_pSent = nullptr;
    if (m_bAckAsked && m_pAck)
        m_pAck->Set();
    else
        m_pEnded->Set();
    return 0;
}
