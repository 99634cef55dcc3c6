/*
 * Blocks the calling thread for real, or under the manual clock moves time on and returns at once.
 */
#include "libs/statuslink/PlainSleep.h"

#include "platform/base/Clock.h"

#include <chrono>
#include <thread>

namespace osprane {

void PlainSleep(uint32_t ms) {
    if (plat::manual_clock::IsEnabled())
        plat::manual_clock::Advance(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace osprane
