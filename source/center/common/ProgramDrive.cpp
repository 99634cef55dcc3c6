#include "source/center/common/ProgramDrive.h"

#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "source/center/common/AppUtil.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

namespace {

// File-system magic numbers of CD and DVD file systems (statfs).
constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;

// Whether folder is base or lies below it, compared as absolute, normal paths.
bool IsWithin(const std::filesystem::path& folder, const std::filesystem::path& base) {
    std::error_code error;
    return plat::IsWithin(std::filesystem::weakly_canonical(folder, error),
                          std::filesystem::weakly_canonical(base, error));
}

// The letter whose folder holds the station root (the nearest one), else the first whose folder
// lies on the station root's file system; none when no letter does.
std::optional<char> FindProgramDrive() {
    const std::filesystem::path root = LocalFilePath(GetAppDirectory());
    const std::vector<char> drives = plat::LocalDrives();
    char nearest = 0;
    size_t nearestDepth = 0;
    for (char letter : drives) {
        const std::filesystem::path folder = plat::DriveFolder(letter);
        if (!IsWithin(root, folder))
            continue;
        const size_t depth = static_cast<size_t>(std::distance(folder.begin(), folder.end()));
        if (!nearest || depth > nearestDepth) {
            nearest = letter;
            nearestDepth = depth;
        }
    }
    if (nearest)
        return nearest;
    struct stat rootInfo {};
    if (stat(root.c_str(), &rootInfo) == 0)
        for (char letter : drives) {
            struct stat info {};
            if (stat(plat::DriveFolder(letter).c_str(), &info) == 0 && info.st_dev == rootInfo.st_dev)
                return letter;
        }
    return std::nullopt;
}

// The top folder of the file system that holds path: its last parent on the same device.
std::filesystem::path MountPointOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::weakly_canonical(path, error);
    struct stat info {};
    if (error || stat(folder.c_str(), &info) != 0)
        return path;
    while (folder.has_parent_path() && folder.parent_path() != folder) {
        struct stat parent {};
        if (stat(folder.parent_path().c_str(), &parent) != 0 || parent.st_dev != info.st_dev)
            break;
        folder = folder.parent_path();
    }
    return folder;
}

} // namespace

bool IsStationOnCdRom() {
    struct statfs info {};
    if (statfs(LocalFilePath(GetAppDirectory()).c_str(), &info) != 0)
        return false;
    const long type = static_cast<long>(info.f_type);
    return type == kIso9660Magic || type == kUdfMagic;
}

char ProgramDriveLetter() {
    return FindProgramDrive().value_or('C');
}

std::filesystem::path ProgramDriveRoot() {
    if (const std::optional<char> letter = FindProgramDrive())
        return plat::DriveFolder(*letter);
    return MountPointOf(LocalFilePath(GetAppDirectory()));
}

bool RunsFromCdRom() {
    return IsStationOnCdRom() || plat::GetDriveType(ProgramDriveLetter()) == plat::kDriveCdRom;
}
