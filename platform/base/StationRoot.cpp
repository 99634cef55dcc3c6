#include "platform/base/StationRoot.h"

#include <cstdlib>
#include <system_error>

namespace plat {

std::filesystem::path StationRoot() {
    if (const char* home = std::getenv("DIZUDE_HOME"); home && *home)
        return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "dizude";
    if (const char* user = std::getenv("HOME"); user && *user)
        return std::filesystem::path(user) / ".local" / "share" / "dizude";
    // No home at all (a bare service account): keep data beside the working folder.
    return std::filesystem::current_path() / "dizude-data";
}

bool EnsureStationRoot() {
    std::error_code ec;
    auto root = StationRoot();
    std::filesystem::create_directories(root, ec);
    return std::filesystem::is_directory(root, ec);
}

} // namespace plat
