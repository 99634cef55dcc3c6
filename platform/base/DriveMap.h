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
// What kind of drive a letter stands for, as the string value <letter> of the settings key
// HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\DriveKinds ("fixed", "removable", "cdrom", "network",
// "floppy"); a letter without one is fixed. Floppy holds only for A and B (elsewhere it reads as
// removable), as a floppy drive only ever had those letters.
enum class DriveKind : uint8_t { Fixed, Removable, CdRom, Network, Floppy };
DriveKind GetDriveKind(char letter);
// Stores the kind of a letter (Fixed removes the setting); false for a letter that is not A-Z or
// when the store cannot be written.
bool SetDriveKind(char letter, DriveKind kind);

// The drive types a Windows caller knows, by their numbers.
inline constexpr uint32_t kDriveUnknown = 0;
inline constexpr uint32_t kDriveNoRootDir = 1;
inline constexpr uint32_t kDriveRemovable = 2;
inline constexpr uint32_t kDriveFixed = 3;
inline constexpr uint32_t kDriveRemote = 4;
inline constexpr uint32_t kDriveCdRom = 5;
// The type of a drive as its callers ask it of a root ("C:\"): kDriveNoRootDir when the letter's
// folder does not exist, kDriveUnknown for a letter that is not A-Z, else by its kind (a floppy
// drive is removable).
uint32_t GetDriveType(char letter);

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
