/*
 * Finds the folder of the text-data manager through the registry, reads a site's list of
 * databases, and lists or deletes the local copies. Comparisons of file names work on lower-cased
 * text, so the case a site or a disk uses does not matter. Names and ids that will become part of
 * a path pass IsPlainName first. The recursive list and delete share one walk, and disk errors
 * shorten a result or lower a count instead of being reported.
 */
#include "source/center/tools/QtxTextData.h"

#include "platform/base/FileLookup.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/RegUtil.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace qtx {
namespace {

constexpr std::string_view kKey = "SOFTWARE\\QTX";
constexpr std::string_view kValue = "DIZUDEDATADIR";
constexpr std::string_view kDefaultFolder = "C:\\QTX\\DIZUDE\\";
constexpr char kSeparator = '`';
constexpr std::string_view kReportDb = "reportingdb.mdb";
constexpr std::string_view kTrackingDb = "trackingsetup.mdb";

struct Kind {
    int kind;
    const char* folder;
};
constexpr Kind kKinds[] = {
    {kKindPos, "POS"}, {kKindAtm, "ATM"}, {kKindCardAccess, "CA"}, {kKindObjectCount, "IOPC"}};

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// One file name as a site may give it: no folder part, no "..", nothing empty.
bool IsPlainName(std::string_view name) {
    // The colon keeps out drive paths, and a null character would end the name early in a C call.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("\\/:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Calls visit for each regular file below folder. A missing folder gives no visits, and an error
// on the way ends the walk with what was visited so far. Links need their own test because
// is_regular_file looks at the file a link points to.
template <typename Visit> void WalkFiles(const std::filesystem::path& folder, Visit visit) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind) && !it->is_symlink(kind))
            visit(it->path());
    }
}

} // namespace

// An unknown kind falls back to the first row of the table, so that row must stay the
// point-of-sale one.
const char* KindFolder(int kind) {
    for (const Kind& k : kKinds)
        if (k.kind == kind)
            return k.folder;
    return kKinds[0].folder;
}

std::string InstalledFolder() {
    return RegReadString(plat::Hive::LocalMachine, kKey, kValue);
}

std::string DataFolder() {
    std::string folder = InstalledFolder();
    if (folder.empty()) {
        RegWriteString(plat::Hive::LocalMachine, kKey, kValue, kDefaultFolder);
        // Read back rather than assumed, so a default that could not be stored gives an empty
        // folder.
        folder = InstalledFolder();
    }
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder.push_back('\\');
    return folder;
}

// Both names are joined to the folder as it stands, so it must already end in a separator.
bool IsManagerInstalled(const std::string& folder) {
    if (folder.empty())
        return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(LocalFilePath(folder + kManagerProgram), ec) &&
           std::filesystem::is_regular_file(LocalFilePath(folder + kManagerLibrary), ec);
}

ServerList ParseServerList(int kind, std::string answer) {
    ServerList list;
    answer = Lower(std::move(answer));
    switch (kind) {
    case kKindPos:
        // The report database is the sign that the site has this kind, although the loop below
        // leaves it out of the names.
        list.hasDatabases = Contains(answer, kReportDb);
        break;
    case kKindCardAccess:
    case 5:
        list.hasDatabases = Contains(answer, ".mdb");
        break;
    case kKindObjectCount:
        // "?" is a site that has the kind but no databases yet.
        list.hasDatabases = Contains(answer, ".mdb") || answer == "?";
        // Emptied only after the test above has used it; otherwise "?" would pass IsPlainName and
        // be offered as a database.
        if (answer == "?")
            answer.clear();
        break;
    default:
        break;
    }
    size_t start = 0;
    while (start <= answer.size()) {
        // A missing separator makes find return npos, which min turns into the end of the text, so
        // the last piece needs no separator after it. "A.mdb`reportingdb.mdb`b.mdb" yields a.mdb
        // and b.mdb.
        const size_t end = std::min(answer.find(kSeparator, start), answer.size());
        const std::string_view piece = std::string_view(answer).substr(start, end - start);
        if (!piece.empty() && !Contains(piece, kReportDb) && !Contains(piece, "clone.mdb") &&
            !Contains(piece, "cloneca.mdb") && IsPlainName(piece))
            list.names.emplace_back(piece);
        start = end + 1;
    }
    return list;
}

std::string LocalFolder(const std::string& dataFolder, const std::string& qtxId, int kind) {
    if (dataFolder.empty() || !IsPlainName(qtxId))
        return {};
    std::string folder = dataFolder;
    if (folder.back() != '\\' && folder.back() != '/')
        folder.push_back('\\');
    return folder + qtxId + "\\" + KindFolder(kind);
}

// Only the file name is kept, so equal names in two subfolders appear twice. Kinds without a rule
// of their own list every file the walk visits.
std::vector<std::string> ListLocalDatabases(int kind, const std::filesystem::path& folder) {
    std::vector<std::string> names;
    WalkFiles(folder, [&](const std::filesystem::path& path) {
        const std::string name = Lower(path.filename().string());
        bool listed = true;
        if (kind == kKindPos || kind == kKindCardAccess)
            listed = EndsWith(name, ".mdb") && name != kReportDb;
        else if (kind == kKindObjectCount)
            listed = Contains(name, ".mdb") && name != kTrackingDb;
        if (listed)
            names.push_back(name);
    });
    std::sort(names.begin(), names.end());
    return names;
}

int DeleteLocalDatabases(const std::filesystem::path& folder) {
    // Paths are gathered first and removed afterwards, so the tree does not change under the
    // running iterator.
    std::vector<std::filesystem::path> doomed;
    WalkFiles(folder, [&](const std::filesystem::path& path) {
        const std::string name = Lower(path.filename().string());
        if ((EndsWith(name, ".mdb") || EndsWith(name, ".dat")) && name != kReportDb && name != kTrackingDb)
            doomed.push_back(path);
    });
    int removed = 0;
    for (const auto& path : doomed) {
        std::error_code ec;
        removed += std::filesystem::remove(path, ec) ? 1 : 0;
    }
    return removed;
}

// Matches without regard to case but returns each name as the disk spells it, because
// DeleteBoxFiles builds its paths from these names.
std::vector<std::string> ListBoxFiles(const std::filesystem::path& siteFolder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(siteFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (EndsWith(Lower(name), ".box"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int DeleteBoxFiles(const std::filesystem::path& siteFolder) {
    int removed = 0;
    for (const std::string& name : ListBoxFiles(siteFolder)) {
        // The site's item list stays, whatever precedes its name.
        if (Contains(Lower(name), "item.box"))
            continue;
        std::error_code ec;
        removed += std::filesystem::remove(siteFolder / name, ec) ? 1 : 0;
    }
    return removed;
}

} // namespace qtx
