/*
 * Holds one process-wide fault hook behind a mutex, since reports come from other threads.
 */
#include "platform/ui/ThreadCheck.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace ui {
namespace {

std::mutex g_hookLock;
ThreadFaultHook g_hook;

} // namespace

ThreadFaultHook SetThreadFaultHook(ThreadFaultHook hook) {
    std::lock_guard g(g_hookLock);
    return std::exchange(g_hook, std::move(hook));
}

void ReportThreadFault(const char* what) {
    // Copied under the lock and called outside it, so a hook may itself call SetThreadFaultHook
    // without a deadlock.
    ThreadFaultHook hook;
    {
        std::lock_guard g(g_hookLock);
        hook = g_hook;
    }
    if (hook) {
        hook(what);
        return;
    }
#ifndef NDEBUG
    std::fprintf(stderr, "window layer: %s off the UI thread\n", what ? what : "a drawing call");
    std::abort();
#endif
}

} // namespace ui
