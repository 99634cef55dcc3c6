/*
 * Keeps an array of pointers to heap copies of box records, so a caller's own record is never
 * stored. Create, or Add with another list, allocates the array; Destroy frees the records and
 * then the array. The code here keeps items 0 to m_nCount - 1 non-null, which is why sorting,
 * counting and deleting dereference them without a test.
 */
#include "platform/storerecords/VDBList.h"

#include <algorithm>
#include <new>

CVDBList::~CVDBList() {
    Destroy();
}

int CVDBList::Destroy() {
    if (m_ppItems) {
        for (uint32_t i = 0; i < m_nCount; ++i)
            delete m_ppItems[i];
        delete[] m_ppItems;
    }
    m_ppItems = nullptr;
    m_nSize = 0;
    m_nCount = 0;
    return 1;
}

int CVDBList::Create(uint32_t capacity) {
    Destroy();
    if (capacity == 0)
        return 0;
    m_ppItems = new (std::nothrow) tagBOX_INFORMATION*[capacity]();
    if (!m_ppItems)
        return 0;
    m_nSize = capacity;
    return 1;
}

int CVDBList::Add(const tagBOX_INFORMATION* record) {
    if (!m_ppItems || !record || IsFull())
        return 0;
    auto* copy = new (std::nothrow) tagBOX_INFORMATION(*record);
    if (!copy)
        return 0;
    m_ppItems[m_nCount++] = copy;
    return 1;
}

int CVDBList::Add(const CVDBList* other) {
    if (!other)
        return 0;
    // Taken before the loop, so that adding a list to itself copies each item once.
    const uint32_t count = other->m_nCount;
    for (uint32_t i = 0; i < count; ++i) {
        // Room is made only when the array is full: with 500 of 500 entries used, taking in 3
        // items grows it to 1000 at the first. A failure part way leaves the copies appended so
        // far in the list.
        if (IsFull()) {
            const int grown = m_ppItems ? AddSize(kGrowBy) : Create(kGrowBy);
            if (!grown)
                return 0;
        }
        if (!Add(other->m_ppItems[i]))
            return 0;
    }
    return 1;
}

int CVDBList::AddSize(uint32_t n) {
    if (!m_ppItems)
        return 0;
    if (n > UINT32_MAX - m_nSize)
        return 0;
    auto** items = new (std::nothrow) tagBOX_INFORMATION*[m_nSize + n]();
    if (!items)
        return 0;
    // Only the pointers move, so a record obtained from Get stays valid, while an array pointer
    // from GetArray does not.
    std::copy(m_ppItems, m_ppItems + m_nCount, items);
    delete[] m_ppItems;
    m_ppItems = items;
    m_nSize += n;
    return 1;
}

int CVDBList::Set(uint32_t index, const tagBOX_INFORMATION* record) {
    if (!m_ppItems || !record || index >= m_nCount)
        return 0;
    *m_ppItems[index] = *record;
    return 1;
}

tagBOX_INFORMATION* CVDBList::Get(uint32_t index) const {
    if (!m_ppItems || index >= m_nCount)
        return nullptr;
    return m_ppItems[index];
}

tagBOX_INFORMATION* CVDBList::GetFirstItem() const {
    return m_nCount ? Get(0) : nullptr;
}

tagBOX_INFORMATION* CVDBList::GetLastItem() const {
    return m_nCount ? Get(m_nCount - 1) : nullptr;
}

void CVDBList::SortList() {
    if (!m_ppItems)
        return;
    // Pointers are rearranged, not records, so an index may name another record afterwards; equal
    // order numbers keep their sequence.
    std::stable_sort(
        m_ppItems, m_ppItems + m_nCount,
        [](const tagBOX_INFORMATION* a, const tagBOX_INFORMATION* b) { return a->lBoxOrder < b->lBoxOrder; });
}

uint32_t CVDBList::GetUsedCnt() const {
    uint32_t used = 0;
    for (uint32_t i = 0; i < m_nCount; ++i)
        if (m_ppItems[i]->lBoxOrder > 0)
            ++used;
    return used;
}

int CVDBList::Delete(uint32_t index) {
    if (!m_ppItems || m_nCount == 0 || index >= m_nCount)
        return 0;
    tagBOX_INFORMATION* last = m_ppItems[m_nCount - 1];
    // The last record is copied by value into the slot and its own object is freed. A pointer held
    // to the last item therefore dangles after the call, even though its contents live on.
    if (index != m_nCount - 1)
        *m_ppItems[index] = *last;
    delete last;
    m_ppItems[--m_nCount] = nullptr;
    SortList();
    return 1;
}
