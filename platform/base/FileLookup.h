// Case-insensitive lookup of system files. The system spells one file several ways ("data",
// "Data", "DATA"; "Time.inx", "time.inx"); every open of a system file resolves its path here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Resolves each component of path against what exists, ignoring ASCII case. Components that
// do not exist keep the spelling given, so a new file is created with the spelling first given.
// Accepts '\' as a separator too. When two entries differ only in case, the exact spelling wins,
// else the first in name order.
std::filesystem::path ResolvePath(const std::filesystem::path& path);
std::filesystem::path ResolvePath(std::string_view path);
// Exact matches for texts, which would otherwise fit both overloads above equally well.
std::filesystem::path ResolvePath(const char* path);
std::filesystem::path ResolvePath(const std::string& path);
// The same for a relative path ('/' or '\' between names) below a folder that is taken as it is
// and not looked up itself: ResolveBelow(StationRoot(), "\DATA\display.dat").
std::filesystem::path ResolveBelow(const std::filesystem::path& base, std::string_view relative);

// Joins a name that came from a peer or a file onto a folder. Refuses (empty answer) a name that
// is empty, absolute, holds a '/' or '\' separator, a drive prefix ("c:"), or is "." or "..".
std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder, std::string_view name);

// Whether path is base or lies below it, name by name as written (a trailing separator of base
// counts for nothing). Neither is resolved: callers compare canonical paths to follow links.
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& base);

// True when two names are equal ignoring ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace plat
