#include "source/center/session/ServiceRecvThread.h"

#include <mutex>

namespace {

// How long one receive waits before the body looks at its stop flag again. Stopping also shuts
// the socket down, which ends a waiting receive at once; this only bounds a missed wake-up.
constexpr uint32_t kReceivePollMs = 500;
// How long one wait for the session to take the last frame lasts before the stop flag is looked at.
constexpr uint32_t kTakePollMs = 100;

} // namespace

CServiceRecvThread::CServiceRecvThread()
    : m_reader([this](void* buffer, int32_t size) { return ReceivePiece(buffer, size); }) {}

CServiceRecvThread::~CServiceRecvThread() {
    if (IsThreadRunning()) {
        Stop(nullptr);
        ThreadWait(plat::kInfinite);
    }
}

int CServiceRecvThread::Start(plat::net::TcpSocket* socket, plat::Event* dataEvent, plat::Event* endedEvent,
                              CFrameSlot* slot) {
    if (!socket || !dataEvent || !endedEvent || !slot)
        return -1;
    if (IsThreadRunning()) {
        Stop(nullptr);
        ThreadWait(plat::kInfinite);
    }
    {
        std::lock_guard lock(m_lock);
        m_pAck = nullptr;
        m_bAckAsked = false;
    }
    DropReadAhead();
    m_reader.DropBuffered();
    m_pSocket = socket;
    m_pData = dataEvent;
    m_pEnded = endedEvent;
    m_pSlot = slot;
    m_reader.ResetEmptyReads();
    m_bStopped.store(false);
    if (!CreateVThread()) {
        m_bStopped.store(true);
        return -1;
    }
    return 0;
}

void CServiceRecvThread::Stop(plat::Event* ack) {
    {
        std::lock_guard lock(m_lock);
        if (ack) {
            m_pAck = ack;
            m_bAckAsked = true;
        }
    }
    m_bStopped.store(true);
    if (m_pSocket)
        m_pSocket->Shutdown();
    Exit();
}

int CServiceRecvThread::ReceivePiece(void* buffer, int32_t size) {
    const int n = m_pSocket->Receive(buffer, size_t(size), kReceivePollMs);
    if (n == plat::net::kNetTimeout)
        return m_bStopped.load() ? CServiceFrameReader::kSourceFailed : CServiceFrameReader::kSourceWait;
    if (n < 0)
        return CServiceFrameReader::kSourceFailed;
    return n;
}

int CServiceRecvThread::ReceiveExact(void* buffer, int32_t length) {
    return m_reader.ReceiveExact(buffer, length);
}

int CServiceRecvThread::ReadFrame() {
    tagSVC_FRAME_HEADER header{};
    std::vector<uint8_t> body;
    const int total = m_reader.ReadFrame(header, body, true);
    if (total < 0)
        return -1;
    if (!m_pSlot->StoreReceived(header, body.data(), total - kSvcHeaderSize))
        return -1;
    return total;
}

CServiceRecvThread::KeepResult CServiceRecvThread::Keep(Frame& frame) {
    std::lock_guard lock(m_aheadLock);
    // The slot is refilled from the read-ahead in order, so a frame goes straight into it only
    // when nothing waits before it.
    if (m_ahead.empty() && m_pSlot->IsEmpty())
        return m_pSlot->StoreReceived(frame.header, std::move(frame.body)) ? InSlot : Failed;
    if (!m_ahead.empty() &&
        (m_ahead.size() >= kReadAheadFrames || m_nAheadBytes + frame.body.size() > kReadAheadBytes))
        return Full;
    m_nAheadBytes += frame.body.size();
    m_ahead.push_back(std::move(frame));
    return Ahead;
}

bool CServiceRecvThread::Refill() {
    std::lock_guard lock(m_aheadLock);
    if (m_ahead.empty() || !m_pSlot || !m_pSlot->IsEmpty())
        return false;
    Frame& next = m_ahead.front();
    m_nAheadBytes -= next.body.size();
    const bool stored = m_pSlot->StoreReceived(next.header, std::move(next.body));
    m_ahead.pop_front();
    return stored;
}

void CServiceRecvThread::DropReadAhead() {
    std::lock_guard lock(m_aheadLock);
    m_ahead.clear();
    m_nAheadBytes = 0;
}

unsigned CServiceRecvThread::ThreadProc(void*) {
    while (!m_bStopped.load()) {
        Frame frame{};
        const int total = m_reader.ReadFrame(frame.header, frame.body, true);
        if (total < 0) {
            // Let the peer and a send blocked on this socket know at once; the socket itself is
            // closed by the link once both threads have ended.
            m_pSocket->Shutdown();
            m_bStopped.store(true);
            break;
        }
        if (m_direct && m_direct(frame.header, frame.body))
            continue;
        KeepResult kept = Full;
        while (!m_bStopped.load() && (kept = Keep(frame)) == Full)
            m_pSlot->TakenEvent().Wait(kTakePollMs);
        if (kept == Failed) {
            m_pSocket->Shutdown();
            m_bStopped.store(true);
        }
        if (m_bStopped.load())
            break;
        // A frame read ahead is announced when the session's take moves it into the slot.
        if (kept == InSlot)
            m_pData->Set();
    }
    m_reader.ResetEmptyReads();
    std::lock_guard lock(m_lock);
    if (m_bAckAsked && m_pAck)
        m_pAck->Set();
    else
        m_pEnded->Set();
    return 0;
}
