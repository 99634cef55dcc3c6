#include "libs/statuslink/DialUpAccount.h"

#include "libs/statuslink/LinkSettings.h"
#include "platform/base/Settings.h"

namespace osprane {
namespace {

std::string Read(std::string_view name, std::string_view def) {
    std::string value = plat::Settings::GetString(plat::Hive::LocalMachine, kLinkSettingsKey, name, def);
    return value.empty() ? std::string(def) : value;
}

} // namespace

std::string DialUpUser() {
    return Read(kDialUpUserValue, "Guest");
}

std::string DialUpPassword() {
    return Read(kDialUpPasswordValue, "9157");
}

} // namespace osprane
