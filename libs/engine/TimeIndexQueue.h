// The time-index records of one writer, minute by minute: which box holds the minute's first
// frame and which cameras recorded continuously (kind 0), had pre-alarm video (1), sensor alarms
// (2) or motion (3). The recording thread merges every written frame into the current record of
// each kind; when a new minute begins the records in use move to per-kind lists, which the
// writer's worker thread appends to the store's index files.
#pragma once

#include "platform/storerecords/SITimeIndex.h"
#include "platform/tools/VTime.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

class CSIBoxIndex;
class CTotalIndexManager2;

inline constexpr long TI_KIND_TIME = 0;
inline constexpr long TI_KIND_PREALARM = 1;
inline constexpr long TI_KIND_SENSOR = 2;
inline constexpr long TI_KIND_MOTION = 3;
inline constexpr int TI_KIND_COUNT = 4;

// A record being collected or waiting to be written, with the drive text of its box.
struct tagTIME_INDEX_WORK {
    CSITimeIndex Record;
    char szDrive[256];
    int32_t bInUse;
};

class CTimeIndexQueue {
public:
    CTimeIndexQueue();
    CTimeIndexQueue(const CTimeIndexQueue&) = delete;
    CTimeIndexQueue& operator=(const CTimeIndexQueue&) = delete;
    ~CTimeIndexQueue();

    // Frees the waiting records, zeroes the current ones and forgets the minute.
    void Reset(CTotalIndexManager2* index);
    // Merges a written frame (recording thread). Answers the mask of the kinds (bit n: kind n)
    // whose record closed because the frame began a new minute.
    unsigned Update(int32_t boxId, const CSIBoxIndex* header, const char* drive);
    // Appends every waiting record of a kind to the index files, oldest first. 0, or 1003.
    long Flush(long kind);
    // The records being collected that name box from name box to instead (recording thread): the
    // box was reused under a new number while their minute ran.
    void ChangeBox(int32_t from, int32_t to);
    // Drops every record that names box (recording thread), before the box is deleted: a record
    // written after the box's records left the index files would send a search into nothing. A
    // minute that goes on in another box gets a record of that box with its next frame. Waits for
    // a record the writer's thread is appending, so that the box's removal from the files follows it.
    void DropBox(int32_t box);
    // Moves every record in use to its list (recording thread, at the end).
    void CloseAll();
    // Frees the waiting records.
    void Clear();
    size_t GetPendingCount(long kind) const;

private:
    void CloseKind(long kind);
    void Start(long kind, int32_t boxId, const CSIBoxIndex* header, const char* drive);

    mutable std::mutex m_lock[TI_KIND_COUNT]; // the waiting lists
    std::mutex m_flushLock[TI_KIND_COUNT];    // one writer of a kind's records at a time
    CTotalIndexManager2* m_pIndex = nullptr;
    CVTime m_LastMinute;
    std::deque<std::unique_ptr<tagTIME_INDEX_WORK>> m_Pending[TI_KIND_COUNT];
    tagTIME_INDEX_WORK m_Current[TI_KIND_COUNT]{};
};
