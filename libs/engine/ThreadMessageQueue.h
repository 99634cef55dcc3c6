// The message queue of a writer's worker thread: posted messages (number and two parameters)
// wait here, oldest first, until the thread takes them all at once. The queue is bounded; a post
// to a full queue is refused, and the poster then does the work itself, so nothing is lost.
#pragma once

#include "platform/base/Event.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct tagTHREAD_MESSAGE {
    uint32_t nMessage;
    uint32_t wParam;
    int32_t lParam;
};

class CThreadMessageQueue {
public:
    static constexpr size_t kLimit = 64;

    // false when the queue is full; otherwise the message waits and the ready event is set.
    bool Post(uint32_t message, uint32_t wParam, int32_t lParam);
    // Every waiting message, oldest first; the queue is then empty.
    std::vector<tagTHREAD_MESSAGE> TakeAll();
    // Set by every post (auto-reset): the thread waits on it.
    plat::Event& ReadyEvent() { return m_ready; }

private:
    std::mutex m_lock;
    std::vector<tagTHREAD_MESSAGE> m_messages;
    plat::Event m_ready{false};
};
