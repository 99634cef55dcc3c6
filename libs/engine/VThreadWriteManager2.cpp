/*
 * Takes frames one at a time through Put, which works under m_Lock: it refuses a frame too large
 * for a box, changes box if needed, writes, and then runs the per-minute work. That work goes
 * through Post, which queues it for ThreadProc or runs Dispatch on the spot. Full boxes take
 * another way: HandOver puts them in m_Closing under m_ClosingLock, and CloseHandedOver closes
 * them. Frames are accepted only after a successful Create, and Destroy joins the worker before it
 * finishes what is left.
 */
#include "libs/engine/VThreadWriteManager2.h"

#include "libs/engine/WriteCodes.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/VdbFormat.h"

#include <array>

namespace {

// The sum is compared with "less than". For a minute starting at 12:00:00.00, a frame at
// 12:00:59.99 is still inside, and one at 12:01:00.00 is the first beyond it.
constexpr int64_t kMinuteLast = 5999; // hundredths from a minute's start to its last hundredth
constexpr uint32_t kLow24 = 0x00FFFFFF;

} // namespace

CVThreadWriteManager2::CVThreadWriteManager2() : m_pQueues(std::make_unique<CTimeIndexQueue>()) {}

CVThreadWriteManager2::~CVThreadWriteManager2() {
    Destroy();
}

long CVThreadWriteManager2::Create(CConstitutionData2* boxList, CTotalIndexManager2* index, long boxIndexSize,
                                   long boxDataSize, long options, unsigned long reserveBytes,
                                   CVIFManager* site) {
    // An earlier store is closed first, even when the new box list then turns out to be null.
    Destroy();
    if (!boxList)
        return WR_ERR_BAD_ARGUMENT;
    m_pQueues->Reset(index);
    m_pSite = site;
    m_nOptions = options;
    m_nBoxPosition = -1;
    m_pIndex = index;
    m_nBoxIndexSize = boxIndexSize;
    m_nBoxDataSize = boxDataSize;
    m_nReserve = reserveBytes;
    m_LastReopen = CVTime();
    m_pCurrent = std::make_unique<CBoxManagerWriter2>();
    m_pBoxList = boxList;

    _CreateIndexFiles(boxList->GetPath().c_str());
    _Recovery();
    const long rc = _OpenBox();
    if (rc != VDB_OK) {
        // Nothing is open: PutFrame answers 1004 instead of trying box after box.
        m_pCurrent.reset();
        return rc;
    }
    // The thread starts last, so a failed box opening leaves none running. Until then Post does
    // its work on the calling thread.
    if (!m_Thread.Start([this] { cbThreadProc(this); })) {
        m_pCurrent.reset();
        return WR_ERR_NO_WRITER;
    }
    CBoxManagerWriter2::InitMemDebug();
    return WR_OK;
}

void CVThreadWriteManager2::Exit() {
    if (!m_Thread.IsRunning())
        return;
    m_ExitEvent.Set();
    m_Thread.Join(plat::kInfinite);
    // Reset after the join, so that a thread started by a later Create does not find the exit
    // already set.
    m_ExitEvent.Reset();
}

long CVThreadWriteManager2::Destroy() {
    {
        // Held while the thread is joined, so no PutFrame can post work to a thread that is
        // ending.
        std::lock_guard lock(m_Lock);
        Exit();
    }
    // The thread has ended: what it did not close or write is done here.
    CloseHandedOver(nullptr);
    // The order matters: the queues are closed before they are flushed, and cleared only after
    // every kind has been written.
    m_pQueues->CloseAll();
    if (m_pCurrent)
        m_pCurrent->SetFileHeader(nullptr, nullptr, 1);
    for (long kind = 0; kind < TI_KIND_COUNT; ++kind)
        m_pQueues->Flush(kind);
    m_pCurrent.reset(); // closes the box
    m_pQueues->Clear();
    m_strDrive.clear();
    return WR_OK;
}

