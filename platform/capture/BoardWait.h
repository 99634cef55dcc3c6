// The pauses a capture driver makes for the board's sake (settling after a start, LED blinks).
#pragma once

#include <cstdint>

namespace plat::capture {

// Waits ms of board time. While the manual clock drives the simulated board, the board does not
// move during the pause, so it returns at once; otherwise it sleeps.
void BoardWait(uint32_t ms);

} // namespace plat::capture
