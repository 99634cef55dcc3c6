// The user-interface thread: the thread that runs the Qt application. Widgets are touched only
// there; work from other threads is carried to it, queued or waited for, the way a window
// message sent from another thread is on Windows. The thread's message queue is the platform's
// message core (plat::MessageQueue), bridged here into Qt's event loop: whatever is posted or sent
// to the thread (window messages, library notices, timer expiries, calls) runs when Qt's loop
// turns, so a program pumps one loop.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace plat {
class MessageQueue;
}

namespace ui {

// True on the thread of the Qt application object (false before it exists).
bool IsUiThread();

// The message queue of the UI thread (null before the application exists).
std::shared_ptr<plat::MessageQueue> UiQueue();

// Queues fn to run on the UI thread and returns at once; false when there is no application or
// its loop has ended. High-priority work runs before queued messages, as Windows delivers sent
// messages before posted ones.
bool PostToUiThread(std::function<void()> fn, bool highPriority = false);

// Runs fn on the UI thread and waits until it has run; on the UI thread it runs at once. False
// when fn could not run (no application, or the application's loop ended before or while the call
// waited).
bool RunOnUiThread(const std::function<void()>& fn);

// RunOnUiThread for a function with a result; a call that could not run answers R{}.
template <class F> auto OnUiThread(F&& fn) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (IsUiThread())
        return fn();
    if constexpr (std::is_void_v<R>) {
        RunOnUiThread([&] { fn(); });
    } else {
        R result{};
        RunOnUiThread([&] { result = fn(); });
        return result;
    }
}

// The end of the UI thread's loop (the application's loop returned, or the application went):
// from then on nothing more is delivered to the thread, and a worker's send or call to it returns
// at once (0, false) instead of waiting for a loop that will not turn again. Called when the
// application's loop ends; RestartUiLoop takes work again for a loop that runs once more.
void EndUiLoop();
void RestartUiLoop();

} // namespace ui
