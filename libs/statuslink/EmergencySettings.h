// What the station's emergency listener takes from the settings store, under
// HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\StatusLink:
// - "EmergencyBindAddress" (string): the address the listener listens on; "0.0.0.0" (all
//   addresses) when missing or empty.
// - "EmergencySites" (string): senders whose alarms are taken beside those of the sites in the
//   program's own site list, by address or by host name (a name stands for the address it gives),
//   separated by blanks, commas or semicolons; "*" takes every address.
//   Empty or missing takes only the listed sites'. The push has no login, so the sender's address
//   is what keeps strangers' alarms out of the alarm list; this value is needed for sites that
//   reach the station by dial-up, whose list entries hold a telephone number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace osprane {

inline constexpr std::string_view kEmergencyBindAddressValue = "EmergencyBindAddress";
inline constexpr std::string_view kEmergencySitesValue = "EmergencySites";

std::string EmergencyBindAddress();
// The senders the setting names, as written (the listener matches them as its site list's).
std::vector<std::string> EmergencySites();

} // namespace osprane
