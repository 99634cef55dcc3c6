// Auto- and manual-reset events with the waits of the Win32 kernel objects they replace.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

namespace plat {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu; // wait without limit
inline constexpr uint32_t kWaitObject0 = 0;        // first object signalled
inline constexpr uint32_t kWaitTimeout = 258;      // nothing signalled in time

class Event {
public:
    // An auto-reset event wakes one waiter and clears itself; a manual-reset event stays
    // signalled, waking every waiter, until Reset.
    explicit Event(bool manualReset, bool initialState = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const; // peeks without consuming an auto-reset signal
    // kWaitObject0 when signalled within ms (kInfinite: no limit), else kWaitTimeout.
    uint32_t Wait(uint32_t ms);

private:
    friend uint32_t WaitForAny(std::span<Event* const> events, uint32_t ms);
    struct Waiter;
    bool TryConsume(); // caller holds m_lock
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_manual;
    bool m_signalled;
    Waiter* m_waiters = nullptr; // wait-many waiters registered on this event
};

// Waits until one of the events is signalled: kWaitObject0 + its index (the lowest index when
// several are), or kWaitTimeout. An auto-reset event is consumed only when it is the one returned.
uint32_t WaitForAny(std::span<Event* const> events, uint32_t ms);

} // namespace plat
