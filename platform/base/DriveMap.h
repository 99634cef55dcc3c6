// The drive map: a drive letter names a folder. Paths stored in records and sent on the wire keep
// their Windows form ("C:\vdb\site\Box.lst"); they are turned into local paths only here, at the
// file-system call. The folder of a letter is the string value <letter> of the settings key
// HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\Drives; without one it is <station root>/drives/<letter>
// (lower-case letter).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Folder of a drive letter (either case); empty when the letter is not A-Z.
std::filesystem::path DriveFolder(char letter);
// Maps a letter to a folder in the settings store.
bool SetDriveFolder(char letter, const std::filesystem::path& folder);
// Letters whose folders exist, in order: the station's "local drives".
std::vector<char> LocalDrives();
// Free and total bytes of the file system that holds the letter's folder (statvfs).
struct DriveSpace {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};
std::optional<DriveSpace> GetDriveSpace(char letter);
// Puts the space every drive reports under the caller's control (tests whose figures must not move
// with what else the machine writes); an empty source goes back to statvfs.
using DriveSpaceSource = std::function<std::optional<DriveSpace>(char letter)>;
void SetDriveSpaceSource(DriveSpaceSource source);

// Turns a Windows path into a local one: "X:\a\b" -> <folder of X>/a/b; a path without a drive
// letter is taken relative to the station root ("\data\A.dat" -> <root>/data/A.dat). '\' becomes
// '/', and the result is resolved case-insensitively (ResolvePath).
std::filesystem::path ToLocalPath(std::string_view windowsPath);

} // namespace plat
