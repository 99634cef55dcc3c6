#include "source/center/liveview/SiteCameraTitles.h"

#include "source/center/liveview/LivePictureSink.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <mutex>

bool CSiteCameraTitles::GetCameraTitle(int site, int camera, std::string& title, BYTE& kind) const {
    // The store is read and used under the lock: the main window may close the site meanwhile.
    std::lock_guard contexts(SiteContextLock());
    const CSiteSetupStore* store = site < 0                  ? g_pCurSiteStore
                                   : site < kMaxSiteContexts ? g_apSiteStore[site]
                                                             : nullptr;
    if (!store)
        return false;
    return LiveCameraTitles::From(*store).Get(camera, title, kind);
}

bool CSiteCameraTitles::IsSessionConnected() const {
    // The current session is not deleted under the lock.
    std::lock_guard contexts(SiteContextLock());
    return g_pCurSession && g_pCurSession->IsConnected();
}

const CSiteCameraTitles& CSiteCameraTitles::Instance() {
    static const CSiteCameraTitles titles;
    return titles;
}
