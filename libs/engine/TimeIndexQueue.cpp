/*
 * Gathers written frames into one current record a kind, moves these to waiting lists when a
 * minute ends, and lets Flush append the lists to the index files. The current records and the
 * minute have no lock, so the methods that change them belong to one thread, while each list has
 * its own lock. Where both locks of a kind are needed, m_flushLock is taken before m_lock; the
 * other order could deadlock with Flush.
 */
#include "libs/engine/TimeIndexQueue.h"

#include "libs/engine/WriteCodes.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/videodb/TotalIndexManager2.h"

#include <cstring>
#include <new>

namespace {

constexpr int64_t kMinuteLast = 5999; // hundredths from a minute's start to its last hundredth
constexpr unsigned kCameras = 16;

} // namespace

CTimeIndexQueue::CTimeIndexQueue() = default;

CTimeIndexQueue::~CTimeIndexQueue() {
    Clear();
}

void CTimeIndexQueue::Reset(CTotalIndexManager2* index) {
    Clear();
    m_pIndex = index;
    m_LastMinute = CVTime();
    for (auto& current : m_Current)
        current = tagTIME_INDEX_WORK{};
}

// If there is no memory for the copy, the record is given up and collecting goes on. The list is
// locked only for the push, so a flush hardly delays the recording.
void CTimeIndexQueue::CloseKind(long kind) {
    tagTIME_INDEX_WORK& current = m_Current[kind];
    if (!current.bInUse)
        return;
    auto copy = std::unique_ptr<tagTIME_INDEX_WORK>(new (std::nothrow) tagTIME_INDEX_WORK(current));
    current = tagTIME_INDEX_WORK{};
    if (!copy)
        return;
    std::lock_guard lock(m_lock[kind]);
    m_Pending[kind].push_back(std::move(copy));
}

// Only the first frame of a kind in a minute sets box, frame, lead and drive; later calls return
// at once. The zeroed record supplies the terminating zero that strncpy leaves out for a long
// drive text.
void CTimeIndexQueue::Start(long kind, int32_t boxId, const CSIBoxIndex* header, const char* drive) {
    tagTIME_INDEX_WORK& w = m_Current[kind];
    if (w.bInUse)
        return;
    w = tagTIME_INDEX_WORK{};
    w.bInUse = 1;
    if (drive)
        std::strncpy(w.szDrive, drive, sizeof(w.szDrive) - 1);
    w.Record.dwBoxID = static_cast<uint32_t>(boxId);
    w.Record.FrameID = header->FrameID;
    w.Record.dwLead = header->dwLead;
}

unsigned CTimeIndexQueue::Update(int32_t boxId, const CSIBoxIndex* header, const char* drive) {
    // A frame without a time (day 0) belongs to no minute.
    if (!header || header->FrameID.GetTotalDay() == 0)
        return 0;
    unsigned mask = 0;
    CVTime minute = header->GetFrameTime();
    CVTime::ClearSecond(minute);
    // After the minute 10:05:00.00 the limit is 10:05:59.99, so 10:06:00.00 closes the records. A
    // frame from an earlier minute, as after a clock set back, closes nothing and joins the
    // current records.
    if (m_LastMinute + kMinuteLast < minute) {
        for (long kind = 0; kind < TI_KIND_COUNT; ++kind) {
            if (m_Current[kind].bInUse) {
                CloseKind(kind);
                mask |= 1u << kind;
            }
        }
        m_LastMinute = minute;
    }
    // The camera comes with the frame (from a site, for a now-screen store): one outside 0..15
    // names no camera word and is left out of the records.
    const unsigned camera = header->FrameID.GetCamera();
    if (camera >= kCameras)
        return mask;
    Start(TI_KIND_TIME, boxId, header, drive);
    // Each camera has its own word, so a plain assignment loses nothing: camera 5 sets word 5 to
    // 32. Sensor and motion words gather bits instead: 1 and then 4 leave 5.
    m_Current[TI_KIND_TIME].Record.dwCamera[camera] = 1u << camera;
    if (header->dwSensor) {
        Start(TI_KIND_SENSOR, boxId, header, drive);
        m_Current[TI_KIND_SENSOR].Record.dwCamera[camera] |= header->dwSensor;
    }
    if (header->dwMotion) {
        Start(TI_KIND_MOTION, boxId, header, drive);
        m_Current[TI_KIND_MOTION].Record.dwCamera[camera] |= header->dwMotion;
    }
    if (header->dwFlags & VF_FLAG_PREALARM) {
        Start(TI_KIND_PREALARM, boxId, header, drive);
        m_Current[TI_KIND_PREALARM].Record.dwCamera[camera] = 1u << camera;
    }
    return mask;
}

long CTimeIndexQueue::Flush(long kind) {
    if (kind < 0 || kind >= TI_KIND_COUNT)
        return WR_ERR_BAD_ARGUMENT;
    // Held over the whole run, so that two flushes cannot write records of a kind out of order,
    // while m_lock is free during the file write and the recording thread can go on adding.
    std::lock_guard flushing(m_flushLock[kind]);
    while (true) {
        std::unique_ptr<tagTIME_INDEX_WORK> head;
        {
            std::lock_guard lock(m_lock[kind]);
            if (m_Pending[kind].empty())
                break;
            head = std::move(m_Pending[kind].front());
            m_Pending[kind].pop_front();
        }
        // A record the index files refuse is not retried: the next minutes still get theirs.
        if (m_pIndex)
            m_pIndex->AddIndex(head->szDrive, &head->Record, kind);
    }
    return WR_OK;
}

void CTimeIndexQueue::ChangeBox(int32_t from, int32_t to) {
    for (auto& current : m_Current)
        if (current.bInUse && current.Record.dwBoxID == static_cast<uint32_t>(from))
            current.Record.dwBoxID = static_cast<uint32_t>(to);
}

void CTimeIndexQueue::DropBox(int32_t box) {
    const auto names = [box](const tagTIME_INDEX_WORK& w) {
        return w.bInUse && w.Record.dwBoxID == static_cast<uint32_t>(box);
    };
    for (long kind = 0; kind < TI_KIND_COUNT; ++kind) {
        if (names(m_Current[kind]))
            m_Current[kind] = tagTIME_INDEX_WORK{};
        std::lock_guard flushing(m_flushLock[kind]);
        std::lock_guard lock(m_lock[kind]);
        // Closed records are searched too, since the box may have begun earlier minutes that are
        // still waiting.
        std::erase_if(m_Pending[kind], [&](const auto& w) { return names(*w); });
    }
}

void CTimeIndexQueue::CloseAll() {
    for (long kind = 0; kind < TI_KIND_COUNT; ++kind)
        CloseKind(kind);
}

// The records still being collected are left alone; Reset zeroes them itself.
void CTimeIndexQueue::Clear() {
    for (long kind = 0; kind < TI_KIND_COUNT; ++kind) {
        std::lock_guard lock(m_lock[kind]);
        m_Pending[kind].clear();
    }
}

// A record that Flush has taken off the list but is still writing is not counted.
size_t CTimeIndexQueue::GetPendingCount(long kind) const {
    if (kind < 0 || kind >= TI_KIND_COUNT)
        return 0;
    std::lock_guard lock(m_lock[kind]);
    return m_Pending[kind].size();
}
