// The client's site list as the site tree shows it: the records of LSiteCInfo.dat or
// PSiteCInfo.dat in file order, and where each one goes in the tree (groups at the top level,
// each site under the group before it).
#pragma once

#include "libs/statuslink/SiteRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvina {

// List types: the LAN list and the dial-up list.
inline constexpr int kLanList = 1;
inline constexpr int kDialUpList = 2;

std::string SiteListFileName(int listType);

enum class SiteListLoad {
    Loaded,   // records read (none when the length is not a whole number of records)
    NotFound, // the file cannot be opened
    Empty,    // the file holds no byte
};

// Reads every record of the list file of the data folder.
SiteListLoad LoadSiteList(std::string_view dataFolder, int listType, std::vector<CSiteItem>& records);

// Where a record goes in the tree.
struct TreePlace {
    static constexpr int kTopLevel = -1;
    static constexpr int kNoItem = -2; // records of another kind stay in the list without an item
    int parent = kNoItem;              // index of the group record, or one of the above
};

// The place of each record: a group at the top level, a site under the last group before it (at
// the top level when none came before).
std::vector<TreePlace> PlaceInTree(const std::vector<CSiteItem>& records);

// The text of a record's item: a group's name, a site's "ID (name)".
std::string ItemText(const CSiteItem& item);

} // namespace corvina
