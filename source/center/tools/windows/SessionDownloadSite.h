// The fetch window's site as a session: the session its opener hands it is held for the fetch
// when it begins, and the fetch is counted on that session, so the session is not deleted under
// the window's worker and its close ends the window.
#pragma once

#include "source/center/common/windows/DownloadProgressDlg.h"
#include "source/center/session/SessionUse.h"

#include <functional>
#include <memory>
#include <string>

class CSessionDownloadSite : public CDownloadSite {
public:
    // session: null when the opener's site has closed; the fetch then finds no site.
    explicit CSessionDownloadSite(CServiceManager* session) : m_pSession(session) {}
    void Begin(std::function<void()> closed) override;
    // The site keeps a database under folders made of its name's first 4 and 7 characters: only a
    // plain file name may make them, or the request could reach outside its folder.
    bool FetchDatabase(const std::string& name, int parameter) override;
    bool FetchPackage(const std::string& name) override;
    void Done() override;
    bool IsConnected() const override;

private:
    CServiceManager* m_pSession;
    // Declared in this order so that the request ends before the use that it counts on.
    std::unique_ptr<CSessionUse> m_pUse;
    std::unique_ptr<CSessionRequest> m_pFetch;
};
