/*
 * Tells drive paths from others by their first two characters alone, a letter and a colon, so
 * "c:x" counts as one too.
 */
#include "libs/statuslink/LocalPath.h"

#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"

namespace osprane {

std::filesystem::path LocalFilePath(std::string_view path) {
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (drive)
        return plat::ToLocalPath(path);
    return plat::ResolvePath(path);
}

} // namespace osprane
