// Paths as the station programs build them ("<install folder>\data\LSiteCInfo.dat", "C:\x")
// turned into local ones: a drive path goes through the drive map, anything else is resolved
// ignoring case with '\' taken as a separator.
#pragma once

#include <filesystem>
#include <string_view>

namespace osprane {

std::filesystem::path LocalFilePath(std::string_view path);

} // namespace osprane
