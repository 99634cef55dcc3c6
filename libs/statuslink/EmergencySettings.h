// What the station's emergency listener takes from the settings store, under
// HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\StatusLink:
// - "EmergencyBindAddress" (string): the address the listener listens on; "0.0.0.0" (all
//   addresses) when missing or empty.
// - "EmergencySites" (string): addresses whose alarms are taken beside those of the sites in the
//   program's own site list, separated by blanks, commas or semicolons; "*" takes every address.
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
inline constexpr std::string_view kEveryAddress = "*";

std::string EmergencyBindAddress();
std::vector<std::string> EmergencySites();
// Whether the setting takes alarms from this address beyond the program's own site list: the
// address is named, or "*" is.
bool IsEmergencySiteAccepted(std::string_view address);

} // namespace osprane
