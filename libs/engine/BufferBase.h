// The ring of item pointers under every frame buffer of the engine. A buffer owns the items it
// holds: an item handed in belongs to it until taken out again, and what is still held when the
// buffer is emptied or destroyed is released through the item-free function. One slot always
// stays free so that a full ring differs from an empty one. No buffer locks: the owner
// serialises every call. Results are the codes of BufferCodes.h.
#pragma once

#include "libs/engine/BufferCodes.h"

#include <cstdint>

// Releases one held item.
using BufferItemFree = void (*)(void* item);
// qsort-style comparison: receives pointers to two slots (each holding an item pointer).
using BufferItemCompare = int (*)(const void* a, const void* b);
// Item positions exist in the interface only; every buffer answers 1002 to them.
using BUFPOSITION = void*;

class CBufferBase {
public:
    CBufferBase() = default;
    CBufferBase(const CBufferBase&) = delete;
    CBufferBase& operator=(const CBufferBase&) = delete;

    virtual long SetItem(BUFPOSITION position, void* item);
    virtual long GetItem(BUFPOSITION position, void** item);
    virtual long GetPrevItemPos(BUFPOSITION* position);
    virtual long GetLastItemPos(BUFPOSITION* position);
    virtual long GetNextItemPos(BUFPOSITION* position);
    virtual long GetFirstItemPos(BUFPOSITION* position);
    // The first end is the head side: AddFirst puts there and RemoveLast takes the oldest item,
    // so AddFirst with RemoveLast is a first-in first-out queue. AddLast puts an item back at
    // the oldest end. A refused call changes nothing and leaves the out-pointer untouched.
    virtual long RemoveLast(void** item);
    virtual long RemoveFirst(void** item);
    virtual long AddLast(void* item);
    virtual long AddFirst(void* item);
    // Kind 4 only: a new maximum item count (items keep their order).
    virtual long SetBufferStatus(long kind, long value);
    // Kinds 0 empty flag, 1 full flag, 2 item count, 4 maximum item count.
    virtual long GetBufferStatus(long kind, long* value);
    virtual long Sort(BufferItemCompare compare);
    // Releases every held item; the argument is not used.
    virtual long RemoveAll(long* unused);
    virtual ~CBufferBase();

    // A ring for maximum items of itemSize bytes each. Destroy runs first, so creating again
    // releases what was held. Without an item-free function items are released with operator
    // delete (for plain blocks from operator new). Not virtual: each buffer built on the ring
    // has a Create of its own shape that sets the ring up through this one, and none is
    // reached through the ring's type, so the buffers' forms hide this one by design.
    long Create(long maximum, unsigned long itemSize, BufferItemFree freeItem);

    // Releases the held items and the slot array; the buffer is then not created. 0.
    long Destroy();

protected:
    bool IsEmpty() const { return m_nHead == m_nTail; }
    bool IsFull() const { return m_nCapacity > 0 && (m_nHead + 1) % m_nCapacity == m_nTail; }
    long GetItemCount() const;
    // Moves a wrapped ring to slots 0 .. count - 1 (tail 0, head count).
    void ItemArrange();
    long SetMaxItemCount(long maximum);
    bool IsCreated() const { return m_ppSlots != nullptr; }
    void ReleaseItem(void* item) const;

    void** m_ppSlots = nullptr;
    long m_nCapacity = 0; // maximum items + 1
    unsigned long m_nItemSize = 0;
    long m_nHead = 0; // slot the next AddFirst fills
    long m_nTail = 0; // slot of the item at the last (oldest) end
    BufferItemFree m_pfnFree = nullptr;
};
