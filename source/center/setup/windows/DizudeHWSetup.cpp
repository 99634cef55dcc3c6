/*
 * Makes a hardware page out of CHardwareSetupPage by handing it a template, built once on first
 * use, and a send stamp that belongs to the class, not to one page.
 */
#include "source/center/setup/windows/DizudeHWSetup.h"

#include <vector>

uint32_t CDizudeHWSetup::s_dwSendStamp = 0;

namespace {

const ui::DlgTemplate& Template() {
    static const std::vector<ui::DlgItem> items = CHardwareSetupPage::BuildItems(false);
    static const ui::DlgTemplate tpl{
        CDizudeHWSetup::IDD,   0,       0, kSetupPageCx, kSetupPageCy, "Hardware Setup",
        WS_CHILD | DS_CONTROL, nullptr, 0, items};
    return tpl;
}

} // namespace

CDizudeHWSetup::CDizudeHWSetup(const SiteHandle& site)
    : CHardwareSetupPage(Template(), false, s_dwSendStamp, site) {}

CDizudeHWSetup::~CDizudeHWSetup() = default;
