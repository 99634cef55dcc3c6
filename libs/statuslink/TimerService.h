// Window timers of the library's hidden windows: SetTimer and KillTimer by window and id, firing as
// WM_TIMER (wParam the id) on the window's own thread, as often as the thread takes them (a timer
// that falls due again before its last expiry was handled fires once). With the real clock a
// service thread wakes the window's thread when a timer is due; with the manual clock nothing fires
// until a test moves time on with AdvanceManualTimers, and a dispatching wait moves it itself.
#pragma once

#include "libs/statuslink/MsgWindow.h"

#include <cstdint>

namespace osprane {

inline constexpr UINT WM_TIMER = 0x0113;
using UINT_PTR = uintptr_t;

// The shortest period: a shorter one (or 0) is raised to it.
inline constexpr uint32_t kMinimumTimerPeriod = 10;

// Starts or restarts timer id of the window, the first expiry one period from now. Answers the id,
// or 0 for a handle that names no window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, uint32_t periodMs);
// False when the window has no such timer.
bool KillTimer(HWND hwnd, UINT_PTR id);
void KillAllTimers(HWND hwnd);
bool IsTimerSet(HWND hwnd, UINT_PTR id);

// Manual clock only: moves time on by ms, firing the calling thread's timers that fall due on the
// way in the order of their due times, each with the clock standing at its time; queued messages
// are delivered between expiries. Ends with the clock ms later than at the call (or where a nested
// call left it, when that is later).
void AdvanceManualTimers(uint32_t ms);
// Waits ms while the calling thread's messages are dispatched (CUtil::Delay); under the manual clock
// the wait moves the clock on by ms instead of letting real time pass.
void DelayDispatching(uint32_t ms);

} // namespace osprane
