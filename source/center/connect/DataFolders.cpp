/*
 * Picks the temporary data folder and keeps it, with the working folder, in two globals.
 * PrepareDataFolders fills them and must run before GetRamDataFolder gives a useful answer. The
 * choice takes the runtime folder and the RAM disk test as arguments, so it reads no environment
 * itself.
 */
#include "source/center/connect/DataFolders.h"

#include "platform/base/StationRoot.h"
#include "source/center/common/AppUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <system_error>

std::string g_strWorkingFolder;
std::string g_strRamDataFolder;

bool IsRamDisk(const std::filesystem::path& folder) {
    struct statfs info {};
    // A folder that cannot be examined, such as a missing one, counts as no RAM disk.
    if (::statfs(folder.c_str(), &info) != 0)
        return false;
    return static_cast<unsigned long>(info.f_type) == TMPFS_MAGIC;
}

std::string StationKey(const std::filesystem::path& root) {
    std::error_code ec;
    std::string key = std::filesystem::absolute(root, ec).lexically_normal().string();
    // "/srv/a/" and "/srv/a" must hash alike; the size test keeps the root "/" from becoming
    // empty.
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    // FNV-1a, 64 bits: stable across runs and builds.
    uint64_t hash = 14695981039346656037ull;
    for (char c : key) {
        // The cast keeps bytes from 0x80 up from being sign-extended, which would change the hash
        // where char is signed.
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    // Sixteen digits and the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::filesystem::path ChooseRamDataFolder(const char* runtimeDir, const std::filesystem::path& root,
                                          bool (*isRamDisk)(const std::filesystem::path&)) {
    if (runtimeDir && *runtimeDir) {
        const std::filesystem::path runtime(runtimeDir);
        // A relative path would depend on the working folder, so it falls through to the station's
        // own disk.
        if (runtime.is_absolute() && isRamDisk(runtime))
            return runtime / "dizude" / StationKey(root) / "Data";
    }
    return root / "RamDrv";
}

void PrepareDataFolders() {
    std::error_code ec;
    g_strWorkingFolder = std::filesystem::current_path(ec).string();
    const std::filesystem::path root = plat::StationRoot();
    g_strRamDataFolder = ChooseRamDataFolder(std::getenv("XDG_RUNTIME_DIR"), root, IsRamDisk).string();
    std::filesystem::create_directories(LocalFilePath(GetAppDirectory() + "\\Data"), ec);
    std::filesystem::create_directories(g_strRamDataFolder, ec);
}

std::string GetRamDataFolder() {
    return g_strRamDataFolder;
}
