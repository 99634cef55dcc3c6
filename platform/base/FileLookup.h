// Case-insensitive lookup of system files. The system spells one file several ways ("data",
// "Data", "DATA"; "Time.inx", "time.inx"); every open of a system file resolves its path here.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace plat {

// Resolves each component of path against what exists, ignoring ASCII case. Components that
// do not exist keep the spelling given, so a new file is created with the spelling first given.
// Accepts '\' as a separator too. When two entries differ only in case, the exact spelling wins,
// else the first in name order.
std::filesystem::path ResolvePath(const std::filesystem::path& path);
std::filesystem::path ResolvePath(std::string_view path);

// Joins a name that came from a peer or a file onto a folder. Refuses (empty answer) a name that
// is empty, absolute, holds a '/' or '\' separator, a drive prefix ("c:"), or is "." or "..".
std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder, std::string_view name);

// True when two names are equal ignoring ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace plat
