// CDBFrameBuffQueue, the first-in first-out queue of the frames an AVI export hands its maker:
// opaque item pointers in a doubly linked list under one lock. The queue owns what it holds and
// releases it through the item-free function given at construction (plain blocks from operator
// new without one); a caller that takes an item out owns it.
#pragma once

#include "platform/base/CriticalSection.h"

#include <cstdint>

using QueueItemFree = void (*)(void* item);

class CDBFrameBuffQueue {
public:
    explicit CDBFrameBuffQueue(QueueItemFree freeItem = nullptr);
    CDBFrameBuffQueue(const CDBFrameBuffQueue&) = delete;
    CDBFrameBuffQueue& operator=(const CDBFrameBuffQueue&) = delete;

    // Virtual operations in the library's slot order.
    virtual ~CDBFrameBuffQueue();
    // Appends. 1.
    virtual long AddItem(void* item);
    // Inserts so that the item gets the zero-based index position: at the head for 0 or less, at
    // the tail for the count or more. 1.
    virtual long AddItemPos(void* item, int position);
    // Takes the head out: 1 and the item, or 0 and null when empty.
    virtual long GetItem(void** item);
    // Releases every item. 1.
    virtual long RemoveAll();
    // The item at one-based position, left in the queue: 1, or 0 and null out of range.
    virtual long GetPositionItem(void** item, int position);
    // 0: counts a step of a long walk and yields the processor after every 92nd; else sleeps ms.
    virtual void _BufferSleep_(unsigned long ms);

    int GetItemCount();
    // The list operations without the lock, for callers inside it.
    void _AddLast(void* item);
    void _RemoveFirst(void** item);

private:
    struct Node {
        Node* next;
        Node* previous;
        void* item;
    };

    QueueItemFree m_free;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int32_t m_count = 0;
    int32_t m_yield = 0;
    plat::CriticalSection m_lock;
};
