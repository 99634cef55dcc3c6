/*
 * Reorders frames in a heap and passes them on through a ring. Insert fills the heap first; once
 * that is full, it moves the root to the second buffer before adding the new frame. Remove takes
 * from the second buffer when there is one, otherwise from the heap. Both rings release frames
 * through the same delete function.
 */
#include "libs/engine/BufferWrite.h"

#include "platform/storerecords/VFrame.h"
#include "platform/videodb/VUtil.h"

namespace {

void DeleteFrame(void* item) {
    delete static_cast<CVFrame*>(item);
}

} // namespace

CBufferWrite::~CBufferWrite() {
    Destroy();
}

int CBufferWrite::CompareItem(void* a, void* b) {
    const tagBOX_INDEX* ia = static_cast<CVFrame*>(a)->GetIndex();
    const tagBOX_INDEX* ib = static_cast<CVFrame*>(b)->GetIndex();
    // Without a header there is nothing to order by; the pair counts as equal and neither frame
    // moves past the other.
    if (!ia || !ib)
        return 0;
    return CVUtil::FrameIDCompare(&ia->FrameID, &ib->FrameID);
}

long CBufferWrite::Create(long heapMaximum, long secondMaximum, long threshold) {
    // Matters when secondMaximum is 0: a second buffer from an earlier Create would otherwise keep
    // its frames.
    Destroy();
    m_nSecondBuffer = 0;
    if (secondMaximum != 0) {
        const long rc = m_SecondBuffer.Create(secondMaximum, sizeof(CVFrame), DeleteFrame);
        if (rc != BUF_OK)
            return rc;
        m_nSecondBuffer = 1;
        m_nThreshold = threshold;
    }
    return CBufferHeapTree::Create(heapMaximum, sizeof(CVFrame), DeleteFrame);
}

long CBufferWrite::Insert(CVFrame* frame, int* moved, int* overThreshold) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (!IsFull()) {
        if (moved)
            *moved = 0;
        if (overThreshold)
            *overThreshold = 0;
        return AddHeap(frame);
    }
    if (!m_nSecondBuffer)
        return BUF_ERR_FULL;
    long secondFull = 0;
    long secondCount = 0;
    // Tested before the root leaves the heap, so a refusal here loses no frame.
    m_SecondBuffer.GetBufferStatus(BUF_STATUS_FULL, &secondFull);
    if (secondFull)
        return BUF_ERR_FULL;
    if (!frame)
        return BUF_ERR_NULL; // refused before anything moves
    m_SecondBuffer.GetBufferStatus(BUF_STATUS_COUNT, &secondCount);
    // With threshold 5, finding 5 frames gives 0 and finding 6 gives 1.
    if (overThreshold)
        *overThreshold = secondCount > m_nThreshold ? 1 : 0;
    void* root = nullptr;
    long rc = RemoveHeap(&root);
    if (rc != BUF_OK)
        return rc;
    rc = m_SecondBuffer.AddFirst(root);
    if (rc != BUF_OK) {
        // The root is in neither ring at this point, so nothing else would release it.
        DeleteFrame(root);
        return rc;
    }
    if (moved)
        *moved = 1;
    return AddHeap(frame);
}

long CBufferWrite::Remove(CVFrame** frame) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (!frame)
        return BUF_ERR_NULL;
    void* item = nullptr;
    const long rc = m_nSecondBuffer ? m_SecondBuffer.RemoveLast(&item) : RemoveHeap(&item);
    if (rc == BUF_OK)
        *frame = static_cast<CVFrame*>(item);
    return rc;
}

long CBufferWrite::IsBufferFull(long* out) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (!out)
        return BUF_ERR_NULL;
    long count = 0;
    long maximum = 0;
    if (m_nSecondBuffer) {
        m_SecondBuffer.GetBufferStatus(BUF_STATUS_COUNT, &count);
        m_SecondBuffer.GetBufferStatus(BUF_STATUS_MAXIMUM, &maximum);
    }
    // The share is taken of maximum + 1 in whole numbers: for maximum 9, 10 * 30 / 100 is 3, so 3
    // frames give 0 and 4 give 4. Without a second buffer the result is 0.
    const long capacity = maximum + 1;
    *out = count > capacity * 30 / 100 ? count : 0;
    return BUF_OK;
}

long CBufferWrite::GetSecondBufferStatus(long kind, long* value) {
    return m_SecondBuffer.GetBufferStatus(kind, value);
}

long CBufferWrite::SetSecondBufStauts(long kind, long value) {
    return m_SecondBuffer.SetBufferStatus(kind, value);
}

long CBufferWrite::RemoveAll() {
    const long rc = CBufferBase::RemoveAll(nullptr);
    if (rc != BUF_OK)
        return rc;
    if (!m_nSecondBuffer)
        return BUF_OK;
    return m_SecondBuffer.RemoveAll(nullptr);
}

long CBufferWrite::Destroy() {
    RemoveAll();
    // Done whatever RemoveAll answered, since Create can fail on the heap after the second buffer
    // is already set up.
    m_SecondBuffer.Destroy();
    CBufferBase::Destroy();
    return BUF_OK;
}
