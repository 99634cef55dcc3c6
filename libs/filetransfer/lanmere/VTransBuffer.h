// CVTransBuffer, the locked first-in first-out list of received payloads between a connection's
// reader and its worker. The buffer owns the data of every item it holds (blocks made with
// new BYTE[]); RemoveFirst hands a block over to its caller, who frees it with delete[].
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>

class CVTransBuffer {
public:
    CVTransBuffer() = default;
    virtual ~CVTransBuffer();
    CVTransBuffer(const CVTransBuffer&) = delete;
    CVTransBuffer& operator=(const CVTransBuffer&) = delete;

    // Appends a block (the buffer takes it over). 0.
    long AddLast(BYTE* data, int length);
    // Takes the first block off: *data is null on an empty buffer (the length is left as it was).
    long RemoveFirst(BYTE** data, int* length);
    // The position is one-based; 1 or less gives the first item, one past the count null. The
    // block stays in the buffer. 0.
    long GetPositionItem(BYTE** data, intptr_t position, int* length);
    long RemoveAll();
    // Read without the lock: a hint whether RemoveFirst has anything to give.
    int GetItemCount() const { return m_count.load(); }

private:
    struct Node {
        Node* next;
        Node* prev;
        BYTE* data;
        int length;
    };

    Node* m_head = nullptr;
    std::atomic<int> m_count{0};
    plat::CriticalSection m_lock;
};
