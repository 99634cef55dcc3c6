/*
 * Builds its dialog template once for all pages of the class and reads the record anew before
 * CHardwareSetupPage handles each activation.
 */
#include "source/center/setup/windows/DizudeHWSetup2.h"

#include <vector>

uint32_t CDizudeHWSetup2::s_dwSendStamp = 0;

namespace {

const ui::DlgTemplate& Template() {
    static const std::vector<ui::DlgItem> items = CHardwareSetupPage::BuildItems(true);
    static const ui::DlgTemplate tpl{
        CDizudeHWSetup2::IDD,  0,       0, kSetupPageCx, kSetupPageCy, "Hardware Setup",
        WS_CHILD | DS_CONTROL, nullptr, 0, items};
    return tpl;
}

} // namespace

CDizudeHWSetup2::CDizudeHWSetup2(const SiteHandle& site)
    : CHardwareSetupPage(Template(), true, s_dwSendStamp, site) {}

CDizudeHWSetup2::~CDizudeHWSetup2() = default;

BOOL CDizudeHWSetup2::OnSetActive() {
    // The refresh comes first, so the base class activates the page on the values just read.
    RefreshFromStore();
    return CHardwareSetupPage::OnSetActive();
}
