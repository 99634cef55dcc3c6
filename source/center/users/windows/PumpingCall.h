// Runs a call that waits on the site (a transfer of the session) on a worker while the UI thread
// keeps its event loop turning, and returns when the call has returned.
#pragma once

#include <functional>

namespace users_ui {

void CallPumping(const std::function<void()>& fn);

} // namespace users_ui
