/*
 * Reads site records from disk and works out how a tree shows them. LoadSiteList fills the vector
 * in file order; PlaceInTree answers by the same indexes, so the records must keep their order for
 * the places to stay true.
 */
#include "programs/statusmonitor/SiteList.h"

#include "libs/statuslink/FixedText.h"
#include "programs/statusmonitor/FrameFiles.h"

#include <algorithm>
#include <fstream>
#include <new>

namespace corvina {

namespace {

// A list longer than this is not a site list: it is read up to this many records.
constexpr size_t kMaxRecords = 65536;

} // namespace

// Any type other than the dial-up one means the LAN file.
std::string SiteListFileName(int listType) {
    return listType == kDialUpList ? "PSiteCInfo.dat" : "LSiteCInfo.dat";
}

SiteListLoad LoadSiteList(std::string_view dataFolder, int listType, std::vector<CSiteItem>& records) {
    records.clear();
    std::ifstream in(FileIn(dataFolder, SiteListFileName(listType)), std::ios::binary | std::ios::ate);
    if (!in)
        return SiteListLoad::NotFound;
    // The file was opened at its end, so this position is its length.
    const std::streamoff length = in.tellg();
    if (length <= 0)
        return SiteListLoad::Empty;
    if (length % static_cast<std::streamoff>(sizeof(CSiteItem)) != 0)
        return SiteListLoad::Loaded;
    in.seekg(0);
    try {
        size_t count = std::min(static_cast<size_t>(length) / sizeof(CSiteItem), kMaxRecords);
        records.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            CSiteItem item{};
            // If the file gives less than its length promised, the records read so far are kept.
            if (!in.read(reinterpret_cast<char*>(&item), sizeof item))
                break;
            records.push_back(item);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory, a partial list is dropped and reported like a file that cannot be opened.
        records.clear();
        return SiteListLoad::NotFound;
    }
    return SiteListLoad::Loaded;
}

std::vector<TreePlace> PlaceInTree(const std::vector<CSiteItem>& records) {
    std::vector<TreePlace> places(records.size());
    // Kinds group, site, site, group, site give the parents -1, 0, 0, -1, 3.
    int lastGroup = TreePlace::kTopLevel;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].nKind == CSiteItem::kGroup) {
            places[i].parent = TreePlace::kTopLevel;
            lastGroup = static_cast<int>(i);
        } else if (records[i].nKind == CSiteItem::kSite) {
            places[i].parent = lastGroup;
        }
    }
    return places;
}

std::string ItemText(const CSiteItem& item) {
    const CSiteInfo& info = item.SiteInfo;
    std::string name = osprane::ReadField(info.szSiteName);
    if (item.nKind == CSiteItem::kGroup)
        return name;
    return osprane::ReadField(info.szSiteID) + " (" + name + ")";
}

} // namespace corvina
