#include "libs/statuslink/EmergencySettings.h"

#include "libs/statuslink/LinkSettings.h"

namespace osprane {

std::string EmergencyBindAddress() {
    return ReadLinkString(kEmergencyBindAddressValue, kAllAddresses);
}

std::vector<std::string> EmergencySites() {
    return ReadLinkList(kEmergencySitesValue);
}

bool IsEmergencySiteAccepted(std::string_view address) {
    const std::vector<std::string> sites = EmergencySites();
    for (const std::string& site : sites)
        if (site == kEveryAddress || (!address.empty() && site == address))
            return true;
    return false;
}

} // namespace osprane
