// What the station's emergency listener takes from the settings store, under
// HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\StatusLink:
// - "EmergencyBindAddress" (string): the address the listener listens on; "0.0.0.0" (all
//   addresses) when missing or empty.
// - "EmergencySites" (string): the site addresses whose alarms are taken, separated by blanks,
//   commas or semicolons; empty or missing takes every site's. The push has no login, so this list
//   is what keeps strangers' alarms out of the alarm list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace osprane {

inline constexpr std::string_view kEmergencyBindAddressValue = "EmergencyBindAddress";
inline constexpr std::string_view kEmergencySitesValue = "EmergencySites";

std::string EmergencyBindAddress();
std::vector<std::string> EmergencySites();
// Whether alarms pushed from this address are taken (also true for an empty list).
bool IsEmergencySiteAccepted(std::string_view address);

} // namespace osprane
