// The check list of the unattended edition (CList.dat) as its setup dialog edits it: every site of
// the LAN and dial-up lists to pick from, the rule that keeps a site out of the list twice, and the
// file written whole in list order.
#pragma once

#include "libs/statuslink/SiteRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvina {

// The list images of a site: reached over the LAN or by dial-up.
inline constexpr int kLanSiteImage = 2;
inline constexpr int kDialUpSiteImage = 3;

// "ID(name)", as a row of either list shows a site.
std::string CheckSiteText(const CSiteAutoCheckInfo& site);
int CheckSiteImage(const CSiteAutoCheckInfo& site);
// A site is in the list already when a record has its site ID and its address.
bool IsSameCheckSite(const CSiteAutoCheckInfo& a, const CSiteAutoCheckInfo& b);

// What an Add tells the operator afterwards.
enum class CheckAddNotice {
    None,
    AlreadyAdded,      // the one picked site was in the list
    DuplicatesSkipped, // of several picked sites, some were in the list; the others were added
};

struct CheckAddResult {
    size_t added = 0;
    size_t skipped = 0;
    CheckAddNotice notice = CheckAddNotice::None;
};

// Appends each picked site, in order, unless the list (with what this call added) holds it.
CheckAddResult AddToCheckList(std::vector<CSiteAutoCheckInfo>& list,
                              const std::vector<CSiteAutoCheckInfo>& picked);

// Removes the records at the given rows (any order, repeats and rows past the end ignored).
void RemoveFromCheckList(std::vector<CSiteAutoCheckInfo>& list, std::vector<size_t> rows);

enum class SiteListsLoad {
    Loaded,
    Failed, // a site list could not be opened: what came before it stays, the check list is not read
};

// Every site (groups left out) of LSiteCInfo.dat and then of PSiteCInfo.dat in the data folder,
// the dial-up ones marked; then the check list of CList.dat, where a missing file is an empty list.
SiteListsLoad LoadCheckListSources(std::string_view dataFolder, std::vector<CSiteAutoCheckInfo>& sites,
                                   std::vector<CSiteAutoCheckInfo>& checkList);

// Replaces CList.dat with the list, 224 bytes a record in list order (an empty list gives an empty
// file); the old file stays as it was when this fails. It carries the sites' passwords, so it is
// readable by its owner only.
bool SaveCheckList(std::string_view dataFolder, const std::vector<CSiteAutoCheckInfo>& list);

} // namespace corvina
