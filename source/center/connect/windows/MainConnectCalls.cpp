// The connections' calls into the connection procedures, the auto-link list and the address book.
#include "source/center/connect/windows/MainConnectCalls.h"

#include "source/center/connect/AutoLinkList.h"
#include "source/center/connect/ConnectProcedure.h"

// Passes the connections' calls on to the procedures, the site list and the auto-link list given
// at construction. All three are held by reference, so they must outlive this object.
bool CMainConnectCalls::LoadAutoLink(const std::string& siteId) {
    return m_autoLink.Load(siteId);
}

size_t CMainConnectCalls::ListedSiteCount() {
    return m_sites.size();
}

// An index past the end gives null. The pointer leads into the list itself, so a caller that pumps
// messages copies the record first, as ConnectListedSite does.
const CSiteItem* CMainConnectCalls::ListedSite(size_t index) {
    return index < m_sites.size() ? &m_sites[index] : nullptr;
}

bool CMainConnectCalls::RunDialInteractive() {
    return m_procedure.DialInteractive();
}

bool CMainConnectCalls::RunConnectLanInteractive(bool usePreset) {
    return m_procedure.ConnectLanInteractive(usePreset);
}

bool CMainConnectCalls::RunConnectFromCommandLine() {
    return m_procedure.ConnectFromCommandLine();
}

bool CMainConnectCalls::RunConnectLanSite(const CSiteInfo& site) {
    return m_procedure.ConnectLanSite(site);
}

bool CMainConnectCalls::RunDialSite(const CSiteInfo& site) {
    return m_procedure.DialSite(site);
}

// Zero means success, unlike the bool calls: ConnectOrSwitchTo drops the fresh slot on anything
// else.
int CMainConnectCalls::RunConnectToSite(const CSiteInfo& site) {
    return m_procedure.ConnectToSite(site);
}

void CMainConnectCalls::RunHangUp() {
    m_procedure.HangUp();
}
