#include "source/center/liveview/LiveDecodeThread.h"

#include "platform/base/CriticalSection.h"
#include "platform/codec/CodecTypes.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/storerecords/VIFManager.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/liveview/RequestedLiveMasks.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <mutex>

CLiveDecodeThread::CLiveDecodeThread(CFrameQueue& queue, plat::Event& frameEvent)
    : m_queue(queue), m_frameEvent(frameEvent) {
    ResetDecoders();
}

CLiveDecodeThread::~CLiveDecodeThread() {
    // The body uses the decoders and the owner: it ends before they go.
    Stop();
}

int CLiveDecodeThread::Start(ILiveViewOwner* owner, intptr_t context, const std::string& caption,
                             const RECT& rect) {
    if (!owner || IsThreadRunning())
        return -1;
    m_pOwner = owner;
    m_caption = caption;
    m_rect = rect;
    m_context = context;
    return CreateVThread(kPriorityNormal, 0) ? 0 : -1;
}

int CLiveDecodeThread::Stop() {
    Exit();
    ResetDecoders();
    m_context = 0;
    return 0;
}

void CLiveDecodeThread::Exit() {
    CVThread::Exit();
    // The loop sees the flag at its next wait, at most kFrameWaitMs later, or after the frame it
    // is decoding: the wait is short, and only after it may the decoders be touched again.
    ThreadWait(plat::kInfinite);
}

void CLiveDecodeThread::ResetDecoders() {
    for (CDecodeManager& decoder : m_decoders)
        decoder.Destroy();
    m_lastTimes.fill(CVTime());
}

int CLiveDecodeThread::CameraSlotFromMask(int camera, uint16_t cameraMask, uint16_t cellMask) {
    return liveview::CellOfCamera(camera, cameraMask, cellMask);
}

unsigned CLiveDecodeThread::ThreadProc(void*) {
    ResetDecoders();
    std::vector<uint8_t> bytes;
    int32_t tag = 0;
    while (!m_bExit.load()) {
        // The event is auto-reset: a wake-up consumes it, and a push after this point sets it again.
        if (m_frameEvent.Wait(kFrameWaitMs) != plat::kWaitObject0)
            continue;
        // One batch drains all but the newest frame, which the queue keeps until the next push.
        while (!m_bExit.load()) {
            const int left = m_queue.Pop(bytes, tag);
            if (left == 0 || HandleFrame(bytes, tag, left) == Step::EndBatch)
                break;
        }
    }
    ResetDecoders();
    return 0;
}

