#include "source/center/liveview/LiveDecodeThread.h"

#include "platform/base/Clock.h"
#include "platform/base/CriticalSection.h"
#include "platform/codec/CodecTypes.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/storerecords/VIFManager.h"
#include "source/center/liveview/LiveDecodeWorkers.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/liveview/RequestedLiveMasks.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

CLiveDecodeThread::CLiveDecodeThread(CFrameQueue& queue, plat::Event& frameEvent)
    : m_queue(queue), m_frameEvent(frameEvent) {
    ResetDecoders();
}

CLiveDecodeThread::~CLiveDecodeThread() {
    // The body uses the decoders and the road: it ends before they go.
    Stop();
}

int CLiveDecodeThread::Start(const LiveRoad& road, intptr_t context, const std::string& caption,
                             const RECT& rect) {
    if (!road.requested || IsThreadRunning())
        return -1;
    m_road = road;
    m_caption = caption;
    m_rect = rect;
    m_context = context;
    // The one consumer of every session's pushes runs above them: when all the sites' cameras
    // come at once, sixteen receive threads and the decode workers wait for a core beside it, and
    // each wait of this thread grows the queue towards the sessions' pause threshold. Raising a
    // thread's priority needs the privilege to do so; without it the thread runs at normal.
    return CreateVThread(kPriorityAboveNormal, 0) ? 0 : -1;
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
    // is taking; it then waits for the frames its workers hold. Only after that may the decoders
    // be touched again.
    ThreadWait(plat::kInfinite);
}

void CLiveDecodeThread::ResetDecoders() {
    for (CDecodeManager& decoder : m_decoders)
        decoder.Destroy();
    m_lastTimes.fill(CVTime());
}

int CLiveDecodeThread::WorkerCount() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, liveview::kMosaicCells);
}

int CLiveDecodeThread::CameraSlotFromMask(int camera, uint16_t cameraMask, uint16_t cellMask) {
    return liveview::CellOfCamera(camera, cameraMask, cellMask);
}

unsigned CLiveDecodeThread::ThreadProc(void*) {
    ResetDecoders();
    m_pWorkers = std::make_unique<CLiveDecodeWorkers>(WorkerCount());
    std::vector<uint8_t> bytes;
    int32_t tag = 0;
    while (!m_bExit.load()) {
        // The event is auto-reset: a wake-up consumes it, and a push after this point sets it again.
        if (m_frameEvent.Wait(kFrameWaitMs) != plat::kWaitObject0) {
            ResumeDrained();
            continue;
        }
        // One batch drains the queue, the newest frame too.
        while (!m_bExit.load()) {
            const int held = m_queue.Pop(bytes, tag);
            if (held == 0 || HandleFrame(bytes, tag, held - 1) == Step::EndBatch)
                break;
        }
    }
    // The frames the workers hold are decoded and handed on before the workers end: a cell's
    // decoder must see every frame before the next run's, and the road may go once Exit returns.
    m_pWorkers.reset();
    ResetDecoders();
    // Every job has given its record back.
    m_spares.clear();
    m_takenAll.clear();
    return 0;
}

