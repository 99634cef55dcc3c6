/*
 * Keeps received blocks in a doubly linked list whose links and count change under one lock.
 * Blocks are appended by walking from the head and leave from the head, so arrival order is kept.
 * Whatever is still queued is freed with the buffer.
 */
#include "libs/filetransfer/lanmere/VTransBuffer.h"

#include <mutex>

CVTransBuffer::~CVTransBuffer() {
    RemoveAll();
}

long CVTransBuffer::AddLast(BYTE* data, int length) {
    auto* node = new Node{nullptr, nullptr, data, length};
    std::lock_guard guard(m_lock);
    // The list stays a handful of items long: every request is answered before the next one.
    if (!m_head) {
        m_head = node;
    } else {
        Node* tail = m_head;
        while (tail->next)
            tail = tail->next;
        tail->next = node;
        node->prev = tail;
    }
    m_count.fetch_add(1);
    return 0;
}

long CVTransBuffer::RemoveFirst(BYTE** data, int* length) {
    std::lock_guard guard(m_lock);
    Node* node = m_head;
    if (!node) {
        if (data)
            *data = nullptr;
        m_count.store(0);
        return 0;
    }
    m_head = node->next;
    if (m_head)
        m_head->prev = nullptr;
    m_count.fetch_sub(1);
    // With a null data pointer nobody takes the block over, so it is freed here.
    if (data)
        *data = node->data;
    else
        delete[] node->data;
    if (length)
        *length = node->length;
    delete node;
    return 0;
}

long CVTransBuffer::GetPositionItem(BYTE** data, intptr_t position, int* length) {
    std::lock_guard guard(m_lock);
    if (data)
        *data = nullptr;
    Node* node = m_head;
    for (intptr_t i = 1; node && i < position; ++i)
        node = node->next;
    if (!node)
        return 0;
    // The list still owns this block: the pointer is good only until the item is removed, and the
    // lock no longer guards it after the return.
    if (data)
        *data = node->data;
    if (length)
        *length = node->length;
    return 0;
}

long CVTransBuffer::RemoveAll() {
    std::lock_guard guard(m_lock);
    while (m_head) {
        Node* next = m_head->next;
        delete[] m_head->data;
        delete m_head;
        m_head = next;
    }
    m_count.store(0);
    return 0;
}
