// Where the backup server may write: every file and folder a client names must lie in the backup
// root. A name from the wire is a Windows path on one of the server's drives ("D:\vdb\x.dat");
// it is refused when it is not in that form, climbs with "..", names a device ("CON", "\\.\x",
// "COM1.txt"), holds a stream or control character, or would land outside the root once its drive
// is mapped and its links are followed.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tandrel {

// The local path of a wire path inside the backup root, or nothing when it is refused.
std::optional<std::filesystem::path> ResolveBackupPath(std::string_view windowsPath);
// The text before the last '\' (or '/') of a wire path; the whole text when it has none.
std::string_view ParentOfWirePath(std::string_view windowsPath);
// True when the local path lies in the backup root (after following links that exist).
bool IsInsideBackupRoot(const std::filesystem::path& local);

} // namespace tandrel
