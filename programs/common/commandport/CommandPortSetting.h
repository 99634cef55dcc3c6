// Where the client's local command port listens on this station: the fixed 5111, unless the
// station's settings name another port. A demo or test station names a free one, so that its
// client never takes, and its launcher never reaches, a port another program of this machine (a
// real station's client) holds. The client listens there; the launcher connects there.
#pragma once

#include <cstdint>

namespace cmdport {

// The 32-bit value that names the port, 1 to 65535 (HKEY_LOCAL_MACHINE).
inline constexpr const char* kCommandPortKey = "SOFTWARE\\ZER4\\CommandPort";
inline constexpr const char* kCommandPortValue = "Port";

// The station's command port: the value when it names a port, else kCommandPort. Nothing is
// written back: a station without the value keeps the fixed port.
uint16_t StationCommandPort();
// Names the station's command port; false when the settings store cannot be written.
bool SetStationCommandPort(uint16_t port);

} // namespace cmdport
