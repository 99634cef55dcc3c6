/*
 * Serves a download's fetches over one session: Begin counts a request on it, the fetches go
 * through that request, and before Begin they and IsConnected answer false.
 */
#include "source/center/tools/windows/SessionDownloadSite.h"

#include "source/center/session/FileTransferPaths.h"
#include "source/center/session/ServiceManager.h"

void CSessionDownloadSite::Begin(std::function<void()> closed) {
    // The old request ends before the use it refers to is replaced.
    m_pFetch.reset();
    m_pUse = std::make_unique<CSessionUse>(m_pSession, std::move(closed));
    m_pFetch = std::make_unique<CSessionRequest>(*m_pUse);
}

bool CSessionDownloadSite::FetchDatabase(const std::string& name, int parameter) {
    CServiceManager* session = m_pFetch ? m_pFetch->Get() : nullptr;
    if (!session || !IsPlainFileName(name))
        return false;
    // The name 20240115.db becomes 2024\2024011\20240115.db; a shorter name simply gives shorter
    // folders, since substr stops at its end.
    const std::string path = name.substr(0, 4) + "\\" + name.substr(0, 7) + "\\" + name;
    return session->FetchQtxDatabases(path, " ", parameter);
}

bool CSessionDownloadSite::FetchPackage(const std::string& name) {
    CServiceManager* session = m_pFetch ? m_pFetch->Get() : nullptr;
    return session && session->FetchQtxPackage(name, "");
}

void CSessionDownloadSite::Done() {
    if (m_pFetch)
        m_pFetch->Done();
}

bool CSessionDownloadSite::IsConnected() const {
    CServiceManager* session = m_pUse ? m_pUse->Session() : nullptr;
    return session && session->IsConnected();
}