bool CVThreadWriteManager2::FitsABox(const CSIBoxIndex* header) const {
    // The sum is made in 64 bits, so a huge dwDataLen cannot wrap round to a small size. The first
    // test below keeps the subtraction from going under zero.
    const uint64_t frame =
        sizeof(vdb::tagVDB_FRAME_PREFIX) + sizeof(CSIBoxIndex) + uint64_t{header->dwDataLen};
    return m_nBoxDataSize > static_cast<long>(vdb::kHeaderRegion) &&
           frame <= static_cast<uint64_t>(m_nBoxDataSize) - vdb::kHeaderRegion;
}

// Both kinds of frame share these steps. The callback reads m_pCurrent when it is called, after a
// possible box change, so it writes into the new box. If the change or the write fails, no index
// record is made.
template <typename Write> long CVThreadWriteManager2::Put(const CSIBoxIndex* header, Write write) {
    std::lock_guard lock(m_Lock);
    if (!m_pCurrent)
        return WR_ERR_NO_WRITER;
    // A frame no box can hold would only empty box after box: it is refused before any change.
    if (!FitsABox(header))
        return VDB_ERR_BOX_DATA_FULL;
    long rc = _ProcessBoxFull(header);
    if (rc == VDB_OK) {
        rc = write();
        if (rc == VDB_OK)
            _TimerProcess(header);
    }
    return rc;
}

long CVThreadWriteManager2::PutFrame(CVFrame2* frame) {
    if (!frame || !frame->GetIndex())
        return WR_ERR_BAD_ARGUMENT;
    // A copy: the header stays readable whatever the write does with the frame.
    const CSIBoxIndex header = *frame->GetIndex();
    return Put(&header, [&] { return m_pCurrent->Write(frame); });
}

long CVThreadWriteManager2::PutFrame(tagFRAMEGROUP2* group) {
    if (!group || !group->pHeader)
        return WR_ERR_BAD_ARGUMENT;
    return Put(group->pHeader, [&] { return m_pCurrent->Write(group); });
}

long CVThreadWriteManager2::GetCurrentBoxPath(std::string* out) {
    std::lock_guard lock(m_Lock);
    if (!out)
        return WR_ERR_BAD_ARGUMENT;
    if (!m_pCurrent)
        return WR_ERR_NO_WRITER;
    return m_pCurrent->GetIndexPath(out);
}

long CVThreadWriteManager2::Lock() {
    // Until Unlock, this keeps other threads out of PutFrame, GetCurrentBoxPath and SetRemoveTime.
    m_Lock.Lock();
    return WR_OK;
}

long CVThreadWriteManager2::Unlock() {
    m_Lock.Unlock();
    return WR_OK;
}

void CVThreadWriteManager2::SetRemoveTime(long minutes) {
    std::lock_guard lock(m_Lock);
    m_nRemoveTime = minutes > 0 ? minutes : 0;
}

void CVThreadWriteManager2::_TimerProcess(const CSIBoxIndex* header) {
    const CVTime t = header->GetFrameTime();
    CVTime minute = t;
    CVTime::ClearSecond(minute);
    tagIDENTIFY box{-1};
    m_pCurrent->GetBoxID(&box);
    // Once a minute the box's headers are committed, so a reader sees the frames so far.
    if (m_LastReopen + kMinuteLast < t) {
        // The start of the minute is kept, not the frame's time. After a frame at 12:00:40 the
        // next commit is then due from 12:01:00, not from 12:01:40.
        m_LastReopen = minute;
        m_pCurrent->SetFileHeader(nullptr, nullptr, 1);
        m_pCurrent->ReOpen();
    }
    // Bit k of the mask stands for kind k, and a message is posted for each bit set. Old records
    // are removed only when at least one bit was set.
    const unsigned mask = m_pQueues->Update(box.lBoxID, header, m_strDrive.c_str());
    for (long kind = 0; kind < TI_KIND_COUNT; ++kind)
        if (mask & (1u << kind))
            Post(WM_VDB_WRITE_INDEX, VDB_WRITE_INDEX_KIND, static_cast<int32_t>(kind));
    if (mask)
        RemoveLastTime();
}

