// The hidden windows of the library: each status-link object that receives notices is one. A
// window belongs to the thread that made it; messages posted to it from any thread are dispatched
// on that thread, and a message for a window that is gone is dropped. A program hands its own
// windows to the library as MsgWindow objects too (an adapter that forwards to the real window).
#pragma once

#include "libs/statuslink/MessageQueue.h"

#include <memory>

namespace osprane {

class MsgWindow {
public:
    // Registers the window on the calling thread's queue.
    MsgWindow();
    // Unregisters it; messages still queued for it are dropped. Destroy a window on its own thread.
    virtual ~MsgWindow();
    MsgWindow(const MsgWindow&) = delete;
    MsgWindow& operator=(const MsgWindow&) = delete;

    HWND GetSafeHwnd() const { return m_hwnd; }
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

private:
    HWND m_hwnd = 0;
};

// The handle of a window, 0 for null.
inline HWND HandleOf(const MsgWindow* window) {
    return window ? window->GetSafeHwnd() : 0;
}

// Whether the handle names a live window.
bool IsWindow(HWND hwnd);
// Handled by the window before it returns when called on the window's thread; from another
// thread the message is posted instead and 0 answered. 0 for a handle that names no window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's thread; false for a dead handle or a full queue.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a thread message on a queue (for a worker's own loop); false when the queue is full.
bool PostThreadMessage(const std::shared_ptr<MessageQueue>& queue, UINT message, WPARAM wParam,
                       LPARAM lParam);

// Dispatches the messages waiting for the calling thread's windows: waits up to waitMs for the
// first, then handles those that were waiting when it began (so a handler that keeps posting
// cannot hold the caller). Thread messages met on the way are dropped. Answers the count handled.
int PumpMessages(uint32_t waitMs);
// Dispatches one message to its window (nothing for a thread message or a dead window).
void DispatchMessage(const MSG& message);
// The calling thread's wake descriptor (MessageQueue::WakeFd), for a program's event loop.
int MessageWakeFd();

} // namespace osprane
