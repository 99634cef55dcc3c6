/*
 * Checks names part by part before they may become paths, joins folder and name in backslash form,
 * and turns the result into a local path through LocalFilePath only when a folder is made or a
 * file is written.
 */
#include "source/center/session/FileTransferPaths.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <filesystem>
#include <system_error>

namespace {

// Downloaded files may hold users and passwords of the site.
constexpr mode_t kFileMode = 0600;

} // namespace

bool IsPlainFileName(std::string_view name) {
    return plat::SafeJoin(".", name).has_value();
}

bool IsSafeRelativeName(std::string_view name) {
    if (name.empty())
        return false;
    size_t start = 0;
    // The test is <= so that the empty part after a trailing separator is checked too: for "a/"
    // the second pass starts at 2, the size of the name, and sees "".
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (!IsPlainFileName(name.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

std::vector<uint8_t> NameBody(std::string_view name) {
    std::vector<uint8_t> body(name.begin(), name.end());
    body.push_back(0);
    return body;
}

std::string JoinFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder gets no backslash, so the name stays relative. The name is not checked here.
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path.push_back('\\');
    path.append(name);
    return path;
}

void MakeFolder(std::string_view folder) {
    std::error_code ec;
    std::filesystem::create_directories(LocalFilePath(folder), ec);
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return plat::ReplaceFileContents(LocalFilePath(path), view, kFileMode);
}
