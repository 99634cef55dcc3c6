// The main window's Setup button: the local options sheet, only while the current site is not
// connected.
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/DizudeDlg.h"

void CDizudeDlg::OnSetupButton() {
    if (g_pCurSession && g_pCurSession->IsConnected())
        return;
    // In LAN mode the sites' live links stop before the options can change how they are reached.
    if (IsLanMode() && m_pMultiSite && m_pMultiSite->IsActive()) {
        CMultiSiteControl* control = m_pMultiSite.get();
        RunLiveCall([control] { control->Stop(); });
    }
    m_Connect.RunSetupSheet();
}
