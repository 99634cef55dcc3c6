/*
 * Turns a picked list record into the check items it stands for, copying the same flags into each
 * item.
 */
#include "programs/statusmonitor/CheckSelection.h"

namespace corvina {

namespace {

CSiteCheckItem ItemFor(const CSiteItem& site, const CheckFlags& flags) {
    CSiteCheckItem item{};
    item.SiteItem = site;
    item.nCheckCamera = flags.camera;
    item.nCheckControl = flags.control;
    item.nCheckRecording = flags.record;
    return item;
}

} // namespace

SelectionAdd PickForCheck(const std::vector<CSiteItem>& records, int index, const CheckFlags& flags) {
    SelectionAdd add;
    if (index < 0 || static_cast<size_t>(index) >= records.size())
        return add;
    const CSiteItem& picked = records[static_cast<size_t>(index)];
    if (picked.nKind == CSiteItem::kSite) {
        add.addsRow = true;
        add.items.push_back(ItemFor(picked, flags));
    } else if (picked.nKind == CSiteItem::kGroup) {
        // The list is flat: a group's sites are the records after it up to the next group. For
        // group, site, site, group, picking index 0 yields two items, while index 3 yields none
        // and no row.
        for (size_t i = static_cast<size_t>(index) + 1;
             i < records.size() && records[i].nKind != CSiteItem::kGroup; ++i)
            if (records[i].nKind == CSiteItem::kSite)
                add.items.push_back(ItemFor(records[i], flags));
        add.addsRow = !add.items.empty();
    }
    return add;
}

} // namespace corvina
