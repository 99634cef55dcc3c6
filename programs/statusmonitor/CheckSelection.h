// What the check-site selection adds for a picked record of the site list: a site gives one row
// and one check item; a group gives one row and an item for each site under it; a group without
// sites gives nothing.
#pragma once

#include "libs/statuslink/SiteRecords.h"

#include <vector>

namespace corvina {

struct CheckFlags {
    bool camera = false;
    bool control = false;
    bool record = false;
    bool Any() const { return camera || control || record; }
};

struct SelectionAdd {
    bool addsRow = false; // one row, the picked record's
    std::vector<CSiteCheckItem> items;
};

SelectionAdd PickForCheck(const std::vector<CSiteItem>& records, int index, const CheckFlags& flags);

} // namespace corvina