CLiveDecodeThread::Step CLiveDecodeThread::HandleFrame(std::vector<uint8_t>& bytes, int32_t tag, int left) {
    // A tag that names no site slot cannot index the site tables.
    if (tag < 0 || tag >= kMaxSiteContexts)
        return Step::Next;
    // The main window closes sites (deleting their stores and moving later slots down) while
    // frames are on their way: the slot's store and session are read and used under the lock of
    // the context stack, so a close waits for the frame in hand.
    std::lock_guard contexts(SiteContextLock());
    const CSiteSetupStore* store = g_apSiteStore[tag];
    if (!store)
        return Step::Next;
    const uint16_t cameraMask = store->m_wCameraMask1;
    const uint16_t cellMask = store->m_wCameraMask2;

    if (ILiveFlowControl* flow = m_pOwner->GetLiveFlowControl()) {
        if (m_queue.GetCount() < CFrameQueue::kDecodeResumeBelow && flow->IsPaused())
            flow->Resume();
        if (left > CFrameQueue::kDecodePauseAbove && !flow->IsPaused())
            flow->Pause(0);
    }

    // The sessions queue only frames that passed the frame check; the header is read from the
    // bytes, and only a frame that is decoded becomes a CVFrame2.
    CSIBoxIndex index;
    if (bytes.size() < sizeof index)
        return Step::Next;
    std::memcpy(&index, bytes.data(), sizeof index);
    const int camera = index.FrameID.GetCamera();
    if (camera >= liveview::kMosaicCells)
        return Step::EndBatch;
    if (!((m_pOwner->GetRequestedLiveMasks().Get(tag) >> camera) & 1u))
        return Step::Next;
    const int slot = CameraSlotFromMask(camera, cameraMask, cellMask);
    if (slot < 0 || slot >= liveview::kMosaicCells)
        return Step::EndBatch;

    // Only a frame later than the cell's last one is shown: frames of a cell never go back.
    const CVTime time = index.GetFrameTime();
    CVTime& last = m_lastTimes[size_t(slot)];
    if (last.GetTotalDay() != 0 && CVTime::GetDiffCSec(time, last) <= 0)
        return Step::Next;
    last = time;

    if (!PrepareDecoder(slot, index.byCodecType))
        return Step::Next;
    CVFrame2 frame;
    if (frame.Create(bytes.data(), static_cast<long>(bytes.size()), 1) != 1)
        return Step::Next;
    BYTE* video = nullptr;
    long videoLength = 0;
    frame.GetVideoBuffer(&video, &videoLength);
    BYTE* picture = nullptr;
    long size = 0;
    CDecodeManager& decoder = m_decoders[size_t(slot)];
    if (!video || decoder.SetFrame(video, videoLength, &picture, &size) != DM_OK)
        return Step::Next;
    if (!m_pOwner->IsCurrentScreen())
        return Step::Next;
    // The picture leaves its decoder without a copy; the buffer the sink leaves in m_picture
    // goes back to the decoder with the next picture taken.
    if (decoder.TakePicture(m_picture) == DM_OK)
        DeliverPicture(m_picture, frame, tag, slot);
    else
        DeliverPicture(picture, size, frame, tag, slot);
    return Step::Next;
}

bool CLiveDecodeThread::PrepareDecoder(int slot, long codec) {
    CDecodeManager& decoder = m_decoders[size_t(slot)];
    // A cell that shows another site's camera may get another codec: its decoder starts again.
    if (decoder.IsMatchCurrentDecompress(codec))
        return true;
    m_outputTypes[size_t(slot)] =
        m_pOwner->GetDisplayMode() == 1 ? plat::codec::kOutputYuy2Overlay : plat::codec::kOutputYuy2;
    return decoder.Create(codec, m_outputTypes[size_t(slot)]) == DM_OK;
}

int CLiveDecodeThread::DeliverPicture(const BYTE* picture, long size, const CVFrame2& frame, int site,
                                      int slot) {
    return Deliver(picture, size, nullptr, frame, site, slot);
}

int CLiveDecodeThread::DeliverPicture(std::vector<BYTE>& picture, const CVFrame2& frame, int site, int slot) {
    return Deliver(picture.data(), static_cast<long>(picture.size()), &picture, frame, site, slot);
}

int CLiveDecodeThread::Deliver(const BYTE* picture, long size, std::vector<BYTE>* buffer,
                               const CVFrame2& frame, int site, int slot) {
    if (slot < 0 || slot >= liveview::kMosaicCells || site < 0 || site >= kMaxSiteContexts || !m_pOwner ||
        m_pOwner->IsSearchLayout())
        return 1;
    CServiceManager* session = g_apSiteSession[site];
    ILivePictureSink* sink = m_pOwner->GetPictureSink();
    const CSIBoxIndex* index = frame.GetIndex();
    if (!session || !sink || !index)
        return 1;
    CLivePicture shown;
    shown.pixels = picture;
    shown.size = size;
    shown.buffer = buffer;
    m_decoders[size_t(slot)].GetDecompressedImageRes(&shown.width, &shown.height);
    shown.outputType = m_outputTypes[size_t(slot)];
    shown.frame = &frame;
    index->GetFrameTime().GetLocalSystemTime(session->GetVIFManager()->GetTimeZoneInfo(), &shown.localTime,
                                             nullptr);
    sink->ShowFrame(site * 100 + slot, shown);
    return 1;
}
