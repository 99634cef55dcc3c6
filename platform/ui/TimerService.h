// SetTimer and KillTimer of windows: the message core's timer service (plat::TimerService) by
// window handle. Timers fire by the 32-bit tick count as WM_TIMER on the UI thread: with the real
// clock the service wakes the thread through its queue; with the manual clock nothing fires until
// a test advances time through AdvanceManual.
#pragma once

#include "platform/ui/WinDefs.h"

#include <cstdint>

namespace ui {

class TimerService {
public:
    // The shortest period, as on Windows: a shorter one (or 0) is raised to it.
    static constexpr uint32_t kMinimumPeriod = 10;

    // Starts or restarts timer id of the window; the first expiry is one period from now.
    static UINT_PTR Set(HWND hwnd, UINT_PTR id, uint32_t periodMs);
    // False when the window has no such timer.
    static bool Kill(HWND hwnd, UINT_PTR id);
    static void KillAll(HWND hwnd);
    static bool IsSet(HWND hwnd, UINT_PTR id);
    // Period of a running timer (0 when none).
    static uint32_t Period(HWND hwnd, UINT_PTR id);

    // Manual clock only: moves time on by ms, firing every timer of the UI thread that falls due
    // on the way in the order of its due time, each with the clock standing at that time; queued
    // messages are delivered between expiries. Ends with the clock ms later than at the call.
    // Call it on the UI thread.
    static void AdvanceManual(uint32_t ms);
    // Re-arms the real-clock wake-up (after the manual clock was switched off).
    static void Rearm();
};

} // namespace ui
