/*
 * Passes debug texts to one process-wide sink, which a mutex guards.
 */
#include "platform/capture/DebugOutput.h"

#include <mutex>

namespace {

std::mutex g_sinkLock;
plat::capture::DebugSink g_sink;

} // namespace

void OutputDebugStringA(const char* text) {
    if (!text)
        return;
    plat::capture::DebugSink sink;
    {
        // Copied under the lock but called outside it, so a sink may itself call SetDebugSink
        // without deadlock.
        std::lock_guard guard(g_sinkLock);
        sink = g_sink;
    }
    if (sink)
        sink(text);
}

namespace plat::capture {

DebugSink SetDebugSink(DebugSink sink) {
    std::lock_guard guard(g_sinkLock);
    std::swap(g_sink, sink);
    return sink;
}

} // namespace plat::capture
