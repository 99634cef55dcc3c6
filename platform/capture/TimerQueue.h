// Timers without a window, in place of the thread timers a capture driver sets: each one calls
// its function every period of the tick count, when the owner's loop dispatches them. On the
// simulated board the board's clock dispatches them each time it moves.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace plat::capture {

class TimerQueue {
public:
    static TimerQueue& Instance();

    // Sets (or replaces) timer id: fn runs every periodMs from now. A period of 0 is refused.
    bool Set(uint32_t id, uint32_t periodMs, std::function<void()> fn);
    // Ends timer id; once Kill returns, its function is not running and will not run again
    // (unless Kill is called from that function itself). False when there was no such timer.
    bool Kill(uint32_t id);
    bool IsSet(uint32_t id) const;
    // Runs every timer whose time has come by plat::GetTickCount, once each; a timer that fell
    // several periods behind runs once and takes its next time from now.
    void Dispatch();

private:
    struct Timer {
        uint32_t period;
        uint32_t last;
        std::function<void()> fn;
    };
    mutable std::mutex m_lock;           // guards m_timers
    std::recursive_mutex m_dispatchLock; // held while functions run, so Kill can wait for them
    std::map<uint32_t, Timer> m_timers;
};

} // namespace plat::capture
