#include "programs/backupserver/BackupPath.h"

#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "programs/backupserver/ServerSettings.h"

#include <array>
#include <string>
#include <vector>

namespace tandrel {
namespace {

// The names Windows keeps for devices, in any case and with any extension.
constexpr std::array<std::string_view, 22> kDeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDeviceName(std::string_view name) {
    const std::string_view base = name.substr(0, name.find('.'));
    // Windows also ignores blanks before the extension ("NUL .txt").
    const std::string_view trimmed = base.substr(0, base.find_last_not_of(' ') + 1);
    for (std::string_view device : kDeviceNames)
        if (plat::EqualsNoCase(trimmed, device))
            return true;
    return false;
}

// The names below the drive's root, or nothing when one of them is refused.
std::optional<std::vector<std::string_view>> NamesBelowRoot(std::string_view rest) {
    std::vector<std::string_view> names;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        const std::string_view name = rest.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == ".." || IsDeviceName(name))
            return std::nullopt;
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' ||
                c == '<' || c == '>' || c == '|')
                return std::nullopt;
        // Windows drops trailing dots and blanks, so "..." or ". ." would also climb there.
        if (name.find_last_not_of(". ") == std::string_view::npos)
            return std::nullopt;
        names.push_back(name);
    }
    return names;
}

} // namespace

bool IsInsideBackupRoot(const std::filesystem::path& local) {
    std::error_code ec;
    const auto root = std::filesystem::weakly_canonical(CServerSettings::BackupRoot(), ec);
    if (ec)
        return false;
    const auto real = std::filesystem::weakly_canonical(local, ec);
    if (ec)
        return false;
    return plat::IsWithin(real, root);
}

std::optional<std::filesystem::path> ResolveBackupPath(std::string_view windowsPath) {
    // "X:\..." and nothing else: no rooted path without a drive, no UNC or device namespace.
    if (windowsPath.size() < 3 || windowsPath[1] != ':' || !IsSeparator(windowsPath[2]))
        return std::nullopt;
    const char letter = windowsPath[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return std::nullopt;
    const auto names = NamesBelowRoot(windowsPath.substr(3));
    if (!names || names->empty())
        return std::nullopt;
    std::string relative;
    for (std::string_view name : *names) {
        if (!relative.empty())
            relative += '/';
        relative += name;
    }
    const auto local = plat::ResolveBelow(plat::DriveFolder(letter), relative);
    if (!IsInsideBackupRoot(local))
        return std::nullopt;
    return local;
}

std::string_view ParentOfWirePath(std::string_view windowsPath) {
    const size_t last = windowsPath.find_last_of("\\/");
    return last == std::string_view::npos ? windowsPath : windowsPath.substr(0, last);
}

} // namespace tandrel
