// The connections' calls into the connection procedures, the auto-link list and the address book.
#include "source/center/shell/windows/MainConnectCalls.h"

#include "source/center/shell/windows/MainAutoLink.h"
#include "source/center/shell/windows/MainConnect.h"
#include "source/center/shell/windows/MainSiteList.h"

// Hands calls on to the auto-link list, the site list and the connection procedures and returns
// their results unchanged; all that is added is the range check on a listed site's index and the
// copying of the preset site.
bool CMainConnectCalls::LoadAutoLink(const std::string& siteId) {
    return m_autoLink.List().Load(siteId);
}

size_t CMainConnectCalls::ListedSiteCount() {
    return m_siteList.Sites().size();
}

// An index at or past the end gives null: with three sites, 2 is the last that yields one.
const CSiteItem* CMainConnectCalls::ListedSite(size_t index) {
    return index < m_siteList.Sites().size() ? &m_siteList.Sites()[index] : nullptr;
}

bool CMainConnectCalls::RunDialInteractive() {
    return m_connect.Procedure().DialInteractive();
}

bool CMainConnectCalls::RunConnectLanInteractive(bool usePreset) {
    // The record has to be in place before the procedure starts, since the call itself passes only
    // the flag. Without the flag m_PresetSite keeps what it held.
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
