// The main window's Setup button: the remote setup sheet of a connected site, else the local
// options sheet (DizudeDlgSetup.cpp).
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeDlg.h"

void CDizudeDlg::OnSetupButton() {
    OnSetup();
}

void CDizudeDlg::StopMultiSiteForSetup() {
    // In LAN mode the sites' live links stop before the options can change how they are reached.
    if (IsLanMode() && m_LiveView.MultiSite().IsActive())
        m_LiveView.StopMosaicVideo();
}
