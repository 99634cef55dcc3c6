// The text-data product's databases on this station and on a site: the kinds and their folders,
// the folder the text-data manager is installed in, the site's list of databases, and the local
// copies the download dialog lists and deletes. Names that come from the site are taken only when
// each is one plain file name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

// Kinds of text data: 1 point of sale, 2 ATM, 3 card access, 4 object count; any other is 1.
inline constexpr int kKindPos = 1;
inline constexpr int kKindAtm = 2;
inline constexpr int kKindCardAccess = 3;
inline constexpr int kKindObjectCount = 4;

// The kind's folder name on the site and here ("POS", "ATM", "CA", "IOPC"), which is also the
// word the manager takes on its command line.
const char* KindFolder(int kind);

// The text-data folder: the settings value DIZUDEDATADIR of HKLM\SOFTWARE\QTX, a path as the
// client builds it ending in '\'. When the value is missing or empty, "C:\QTX\DIZUDE\" is written
// there first (a drive path, so it goes through the drive map).
std::string DataFolder();
// Read only, nothing written: empty when the value is missing.
std::string InstalledFolder();
// The manager counts as installed when the folder is given and holds both of its files.
inline constexpr const char* kManagerProgram = "qtx.exe";
inline constexpr const char* kManagerLibrary = "dundaswinchart.dll";
bool IsManagerInstalled(const std::string& folder);

// A site's answer to the list query for a kind: whether the site has the kind's databases, and the
// names to offer (lower case, the report and clone databases left out, and every name that is not
// one plain file name dropped).
struct ServerList {
    bool hasDatabases = false;
    std::vector<std::string> names;
};
ServerList ParseServerList(int kind, std::string answer);

// The kind's local folder: the data folder, the site's text-data id, the kind's folder. Empty
// when the id is not one plain name.
std::string LocalFolder(const std::string& dataFolder, const std::string& qtxId, int kind);
// The lower-cased names of the kind's databases below folder (its subfolders too), sorted.
std::vector<std::string> ListLocalDatabases(int kind, const std::filesystem::path& folder);
// Deletes the kind's downloaded databases below folder (".mdb" and ".dat" files, the report and
// tracking databases kept); answers how many went.
int DeleteLocalDatabases(const std::filesystem::path& folder);
// The site folder's "*.box" files (their names, sorted), listed when the site has no databases of
// the kind, and their deletion, which keeps item.box.
std::vector<std::string> ListBoxFiles(const std::filesystem::path& siteFolder);
int DeleteBoxFiles(const std::filesystem::path& siteFolder);

} // namespace qtx
