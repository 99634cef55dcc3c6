// The PTZ movement requests (600) a site has received, read back from their bodies: the value
// (speed or preset number), the camera number and the command code.
#pragma once

#include "testing/fakesite/SiteScript.h"

#include <cstdint>
#include <vector>

namespace fakesite {

struct PtzMove {
    int camera = 0;
    int code = 0;
    int value = 0;
    bool operator==(const PtzMove&) const = default;
};

// The 600 frames among frames, in order; a body too short for its fields is left out.
std::vector<PtzMove> PtzMoves(const std::vector<ReceivedFrame>& frames);

} // namespace fakesite
