// How long the station's ends of the emergency push wait for a connection to deliver: the status
// link's listener and the client's emergency-connect port both close a connection that has
// delivered nothing whole for this long. The time runs from the accept or the last whole packet
// (record); the bytes of one still arriving in parts do not restart it, so a peer that trickles
// cannot hold a place for longer.
#pragma once

#include <cstdint>

namespace osprane {

inline constexpr uint32_t kEmergencyIdleTimeoutMs = 30000;

} // namespace osprane
