// The folder for temporary data, chosen once at start before any site is connected: on a RAM
// disk when there is one, else on the station's own disk. The older LAN command link keeps the
// files it receives from a site there, and the main window empties it at start.
//
// A RAM disk here is a tmpfs: the user's runtime folder ($XDG_RUNTIME_DIR) when it is one gives
// $XDG_RUNTIME_DIR/dizude/<station key>/Data, one folder per station root (clients of different
// stations run side by side, and each empties its own at start); otherwise the folder is
// <station root>/RamDrv.
#pragma once

#include <filesystem>
#include <string>

// The process's working folder at start; empty until PrepareDataFolders has run.
extern std::string g_strWorkingFolder;
// The temporary data folder (a local path); empty until PrepareDataFolders has run.
extern std::string g_strRamDataFolder;

// Fills both texts, then creates the client's data folder (<station root>/Data) and the temporary
// data folder. Whether a folder could be made is not examined: the paths are kept all the same,
// and whoever writes there meets the failure.
void PrepareDataFolders();
// A copy of g_strRamDataFolder.
std::string GetRamDataFolder();

// True when the folder lies on a tmpfs.
bool IsRamDisk(const std::filesystem::path& folder);
// The choice itself: <runtimeDir>/dizude/<StationKey(root)>/Data when runtimeDir is an absolute
// path on a RAM disk (as isRamDisk tells), else <root>/RamDrv. A null or empty runtimeDir is no RAM
// disk.
// The station root's name in the runtime folder: 16 hexadecimal digits of a hash of its absolute,
// normalised path (a trailing separator or a "." step names the same station).
std::string StationKey(const std::filesystem::path& root);
std::filesystem::path ChooseRamDataFolder(const char* runtimeDir, const std::filesystem::path& root,
                                          bool (*isRamDisk)(const std::filesystem::path&));
