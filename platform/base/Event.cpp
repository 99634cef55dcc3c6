#include "platform/base/Event.h"

#include "platform/base/UiWaitCheck.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <optional>
#include <vector>

namespace plat {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The moment a wait of ms gives up; none for kInfinite. Time-outs follow the steady clock, so
// setting the wall clock (or the tests' manual clock) never stretches or cuts a wait.
std::optional<SteadyClock::time_point> DeadlineAfter(uint32_t ms) {
    if (ms == kInfinite)
        return std::nullopt;
    return SteadyClock::now() + std::chrono::milliseconds(ms);
}

bool Expired(const std::optional<SteadyClock::time_point>& deadline) {
    return deadline && SteadyClock::now() >= *deadline;
}

} // namespace

// One registration of a wait-many call on one of its events. Every registration of a call
// shares the call's Block, which lives on the waiting thread's stack: Set marks it and wakes
// that thread, which then looks at all its events again under their locks. A registration is
// added and removed under its event's lock, and Set touches the Block only under that lock too,
// so the Block is never touched after the waiter has unregistered and returned.
struct Event::Waiter {
    struct Block {
        std::mutex lock;
        std::condition_variable cv;
        bool notified = false;
    };

    Block* block = nullptr;
    Waiter* prev = nullptr;
    Waiter* next = nullptr;

    void Wake() {
        std::lock_guard guard(block->lock);
        block->notified = true;
        block->cv.notify_one();
    }

    // Caller holds event.m_lock.
    void Attach(Event& event) {
        prev = nullptr;
        next = event.m_waiters;
        if (next)
            next->prev = this;
        event.m_waiters = this;
    }

    // Caller holds event.m_lock.
    void Detach(Event& event) {
        if (prev)
            prev->next = next;
        else
            event.m_waiters = next;
        if (next)
            next->prev = prev;
        prev = next = nullptr;
    }

    // Locks every distinct event of a wait-many call in address order, so that two wait-many
    // calls over overlapping sets never deadlock and the scan sees one instant of all of them.
    class LockAll {
    public:
        explicit LockAll(const std::vector<Event*>& sorted) : m_sorted(sorted) {
            for (Event* event : m_sorted)
                event->m_lock.lock();
        }
        ~LockAll() {
            for (auto it = m_sorted.rbegin(); it != m_sorted.rend(); ++it)
                (*it)->m_lock.unlock();
        }
        LockAll(const LockAll&) = delete;
        LockAll& operator=(const LockAll&) = delete;

    private:
        const std::vector<Event*>& m_sorted;
    };

    static uint32_t WaitForAny(std::span<Event* const> events, uint32_t ms);
};

Event::Event(bool manualReset, bool initialState) : m_manual(manualReset), m_signalled(initialState) {}

Event::~Event() {
    // Destroying an event that someone still waits on is the owner's bug, as it is on Windows.
    assert(m_waiters == nullptr);
}

void Event::Set() {
    // Everything happens under the lock, the wake-ups included: a waiter can return (and its
    // owner destroy the event) only after Set has let go of it.
    std::lock_guard guard(m_lock);
    m_signalled = true;
    for (Waiter* waiter = m_waiters; waiter; waiter = waiter->next)
        waiter->Wake();
    // An auto-reset signal goes to whichever waiter takes it first; waking one plain waiter is
    // enough, because a waiter that finds the signal already taken goes back to sleep.
    if (m_manual)
        m_cv.notify_all();
    else
        m_cv.notify_one();
}

void Event::Reset() {
    std::lock_guard guard(m_lock);
    m_signalled = false;
}

bool Event::IsSet() const {
    std::lock_guard guard(m_lock);
    return m_signalled;
}

bool Event::TryConsume() {
    if (!m_signalled)
        return false;
    if (!m_manual)
        m_signalled = false;
    return true;
}

uint32_t Event::Wait(uint32_t ms) {
    if (ms != 0 && ui_wait::IsUiThread() && !IsSet())
        ui_wait::BlockingWait(ui_wait::kEvent);
    std::unique_lock guard(m_lock);
    if (ms == kInfinite) {
        m_cv.wait(guard, [this] { return m_signalled; });
    } else {
        // The predicate is tested once more after the time-out, so a signal that arrives with
        // the time-out is taken rather than left behind for nobody.
        if (!m_cv.wait_until(guard, *DeadlineAfter(ms), [this] { return m_signalled; }))
            return kWaitTimeout;
    }
    TryConsume();
    return kWaitObject0;
}

uint32_t Event::Waiter::WaitForAny(std::span<Event* const> events, uint32_t ms) {
    std::vector<Event*> sorted;
    sorted.reserve(events.size());
    for (Event* event : events) {
        if (event)
            sorted.push_back(event);
    }
    std::sort(sorted.begin(), sorted.end(), std::less<Event*>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Windows refuses an empty handle list; here nothing can ever be signalled, so say so now
    // rather than sleep for ms (or for ever).
    if (sorted.empty())
        return kWaitTimeout;

    const auto deadline = DeadlineAfter(ms);
    Block block;
    std::vector<Waiter> registrations(sorted.size());
    bool registered = false;
    bool reported = false;

    auto unregister = [&] {
        if (!registered)
            return;
        for (size_t i = 0; i < sorted.size(); ++i)
            registrations[i].Detach(*sorted[i]);
        registered = false;
    };

    for (;;) {
        {
            LockAll locks(sorted);
            // The lowest index wins; only the event returned is consumed.
            for (size_t i = 0; i < events.size(); ++i) {
                if (events[i] && events[i]->TryConsume()) {
                    unregister();
                    return kWaitObject0 + static_cast<uint32_t>(i);
                }
            }
            if (ms == 0 || Expired(deadline)) {
                unregister();
                return kWaitTimeout;
            }
            if (!registered) {
                for (size_t i = 0; i < sorted.size(); ++i) {
                    registrations[i].block = &block;
                    registrations[i].Attach(*sorted[i]);
                }
                registered = true;
            }
        }
        if (!reported) {
            reported = true;
            ui_wait::BlockingWait(ui_wait::kEvent);
        }
        // A Set between the scan above and this wait has already marked the block, so the
        // wake-up is not lost; a spurious or stale one only costs another scan.
        std::unique_lock guard(block.lock);
        if (deadline)
            block.cv.wait_until(guard, *deadline, [&] { return block.notified; });
        else
            block.cv.wait(guard, [&] { return block.notified; });
        block.notified = false;
    }
}

uint32_t WaitForAny(std::span<Event* const> events, uint32_t ms) {
    return Event::Waiter::WaitForAny(events, ms);
}

} // namespace plat
