/*
 * Loads the site lists and the check list from fixed-size binary records, edits the check list in
 * memory and writes it back. ReadRecords serves both record kinds and always yields full check
 * records, so the sites offered for picking and the rows of the check list share one type. Adding
 * and removing only change the caller's vector; nothing reaches the disk until SaveCheckList is
 * called.
 */
#include "programs/statusmonitor/CheckList.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/SiteAutoCheckInfoManager.h"
#include "platform/base/FileWrite.h"
#include "programs/statusmonitor/FrameFiles.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace corvina {

namespace {

constexpr const char* kCheckListFile = "CList.dat";
constexpr mode_t kOwnerOnlyMode = 0600;

struct SiteListFile {
    const char* name;
    bool dialUp;
};
constexpr SiteListFile kSiteLists[] = {{"LSiteCInfo.dat", false}, {"PSiteCInfo.dat", true}};

// Reads whole records of size bytes into fresh check records; a shorter rest is ignored. false
// when the file cannot be opened.
bool ReadRecords(const std::string& path, size_t size, bool sitesOnly, bool dialUp,
                 std::vector<CSiteAutoCheckInfo>& into) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::error_code ec;
    const uintmax_t length = std::filesystem::file_size(path, ec);
    // The file did open, so this counts as a list without records, not as a failure.
    if (ec)
        return true;
    // Integer division drops a partial last record: with 224-byte records, 500 bytes give 2 and
    // the last 52 are ignored.
    const size_t count = std::min<uintmax_t>(length / size, CSiteAutoCheckInfoManager::kMaxRecords);
    for (size_t i = 0; i < count; ++i) {
        CSiteAutoCheckInfo info;
        CSiteAutoCheckInfoManager::InitCheckInfo(&info);
        // A site list record fills only the first size bytes, which relies on SiteItem standing at
        // the start of CSiteAutoCheckInfo; the fields after it keep what InitCheckInfo set.
        if (!in.read(reinterpret_cast<char*>(&info), static_cast<std::streamsize>(size)))
            break;
        if (sitesOnly && info.SiteItem.nKind != CSiteItem::kSite)
            continue;
        // Only ever sets the mark, so records of the check list keep the value stored in the file.
        if (dialUp)
            info.nDialUp = 1;
        into.push_back(info);
    }
    return true;
}

} // namespace

std::string CheckSiteText(const CSiteAutoCheckInfo& site) {
    return osprane::ReadField(site.SiteItem.SiteInfo.szSiteID) + "(" +
           osprane::ReadField(site.SiteItem.SiteInfo.szSiteName) + ")";
}

int CheckSiteImage(const CSiteAutoCheckInfo& site) {
    return site.nDialUp ? kDialUpSiteImage : kLanSiteImage;
}

// The name is not compared: a renamed site with the same ID and address still counts as the same
// one.
bool IsSameCheckSite(const CSiteAutoCheckInfo& a, const CSiteAutoCheckInfo& b) {
    const CSiteInfo& x = a.SiteItem.SiteInfo;
    const CSiteInfo& y = b.SiteItem.SiteInfo;
    return osprane::ReadField(x.szSiteID) == osprane::ReadField(y.szSiteID) &&
           osprane::ReadField(x.szAddress) == osprane::ReadField(y.szAddress);
}

CheckAddResult AddToCheckList(std::vector<CSiteAutoCheckInfo>& list,
                              const std::vector<CSiteAutoCheckInfo>& picked) {
    CheckAddResult result;
    for (const CSiteAutoCheckInfo& site : picked) {
        // Searches the list as it grows, so a site picked twice in one call is added once and
        // skipped once.
        const bool held = std::any_of(list.begin(), list.end(),
                                      [&](const CSiteAutoCheckInfo& r) { return IsSameCheckSite(r, site); });
        if (held) {
            ++result.skipped;
            continue;
        }
        list.push_back(site);
        ++result.added;
    }
    if (result.skipped > 0)
        result.notice = picked.size() == 1 ? CheckAddNotice::AlreadyAdded : CheckAddNotice::DuplicatesSkipped;
    return result;
}

// Rows {3, 1, 3} become {1, 3}, and row 3 goes before row 1. Without dropping the repeat, the
// second 3 would remove the record that had moved up into that place.
void RemoveFromCheckList(std::vector<CSiteAutoCheckInfo>& list, std::vector<size_t> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the last row back, so the rows before it keep their places.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it < list.size())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(*it));
}

// Both vectors are appended to, not cleared, so a caller that loads again must empty them first.
SiteListsLoad LoadCheckListSources(std::string_view dataFolder, std::vector<CSiteAutoCheckInfo>& sites,
                                   std::vector<CSiteAutoCheckInfo>& checkList) {
    for (const SiteListFile& file : kSiteLists)
        if (!ReadRecords(FileIn(dataFolder, file.name), sizeof(CSiteItem), true, file.dialUp, sites))
            return SiteListsLoad::Failed;
    ReadRecords(FileIn(dataFolder, kCheckListFile), sizeof(CSiteAutoCheckInfo), false, false, checkList);
    return SiteListsLoad::Loaded;
}

// Writes the records as they lie in memory, the same layout ReadRecords expects, so a change to
// the struct changes the file format.
bool SaveCheckList(std::string_view dataFolder, const std::vector<CSiteAutoCheckInfo>& list) {
    std::string bytes;
    bytes.reserve(list.size() * sizeof(CSiteAutoCheckInfo));
    for (const CSiteAutoCheckInfo& record : list)
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return plat::ReplaceFileContents(FileIn(dataFolder, kCheckListFile), bytes, kOwnerOnlyMode);
}

} // namespace corvina
