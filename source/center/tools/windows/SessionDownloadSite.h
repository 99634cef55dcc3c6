// The fetch window's site as the current session: the session current when the fetch begins is
// held for it, and the fetch is counted on that session, so the session is not deleted under the
// window's worker and its close ends the window.
#pragma once

#include "source/center/common/windows/DownloadProgressDlg.h"
#include "source/center/session/SessionUse.h"

#include <functional>
#include <memory>
#include <string>

class CSessionDownloadSite : public CDownloadSite {
public:
    void Begin(std::function<void()> closed) override;
    // The site keeps a database under folders made of its name's first 4 and 7 characters: only a
    // plain file name may make them, or the request could reach outside its folder.
    bool FetchDatabase(const std::string& name, int parameter) override;
    bool FetchPackage(const std::string& name) override;
    void Done() override;
    bool IsConnected() const override;

private:
    // Declared in this order so that the request ends before the use that it counts on.
    std::unique_ptr<CSessionUse> m_pUse;
    std::unique_ptr<CSessionRequest> m_pFetch;
};
