#include "source/center/session/LiveReceiver.h"

#include "libs/engine/WriteCodes.h"
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"

#include <mutex>
#include <new>

namespace {

// Boxes of a now-screen store.
constexpr long kNowScreenBoxIndexSize = 307200;
constexpr long kNowScreenBoxDataSize = 5242880;

} // namespace

plat::Event& GetLiveFrameEvent() {
    static plat::Event event(false);
    return event;
}

CLiveReceiver::CLiveReceiver(CServiceManager* session) : m_pSession(session) {}

CLiveReceiver::~CLiveReceiver() {
    Stop();
}

bool CLiveReceiver::Start(CServiceChannel* link, CFrameQueue* queue) {
    m_pLink.store(link);
    m_pQueue.store(queue);
    m_nMode.store(kModeClient);
    m_bStopped.store(false);
    return true;
}

void CLiveReceiver::Stop(plat::Event* ack) {
    m_bStopped.store(true);
    m_pQueue.store(nullptr);
    if (ack)
        ack->Set();
}

void CLiveReceiver::OnLiveFrame(const uint8_t* body, int32_t textLength, int32_t binLength, int32_t tag) {
    if (m_bPaused.load()) {
        ++m_nPausedDrops;
        return;
    }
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

void CLiveReceiver::OnLiveFrame(std::vector<uint8_t>&& body, int32_t textLength, int32_t binLength,
                                int32_t tag) {
    // Only a frame that goes into the queue unchanged and is not recorded can give its block
    // away; any other takes the copying road.
    const bool whole = textLength == 0 && binLength > 0 && body.size() == static_cast<size_t>(binLength);
    if (!whole || m_bRecording.load() || !m_pSession || !m_pSession->IsSecondGenSite()) {
        OnLiveFrame(body.data(), textLength, binLength, tag);
        return;
    }
    if (m_bPaused.load()) {
        ++m_nPausedDrops;
        return;
    }
    CFrameQueue* queue = m_pQueue.load();
    if (!queue)
        return;
    if (CheckFrameBuffer(body.data(), body.size(), VF_VERSION_2) != VS_OK) {
        ++m_nBadFrames;
        return;
    }
    AfterPush(*queue, queue->Push(std::move(body), tag));
}

void CLiveReceiver::Queue(CFrameQueue& queue, const uint8_t* frame, size_t length, int32_t tag) {
    AfterPush(queue, queue.Push(frame, static_cast<int32_t>(length), tag));
    // A pause asked for by the push stops the recording of this frame too.
    if (m_bRecording.load() && !m_bPaused.load())
        Record(frame, length);
}

void CLiveReceiver::AfterPush(const CFrameQueue& queue, int count) {
    if (count > 0)
        ++m_nQueued;
    else
        ++m_nRefused;
    if (count > CFrameQueue::kSessionPauseAbove)
        PauseForBacklog(queue.GetFlowControl());
    GetLiveFrameEvent().Set();
}

void CLiveReceiver::PauseForBacklog(ILiveFlowControl* flow) {
    // Every site's live video pauses at once, the frames already queued kept. The control walks the
    // slot tables from this thread: under the context stack's lock, as the decode thread does, so no
    // site closes under it. Once paused, the later pushes of the same burst take no lock.
    if (!flow || flow->IsPaused())
        return;
    std::lock_guard contexts(SiteContextLock());
    flow->Pause(0);
}

void CLiveReceiver::Record(const uint8_t* frame, size_t length) {
    CSessionMainWindow* main = g_pMainDlg;
    if (!main || main->GetNowScreenMode() == 0)
        return;
    auto* copy = new (std::nothrow) CVFrame2;
    if (!copy)
        return;
    if (copy->Create(const_cast<uint8_t*>(frame), static_cast<long>(length), 1) != 1) {
        delete copy;
        return;
    }
    // The store takes the frame and deletes it; without a writer (recording stopped since the
    // check above) it answers 1004 and the frame is still ours.
    if (m_NowScreen.SetFrame(copy, 1) == WR_ERR_NO_WRITER) {
        copy->Destroy();
        delete copy;
    }
}

bool CLiveReceiver::StartRecording(const std::string& folder, const GUID& suid, unsigned long reserveMB,
                                   CVIFManager* site) {
    m_bRecording.store(false);
    GUID id = suid;
    if (m_NowScreen.Create(folder.c_str(), &id, kNowScreenBoxIndexSize, kNowScreenBoxDataSize, reserveMB,
                           site) != 0)
        return false;
    m_bRecording.store(true);
    return true;
}

void CLiveReceiver::StopRecording() {
    if (!m_bRecording.exchange(false))
        return;
    m_NowScreen.Destroy();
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

void CLiveReceiver::OnStillRefused() {
    {
        std::lock_guard lock(m_stillLock);
        m_bStillPresent = false;
        m_still.clear();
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
