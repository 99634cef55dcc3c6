// The connections' calls into the connection procedures, the auto-link list and the address book.
#include "source/center/connect/windows/MainConnectCalls.h"

#include "source/center/connect/AutoLinkList.h"
#include "source/center/connect/windows/MainConnect.h"

bool CMainConnectCalls::LoadAutoLink(const std::string& siteId) {
    return m_autoLink.Load(siteId);
}

size_t CMainConnectCalls::ListedSiteCount() {
    return m_sites.size();
}

const CSiteItem* CMainConnectCalls::ListedSite(size_t index) {
    return index < m_sites.size() ? &m_sites[index] : nullptr;
}

bool CMainConnectCalls::RunDialInteractive() {
    return m_connect.Procedure().DialInteractive();
}

bool CMainConnectCalls::RunConnectLanInteractive(bool usePreset) {
    if (usePreset)
        m_connect.Procedure().m_PresetSite = m_connect.ConnectRecord();
    return m_connect.Procedure().ConnectLanInteractive(usePreset);
}

bool CMainConnectCalls::RunConnectFromCommandLine() {
    return m_connect.Procedure().ConnectFromCommandLine();
}

bool CMainConnectCalls::RunConnectLanSite(const CSiteInfo& site) {
    return m_connect.Procedure().ConnectLanSite(site);
}

bool CMainConnectCalls::RunDialSite(const CSiteInfo& site) {
    return m_connect.Procedure().DialSite(site);
}

int CMainConnectCalls::RunConnectToSite(const CSiteInfo& site) {
    return m_connect.Procedure().ConnectToSite(site);
}

void CMainConnectCalls::RunHangUp() {
    m_connect.Procedure().HangUp();
}
