/*
 * Answers disk-size questions, formats log times and makes folder chains for paths in either form.
 * A path with a drive letter goes through the drive map; other text only has its backslashes
 * turned into slashes. Failures come back as 0 or an empty string, while folder making reports
 * nothing.
 */
#include "libs/filetransfer/lanmere/VFileTransUtil.h"

#include "platform/base/DriveMap.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

constexpr uint64_t kBytesPerMegabyte = 1048576;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A local path for a text in either form.
std::filesystem::path LocalPathOf(const std::string& text) {
    if (HasDriveLetter(text))
        return plat::ToLocalPath(text);
    std::string local = text;
    for (char& c : local)
        if (c == '\\')
            c = '/';
    return std::filesystem::path(local);
}

int Megabytes(uint64_t bytes) {
    // The division rounds down, so 1,048,575 bytes give 0. The clamp starts at 2^31 megabytes,
    // which an int cannot hold.
    const uint64_t mb = bytes / kBytesPerMegabyte;
    return mb > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(mb);
}

} // namespace

int CVFileTransUtil::GetDiskFreeSpaceA(const char* folder, int* total, int* free) {
    if ((!total && !free) || !folder || folder[0] == '\0')
        return 0;
    const std::string text(folder);
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
    if (HasDriveLetter(text)) {
        // Only the letter counts here: the rest of the path need not exist, whereas statvfs below
        // fails on a missing folder.
        const auto space = plat::GetDriveSpace(text[0]);
        if (!space)
            return 0;
        totalBytes = space->totalBytes;
        freeBytes = space->freeBytes;
    } else {
        struct statvfs st {};
        if (::statvfs(LocalPathOf(text).c_str(), &st) != 0)
            return 0;
        // f_blocks counts units of f_frsize; the cast makes the product 64 bits wide.
        totalBytes = static_cast<uint64_t>(st.f_blocks) * st.f_frsize;
        // The whole drive's free space, not only what this user may fill.
        freeBytes = static_cast<uint64_t>(st.f_bfree) * st.f_frsize;
    }
    if (total)
        *total = Megabytes(totalBytes);
    if (free)
        *free = Megabytes(freeBytes);
    return 1;
}

std::string CVFileTransUtil::GetCTimeToCString(std::time_t time) {
    std::tm local{};
    if (!::localtime_r(&time, &local))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.2d/%.2d/%.4d-%.2d:%.2d:%.2d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void CVFileTransUtil::StringToDirectory(const std::string& path, int includeLast) {
    // With a drive letter the drive's root is where the folders start; it is never made here.
    const size_t first = HasDriveLetter(path) ? 2 : 0;
    // "D:\vdb\backup\x.dat" skips the separator at 2, then makes "D:\vdb" at 6 and "D:\vdb\backup"
    // at 13. Parents come first because mkdir makes one level only.
    for (size_t i = first; i < path.size(); ++i) {
        if (!IsSeparator(path[i]) || i == first)
            continue;
        const std::string prefix = path.substr(0, i);
        // In a doubled separator such as "a//b" the second one would only name "a/" again.
        if (IsSeparator(prefix.back()))
            continue;
        ::mkdir(LocalPathOf(prefix).c_str(), 0777);
    }
    if (includeLast != 0 && !path.empty())
        ::mkdir(LocalPathOf(path).c_str(), 0777);
}
