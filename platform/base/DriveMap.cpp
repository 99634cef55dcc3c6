/*
 * Translates Windows drive letters and paths into local folders, and reports the kind, type and
 * space of a drive. Folders and kinds are read from the settings store on each query and not
 * cached here. DriveFolder is the base of the rest: GetDriveType and LocalDrives test whether its
 * folder exists, GetDriveSpace measures the file system under it, and ToLocalPath places the
 * cleaned path below it. The only state held in memory is the replaceable space source, guarded by
 * its own mutex.
 */
#include "platform/base/DriveMap.h"

#include "platform/base/FileLookup.h"
#include "platform/base/Settings.h"
#include "platform/base/StationRoot.h"

#include <sys/statvfs.h>

#include <mutex>

namespace plat {
namespace {

constexpr std::string_view kDrivesKey = "SOFTWARE\\ZER4\\Drives";
constexpr std::string_view kDefaultDrivesFolder = "drives";
constexpr std::string_view kDriveKindsKey = "SOFTWARE\\ZER4\\DriveKinds";

// One row ties a kind to its settings text and its Windows number. Rows are looked up by kind or
// by name, not by number, because removable and floppy share kDriveRemovable.
struct KindName {
    DriveKind kind;
    std::string_view name;
    uint32_t driveType;
};
constexpr KindName kKindNames[] = {
    {DriveKind::Fixed, "fixed", kDriveFixed},       {DriveKind::Removable, "removable", kDriveRemovable},
    {DriveKind::CdRom, "cdrom", kDriveCdRom},       {DriveKind::Network, "network", kDriveRemote},
    {DriveKind::Floppy, "floppy", kDriveRemovable},
};

std::optional<char> UpperLetter(char letter) {
    if (letter >= 'a' && letter <= 'z')
        return static_cast<char>(letter - 'a' + 'A');
    if (letter >= 'A' && letter <= 'Z')
        return letter;
    return std::nullopt;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The names of a path below a drive's root, with "." dropped and ".." taken back as Windows
// does it: never above the root ("C:\..\x" is "C:\x"), so no path in a record leaves its drive.
std::string NormaliseBelowRoot(std::string_view path) {
    // These are views into path, not copies. For "\a\.\b\..\c" the list grows to a, b, loses b at
    // "..", then gains c, giving "a/c".
    std::vector<std::string_view> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string_view name = path.substr(start, end - start);
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        // After the last name end equals path.size(), so start moves past it and the loop stops,
        // even for an empty path.
        start = end + 1;
    }
    std::string joined;
    for (std::string_view name : names) {
        if (!joined.empty())
            joined += '/';
        joined += name;
    }
    return joined;
}

// The source that replaces statvfs, when one is set.
struct SpaceSource {
    std::mutex lock;
    DriveSpaceSource source;
};

SpaceSource& TheSpaceSource() {
    static SpaceSource* source = new SpaceSource; // lives to the end of the process
    return *source;
}

} // namespace

void SetDriveSpaceSource(DriveSpaceSource source) {
    SpaceSource& current = TheSpaceSource();
    std::lock_guard guard(current.lock);
    current.source = std::move(source);
}

std::filesystem::path DriveFolder(char letter) {
    const auto upper = UpperLetter(letter);
    if (!upper)
        return {};
    const std::string mapped =
        Settings::GetString(Hive::LocalMachine, kDrivesKey, std::string_view(&*upper, 1));
    if (!mapped.empty()) {
        // A relative folder in the setting is taken below the station root.
        std::filesystem::path folder(mapped);
        return folder.is_absolute() ? folder : StationRoot() / folder;
    }
    // Value names use the upper-case letter but default folders the lower-case one, which matters
    // on a case-sensitive file system: 'C' gives drives/c.
    const char lower = static_cast<char>(*upper - 'A' + 'a');
    return StationRoot() / kDefaultDrivesFolder / std::string(1, lower);
}

bool SetDriveFolder(char letter, const std::filesystem::path& folder) {
    const auto upper = UpperLetter(letter);
    if (!upper)
        return false;
    // The view points at the character inside upper, so upper must outlive name.
    const std::string_view name(&*upper, 1);
    // An empty folder gives the letter back its default place.
    if (folder.empty()) {
        // Removing a value that was never there counts as success, since the letter already has
        // its default.
        const long status = Settings::DeleteValue(Hive::LocalMachine, kDrivesKey, name);
        return status == kRegOk || status == kRegNotFound;
    }
    return Settings::SetString(Hive::LocalMachine, kDrivesKey, name, folder.string()) == kRegOk;
}

DriveKind GetDriveKind(char letter) {
    const auto upper = UpperLetter(letter);
    if (!upper)
        return DriveKind::Fixed;
    const std::string text =
        Settings::GetString(Hive::LocalMachine, kDriveKindsKey, std::string_view(&*upper, 1));
    // Text that matches no row, an empty string included, ends as Fixed.
    for (const KindName& k : kKindNames) {
        if (!EqualsNoCase(text, k.name))
            continue;
        if (k.kind == DriveKind::Floppy && *upper != 'A' && *upper != 'B')
            return DriveKind::Removable;
        return k.kind;
    }
    return DriveKind::Fixed;
}

bool SetDriveKind(char letter, DriveKind kind) {
    const auto upper = UpperLetter(letter);
    if (!upper)
        return false;
    const std::string_view name(&*upper, 1);
    // A missing value already reads as Fixed, so that kind is stored by deleting the value.
    if (kind == DriveKind::Fixed) {
        const long status = Settings::DeleteValue(Hive::LocalMachine, kDriveKindsKey, name);
        return status == kRegOk || status == kRegNotFound;
    }
    for (const KindName& k : kKindNames)
        if (k.kind == kind)
            return Settings::SetString(Hive::LocalMachine, kDriveKindsKey, name, k.name) == kRegOk;
    return false;
}

uint32_t GetDriveType(char letter) {
    if (!UpperLetter(letter))
        return kDriveUnknown;
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a folder that cannot be
    // examined counts as absent.
    if (!std::filesystem::is_directory(DriveFolder(letter), ec))
        return kDriveNoRootDir;
    const DriveKind kind = GetDriveKind(letter);
    for (const KindName& k : kKindNames)
        if (k.kind == kind)
            return k.driveType;
    return kDriveUnknown;
}

std::vector<char> LocalDrives() {
    std::vector<char> letters;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::error_code ec;
        if (std::filesystem::is_directory(DriveFolder(letter), ec))
            letters.push_back(letter);
    }
    return letters;
}

