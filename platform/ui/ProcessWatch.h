// Watching a child program from the UI thread: what to do once it has ended, without a thread
// that waits for it. The child's exit is taken in, so it leaves no zombie.
#pragma once

#include <functional>

namespace ui {

// Calls ended(exit code) on the UI thread once the child pid (started by plat::LaunchProcess)
// has ended; the code is 128 + the signal number when a signal ended it. The child is looked at
// while the UI thread's loop turns, a few times a second. False when there is no application to
// watch from.
bool WhenChildEnds(int pid, std::function<void(int)> ended);

} // namespace ui
