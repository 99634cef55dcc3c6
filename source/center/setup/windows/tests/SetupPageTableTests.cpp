// The sheet's page table read by the tab rules: which pages each user, site, variant, edition and
// link gets, in which order and under which titles.
#include "source/center/setup/SetupSheetTabs.h"
#include "source/center/setup/windows/SetupPageTable.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using K = SetupPageKind;

// The kinds of the pages the sheet builds for these facts.
std::vector<K> Built(const SetupSheetFacts& f) {
    // Order and duplicates are kept as SetupPagesToBuild returns them, so a count of 1 in the
    // tests below also proves that a page is not built twice.
    std::vector<K> kinds;
    for (const SetupPageDesc* page : SetupPagesToBuild(SetupPages(), f))
        kinds.push_back(page->kind);
    return kinds;
}

// One row of the tab test: the facts go in, the titles must come out in exactly this order. The
// name is only used to label a failure.
struct TabCase {
    const char* name;
    SetupSheetFacts facts;
    std::vector<std::string> titles;
    std::vector<K> kinds; // empty: not checked
};

// The baseline that the cases vary: full rights, a LAN link, the full edition and a camera in use.
// A case changes only the facts it is about, so a differing tab list can be traced to them.
SetupSheetFacts Full(const char* version = "4.120 Patch6") {
    SetupSheetFacts f;
    f.psa = 0xFFFF;
    f.psa1 = 0xFFFF;
    f.siteVersion = version;
    f.siteModel = 1016;
    f.oem = 0;
    f.lite = false;
    f.lan = true;
    f.textOverlay = true;
    f.hasAllowedCamera = true;
    return f;
}

std::vector<TabCase> Cases() {
    std::vector<TabCase> cases;
    // This f is carried through the first four cases with only the version changing, so the
    // hardware right stays the only one set.
    SetupSheetFacts f = Full("4.120 Alpha4");
    f.psa = kPsaHardware;
    f.psa1 = 0;
    cases.push_back({"hardware only, 4.120 Alpha4", f, {"Hardware Setup", "Other"}, {K::Hardware2, K::Etc}});
    f.siteVersion = "4.120";
    cases.push_back({"hardware only, 4.120", f, {"Hardware Setup", "Other"}, {K::Hardware2, K::Etc}});
    // The switch of hardware page lies between these versions: 4.110 Patch3 still gets Hardware,
    // while 4.120 Alpha4 already gets Hardware2. The title is the same for both, so only the kinds
    // tell them apart.
    f.siteVersion = "4.110 Patch3";
    cases.push_back({"hardware only, 4.110 Patch3", f, {"Hardware Setup", "Other"}, {K::Hardware, K::Etc}});
    // Versions must compare by number: as text, "10.0" would sort before "4.110" and select the
    // old page.
    f.siteVersion = "10.0";
    cases.push_back({"hardware only, 10.0 is newer", f, {"Hardware Setup", "Other"}, {K::Hardware2, K::Etc}});

    const std::vector<std::string>& all = setup_test::kLanTabs;
    cases.push_back({"full rights on a LAN", Full(), all, {}});
    // Starting again from Full() keeps the changes of the previous case out of this one.
    f = Full();
    f.lan = false;
    std::vector<std::string> dial = all;
    dial.push_back("Terminal");
    cases.push_back({"full rights on dial-up", f, dial, {}});
    f = Full();
    f.oem = 202;
    cases.push_back({"OEM 202",
                     f,
                     {"Hardware Setup", "Motion Setup", "Schedule Setup", "Screen Division",
                      "Communication Setup", "Server Information", "Password Setup", "Audio Setup",
                      "System Setup", "Tesselguard", "POS", "Video Measure"},
                     {}});
    f = Full();
    // Rights alone are not enough: without an allowed camera, pages such as Motion Setup, Schedule
    // Setup, Screen Division and Audio Setup drop out even though every right is set.
    f.hasAllowedCamera = false;
    cases.push_back({"no camera in use",
                     f,
                     {"Hardware Setup", "Communication Setup", "Server Information", "Password Setup",
                      "System Setup", "Other"},
                     {}});
    f = Full();
    f.siteModel = 1004;
    std::vector<std::string> noDivision = all;
    // Removes the fourth title from the copy, so this case relies on Screen Division standing at
    // index 3 of kLanTabs.
    noDivision.erase(noDivision.begin() + 3);
    cases.push_back({"model 1004 has no screen division", f, noDivision, {}});
    f = Full();
    f.lite = true;
    cases.push_back(
        {"lite edition",
         f,
         {"Hardware Setup", "Motion Setup", "Schedule Setup", "Screen Division", "Communication Setup",
          "Server Information", "Password Setup", "Audio Setup", "System Setup", "Text Overlay", "Other"},
         {}});
    f = Full("4.020");
    f.textOverlay = false;
    cases.push_back({"old site, no text overlay, no audio",
                     f,
                     {"Hardware Setup", "Motion Setup", "Schedule Setup", "Screen Division",
                      "Communication Setup", "Server Information", "Password Setup", "System Setup",
                      "Astra-Guard", "Virtual Ruler", "Astra-Zone", "Other"},
                     {K::Hardware, K::Motion, K::Schedule, K::Division, K::Modem, K::SiteInfo, K::Password,
                      K::System, K::Guard, K::Ruler, K::Zone, K::Etc}});
    f = Full();
    // -1 has every bit set, so any rights mask matches and the tabs equal those of full rights.
    f.psa = -1;
    f.psa1 = -1;
    cases.push_back({"not connected: every right", f, all, {}});
    return cases;
}

