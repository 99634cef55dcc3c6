#include "platform/base/FileLookup.h"

#include "platform/base/Ascii.h"

#include <dirent.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace plat {
namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder that matches name ignoring case: the exact spelling when it exists, else
// the first case variant in byte order, so every program picks the same file. Empty when none.
std::string FindEntry(const std::string& folder, const std::string& name) {
    const std::string exact = folder.empty() ? name : folder + "/" + name;
    if (Exists(exact))
        return name;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (EqualsNoCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    ::closedir(dir);
    return best;
}

std::vector<std::string> SplitComponents(std::string_view text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Walks the components below base (taken as it is). Once a component is missing nothing below
// it can exist, so the rest keep the spelling given.
std::string ResolveComponents(std::string resolved, const std::vector<std::string>& parts) {
    bool searching = true;
    for (const std::string& part : parts) {
        std::string found;
        if (searching && part != "." && part != "..") {
            found = FindEntry(resolved, part);
            searching = !found.empty();
        }
        const std::string& name = found.empty() ? part : found;
        if (!resolved.empty() && resolved.back() != '/')
            resolved += '/';
        resolved += name;
    }
    return resolved;
}

} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::filesystem::path ResolvePath(std::string_view path) {
    if (path.empty())
        return {};
    const bool absolute = path.front() == '/' || path.front() == '\\';
    return ResolveComponents(absolute ? "/" : "", SplitComponents(path));
}

std::filesystem::path ResolvePath(const std::filesystem::path& path) {
    return ResolvePath(std::string_view(path.native()));
}

std::filesystem::path ResolvePath(const char* path) {
    return ResolvePath(std::string_view(path ? path : ""));
}

std::filesystem::path ResolvePath(const std::string& path) {
    return ResolvePath(std::string_view(path));
}

std::filesystem::path ResolveBelow(const std::filesystem::path& base, std::string_view relative) {
    std::string start = base.native();
    if (start.empty())
        start = ".";
    return ResolveComponents(start, SplitComponents(relative));
}

std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder, std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    // A NUL would cut the name short at the system call, so it counts as a separator too.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::nullopt;
    const char first = LowerAscii(name.front());
    if (name.size() >= 2 && name[1] == ':' && first >= 'a' && first <= 'z')
        return std::nullopt;
    return folder / std::string(name);
}

bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& base) {
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        if (b->empty() && std::next(b) == base.end())
            break; // base's trailing separator
        if (p == path.end() || *p != *b)
            return false;
    }
    return true;
}

} // namespace plat
