/*
 * Turns the page table into the pages to construct and the tabs to show. Both results apply
 * IsBuilt, and SetupTabs adds IsShown, so with the same facts no tab appears for a page that was
 * not built. Both keep the table's order.
 */
#include "source/center/setup/SetupSheetTabs.h"

#include "source/center/setup/SetupVersion.h"

namespace {

constexpr int kOem202 = 202;

bool Has(int word, uint16_t bit) {
    return word == -1 || (word & bit) != 0;
}

// A site version the parse does not know fails fromVersion but passes belowVersion, so such a site
// gets the older pages.
bool IsBuilt(const SetupPageNeeds& n, const SetupSheetFacts& f) {
    return (!n.fromVersion || IsSiteVersionAtLeast(f.siteVersion, n.fromVersion)) &&
           (!n.belowVersion || IsSiteVersionBelow(f.siteVersion, n.belowVersion)) &&
           !(n.fullEdition && f.lite) && !(n.notOem202 && f.oem == kOem202) && !(n.dialUp && f.lan);
}

bool IsShown(const SetupPageNeeds& n, const SetupSheetFacts& f) {
    return n.tab && (!n.psa || Has(f.psa, n.psa)) && (!n.psa1 || Has(f.psa1, n.psa1)) &&
           (!n.camera || f.hasAllowedCamera) && (!n.textOverlay || f.textOverlay) &&
           (!n.notModel || f.siteModel != n.notModel);
}

} // namespace

// The pointers refer to rows of pages, so the table must outlive the result.
std::vector<const SetupPageDesc*> SetupPagesToBuild(std::span<const SetupPageDesc> pages,
                                                    const SetupSheetFacts& facts) {
    std::vector<const SetupPageDesc*> built;
    for (const SetupPageDesc& page : pages)
        if (IsBuilt(page.needs, facts))
            built.push_back(&page);
    return built;
}

std::vector<SetupTab> SetupTabs(std::span<const SetupPageDesc> pages, const SetupSheetFacts& facts) {
    std::vector<SetupTab> tabs;
    for (const SetupPageDesc& page : pages) {
        if (!IsBuilt(page.needs, facts) || !IsShown(page.needs, facts))
            continue;
        const SetupPageTitle& title = facts.oem == kOem202 && page.title202.text ? page.title202 : page.title;
        tabs.push_back({page.kind, title.id, title.text});
    }
    return tabs;
}

bool IsThirdTabGreyed(const std::string& siteVersion) {
    return IsSiteVersionAtMost(siteVersion, kVersionOldTabs);
}

bool HasAllowedCamera(const uint8_t cameraBytes[16], int camState) {
    // A camState of 5 considers cameras 0 and 2 only; -1 considers all sixteen.
    for (int i = 0; i < 16; ++i)
        if ((camState == -1 || (camState >> i) & 1) && cameraBytes[i] != 0)
            return true;
    return false;
}
