// The user-interface thread: the thread that runs the Qt application. Widgets are touched only
// there; work from other threads is carried to it, queued or waited for, the way a window
// message sent from another thread is on Windows.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace ui {

// True on the thread of the Qt application object (false before it exists).
bool IsUiThread();

// Queues fn to run on the UI thread and returns at once; false when there is no application.
// High-priority work (sent messages) runs before queued messages, as Windows delivers sent
// messages before posted ones.
bool PostToUiThread(std::function<void()> fn, bool highPriority = false);

// Runs fn on the UI thread and waits until it has run; on the UI thread it runs at once. False
// when fn could not run (no application, or the application ended while the call waited).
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

} // namespace ui
