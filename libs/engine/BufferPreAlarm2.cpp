/*
 * Wraps each frame in an allocated holder and stores the holder in the ring. Insert creates it,
 * Remove frees it and passes the frame on, and DeleteItem frees both, for RemoveTime and for what
 * the ring still holds when it is emptied.
 */
#include "libs/engine/BufferPreAlarm2.h"

#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"

#include <new>

CBufferPreAlarm2::~CBufferPreAlarm2() {
    Destroy();
}

void CBufferPreAlarm2::DeleteItem(void* item) {
    auto* holder = static_cast<tagPREALARM_ITEM2*>(item);
    if (holder->pFrame) {
        holder->pFrame->Destroy();
        delete holder->pFrame;
    }
    delete holder;
}

long CBufferPreAlarm2::Create(long maximum, unsigned long itemSize) {
    return CBufferBase::Create(maximum, itemSize, DeleteItem);
}

long CBufferPreAlarm2::Insert(CVFrame2* frame) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (IsFull())
        return BUF_ERR_FULL;
    // A null frame has to be caught here: inside a holder it would get past the ring's own null
    // check.
    if (!frame)
        return BUF_ERR_NULL;
    auto* holder = new (std::nothrow) tagPREALARM_ITEM2{frame};
    if (!holder)
        return BUF_ERR_NO_MEMORY;
    const long rc = AddFirst(holder);
    if (rc != BUF_OK)
        delete holder; // the frame stays the caller's
    return rc;
}

long CBufferPreAlarm2::Remove(CVFrame2** frame) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (!frame)
        return BUF_ERR_NULL;
    void* item = nullptr;
    const long rc = RemoveLast(&item);
    if (rc == BUF_OK) {
        auto* holder = static_cast<tagPREALARM_ITEM2*>(item);
        *frame = holder->pFrame;
        // Only the wrapper goes; the frame now belongs to the caller.
        delete holder;
    }
    return rc;
}

long CBufferPreAlarm2::RemoveTime(CVTime& limit, long* removed) {
    if (removed)
        *removed = 0;
    void* item = nullptr;
    while (RemoveLast(&item) == BUF_OK) {
        auto* holder = static_cast<tagPREALARM_ITEM2*>(item);
        const CSIBoxIndex* index = holder->pFrame ? holder->pFrame->GetIndex() : nullptr;
        // A frame exactly at limit compares 0 and is dropped. The first later one ends the loop,
        // so frames queued behind it are not examined.
        if (index && index->GetFrameTime().Compare(limit) > 0) {
            AddLast(holder);
            break;
        }
        DeleteItem(holder);
        if (removed)
            ++*removed;
    }
    return BUF_OK;
}
