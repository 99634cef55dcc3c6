/*
 * Reads the status link's settings, asking the settings store on each call and keeping nothing
 * here. Single texts go through ReadLinkString and lists through ReadLinkList, and ListAdmits then
 * matches an address against such a list.
 */
#include "libs/statuslink/LinkSettings.h"

#include "platform/base/Settings.h"

#include <arpa/inet.h>

#include <algorithm>

namespace osprane {

std::string ReadLinkString(std::string_view name, std::string_view def) {
    std::string value = plat::Settings::GetString(plat::Hive::LocalMachine, kLinkSettingsKey, name, def);
    return value.empty() ? std::string(def) : value;
}

std::vector<std::string> ReadLinkList(std::string_view name) {
    const std::string text = plat::Settings::GetString(plat::Hive::LocalMachine, kLinkSettingsKey, name, "");
    std::vector<std::string> list;
    std::string item;
    // The added blank ends the last word, which would otherwise never be stored. "a, b;c" gives a,
    // b and c, since the empty item between comma and blank is skipped.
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

bool ListAdmits(const std::vector<std::string>& list, std::string_view address) {
    // The comparison is by exact text, so an entry matches only when written just as the peer's
    // address is.
    return list.empty() || std::find(list.begin(), list.end(), address) != list.end();
}

std::string ServerBindAddress() {
    return ReadLinkString(kBindAddressValue, kAllAddresses);
}

std::vector<std::string> AllowedStations() {
    return ReadLinkList(kAllowedStationsValue);
}

bool IsStationAllowed(std::string_view address) {
    return ListAdmits(AllowedStations(), address);
}

std::string DefaultMailUser() {
    return ReadLinkString(kDefaultMailUserValue, "Guest");
}

std::string DefaultMailPassword() {
    return ReadLinkString(kDefaultMailPasswordValue, "9157");
}

bool MailRequiresTls() {
    // Any non-zero value counts as required, not just 1.
    return plat::Settings::GetDword(plat::Hive::LocalMachine, kLinkSettingsKey, kMailRequireTlsValue, 1) != 0;
}

std::string MailCaFile() {
    return ReadLinkString(kMailCaFileValue, "");
}

bool IsNumericAddress(const std::string& text) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

} // namespace osprane
