// A locked queue of up to 16 byte blocks that can be saved to a file and restored from it; the
// automatic-connection worker keeps its lists of sites to reconnect in two of them. Every add sets
// one auto-reset event that all queues of the process share, so a waiter on it must look at its own
// queue's count. The queue is meant for entries of one size: a file holds a count, that size and
// the entries, oldest first.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class CNetQueue {
public:
    static constexpr int kSlotCount = 16;
    static constexpr size_t kFileHeaderSize = 8; // count, entry size

    CNetQueue() = default;
    virtual ~CNetQueue();
    CNetQueue(const CNetQueue&) = delete;
    CNetQueue& operator=(const CNetQueue&) = delete;

    // Keeps a copy of the bytes: 0, or -2 when all 16 slots are taken.
    int Add(const void* bytes, int32_t size);
    // Hands out the oldest entry and removes it: 0, or -1 when empty.
    int Get(std::vector<uint8_t>& entry);
    // Size of the oldest entry, -1 when empty.
    int32_t PeekSize() const;
    int GetCount() const;
    void RemoveAll();
    // Writes the queue file (the queue keeps its entries): 0, or -1 when it cannot be written.
    int SaveToFile(std::string_view path);
    // Empties the queue and adds the file's entries: 0; -1 the file cannot be opened, -2 its header
    // is short, -3 an entry is short (the entries before it stay).
    int LoadFromFile(std::string_view path);

    // The event every add of every queue sets.
    static plat::Event& AddEvent();

private:
    mutable plat::CriticalSection m_lock;
    int m_nCount = 0;
    int m_nWrite = 0; // slot the next add fills
    int m_nRead = 0;  // slot the next take empties
    std::array<std::vector<uint8_t>, kSlotCount> m_blocks;
};
