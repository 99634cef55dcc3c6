/*
 * Keeps a user-interface mark and a pumping count for each thread, and one hook that all threads
 * share behind a mutex. BlockingWait looks at the two thread values first, so it takes the lock
 * only when there is something to report.
 */
#include "platform/base/UiWaitCheck.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace plat::ui_wait {
namespace {

thread_local bool t_isUiThread = false;
thread_local int t_pumping = 0; // pumping waits

std::mutex g_hookLock;
Hook g_hook;

[[maybe_unused]] void DefaultReport(std::string_view what) {
    std::fprintf(stderr, "blocking wait on the user-interface thread: %.*s\n", static_cast<int>(what.size()),
                 what.data());
}

} // namespace

void MarkUiThread(bool isUiThread) {
    t_isUiThread = isUiThread;
}

bool IsUiThread() {
    return t_isUiThread;
}

Hook SetHook(Hook hook) {
    std::lock_guard guard(g_hookLock);
    std::swap(g_hook, hook);
    return hook;
}

void BlockingWait([[maybe_unused]] std::string_view what) {
#ifndef NDEBUG
    if (!t_isUiThread || t_pumping > 0)
        return;
    // The hook is copied under the lock and called after it is released, so a hook that itself
    // calls SetHook does not deadlock.
    Hook hook;
    {
        std::lock_guard guard(g_hookLock);
        hook = g_hook;
    }
    if (hook)
        hook(what);
    else
        DefaultReport(what);
#endif
}

PumpingScope::PumpingScope() {
    ++t_pumping;
}

PumpingScope::~PumpingScope() {
    --t_pumping;
}

} // namespace plat::ui_wait
