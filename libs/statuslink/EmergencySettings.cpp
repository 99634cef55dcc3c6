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
    return ListAdmits(EmergencySites(), address);
}

} // namespace osprane
