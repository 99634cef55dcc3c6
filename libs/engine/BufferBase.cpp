/*
 * Keeps item pointers in a ring that can be filled and emptied at both ends. Items lie from
 * m_nTail up to just before m_nHead, wrapping at m_nCapacity. The array has one slot more than the
 * maximum, so that a full ring and an empty one differ in their positions. Free slots hold null,
 * by which RemoveAll tells what it has to free; an item taken out belongs to the caller.
 */
#include "libs/engine/BufferBase.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// The ring offers no access by position: this method and the five below only answer that.
long CBufferBase::SetItem(BUFPOSITION, void*) {
    return BUF_ERR_NOT_SUPPORTED;
}
long CBufferBase::GetItem(BUFPOSITION, void**) {
    return BUF_ERR_NOT_SUPPORTED;
}
long CBufferBase::GetPrevItemPos(BUFPOSITION*) {
    return BUF_ERR_NOT_SUPPORTED;
}
long CBufferBase::GetLastItemPos(BUFPOSITION*) {
    return BUF_ERR_NOT_SUPPORTED;
}
long CBufferBase::GetNextItemPos(BUFPOSITION*) {
    return BUF_ERR_NOT_SUPPORTED;
}
long CBufferBase::GetFirstItemPos(BUFPOSITION*) {
    return BUF_ERR_NOT_SUPPORTED;
}

CBufferBase::~CBufferBase() {
    Destroy();
}

// Earlier contents are freed first, even when the new arguments are then refused.
long CBufferBase::Create(long maximum, unsigned long itemSize, BufferItemFree freeItem) {
    Destroy();
    if (maximum <= 0 || itemSize == 0)
        return BUF_ERR_BAD_ARGUMENT;
    void** slots = new (std::nothrow) void*[static_cast<size_t>(maximum) + 1]();
    if (!slots)
        return BUF_ERR_NO_MEMORY;
    m_ppSlots = slots;
    m_nCapacity = maximum + 1;
    m_nHead = m_nTail = 0;
    m_nItemSize = itemSize;
    m_pfnFree = freeItem;
    return BUF_OK;
}

// RemoveAll comes first, as it needs the slots and a nonzero item size to free anything.
long CBufferBase::Destroy() {
    RemoveAll(nullptr);
    delete[] m_ppSlots;
    m_ppSlots = nullptr;
    m_nItemSize = 0;
    m_nCapacity = 0;
    m_nHead = m_nTail = 0;
    return BUF_OK;
}

long CBufferBase::AddFirst(void* item) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (IsFull())
        return BUF_ERR_FULL;
    if (!item)
        return BUF_ERR_NULL;
    m_ppSlots[m_nHead] = item;
    // m_nHead is the next free slot: with 5 slots, an item put in slot 4 moves it to 0.
    m_nHead = (m_nHead + 1 == m_nCapacity) ? 0 : m_nHead + 1;
    return BUF_OK;
}

long CBufferBase::AddLast(void* item) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (IsFull())
        return BUF_ERR_FULL;
    if (!item)
        return BUF_ERR_NULL;
    // m_nTail is an occupied slot unless the ring is empty, so it steps back before the write,
    // from 0 to 4 with 5 slots.
    m_nTail = (m_nTail == 0) ? m_nCapacity - 1 : m_nTail - 1;
    m_ppSlots[m_nTail] = item;
    return BUF_OK;
}

// Takes back the item AddFirst stored last; RemoveLast takes the one at the other end, so AddFirst
// with RemoveLast works as a queue.
long CBufferBase::RemoveFirst(void** item) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (IsEmpty())
        return BUF_ERR_EMPTY;
    if (!item)
        return BUF_ERR_NULL;
    m_nHead = (m_nHead == 0) ? m_nCapacity - 1 : m_nHead - 1;
    *item = m_ppSlots[m_nHead];
    // Without the null, RemoveAll would free an item the caller now owns.
    m_ppSlots[m_nHead] = nullptr;
    return BUF_OK;
}

long CBufferBase::RemoveLast(void** item) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (IsEmpty())
        return BUF_ERR_EMPTY;
    if (!item)
        return BUF_ERR_NULL;
    *item = m_ppSlots[m_nTail];
    m_ppSlots[m_nTail] = nullptr;
    m_nTail = (m_nTail + 1 == m_nCapacity) ? 0 : m_nTail + 1;
    return BUF_OK;
}