void CVThreadWriteManager2::RemoveLastTime() {
    if (m_nRemoveTime <= 0)
        return;
    CVTime t = CVTime::GetTickCount();
    // The age is split into days and a rest: 2000 minutes become 1 day and 560 minutes, which is
    // 3360000 hundredths.
    t.OffsetDate(-static_cast<int32_t>(m_nRemoveTime / 1440));
    t.OffsetCSecond(-static_cast<int64_t>(m_nRemoveTime % 1440) * 6000);
    Post(WM_VDB_REMOVE_INDEX, (VDB_DRIVE_ALL << 24) | (static_cast<uint32_t>(t.GetTotalDay()) & kLow24),
         t.GetCSecPDay());
}

long CVThreadWriteManager2::_WriteIndex(long kind) {
    return m_pQueues->Flush(kind);
}

void CVThreadWriteManager2::Post(uint32_t message, uint32_t wParam, int32_t lParam) {
    // Short-circuit: nothing is queued without a running thread. When the queue refuses the
    // message, the caller does the work itself, so it is delayed but not dropped.
    if (m_Thread.IsRunning() && m_Messages.Post(message, wParam, lParam))
        return;
    Dispatch(tagTHREAD_MESSAGE{message, wParam, lParam});
}

void CVThreadWriteManager2::Dispatch(const tagTHREAD_MESSAGE& m) {
    if (m.nMessage == WM_VDB_WRITE_INDEX) {
        if (m.wParam == VDB_WRITE_INDEX_KIND)
            _WriteIndex(m.lParam);
        else if (m.wParam == VDB_WRITE_CLOSE_BOX)
            _CloseBox();
    } else if (m.nMessage == WM_VDB_REMOVE_INDEX && m_pIndex) {
        // Undoes the packing of RemoveLastTime: the low 24 bits are the day and the top 8 the
        // drive.
        const CVTime until(static_cast<int32_t>(m.wParam & kLow24), m.lParam);
        m_pIndex->RemoveIndex(static_cast<long>(m.wParam >> 24), until, 0);
    }
}

unsigned CVThreadWriteManager2::cbThreadProc(void* self) {
    return static_cast<CVThreadWriteManager2*>(self)->ThreadProc();
}

unsigned CVThreadWriteManager2::ThreadProc() {
    // The exit event stands first, so kWaitObject0 below means exit; the other index means only
    // that messages are ready.
    std::array<plat::Event*, 2> events{&m_ExitEvent, &m_Messages.ReadyEvent()};
    while (true) {
        const uint32_t which = plat::WaitForAny(events, plat::kInfinite);
        // What was posted before the exit is still done, so no record or box is left behind.
        for (const tagTHREAD_MESSAGE& m : m_Messages.TakeAll())
            Dispatch(m);
        if (which == plat::kWaitObject0)
            break;
    }
    return 0;
}

void CVThreadWriteManager2::HandOver(std::unique_ptr<CBoxManagerWriter2> box) {
    // Held during the closing too, so the worker cannot take the same box. With four boxes
    // waiting, a fifth makes the caller close the oldest.
    std::lock_guard lock(m_ClosingLock);
    m_Closing.push_back(std::move(box));
    // The thread is behind: the oldest box is closed here rather than left waiting.
    while (m_Closing.size() > kMaxClosing) {
        m_Closing.front()->SetFileHeader(nullptr, nullptr, 1);
        m_Closing.front()->SeekEndPos();
        m_Closing.front()->CloseBox();
        m_Closing.erase(m_Closing.begin());
    }
}

void CVThreadWriteManager2::CloseHandedOver(const std::string* path) {
    // A box leaves the list only once it is closed, under this lock. A caller that names a path
    // therefore also waits for a closing already under way.
    std::lock_guard lock(m_ClosingLock);
    for (auto it = m_Closing.begin(); it != m_Closing.end();) {
        std::string boxPath;
        (*it)->GetIndexPath(&boxPath);
        // The path is given without its extension; boxes are compared by their index file.
        if (path && boxPath != *path + ".bix") {
            ++it;
            continue;
        }
        (*it)->SetFileHeader(nullptr, nullptr, 1);
        (*it)->SeekEndPos();
        (*it)->CloseBox();
        it = m_Closing.erase(it);
    }
}

void CVThreadWriteManager2::_CloseBox() {
    // Closes everything that waits, so one message may finish several boxes and a later one find
    // the list empty.
    CloseHandedOver(nullptr);
}
