/*
 * Holds one replaceable callback in an atomic; a run loads it once, so the pointer tested is the
 * one called.
 */
#include "source/center/session/SessionEndHook.h"

#include <atomic>

namespace session_end {
namespace {

std::atomic<Hook> g_cameraDragCancel{nullptr};

} // namespace

Hook SetCameraDragCancel(Hook hook) {
    return g_cameraDragCancel.exchange(hook);
}

void CancelCameraDrag() {
    if (const Hook hook = g_cameraDragCancel.load())
        hook();
}

} // namespace session_end
