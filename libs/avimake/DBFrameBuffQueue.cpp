/*
 * Links opaque item pointers into a doubly linked list and hands them out from the head. The item
 * operations take m_lock first; _AddLast and _RemoveFirst take no lock and rely on the caller
 * holding it, so that m_head, m_tail and m_count change together. An empty list has both ends
 * null. Removal and positioned insertion pause now and then through _BufferSleep_, with the lock
 * still held.
 */
#include "libs/avimake/DBFrameBuffQueue.h"

#include <chrono>
#include <mutex>
#include <new>
#include <thread>

namespace {

// The test is "greater than": 91 calls raise m_yield from 0 to 91, and the 92nd sleeps 1 ms and
// starts again at 0.
constexpr int32_t kYieldEvery = 90;

} // namespace

CDBFrameBuffQueue::CDBFrameBuffQueue(QueueItemFree freeItem) : m_free(freeItem) {}

// A virtual call from a destructor stays in this class, so this RemoveAll runs even if a derived
// class overrides it.
CDBFrameBuffQueue::~CDBFrameBuffQueue() {
    RemoveAll();
}

void CDBFrameBuffQueue::_AddLast(void* item) {
    Node* node = new (std::nothrow) Node{nullptr, m_tail, item};
    if (!node) {
        // Without room for the node the item cannot be held: it is released as the queue would.
        if (m_free)
            m_free(item);
        else
            ::operator delete(item);
        return;
    }
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
}

void CDBFrameBuffQueue::_RemoveFirst(void** item) {
    Node* node = m_head;
    if (!node) {
        if (item)
            *item = nullptr;
        return;
    }
    m_head = node->next;
    if (m_head)
        m_head->previous = nullptr;
    else
        m_tail = nullptr;
    --m_count;
    if (item)
        *item = node->item;
    delete node;
}

long CDBFrameBuffQueue::AddItem(void* item) {
    std::lock_guard guard(m_lock);
    _AddLast(item);
    return 1;
}

long CDBFrameBuffQueue::AddItemPos(void* item, int position) {
    std::lock_guard guard(m_lock);
    // Past this test the list has a node at position. With three items, position 1 steps once and
    // inserts before the second; 0 or a negative one skips the walk and inserts at the head.
    if (!m_head || position >= m_count) {
        _AddLast(item);
        return 1;
    }
    Node* node = new (std::nothrow) Node{nullptr, nullptr, item};
    if (!node) {
        if (m_free)
            m_free(item);
        else
            ::operator delete(item);
        return 1;
    }
    Node* at = m_head;
    for (int i = 0; i < position && at; ++i) {
        _BufferSleep_(0);
        at = at->next;
    }
    // The new node goes before at (at is never null here: position < count).
    node->next = at;
    node->previous = at->previous;
    if (at->previous)
        at->previous->next = node;
    else
        m_head = node;
    at->previous = node;
    ++m_count;
    return 1;
}

long CDBFrameBuffQueue::GetItem(void** item) {
    std::lock_guard guard(m_lock);
    if (!m_head) {
        if (item)
            *item = nullptr;
        return 0;
    }
    _RemoveFirst(item);
    return 1;
}

long CDBFrameBuffQueue::RemoveAll() {
    std::lock_guard guard(m_lock);
    while (m_head) {
        void* item = nullptr;
        // Read before _RemoveFirst deletes the node; no pause follows the last item.
        const bool last = m_head == m_tail;
        _RemoveFirst(&item);
        if (m_free)
            m_free(item);
        else
            ::operator delete(item);
        if (!last)
            _BufferSleep_(0);
    }
    m_count = 0;
    return 1;
}

long CDBFrameBuffQueue::GetPositionItem(void** item, int position) {
    std::lock_guard guard(m_lock);
    if (item)
        *item = nullptr;
    // Counting starts at 1, unlike AddItemPos: with three items, 1 is the head and 3 the tail.
    if (position <= 0 || position > m_count)
        return 0;
    Node* at = m_head;
    for (int i = 1; i < position && at; ++i)
        at = at->next;
    if (!at)
        return 0;
    if (item)
        *item = at->item;
    return 1;
}

void CDBFrameBuffQueue::_BufferSleep_(unsigned long ms) {
    if (ms != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    if (m_yield > kYieldEvery) {
        m_yield = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    ++m_yield;
}

int CDBFrameBuffQueue::GetItemCount() {
    std::lock_guard guard(m_lock);
    return m_count;
}
