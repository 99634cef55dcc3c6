#include "libs/statuslink/LinkSettings.h"

#include "platform/base/Settings.h"

#include <algorithm>

namespace osprane {
namespace {

std::string Read(std::string_view name, std::string_view def) {
    std::string value = plat::Settings::GetString(plat::Hive::LocalMachine, kLinkSettingsKey, name, def);
    return value.empty() ? std::string(def) : value;
}

} // namespace

std::string ServerBindAddress() {
    return Read(kBindAddressValue, kAllAddresses);
}

std::vector<std::string> AllowedStations() {
    const std::string text =
        plat::Settings::GetString(plat::Hive::LocalMachine, kLinkSettingsKey, kAllowedStationsValue, "");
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

bool IsStationAllowed(std::string_view address) {
    const std::vector<std::string> list = AllowedStations();
    return list.empty() || std::find(list.begin(), list.end(), address) != list.end();
}

std::string DefaultMailUser() {
    return Read(kDefaultMailUserValue, "Guest");
}

std::string DefaultMailPassword() {
    return Read(kDefaultMailPasswordValue, "9157");
}

} // namespace osprane
