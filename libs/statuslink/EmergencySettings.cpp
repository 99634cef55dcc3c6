#include "libs/statuslink/EmergencySettings.h"

#include "libs/statuslink/LinkSettings.h"
#include "platform/base/Settings.h"

#include <algorithm>

namespace osprane {

std::string EmergencyBindAddress() {
    const std::string value =
        plat::Settings::GetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencyBindAddressValue, "");
    return value.empty() ? std::string(kAllAddresses) : value;
}

std::vector<std::string> EmergencySites() {
    const std::string text =
        plat::Settings::GetString(plat::Hive::LocalMachine, kLinkSettingsKey, kEmergencySitesValue, "");
    std::vector<std::string> list;
    std::string item;
    for (const char c : text + " ") {
        if (c == ' ' || c == ',' || c == ';' || c == '\t') {
            if (!item.empty())
                list.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return list;
}

bool IsEmergencySiteAccepted(std::string_view address) {
    const std::vector<std::string> list = EmergencySites();
    return list.empty() || std::find(list.begin(), list.end(), address) != list.end();
}

} // namespace osprane
