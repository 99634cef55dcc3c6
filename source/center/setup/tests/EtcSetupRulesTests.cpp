// The Other page's division list by site model, overlay flag and edition.
#include "source/center/setup/EtcSetupRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Items = std::vector<uint32_t>;

// Each row fills the facts in order: site model, overlay, no overlay key, lite edition. The lists
// are compared as vectors, so the order of the items counts as well as which ones are there. The
// overlay flag swaps 64628 and 64629 for 64636 and 64637 on 1008, while 1006 lite keeps the plain
// pair with the flag set. A missing overlay key empties the list even for 1004.
TEST(EtcSetupRules, DivisionItemsByModelOverlayAndEdition) {
    const struct Case {
        const char* name;
        EtcSiteFacts facts;
        Items items;
    } cases[] = {
        {"1016 overlay",
         {1016, true, false, false},
         {64636, 64637, 64638, 64639, 64630, 64633, 64634, 64635}},
        {"1016 plain", {1016, false, false, false}, {64628, 64629, 64630, 64631, 64632, 64633, 64634, 64635}},
        {"1008 overlay", {1008, true, false, false}, {64636, 64637, 64630, 64634, 64635}},
        {"1008 plain", {1008, false, false, true}, {64628, 64629, 64630, 64634, 64635}},
        {"1006 lite", {1006, true, false, true}, {64628, 64629, 64634, 64635}},
        {"1006 full", {1006, false, false, false}, {}},
        {"1010 lite", {1010, false, false, true}, {64628, 64629, 64630, 64631, 64634, 64635}},
        {"1010 full", {1010, true, false, false}, {}},
        {"1004", {1004, false, false, false}, {64628, 64634}},
        {"1004 lite overlay", {1004, true, false, true}, {64628, 64634}},
        {"no overlay key", {1016, false, true, false}, {}},
        {"no overlay key on 1004", {1004, false, true, true}, {}},
        {"unknown model", {2000, true, false, true}, {}},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the name tells which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(EtcDivisionItems(c.facts), c.items) << c.name;
}

} // namespace