CLiveDecodeThread::Step CLiveDecodeThread::HandleFrame(std::vector<uint8_t>& bytes, int32_t tag, int left) {
    // A tag that names no site slot cannot index the site tables.
    if (tag < 0 || tag >= kMaxSiteContexts)
        return Step::Next;
    // A frame of a camera the mosaic did not ask for is dropped whatever the slot holds, so while
    // the flow control has nothing to do it is dropped without the site context lock. When a site
    // sends more cameras than the mosaic shows, such frames are most of what this thread takes,
    // and a burst of them must leave the queue faster than the sessions fill it.
    if (IsUnrequested(bytes, tag) && !FlowControlDue(left))
        return Step::Next;
    Taken taken;
    {
        // The main window closes sites (deleting their stores and moving later slots down) while
        // frames are on their way: the slot's store and session are read under the lock of the
        // context stack, and what the frame's worker needs of them is copied before it is left.
        std::lock_guard contexts(SiteContextLock());
        const CSiteSetupStore* store = g_apSiteStore[tag];
        if (!store)
            return Step::Next;
        taken.cameraMask = store->m_wCameraMask1;
        taken.cellMask = store->m_wCameraMask2;

        if (ILiveFlowControl* flow = m_road.flow) {
            // Pause and resume go through the sites' tables: they run under the lock.
            if (m_queue.GetCount() < CFrameQueue::kDecodeResumeBelow && flow->IsPaused())
                flow->Resume();
            if (left > CFrameQueue::kDecodePauseAbove && !flow->IsPaused())
                flow->Pause(0);
        }

        // The sessions queue only frames that passed the frame check; the header is read from the
        // bytes, and only the worker makes the frame a CVFrame2.
        CSIBoxIndex index;
        if (bytes.size() < sizeof index)
            return Step::Next;
        std::memcpy(&index, bytes.data(), sizeof index);
        const int camera = index.FrameID.GetCamera();
        if (camera >= liveview::kMosaicCells)
            return Step::EndBatch;
        if (!((m_road.requested->Get(tag) >> camera) & 1u))
            return Step::Next;
        const int slot = CameraSlotFromMask(camera, taken.cameraMask, taken.cellMask);
        if (slot < 0 || slot >= liveview::kMosaicCells)
            return Step::EndBatch;

        // Only a frame later than the cell's last one is shown: frames of a cell never go back.
        const CVTime time = index.GetFrameTime();
        CVTime& last = m_lastTimes[size_t(slot)];
        if (last.GetTotalDay() != 0 && CVTime::GetDiffCSec(time, last) <= 0)
            return Step::Next;
        last = time;

        // The titles are copied only for a frame that is kept: a site that sends cameras the
        // mosaic does not show has most of its frames dropped above.
        taken.titles = LiveCameraTitles::From(*store);
        taken.site = tag;
        taken.slot = slot;
        taken.codec = index.byCodecType;
        taken.outputType =
            m_road.displayMode == 1 ? plat::codec::kOutputYuy2Overlay : plat::codec::kOutputYuy2;
        // A slot without a session still has its frame decoded, so its cell's decoder sees every
        // frame, but no picture is handed on.
        taken.ended = CServiceManager::GetEndedCount();
        if (CServiceManager* session = g_apSiteSession[tag]) {
            taken.session = session->GetSerial();
            time.GetLocalSystemTime(session->GetVIFManager()->GetTimeZoneInfo(), &taken.localTime, nullptr);
        }
    }
    // Outside the lock: a full pool makes this wait for workers whose hand-over takes the lock.
    Taken* job = TakeSpare();
    std::vector<uint8_t> used = std::move(job->bytes);
    *job = std::move(taken);
    job->bytes.swap(bytes); // the frame goes with its job
    bytes.swap(used);       // and the record's last frame's buffer goes back to the queue
    bytes.clear();
    if (!m_pWorkers->Submit(job->slot, [this, job] {
            DecodeTaken(*job);
            GiveBack(job);
        }))
        GiveBack(job);
    return Step::Next;
}

CLiveDecodeThread::Taken* CLiveDecodeThread::TakeSpare() {
    {
        std::lock_guard g(m_spareLock);
        if (!m_spares.empty()) {
            Taken* spare = m_spares.back();
            m_spares.pop_back();
            return spare;
        }
    }
    // As many as the workers hold at once, and one more in the thread's hands.
    m_takenAll.push_back(std::make_unique<Taken>());
    return m_takenAll.back().get();
}

void CLiveDecodeThread::GiveBack(Taken* taken) {
    std::lock_guard g(m_spareLock);
    m_spares.push_back(taken);
}

void CLiveDecodeThread::ResumeDrained() {
    // A session pauses the sites after its push has left too many frames queued, but the pause
    // may take effect only after this thread has drained them: then no frame is left to carry the
    // resume below the threshold, and live video would stay stopped for good.
    ILiveFlowControl* flow = m_road.flow;
    if (!flow || !flow->IsPausedForBacklog() || m_queue.GetCount() >= CFrameQueue::kDecodeResumeBelow)
        return;
    std::lock_guard contexts(SiteContextLock());
    if (flow->IsPausedForBacklog() && m_queue.GetCount() < CFrameQueue::kDecodeResumeBelow)
        flow->Resume();
}

bool CLiveDecodeThread::IsUnrequested(const std::vector<uint8_t>& bytes, int32_t tag) const {
    CSIBoxIndex index;
    if (bytes.size() < sizeof index)
        return false;
    std::memcpy(&index, bytes.data(), sizeof index);
    const int camera = index.FrameID.GetCamera();
    // A camera outside the mosaic's 16 ends the batch, but only for a slot that holds a site.
    return camera < liveview::kMosaicCells && !((m_road.requested->Get(tag) >> camera) & 1u);
}

bool CLiveDecodeThread::FlowControlDue(int left) const {
    const ILiveFlowControl* flow = m_road.flow;
    if (!flow)
        return false;
    return (m_queue.GetCount() < CFrameQueue::kDecodeResumeBelow && flow->IsPaused()) ||
           (left > CFrameQueue::kDecodePauseAbove && !flow->IsPaused());
}

