#include "source/center/session/LiveReceiver.h"

#include "libs/videostore/FrameCheck.h"
#include "libs/videostore/StoreCodes.h"
#include "libs/videostore/VFrame.h"
#include "libs/videostore/VFrame2.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"

#include <mutex>
#include <new>

plat::Event& GetLiveFrameEvent() {
    static plat::Event event(false);
    return event;
}

CLiveReceiver::CLiveReceiver(CServiceManager* session) : m_pSession(session) {}

CLiveReceiver::~CLiveReceiver() {
    Stop();
}

bool CLiveReceiver::Start(CServiceChannel* link, CFrameQueue* queue) {
    Stop();
    m_pLink.store(link);
    m_pQueue.store(queue);
    m_liveEvent.Reset();
    m_stopEvent.Reset();
    m_pStopAck.store(nullptr);
    m_nMode.store(kModeClient);
    m_bStopped.store(false);
    if (!CreateVThread()) {
        m_bStopped.store(true);
        return false;
    }
    return true;
}

void CLiveReceiver::Stop(plat::Event* ack) {
    if (ack)
        m_pStopAck.store(ack);
    m_bStopped.store(true);
    m_stopEvent.Set();
    Exit();
    ThreadWait(plat::kInfinite);
}

unsigned CLiveReceiver::ThreadProc(void*) {
    plat::Event* const events[] = {&m_liveEvent, &m_stopEvent};
    while (!m_bExit.load()) {
        const uint32_t r = plat::WaitForAny(events, plat::kInfinite);
        if (r != plat::kWaitObject0) {
            m_stopEvent.Reset();
            m_bStopped.store(true);
            break;
        }
        m_liveEvent.Reset();
        GetLiveFrameEvent().Set();
    }
    if (plat::Event* ack = m_pStopAck.exchange(nullptr))
        ack->Set();
    return 0;
}

void CLiveReceiver::OnLiveFrame(const uint8_t* body, int32_t textLength, int32_t binLength, int32_t tag) {
    if (m_bPaused.load())
        return;
    CFrameQueue* queue = m_pQueue.load();
    if (!queue)
        return;
    if (!body || textLength < 0 || binLength <= 0) {
        ++m_nBadFrames;
        return;
    }
    const uint8_t* frame = body + textLength;
    const auto length = static_cast<size_t>(binLength);
    if (m_pSession && m_pSession->IsSecondGenSite()) {
        // A frame that would lead a reader past its bytes is the site's fault, not the viewer's:
        // it is dropped here and the session goes on.
        if (CheckFrameBuffer(frame, length, VF_VERSION_2) != VS_OK) {
            ++m_nBadFrames;
            return;
        }
        Queue(*queue, frame, length, tag);
        return;
    }
    // A first-generation frame is checked by the conversion, which refuses what fails the check.
    CVFrame first;
    CVFrame2 second;
    BYTE* bytes = nullptr;
    long size = 0;
    if (first.SetBuffer(const_cast<uint8_t*>(frame), static_cast<long>(length), 1) != 1 ||
        CVFrame2::Convert(&first, &second, m_pSession ? m_pSession->GetVIFManager() : nullptr) != 1 ||
        second.GetBuffer(&bytes, &size) != 1 || !bytes || size <= 0) {
        ++m_nBadFrames;
        return;
    }
    Queue(*queue, bytes, static_cast<size_t>(size), tag);
}

void CLiveReceiver::Queue(CFrameQueue& queue, const uint8_t* frame, size_t length, int32_t tag) {
    const int count = queue.Push(frame, static_cast<int32_t>(length), tag);
    if (count > 0)
        ++m_nQueued;
    if (count > CFrameQueue::kSessionPauseAbove) {
        if (CSessionMainWindow* main = g_pMainDlg)
            main->PauseLiveVideo();
    }
    m_liveEvent.Set();
}

void CLiveReceiver::OnStillFrame(const uint8_t* body, int32_t length) {
    if (!body || length <= 0)
        return;
    {
        std::lock_guard lock(m_stillLock);
        try {
            m_still.assign(body, body + length);
        } catch (const std::bad_alloc&) {
            return;
        }
        m_bStillPresent = true;
    }
    m_stillEvent.Set();
}

void CLiveReceiver::ArmStill() {
    std::lock_guard lock(m_stillLock);
    m_bStillPresent = false;
    m_still.clear();
    m_stillEvent.Reset();
}

std::vector<uint8_t> CLiveReceiver::WaitStill(uint32_t ms, plat::Event* closed) {
    plat::Event* events[] = {&m_stillEvent, closed};
    const size_t count = closed ? 2 : 1;
    if (plat::WaitForAny(std::span<plat::Event* const>(events, count), ms) != plat::kWaitObject0)
        return {};
    std::lock_guard lock(m_stillLock);
    if (!m_bStillPresent)
        return {};
    m_bStillPresent = false;
    std::vector<uint8_t> still;
    still.swap(m_still);
    return still;
}
