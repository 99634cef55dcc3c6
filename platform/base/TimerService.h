// The one timer service behind SetTimer and KillTimer, for windows and library objects alike.
// Timers are kept per target and id and fire as a timer message (wParam the id) on the target's
// own thread, as often as that thread takes them: a timer that falls due again before its last
// expiry was handled fires once. With the real clock a service thread wakes the target's thread
// through its queue when a timer is due; with the manual clock nothing fires until a test moves
// time on with AdvanceManual, and a dispatching wait moves it itself.
#pragma once

#include <cstdint>

namespace plat {

// The message a timer sends (WM_TIMER).
inline constexpr uint32_t kTimerMessage = 0x0113;

class TimerService {
public:
    // The shortest period, as on Windows: a shorter one (or 0) is raised to it.
    static constexpr uint32_t kMinimumPeriod = 10;

    // Starts or restarts timer id of the target; the first expiry is one period from now. Answers
    // the id, or 0 for a handle that names no target.
    static uintptr_t Set(uint32_t target, uintptr_t id, uint32_t periodMs);
    // False when the target has no such timer.
    static bool Kill(uint32_t target, uintptr_t id);
    static void KillAll(uint32_t target);
    static bool IsSet(uint32_t target, uintptr_t id);
    // Period of a running timer (0 when none).
    static uint32_t Period(uint32_t target, uintptr_t id);

    // Manual clock only: moves time on by ms, firing the calling thread's timers that fall due on
    // the way in the order of their due times (ties in the order they were set), each with the clock
    // standing at its time; pending work of the thread is delivered between expiries. Ends with the
    // clock ms later than at the call (or where a handler left it, when that is later).
    static void AdvanceManual(uint32_t ms);
    // Looks at the clock again (after the manual clock was switched off).
    static void Rearm();
};

// Waits ms while the calling thread's messages are dispatched (its loop turned, when it has one);
// under the manual clock the wait moves the clock on by ms instead, firing the thread's timers.
void DelayDispatching(uint32_t ms);
// A pause that dispatches nothing, for waits that must not run the caller's handlers. Under the
// manual clock the clock is moved on instead; timers that fell due meanwhile fire at the next
// dispatching wait.
void PlainSleep(uint32_t ms);

} // namespace plat
