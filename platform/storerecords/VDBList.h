// A growable array of owned copies of box-list entries, one per recording box of a store.
#pragma once

#include "platform/storerecords/StoreRecords.h"

#include <cstdint>

class CVDBList {
public:
    CVDBList() = default;
    CVDBList(const CVDBList&) = delete;
    CVDBList& operator=(const CVDBList&) = delete;
    virtual ~CVDBList();

    // Results: 1 success, 0 failure.
    int Destroy();
    // A fresh array of capacity empty entries; 0 (and no array) for capacity 0.
    int Create(uint32_t capacity);
    // Appends a copy; 0 without an array, when full or for a null record.
    int Add(const tagBOX_INFORMATION* record);
    // Appends copies of all items of another list, growing by 500 entries whenever full.
    int Add(const CVDBList* other);
    // Grows the array by n entries, keeping the items; 0 without an array.
    int AddSize(uint32_t n);
    // Copies record over item index; 0 without an array or for an index at or above the count.
    int Set(uint32_t index, const tagBOX_INFORMATION* record);

    tagBOX_INFORMATION* Get(uint32_t index) const;
    tagBOX_INFORMATION* GetFirstItem() const;
    tagBOX_INFORMATION* GetLastItem() const;
    tagBOX_INFORMATION** GetArray() const { return m_ppItems; }
    uint32_t GetSize() const { return m_nSize; }
    uint32_t GetCount() const { return m_nCount; }
    int IsFull() const { return m_nCount >= m_nSize ? 1 : 0; }

    // Ascending box order number (signed).
    void SortList();
    // Items whose order number is above 0.
    uint32_t GetUsedCnt() const;
    // The last item takes the place of item index, the count drops by one and the list is
    // sorted again; 0 for an empty list or an index at or above the count.
    int Delete(uint32_t index);

private:
    static constexpr uint32_t kGrowBy = 500;

    tagBOX_INFORMATION** m_ppItems = nullptr;
    uint32_t m_nSize = 0;  // capacity
    uint32_t m_nCount = 0; // items 0 to count - 1 are valid
};
