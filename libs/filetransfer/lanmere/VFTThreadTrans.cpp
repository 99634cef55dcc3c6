/*
 * Passes messages from posting threads to the transfer thread through a deque under one mutex; a
 * full queue refuses the new message and keeps the older ones.
 */
#include "libs/filetransfer/lanmere/VFTThreadTrans.h"

#include <chrono>

CVFTThreadTrans::~CVFTThreadTrans() = default;

int CVFTThreadTrans::VPostThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!HasThread())
        return 0;
    {
        std::lock_guard guard(m_queueLock);
        if (m_queue.size() >= kMaxQueuedMessages)
            return 0;
        m_queue.push_back({message, wParam, lParam});
    }
    m_queueSignal.notify_one();
    return 1;
}

bool CVFTThreadTrans::GetThreadMessage(VFTThreadMessage& out, uint32_t ms) {
    std::unique_lock lock(m_queueLock);
    // The predicate is tested before waiting, so ms 0 still takes a queued message.
    if (!m_queueSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_queue.empty(); }))
        return false;
    out = m_queue.front();
    m_queue.pop_front();
    return true;
}
