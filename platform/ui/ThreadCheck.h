// Calls that only the UI thread may make (drawing on a window) and what happens when another
// thread makes one: the call fails with an error result, and in debug builds the fault stops the
// program at once, so a worker that draws on a window is found the first time it runs instead of
// drawing into a picture nobody sees. Tests install a hook that records the report instead.
#pragma once

#include <functional>

namespace ui {

// Receives a short description of the call that was made on the wrong thread.
using ThreadFaultHook = std::function<void(const char* what)>;

// Installs the hook (an empty one restores the default) and answers the hook it replaced.
ThreadFaultHook SetThreadFaultHook(ThreadFaultHook hook);

// Reports a call made off the UI thread: to the hook when one is installed; otherwise a debug
// build prints the description and aborts, a release build leaves the failure to the result.
void ReportThreadFault(const char* what);

} // namespace ui
