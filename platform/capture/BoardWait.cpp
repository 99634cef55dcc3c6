/*
 * Pauses by sleeping in real time, or by merely yielding the processor once while the manual clock
 * is enabled.
 */
#include "platform/capture/BoardWait.h"

#include "platform/base/Clock.h"

#include <chrono>
#include <thread>

namespace plat::capture {

void BoardWait(uint32_t ms) {
    if (plat::manual_clock::IsEnabled()) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace plat::capture
