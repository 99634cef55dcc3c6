#include "source/center/connect/DataFolders.h"

#include "platform/base/StationRoot.h"
#include "source/center/common/AppUtil.h"

#include <cstdlib>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <system_error>

std::string g_strWorkingFolder;
std::string g_strRamDataFolder;

bool IsRamDisk(const std::filesystem::path& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return false;
    return static_cast<unsigned long>(info.f_type) == TMPFS_MAGIC;
}

std::filesystem::path ChooseRamDataFolder(const char* runtimeDir, const std::filesystem::path& root,
                                          bool (*isRamDisk)(const std::filesystem::path&)) {
    if (runtimeDir && *runtimeDir) {
        const std::filesystem::path runtime(runtimeDir);
        if (runtime.is_absolute() && isRamDisk(runtime))
            return runtime / "dizude" / "Data";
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
