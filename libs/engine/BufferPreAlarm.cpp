/*
 * Stores frame pointers directly in the ring and gives it the delete function for those still held
 * at the end. Insert and Remove work at opposite ends, so frames leave in arrival order, and
 * RemoveTime stops at the first frame late enough to keep.
 */
#include "libs/engine/BufferPreAlarm.h"

#include "platform/storerecords/VFrame.h"

#include <cstdint>

namespace {

void DeleteFrame(void* item) {
    delete static_cast<CVFrame*>(item);
}

} // namespace

CBufferPreAlarm::~CBufferPreAlarm() {
    Destroy();
}

long CBufferPreAlarm::Create(long maximum, unsigned long itemSize) {
    return CBufferBase::Create(maximum, itemSize, DeleteFrame);
}

long CBufferPreAlarm::Insert(CVFrame* frame) {
    return AddFirst(frame);
}

long CBufferPreAlarm::Remove(CVFrame** frame) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (!frame)
        return BUF_ERR_NULL;
    void* item = nullptr;
    const long rc = RemoveLast(&item);
    if (rc == BUF_OK)
        *frame = static_cast<CVFrame*>(item);
    return rc;
}

long CBufferPreAlarm::RemoveTime(long limitSeconds, long* removed) {
    if (removed)
        *removed = 0;
    void* item = nullptr;
    // With limitSeconds 100 and times 98, 100 and 101, two frames are deleted, the third is put
    // back and removed is 2.
    while (RemoveLast(&item) == BUF_OK) {
        auto* frame = static_cast<CVFrame*>(item);
        const tagBOX_INDEX* index = frame->GetIndex();
        // A frame without a header has no time to keep it for.
        if (index && static_cast<int64_t>(index->FrameID.dwTime) > static_cast<int64_t>(limitSeconds)) {
            // The slot was just vacated, so there is room and the frame is the oldest again.
            AddLast(frame);
            break;
        }
        frame->Clear();
        delete frame;
        if (removed)
            ++*removed;
    }
    return BUF_OK;
}
