// The main window's text-data site ids (which site each text-data manager id names), its
// connection limit, and the text-data manager's windows it closes when the client ends.
#include "platform/base/FileLookup.h"
#include "platform/ui/LocalMessageLink.h"
#include "source/center/common/RegUtil.h"
#include "source/center/connect/SiteListFile.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeDlg.h"

void CDizudeDlg::LoadQtxSiteIds() {
    // A record stays while the site list has a site of its ID with an address.
    m_QtxSiteIds.Load([this](std::string_view siteId) {
        for (const CSiteItem& item : m_SiteList)
            if (item.SiteInfo.szAddress[0] != '\0' &&
                plat::EqualsNoCase(CSiteListFile::Text(item.SiteInfo.szSiteID), siteId))
                return true;
        return false;
    });
}

void CDizudeDlg::SaveQtxSiteId(const std::string& qtxId) {
    if (!IsSessionConnected() || !g_pCurSession)
        return;
    if (m_QtxSiteIds.Save(g_pCurSession->GetSiteId(), qtxId))
        LoadQtxSiteIds();
}

std::string CDizudeDlg::GetQtxManagerTitle(int kind) {
    return CQtxSiteIds::GetQtxManagerTitle(kind, IsQtxEnterprise());
}

bool CDizudeDlg::CloseQtxManager(int kind) {
    // The manager is another program: its window is found by its title and asked to close; the
    // ask is posted, so a manager that hangs never holds the client.
    return ui::PostProgramSysCommand(GetQtxManagerTitle(kind), SC_CLOSE);
}
