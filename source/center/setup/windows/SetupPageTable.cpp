/*
 * Holds the rows from which the setup sheet's pages are described and built. A row joins a page's
 * kind and class name, its title as a string id with an English text, a second title for some
 * pages, the conditions set for it and the function that makes it. SetupPages hands the rows out
 * read-only; a row's function is then called with the site's handle and returns a new page. The
 * place of a row equals the value of its kind, which the compiler checks, so a kind can serve as
 * an index into the rows.
 */
#include "source/center/setup/windows/SetupPageTable.h"

#include "source/center/setup/SetupVersion.h"
#include "source/center/setup/windows/AstraPreset.h"
#include "source/center/setup/windows/DizudeAudioSetup.h"
#include "source/center/setup/windows/DizudeCopyright.h"
#include "source/center/setup/windows/DizudeCurrentScreen.h"
#include "source/center/setup/windows/DizudeDivideSetup.h"
#include "source/center/setup/windows/DizudeEtcSetup.h"
#include "source/center/setup/windows/DizudeHWSetup.h"
#include "source/center/setup/windows/DizudeHWSetup2.h"
#include "source/center/setup/windows/DizudeModemSetup.h"
#include "source/center/setup/windows/DizudeMotionSetup.h"
#include "source/center/setup/windows/DizudePasswordSetup.h"
#include "source/center/setup/windows/DizudeSchedule.h"
#include "source/center/setup/windows/DizudeSiteInfo.h"
#include "source/center/setup/windows/DizudeSystem.h"
#include "source/center/setup/windows/DizudeTerminal.h"
#include "source/center/setup/windows/DizudeTextOverlay.h"
#include "source/center/setup/windows/HeightSetup.h"
#include "source/center/setup/windows/MotionDetect.h"
#include "source/center/setup/windows/SetupPasswordNew.h"
#include "source/center/setup/windows/UsersPageContext.h"

#include <type_traits>

namespace {

using K = SetupPageKind;

// Lets one function type serve all rows. The choice is made at compile time, so a page class needs
// just one of the two constructors. The page comes from new and belongs to the caller.
template <class Page> CPropertyPage* Make(const SiteHandle& site) {
    if constexpr (std::is_constructible_v<Page, const SiteHandle&>)
        return new Page(site);
    else
        return new Page; // a page that never reaches the site
}

// The users' page cannot go through Make, as its constructor also wants the context that is
// gathered here from the site.
CPropertyPage* MakeUsersPage(const SiteHandle& site) {
    return new CSetupPasswordNew(site, MakeUsersPageContext(site));
}

// Named by the Division row as its notModel. The conditions in a row are set by name, and one left
// out keeps the default of its type. The two Hardware rows share a title and the boundary
// kVersionHardware2, one as fromVersion and the other as belowVersion.
constexpr int32_t kModelWithoutDivision = 1004;

// Tab order: the rows stand in the order of their kinds.
constexpr SetupPageDesc kPages[] = {
    {K::Hardware2,
     "CDizudeHWSetup2",
     {64596, "Hardware Setup"},
     {},
     {.fromVersion = kVersionHardware2, .psa = kPsaHardware},
     Make<CDizudeHWSetup2>},
    {K::Hardware,
     "CDizudeHWSetup",
     {64596, "Hardware Setup"},
     {},
     {.belowVersion = kVersionHardware2, .psa = kPsaHardware},
     Make<CDizudeHWSetup>},
    {K::Motion,
     "CDizudeMotionSetup",
     {64597, "Motion Setup"},
     {},
     {.psa = kPsaMotion, .camera = true},
     Make<CDizudeMotionSetup>},
    {K::Schedule,
     "CDizudeSchedule",
     {58011, "Schedule Setup"},
     {},
     {.psa = kPsaSchedule, .camera = true},
     Make<CDizudeSchedule>},
    {K::Division,
     "CDizudeDivideSetup",
     {60801, "Screen Division"},
     {},
     {.psa = kPsaDivision, .camera = true, .notModel = kModelWithoutDivision},
     Make<CDizudeDivideSetup>},
    {K::Modem,
     "CDizudeModemSetup",
     {60901, "Communication Setup"},
     {},
     {.psa = kPsaCommunication},
     Make<CDizudeModemSetup>},
    {K::SiteInfo,
     "CDizudeSiteInfo",
     {64600, "Server Information"},
     {},
     {.psa = kPsaServerInfo},
     Make<CDizudeSiteInfo>},
    {K::Password, "CSetupPasswordNew", {64599, "Password Setup"}, {}, {.psa = kPsaPassword}, MakeUsersPage},
    {K::Audio,
     "CDizudeAudioSetup",
     {60201, "Audio Setup"},
     {},
     {.fromVersion = kVersionAudio, .psa = kPsaAudio, .camera = true},
     Make<CDizudeAudioSetup>},
    {K::System, "CDizudeSystem", {64601, "System Setup"}, {}, {.psa = kPsaSystem}, Make<CDizudeSystem>},
    {K::Guard,
     "CMotionDetect",
     {65184, "Astra-Guard"},
     {65291, "Tesselguard"},
     {.fullEdition = true, .psa = kPsaGuard, .camera = true},
     Make<CMotionDetect>},
    {K::TextOverlay,
     "CDizudeTextOverlay",
     {65185, "Text Overlay"},
     {65292, "POS"},
     {.psa1 = kPsa1TextOverlay, .camera = true, .textOverlay = true},
     Make<CDizudeTextOverlay>},
    {K::Ruler,
     "CHeightSetup",
     {65187, "Virtual Ruler"},
     {65293, "Video Measure"},
     {.fullEdition = true, .psa1 = kPsa1Ruler, .camera = true},
     Make<CHeightSetup>},
    {K::Zone,
     "CAstraPreset",
     {65186, "Astra-Zone"},
     {},
     {.fullEdition = true, .notOem202 = true, .psa = kPsaZone, .camera = true},
     Make<CAstraPreset>},
    {K::Etc, "CDizudeEtcSetup", {64598, "Other"}, {}, {.notOem202 = true}, Make<CDizudeEtcSetup>},
    {K::Terminal, "CDizudeTerminal", {0, "Terminal"}, {}, {.dialUp = true}, Make<CDizudeTerminal>},
    {K::Copyright,
     "CDizudeCopyright",
     {0, "Copyright"},
     {},
     {.fullEdition = true, .tab = false},
     Make<CDizudeCopyright>},
    {K::CurrentScreen,
     "CDizudeCurrentScreen",
     {0, "Current Screen"},
     {},
     {.tab = false},
     Make<CDizudeCurrentScreen>},
    {K::DvrPassword,
     "CDizudePasswordSetup",
     {64599, "Password Setup"},
     {},
     {.tab = false},
     Make<CDizudePasswordSetup>},
};

// Compares the index of a row with the value of its kind. A row that is swapped, doubled or left
// out in the middle shifts the ones after it and stops the build at the assertion below.
constexpr bool RowsFollowTheirKinds() {
    for (size_t i = 0; i < std::size(kPages); ++i)
        if (kPages[i].kind != static_cast<SetupPageKind>(i))
            return false;
    return true;
}
static_assert(RowsFollowTheirKinds(), "the rows stand out of the order of their kinds");

} // namespace

// The span points into the constant array, so it stays valid for the life of the program.
std::span<const SetupPageDesc> SetupPages() {
    return kPages;
}