TEST(SetupPageTable, TabsByRightsVersionModelVariantEditionAndLink) {
    for (const TabCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> titles;
        std::vector<K> kinds;
        for (const SetupTab& tab : SetupTabs(SetupPages(), c.facts)) {
            titles.push_back(tab.englishTitle);
            kinds.push_back(tab.kind);
        }
        EXPECT_EQ(titles, c.titles);
        // An empty kinds list means the case states titles only; comparing it would fail against
        // any tab.
        if (!c.kinds.empty()) {
            EXPECT_EQ(kinds, c.kinds);
        }
    }
}

TEST(SetupPageTable, PagesBuiltFollowEditionVariantAndVersion) {
    SetupSheetFacts f = Full();
    f.lite = true;
    f.oem = 202;
    const std::vector<K> built = Built(f);
    // The causes differ: Etc goes with variant 202, Hardware gives way to Hardware2 at 4.120
    // Patch6, and Terminal needs a link other than LAN.
    for (K absent : {K::Guard, K::Ruler, K::Zone, K::Etc, K::Hardware, K::Terminal})
        EXPECT_EQ(std::count(built.begin(), built.end(), absent), 0);
    f = Full("4.010");
    const std::vector<K> old = Built(f);
    EXPECT_EQ(std::count(old.begin(), old.end(), K::Audio), 0);
    EXPECT_EQ(std::count(old.begin(), old.end(), K::Hardware), 1);
    EXPECT_EQ(std::count(old.begin(), old.end(), K::Hardware2), 0);
}

TEST(SetupPageTable, TitleIdsComeFromTheTable) {
    SetupSheetFacts f = Full();
    f.oem = 202;
    f.lan = false;
    const std::vector<SetupTab> tabs = SetupTabs(SetupPages(), f);
    EXPECT_EQ(tabs.front().titleId, 64596u);
    // Index 9 is the first title after System Setup in the variant 202 list, "Tesselguard".
    // Dial-up adds Terminal at the end, so the earlier positions do not shift.
    EXPECT_EQ(tabs[9].titleId, 65291u);
    EXPECT_EQ(tabs.back().titleId, 0u); // Terminal: the literal
    EXPECT_STREQ(tabs.back().englishTitle, "Terminal");
}

TEST(SetupPageTable, CopyrightAndCurrentScreenAreBuiltButNeverTabs) {
    const struct {
        const char* name;
        bool lite;
        int oem;
        int psa;
        bool copyright;
    } cases[] = {
        {"full edition", false, 0, -1, true},
        {"lite edition", true, 0, -1, false},
        {"variant 202, no rights", false, 202, 0, true},
    };
    for (const auto& c : cases) {
        SetupSheetFacts f = Full();
        f.lite = c.lite;
        f.oem = c.oem;
        // The one value fills both rights words: -1 grants everything and 0 nothing. The last row
        // thus shows that these two pages are built without any right.
        f.psa = c.psa;
        f.psa1 = c.psa;
        const std::vector<K> built = Built(f);
        EXPECT_EQ(std::count(built.begin(), built.end(), K::CurrentScreen), 1) << c.name;
        EXPECT_EQ(std::count(built.begin(), built.end(), K::Copyright), c.copyright ? 1 : 0) << c.name;
        for (const SetupTab& tab : SetupTabs(SetupPages(), f))
            EXPECT_TRUE(tab.kind != K::CurrentScreen && tab.kind != K::Copyright) << c.name;
    }
}

} // namespace
