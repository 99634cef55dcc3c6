/*
 * Keeps frames in a fixed ring where both positions step forward before a slot is touched. Equal
 * positions mean empty; a write position one step behind the read position means full. Pushes and
 * pops change slots, positions and count under m_lock.
 */
#include "source/center/session/FrameQueue.h"

#include <climits>
#include <mutex>
#include <new>

int CFrameQueue::Push(const void* bytes, int32_t length, int32_t tag) {
    if (!bytes || length <= 0)
        return 0;
    std::lock_guard lock(m_lock);
    // Positions wrap at 250. From the start the first frame goes into slot 1; after 249 pushes
    // without a pop the write position is 249, next is 0, the read position, and the push is
    // refused.
    const int next = (m_nWrite + 1) % kSlotCount;
    if (next == m_nRead || !m_bEnabled)
        return 0;
    Slot& slot = m_slots[size_t(next)];
    try {
        const auto* first = static_cast<const uint8_t*>(bytes);
        slot.block.assign(first, first + length);
    } catch (const std::bad_alloc&) {
        // m_nWrite has not moved yet, so a failed copy leaves the queue as it was.
        slot.block.clear();
        return 0;
    }
    slot.tag = tag;
    m_nWrite = next;
    return m_nCount.fetch_add(1) + 1;
}

int CFrameQueue::Push(std::vector<uint8_t>&& frame, int32_t tag) {
    if (frame.empty() || frame.size() > size_t(INT32_MAX))
        return 0;
    std::lock_guard lock(m_lock);
    const int next = (m_nWrite + 1) % kSlotCount;
    if (next == m_nRead || !m_bEnabled)
        return 0;
    Slot& slot = m_slots[size_t(next)];
    slot.block.swap(frame);
    frame.clear();
    slot.tag = tag;
    m_nWrite = next;
    return m_nCount.fetch_add(1) + 1;
}

// The caller must hold m_lock and then empty the slot at m_nRead and lower the count.
bool CFrameQueue::AdvanceRead() {
    const int next = (m_nRead + 1) % kSlotCount;
    // The write position is the slot of the newest frame: when the read position stands on it,
    // every frame has been taken.
    if (m_nRead == m_nWrite || m_nCount == 0)
        return false;
    m_nRead = next;
    return true;
}

int CFrameQueue::Pop(std::vector<uint8_t>& frame, int32_t& tag) {
    std::lock_guard lock(m_lock);
    if (!AdvanceRead())
        return 0;
    Slot& slot = m_slots[size_t(m_nRead)];
    // The caller's old block stays behind in the slot, so the next push into it reuses its room.
    frame.swap(slot.block);
    slot.block.clear();
    tag = slot.tag;
    // fetch_sub answers the value before the subtraction: with 3 frames held it returns 3 and
    // leaves 2.
    return m_nCount.fetch_sub(1);
}

int CFrameQueue::DropOldest() {
    std::lock_guard lock(m_lock);
    if (!AdvanceRead())
        return 0;
    m_slots[size_t(m_nRead)].block.clear();
    return m_nCount.fetch_sub(1);
}

void CFrameQueue::RemoveAll() {
    std::lock_guard lock(m_lock);
    for (Slot& slot : m_slots)
        slot.block.clear();
    m_nCount.store(0);
    m_nWrite = 0;
    m_nRead = 0;
}

int CFrameQueue::GetCount() const {
    return m_nCount.load();
}

void CFrameQueue::Enable() {
    std::lock_guard lock(m_lock);
    m_bEnabled = true;
}

void CFrameQueue::Disable() {
    // Only pushes test this flag, so frames already held can still be popped.
    std::lock_guard lock(m_lock);
    m_bEnabled = false;
}

bool CFrameQueue::IsEnabled() const {
    std::lock_guard lock(m_lock);
    return m_bEnabled;
}
