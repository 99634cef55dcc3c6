// Waiting on the user-interface thread without stopping its event loop: windows keep painting,
// sockets and timers keep being served, as the system's waits (PumpMessages, waits on events
// with time-outs) rely on.
#pragma once

#include "platform/base/Event.h"

#include <cstdint>

namespace ui {

// One turn of the event loop: delivers what is pending, then waits up to waitMs for more. With
// the manual clock on, the wait moves the clock on by waitMs instead (firing window timers on
// the way), so code that waits by turning the loop runs in tests without sleeping. Off the UI
// thread there is no loop to turn: it sleeps up to 10 ms.
void EventLoopTurn(uint32_t waitMs);

// Waits until the event is signalled (kWaitObject0) or ms of the tick count have passed
// (kWaitTimeout; kInfinite: no limit), turning the event loop meanwhile. With the manual clock
// on, each turn first waits up to 1 ms of real time for the event, then moves the clock on by
// up to 10 ms.
uint32_t WaitPumping(plat::Event& event, uint32_t ms);

// One turn of Qt's loop on the UI thread, waiting up to waitMs of real time for more work: what
// the message core turns on this thread when a wait pumps there.
void TurnQtLoop(uint32_t waitMs);

} // namespace ui
