// The main window's share of the site tree dialog: bringing a minimised window back when an alarm
// arrives, and the link through which the dialog registers itself and has the window reload its
// site list view and its text-data site ids after a change.
#include "source/center/common/StationFlags.h"
#include "source/center/connect/windows/SiteTreeDlg.h"
#include "source/center/shell/windows/DizudeDlg.h"

void CDizudeDlg::RestoreMainWindow() {
    // The show state back to normal (a minimised or maximised window is restored), as setting the
    // window's placement to SW_SHOWNORMAL does.
    ShowWindow(SW_RESTORE);
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
}

CDizudeSiteTreeLink::CDizudeSiteTreeLink(CDizudeDlg& dlg, CWnd& siteListView)
    : m_dlg(dlg), m_siteListView(siteListView) {
    g_pSiteTreeOwner = this;
}

CDizudeSiteTreeLink::~CDizudeSiteTreeLink() {
    if (g_pSiteTreeOwner == this)
        g_pSiteTreeOwner = nullptr;
}

void CDizudeSiteTreeLink::SetSiteTreeDlg(CSiteTreeDlg* dlg) {
    m_dlg.SetSiteTreeDlg(dlg);
}

CSiteTreeDlg* CDizudeSiteTreeLink::GetSiteTreeDlg() {
    return m_dlg.GetSiteTreeDlg();
}

int CDizudeSiteTreeLink::LoadSiteList() {
    return m_dlg.SiteList().Load();
}

void CDizudeSiteTreeLink::RedrawSiteListView() {
    if (m_siteListView.GetSafeHwnd())
        m_siteListView.RedrawWindow();
}

void CDizudeSiteTreeLink::LoadQtxSiteIds() {
    m_dlg.SiteList().LoadQtxSiteIds();
}

std::string CDizudeSiteTreeLink::ResolveHostToIp(std::string_view address) {
    return ::ResolveHostToIp(address);
}
