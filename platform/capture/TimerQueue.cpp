/*
 * Keeps periodic functions by id and runs the due ones on the thread that calls Dispatch. Dispatch
 * and Kill take the dispatch lock first and the map lock second; keep that order, or they could
 * deadlock.
 */
#include "platform/capture/TimerQueue.h"

#include "platform/base/Clock.h"

#include <vector>

namespace plat::capture {

TimerQueue& TimerQueue::Instance() {
    // Never destroyed: drivers may kill their timers while the process ends.
    static TimerQueue* queue = new TimerQueue;
    return *queue;
}

bool TimerQueue::Set(uint32_t id, uint32_t periodMs, std::function<void()> fn) {
    if (periodMs == 0 || !fn)
        return false;
    std::lock_guard guard(m_lock);
    // Replacing a timer also restarts its period from now.
    m_timers[id] = Timer{periodMs, plat::GetTickCount(), std::move(fn)};
    return true;
}

bool TimerQueue::Kill(uint32_t id) {
    std::lock_guard dispatch(m_dispatchLock);
    std::lock_guard guard(m_lock);
    return m_timers.erase(id) > 0;
}

bool TimerQueue::IsSet(uint32_t id) const {
    std::lock_guard guard(m_lock);
    return m_timers.count(id) > 0;
}

void TimerQueue::Dispatch() {
    std::lock_guard dispatch(m_dispatchLock);
    std::vector<uint32_t> due;
    {
        std::lock_guard guard(m_lock);
        const uint32_t now = plat::GetTickCount();
        for (auto& [id, timer] : m_timers) {
            // Unsigned subtraction survives the tick count wrapping: last 0xFFFFFFFB and now 5
            // give 10.
            if (now - timer.last >= timer.period) {
                timer.last = now;
                due.push_back(id);
            }
        }
    }
    for (uint32_t id : due) {
        std::function<void()> fn;
        {
            std::lock_guard guard(m_lock);
            auto it = m_timers.find(id);
            if (it == m_timers.end())
                continue; // an earlier function killed it
            // Runs from a copy without the map lock, so the function may set or kill timers, even
            // its own.
            fn = it->second.fn;
        }
        fn();
    }
}

} // namespace plat::capture
