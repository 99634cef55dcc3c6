/*
 * Passes messages between threads under one lock; the event is set after the message is stored, so
 * a woken thread finds it waiting.
 */
#include "libs/engine/ThreadMessageQueue.h"

bool CThreadMessageQueue::Post(uint32_t message, uint32_t wParam, int32_t lParam) {
    {
        std::lock_guard lock(m_lock);
        if (m_messages.size() >= kLimit)
            return false;
        m_messages.push_back({message, wParam, lParam});
    }
    m_ready.Set();
    return true;
}

std::vector<tagTHREAD_MESSAGE> CThreadMessageQueue::TakeAll() {
    std::vector<tagTHREAD_MESSAGE> taken;
    std::lock_guard lock(m_lock);
    taken.swap(m_messages);
    return taken;
}