void CLiveDecodeThread::DecodeTaken(Taken& taken) {
    if (!PrepareDecoder(taken.slot, taken.codec, taken.outputType))
        return;
    // The frame reads the taken bytes in place: they stay in the record until its job has
    // returned, so through the decode and the sink's use of the frame.
    CVFrame2 frame;
    if (frame.Borrow(taken.bytes.data(), static_cast<long>(taken.bytes.size())) != 1)
        return;
    BYTE* video = nullptr;
    long videoLength = 0;
    frame.GetVideoBuffer(&video, &videoLength);
    BYTE* picture = nullptr;
    long size = 0;
    CDecodeManager& decoder = m_decoders[size_t(taken.slot)];
    if (!video)
        return;
    const uint64_t decodeStart = plat::ThreadCpuNs();
    const long decoded = decoder.SetFrame(video, videoLength, &picture, &size);
    m_decodeCpuNs.fetch_add(plat::ThreadCpuNs() - decodeStart, std::memory_order_relaxed);
    if (decoded != DM_OK)
        return;
    m_decodedPictures.fetch_add(1, std::memory_order_relaxed);
    if (!g_MosaicState.IsCurrentScreen())
        return;
    // The picture leaves its decoder without a copy; the buffer the sink leaves in the cell's
    // buffer goes back to the decoder with the cell's next picture.
    std::vector<BYTE>& buffer = m_pictures[size_t(taken.slot)];
    if (decoder.TakePicture(buffer) == DM_OK)
        Deliver(buffer.data(), static_cast<long>(buffer.size()), &buffer, frame, taken);
    else
        Deliver(picture, size, nullptr, frame, taken);
}

bool CLiveDecodeThread::PrepareDecoder(int slot, long codec, long outputType) {
    CDecodeManager& decoder = m_decoders[size_t(slot)];
    // A cell that shows another site's camera may get another codec: its decoder starts again.
    if (decoder.IsMatchCurrentDecompress(codec))
        return true;
    m_outputTypes[size_t(slot)] = outputType;
    return decoder.Create(codec, outputType) == DM_OK;
}

int CLiveDecodeThread::DeliverPicture(const BYTE* picture, long size, const CVFrame2& frame, int site,
                                      int slot) {
    const CSIBoxIndex* index = frame.GetIndex();
    if (slot < 0 || slot >= liveview::kMosaicCells || site < 0 || site >= kMaxSiteContexts || !index)
        return 1;
    Taken taken;
    taken.site = site;
    taken.slot = slot;
    {
        std::lock_guard contexts(SiteContextLock());
        CServiceManager* session = g_apSiteSession[site];
        if (!session)
            return 1;
        taken.ended = CServiceManager::GetEndedCount();
        taken.session = session->GetSerial();
        index->GetFrameTime().GetLocalSystemTime(session->GetVIFManager()->GetTimeZoneInfo(),
                                                 &taken.localTime, nullptr);
        if (const CSiteSetupStore* store = g_apSiteStore[site]) {
            taken.cameraMask = store->m_wCameraMask1;
            taken.cellMask = store->m_wCameraMask2;
            taken.titles = LiveCameraTitles::From(*store);
        }
    }
    Deliver(picture, size, nullptr, frame, taken);
    return 1;
}

void CLiveDecodeThread::Deliver(const BYTE* picture, long size, std::vector<BYTE>* buffer,
                                const CVFrame2& frame, const Taken& taken) {
    if (g_MosaicState.IsSearchLayout() || taken.session == 0)
        return;
    ILivePictureSink* sink = m_road.sink;
    if (!sink || !frame.GetIndex())
        return;
    // A site that closed since its frame was taken, or whose slot another site took, gets no
    // picture. A slot's session changes only when a session ends: while none has since the frame
    // was taken, the slot still holds its session and the lock is not taken again.
    if (CServiceManager::GetEndedCount() != taken.ended) {
        // Sessions are told apart by their serial numbers, never reused: a new session may be
        // made at a closed one's address.
        std::lock_guard contexts(SiteContextLock());
        const CServiceManager* session = g_apSiteSession[taken.site];
        if (!session || session->GetSerial() != taken.session)
            return;
    }
    CLivePicture shown;
    shown.pixels = picture;
    shown.size = size;
    shown.buffer = buffer;
    m_decoders[size_t(taken.slot)].GetDecompressedImageRes(&shown.width, &shown.height);
    shown.outputType = m_outputTypes[size_t(taken.slot)];
    shown.frame = &frame;
    shown.localTime = taken.localTime;
    shown.siteCameraMask = taken.cameraMask;
    shown.siteCellMask = taken.cellMask;
    shown.titles = &taken.titles;
    sink->ShowFrame(LiveCellSlot{taken.site, taken.slot}, shown);
}
