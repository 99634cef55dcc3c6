// The hidden windows of the library: each status-link object that receives notices is one. A
// window is a target of the platform's message core: it belongs to the thread that made it,
// messages posted to it from any thread are dispatched on that thread (by whatever loop the thread
// pumps: the library's PumpMessages, or a program's event loop that the core is bridged to), and a
// message for a window that is gone is dropped. A program hands its own windows to the library as
// MsgWindow objects too (an adapter that forwards to the real window). The library's timers and
// waits are the core's, under the names the library uses.
#pragma once

#include "platform/base/MessageQueue.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/TimerService.h"

#include <cstdint>
#include <memory>

namespace osprane {

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;
// A window handle: a number that names one live MsgWindow; 0 names none.
using HWND = uint32_t;
// hwnd 0: a thread message, for the thread's own loop.
using MSG = plat::Message;
using MessageQueue = plat::MessageQueue;

inline constexpr UINT WM_TIMER = plat::kTimerMessage;
// The shortest timer period: a shorter one (or 0) is raised to it.
inline constexpr uint32_t kMinimumTimerPeriod = plat::TimerService::kMinimumPeriod;

class MsgWindow : public plat::MessageTarget {
public:
    // Registers the window on the calling thread's queue; destroy it on that thread too. Messages
    // still queued for it when it goes are dropped.
    MsgWindow() = default;

    HWND GetSafeHwnd() const { return Handle(); }
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

private:
    // The library's edge: a handler that runs out of memory loses its message, not the program.
    intptr_t ReceiveMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) final;
};

// The handle of a window, 0 for null.
inline HWND HandleOf(const MsgWindow* window) {
    return window ? window->GetSafeHwnd() : 0;
}

// Whether the handle names a live window.
inline bool IsWindow(HWND hwnd) {
    return plat::IsTarget(hwnd);
}
// Handled by the window before it returns when called on the window's thread; from another
// thread the message is posted instead and 0 answered. 0 for a handle that names no window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's thread; false for a dead handle or a full queue.
inline bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::PostToTarget(hwnd, message, wParam, lParam);
}
// Queues a thread message on a queue (for a worker's own loop); false when the queue is full.
inline bool PostThreadMessage(const std::shared_ptr<MessageQueue>& queue, UINT message, WPARAM wParam,
                              LPARAM lParam) {
    return queue && queue->Post(MSG{0, message, wParam, lParam});
}

// Dispatches the messages waiting for the calling thread's windows: waits up to waitMs for the
// first, then handles those that were waiting when it began (so a handler that keeps posting
// cannot hold the caller). Thread messages met on the way are dropped. On the thread of a
// program's event loop the loop is turned instead, so its windows are served too. Answers the
// count handled.
inline int PumpMessages(uint32_t waitMs) {
    return plat::PumpMessages(waitMs);
}
// Dispatches one message to its window (nothing for a thread message or a dead window).
using plat::DispatchMessage;
// The calling thread's wake descriptor (MessageQueue::WakeFd), for a program's event loop.
inline int MessageWakeFd() {
    return MessageQueue::Current()->WakeFd();
}

// Window timers: SetTimer and KillTimer by window and id, firing as WM_TIMER (wParam the id) on the
// window's own thread (the core's timer service).
// Starts or restarts timer id of the window, the first expiry one period from now. Answers the id,
// or 0 for a handle that names no window.
inline UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, uint32_t periodMs) {
    return plat::TimerService::Set(hwnd, id, periodMs);
}
// False when the window has no such timer.
inline bool KillTimer(HWND hwnd, UINT_PTR id) {
    return plat::TimerService::Kill(hwnd, id);
}
inline void KillAllTimers(HWND hwnd) {
    plat::TimerService::KillAll(hwnd);
}
inline bool IsTimerSet(HWND hwnd, UINT_PTR id) {
    return plat::TimerService::IsSet(hwnd, id);
}
// Manual clock only: moves time on by ms, firing the calling thread's timers that fall due on the
// way (TimerService::AdvanceManual).
inline void AdvanceManualTimers(uint32_t ms) {
    plat::TimerService::AdvanceManual(ms);
}
using plat::DelayDispatching;
using plat::PlainSleep;

} // namespace osprane
