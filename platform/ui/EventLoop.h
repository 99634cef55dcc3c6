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

// While one lives on the UI thread, the turns of the loop at its level hold back the user's input
// (mouse, keys, wheel) and serve everything else: painting, timers, posted and sent messages,
// sockets. The window system keeps what was held and it arrives, in order, at the first turn after
// the scope ends. For a wait whose caller must not be entered again by a click or a key before the
// call returns, as a blocking call would have kept it. A modal loop entered during the wait (a
// message box) is a level deeper and takes input as usual. Off the UI thread it does nothing.
class UserInputHeld {
public:
    UserInputHeld();
    ~UserInputHeld();
    UserInputHeld(const UserInputHeld&) = delete;
    UserInputHeld& operator=(const UserInputHeld&) = delete;

private:
    bool m_active = false;
    int m_previousLevel = -1;
};

// Whether a turn of the loop here and now holds back the user's input.
bool IsUserInputHeld();

} // namespace ui