std::optional<DriveSpace> GetDriveSpace(char letter) {
    {
        SpaceSource& source = TheSpaceSource();
        std::lock_guard guard(source.lock);
        // The source runs with the lock held, so it must not call GetDriveSpace or
        // SetDriveSpaceSource: the mutex is not recursive. It receives the letter unchecked, in
        // the caller's case.
        if (source.source)
            return source.source(letter);
    }
    const auto folder = DriveFolder(letter);
    struct statvfs fs {};
    if (folder.empty() || ::statvfs(folder.c_str(), &fs) != 0)
        return std::nullopt;
    // Free space as the caller may use it (a non-root user cannot fill the reserved blocks), as
    // the free space Windows reports to a caller.
    DriveSpace space;
    // Widening before the multiplication keeps large sizes whole: 2,000,000 blocks of 4096 bytes
    // are 8,192,000,000 bytes, more than 32 bits hold.
    space.freeBytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    space.totalBytes = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
    return space;
}

std::filesystem::path ToLocalPath(std::string_view windowsPath) {
    // "C:\x" and "C:x" give the same result, as the text after the colon is taken from the drive's
    // root. "1:\x" has no drive letter, so "1:" becomes a name below the station root.
    if (windowsPath.size() >= 2 && windowsPath[1] == ':' && UpperLetter(windowsPath[0]))
        return ResolveBelow(DriveFolder(windowsPath[0]), NormaliseBelowRoot(windowsPath.substr(2)));
    return ResolveBelow(StationRoot(), NormaliseBelowRoot(windowsPath));
}

} // namespace plat