long CBufferBase::GetItemCount() const {
    if (m_nCapacity <= 0)
        return 0;
    // With 5 slots, head 1 and tail 4, (1 - 4 + 5) % 5 gives 2 items, in slots 4 and 0.
    return (m_nHead - m_nTail + m_nCapacity) % m_nCapacity;
}

long CBufferBase::GetBufferStatus(long kind, long* value) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (!value)
        return BUF_ERR_NULL;
    switch (kind) {
    case BUF_STATUS_EMPTY:
        *value = IsEmpty() ? 1 : 0;
        return BUF_OK;
    case BUF_STATUS_FULL:
        *value = IsFull() ? 1 : 0;
        return BUF_OK;
    case BUF_STATUS_COUNT:
        *value = GetItemCount();
        return BUF_OK;
    case BUF_STATUS_MAXIMUM:
        *value = m_nCapacity - 1;
        return BUF_OK;
    default:
        return BUF_ERR_BAD_ARGUMENT;
    }
}

long CBufferBase::SetBufferStatus(long kind, long value) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (kind != BUF_STATUS_MAXIMUM)
        return BUF_ERR_BAD_ARGUMENT;
    return SetMaxItemCount(value);
}

// Makes wrapped items one run from slot 0. With 5 slots, tail 4 and head 1, the item in slot 4
// moves to 0 and the one in 0 to 1, leaving tail 0 and head 2.
void CBufferBase::ItemArrange() {
    if (!IsCreated() || m_nHead >= m_nTail)
        return;
    // Slots tail .. capacity - 1, then 0 .. head - 1, then the free (null) slots between them.
    const long count = GetItemCount();
    std::rotate(m_ppSlots, m_ppSlots + m_nTail, m_ppSlots + m_nCapacity);
    m_nTail = 0;
    m_nHead = count;
}

long CBufferBase::SetMaxItemCount(long maximum) {
    const long count = GetItemCount();
    // A maximum of 0 or less would leave a buffer that can hold nothing.
    if (maximum <= 0)
        return BUF_ERR_BAD_ARGUMENT;
    if (maximum < count)
        return BUF_ERR_BELOW_COUNT;
    if (maximum == m_nCapacity - 1)
        return BUF_OK;
    // The old array stays in use until the new one exists, so a failed allocation loses nothing.
    void** slots = new (std::nothrow) void*[static_cast<size_t>(maximum) + 1]();
    if (!slots)
        return BUF_ERR_NO_MEMORY;
    for (long i = 0; i < count; ++i)
        slots[i] = m_ppSlots[(m_nTail + i) % m_nCapacity];
    delete[] m_ppSlots;
    m_ppSlots = slots;
    m_nCapacity = maximum + 1;
    m_nHead = count;
    m_nTail = 0;
    return BUF_OK;
}

// qsort needs one unbroken run, hence ItemArrange. The compare function receives pointers to
// slots, so it has to dereference once to reach an item pointer.
long CBufferBase::Sort(BufferItemCompare compare) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (!compare)
        return BUF_ERR_NULL;
    ItemArrange();
    const long count = GetItemCount();
    if (count > 1)
        std::qsort(m_ppSlots + m_nTail, static_cast<size_t>(count), sizeof(void*), compare);
    return BUF_OK;
}

// Without a free function only the memory is released and no destructor runs, so such items must
// come from operator new.
void CBufferBase::ReleaseItem(void* item) const {
    if (m_pfnFree)
        m_pfnFree(item);
    else
        ::operator delete(item);
}

long CBufferBase::RemoveAll(long* /*unused*/) {
    if (!IsCreated() || m_nItemSize == 0 || m_nCapacity == 0)
        return BUF_ERR_NOT_CREATED;
    if (IsEmpty())
        return BUF_OK;
    // Visits every slot rather than walking from tail to head; null marks the free ones.
    for (long i = 0; i < m_nCapacity; ++i) {
        if (m_ppSlots[i])
            ReleaseItem(m_ppSlots[i]);
        m_ppSlots[i] = nullptr;
    }
    m_nHead = m_nTail = 0;
    return BUF_OK;
}
