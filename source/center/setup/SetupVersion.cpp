#include "source/center/setup/SetupVersion.h"

#include "source/center/session/ServiceManager.h"

bool IsSiteVersionAtLeast(std::string_view site, std::string_view required) {
    return CServiceManager::CompareVersions(site, required);
}

bool IsSiteVersionAbove(std::string_view site, std::string_view bound) {
    // At least the bound, and the bound not at least the site: strictly newer.
    return CServiceManager::CompareVersions(site, bound) && !CServiceManager::CompareVersions(bound, site);
}

bool IsSiteVersionAtMost(std::string_view site, std::string_view bound) {
    return !IsSiteVersionAbove(site, bound);
}

bool IsSiteVersionBelow(std::string_view site, std::string_view bound) {
    return !IsSiteVersionAtLeast(site, bound);
}
