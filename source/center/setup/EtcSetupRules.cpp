/*
 * Looks up a site's screen-division items in a table keyed by model and by a condition on the
 * overlay flag or the edition. EtcDivisionItems scans the rows from the top, takes the first whose
 * model and condition both match, and copies its ids. Inserting or moving an item inside a row
 * changes the position that stands for the items after it.
 */
#include "source/center/setup/EtcSetupRules.h"

#include <array>

namespace {

enum class Cond { Any, Overlay, NoOverlay, Lite };

struct DivisionRow {
    int32_t model;
    Cond cond;
    // Shorter lists are filled up with zeros by the initialiser. The eight places are just enough
    // for the 1016 rows.
    std::array<uint32_t, 8> items; // up to the first 0
};

// The first row of the model whose condition holds gives the list; a model without such a row
// (1006 and 1010 on a full edition, every model not named) offers nothing.
constexpr DivisionRow kRows[] = {
    {1016,
     Cond::Overlay,
     {IDS_DIVIDE_01_04, IDS_DIVIDE_05_08, IDS_DIVIDE_09_12, IDS_DIVIDE_13_16, IDS_DIVIDE_09, IDS_DIVIDE_16,
      IDS_DIVIDE_FULL, IDS_DIVIDE_ROTATE}},
    {1016,
     Cond::NoOverlay,
     {IDS_DIVIDE_04, IDS_DIVIDE_06, IDS_DIVIDE_09, IDS_DIVIDE_10, IDS_DIVIDE_13, IDS_DIVIDE_16,
      IDS_DIVIDE_FULL, IDS_DIVIDE_ROTATE}},
    {1008,
     Cond::Overlay,
     {IDS_DIVIDE_01_04, IDS_DIVIDE_05_08, IDS_DIVIDE_09, IDS_DIVIDE_FULL, IDS_DIVIDE_ROTATE}},
    {1008,
     Cond::NoOverlay,
     {IDS_DIVIDE_04, IDS_DIVIDE_06, IDS_DIVIDE_09, IDS_DIVIDE_FULL, IDS_DIVIDE_ROTATE}},
    {1006, Cond::Lite, {IDS_DIVIDE_04, IDS_DIVIDE_06, IDS_DIVIDE_FULL, IDS_DIVIDE_ROTATE}},
    {1010,
     Cond::Lite,
     {IDS_DIVIDE_04, IDS_DIVIDE_06, IDS_DIVIDE_09, IDS_DIVIDE_10, IDS_DIVIDE_FULL, IDS_DIVIDE_ROTATE}},
    {1004, Cond::Any, {IDS_DIVIDE_04, IDS_DIVIDE_FULL}},
};

constexpr bool Holds(Cond cond, const EtcSiteFacts& f) {
    switch (cond) {
    case Cond::Any:
        return true;
    case Cond::Overlay:
        return f.overlay;
    case Cond::NoOverlay:
        return !f.overlay;
    case Cond::Lite:
        return f.lite;
    }
    return false;
}

} // namespace

std::vector<uint32_t> EtcDivisionItems(const EtcSiteFacts& facts) {
    // This comes before the table because overlay defaults to false, which would otherwise pick a
    // NoOverlay row for 1016 or 1008. It also empties the list of 1004, although that row ignores
    // the flag.
    if (facts.overlayKeyMissing)
        return {};
    for (const DivisionRow& row : kRows)
        if (row.model == facts.siteModel && Holds(row.cond, facts)) {
            std::vector<uint32_t> items;
            for (uint32_t id : row.items)
                if (id != 0)
                    items.push_back(id);
            return items;
        }
    return {};
}
