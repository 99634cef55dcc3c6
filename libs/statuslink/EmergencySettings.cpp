/*
 * Passes the listener's two value names to the shared link-setting readers; no copy is kept here.
 */
#include "libs/statuslink/EmergencySettings.h"

#include "libs/statuslink/LinkSettings.h"

namespace osprane {

std::string EmergencyBindAddress() {
    return ReadLinkString(kEmergencyBindAddressValue, kAllAddresses);
}

std::vector<std::string> EmergencySites() {
    return ReadLinkList(kEmergencySitesValue);
}

} // namespace osprane
