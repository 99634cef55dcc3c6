// Emptying the client's working folders, never beyond them.
#include "source/center/shell/WorkFolders.h"

#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"
#include "source/center/common/AppUtil.h"

#include <filesystem>
#include <system_error>

namespace shell {

void DeleteFolderFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Only the root is resolved here; the last part stays as it is, so that the next test can see
    // whether it is a link.
    const fs::path base = fs::weakly_canonical(plat::StationRoot(), ec) / kSiteFilesFolder;
    if (ec || fs::is_symlink(base, ec))
        return;
    const fs::path target = fs::canonical(LocalFilePath(folder), ec);
    // Both paths are resolved before they are compared, so ".." or a link cannot disguise the
    // place. The last ec test catches a base that could not be resolved.
    if (ec || !plat::IsWithin(target, fs::canonical(base, ec)) || ec)
        return;
    // The walk does not enter linked folders; a link found is removed, never what it names.
    for (auto it = fs::recursive_directory_iterator(target, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The entry's own status is read, so a link to a folder counts as a link and is removed.
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        if (!fs::is_directory(status))
            fs::remove(it->path(), ec);
    }
}

void DeletePlainFilesIn(const std::string& folder) {
    namespace fs = std::filesystem;
    if (folder.empty())
        return;
    std::error_code ec;
    for (auto it = fs::directory_iterator(LocalFilePath(folder), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code statusError;
        // Here a link is not a regular file and stays, unlike in DeleteFolderFiles.
        if (fs::is_regular_file(it->symlink_status(statusError)))
            fs::remove(it->path(), statusError);
    }
}

} // namespace shell
