// A pause that dispatches nothing, for waits that must not run the caller's handlers (the pause
// that lets a modem reset after a hang-up). Under the manual clock the clock is moved on instead;
// timers that fell due meanwhile fire at the next dispatching wait.
#pragma once

#include <cstdint>

namespace osprane {

void PlainSleep(uint32_t ms);

} // namespace osprane
