/*
 * Sifts items by CompareItem so that the greatest stays in slot 0. AddHeap lets a new item climb
 * from the end; RemoveHeap refills the root from the end and lets that item sink. The slot
 * arithmetic needs the ring's tail to stay 0, so RemoveLast and AddLast must not be used on a
 * heap.
 */
#include "libs/engine/BufferHeapTree.h"

#include <utility>

void CBufferHeapTree::ExchangeItem(long i, long j) {
    std::swap(m_ppSlots[i], m_ppSlots[j]);
}

long CBufferHeapTree::AddHeap(void* item) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    const long rc = AddFirst(item);
    if (rc != BUF_OK)
        return rc;
    long i = m_nHead - 1;
    while (i > 0 && CompareItem(m_ppSlots[i], m_ppSlots[GetParent(i)]) > 0) {
        ExchangeItem(i, GetParent(i));
        i = GetParent(i);
    }
    return BUF_OK;
}

long CBufferHeapTree::RemoveHeap(void** item) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (IsEmpty())
        return BUF_ERR_EMPTY;
    if (!item)
        return BUF_ERR_NULL;
    // The old root moves to the end, where RemoveFirst can take it without moving the tail.
    ExchangeItem(m_nTail, m_nHead - 1);
    const long rc = RemoveFirst(item);
    if (rc != BUF_OK)
        return rc;
    const long count = GetItemCount();
    long p = 0;
    long c = 1;
    while (c < count) {
        if (c + 1 < count && CompareItem(m_ppSlots[c], m_ppSlots[c + 1]) < 0)
            ++c;
        if (CompareItem(m_ppSlots[c], m_ppSlots[p]) <= 0)
            break;
        ExchangeItem(c, p);
        p = c;
        c = GetTopWindow(c);
    }
    return BUF_OK;
}
