#include "source/center/session/SiteContext.h"

#include "platform/base/CriticalSection.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <mutex>
#include <new>

int g_nCurSite = -1;
int g_nSiteTop = -1;
CServiceManager* g_apSiteSession[kMaxSiteContexts] = {};
CSiteSetupStore* g_apSiteStore[kMaxSiteContexts] = {};
int32_t g_anSiteExpiryState[kMaxSiteContexts] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
uint8_t g_aSiteEtc[kMaxSiteContexts][kSiteEtcSize] = {};
CServiceManager* g_pCurSession = nullptr;
CSiteSetupStore* g_pCurSiteStore = nullptr;
CSessionMainWindow* g_pMainDlg = nullptr;
uint8_t g_bLanMode = 0;
int32_t g_nSiteModel = CSiteSetupStore::kInitialSiteModel;

namespace {

constexpr int32_t kUserFilesUnknown = 2;

plat::CriticalSection& ContextLock() {
    static plat::CriticalSection lock;
    return lock;
}

CSiteSetupStore* NewStore() {
    auto* store = new (std::nothrow) CSiteSetupStore;
    if (store)
        store->m_pSiteInfo.reset(new (std::nothrow) CSiteInfo{});
    return store;
}

void ClearSlot(int slot) {
    g_apSiteSession[slot] = nullptr;
    g_apSiteStore[slot] = nullptr;
    g_anSiteExpiryState[slot] = kUserFilesUnknown;
    std::memset(g_aSiteEtc[slot], 0, kSiteEtcSize);
}

void MakeCurrent(int slot) {
    g_nCurSite = slot;
    g_pCurSession = slot >= 0 ? g_apSiteSession[slot] : nullptr;
    g_pCurSiteStore = slot >= 0 ? g_apSiteStore[slot] : nullptr;
}

} // namespace

bool OpenSiteContext(CSessionMainWindow* mainWindow) {
    std::lock_guard lock(ContextLock());
    if (g_nCurSite < 0) {
        g_pMainDlg = mainWindow;
        g_bLanMode = mainWindow && mainWindow->IsLanMode() ? 1 : 0;
        for (int i = 0; i < kMaxSiteContexts; ++i)
            ClearSlot(i);
        g_apSiteSession[0] = new (std::nothrow) CServiceManager;
        if (g_apSiteSession[0])
            g_apSiteSession[0]->SetSessionIndex(0);
        g_apSiteStore[0] = NewStore();
        g_nSiteTop = 0;
        MakeCurrent(0);
        return true;
    }
    if (g_nSiteTop + 1 >= kMaxSiteContexts)
        return false;
    const int slot = g_nSiteTop + 1;
    ClearSlot(slot);
    g_apSiteSession[slot] = new (std::nothrow) CServiceManager;
    if (g_apSiteSession[slot])
        g_apSiteSession[slot]->SetSessionIndex(slot);
    g_apSiteStore[slot] = NewStore();
    g_nSiteTop = slot;
    MakeCurrent(slot);
    return true;
}

void CloseSiteContext() {
    if (g_pMainDlg && g_nCurSite >= 0)
        g_pMainDlg->SiteSessionClosing(g_nCurSite);
    std::lock_guard lock(ContextLock());
    const int slot = g_nCurSite;
    if (slot < 0 || g_nSiteTop < 0)
        return;
    delete g_apSiteSession[slot];
    delete g_apSiteStore[slot];
    ClearSlot(slot);
    if (g_nSiteTop == 0) {
        g_nSiteTop = -1;
        MakeCurrent(-1);
        if (g_pMainDlg)
            g_pMainDlg->ClearSiteSlot(0);
        return;
    }
    if (slot == g_nSiteTop) {
        g_nCurSite = slot - 1;
    } else {
        // Every later context moves down one place with what belongs to it.
        for (int i = slot; i < g_nSiteTop; ++i) {
            g_anSiteExpiryState[i] = g_anSiteExpiryState[i + 1];
            g_apSiteSession[i] = g_apSiteSession[i + 1];
            if (g_apSiteSession[i])
                g_apSiteSession[i]->SetSessionIndex(i);
            g_apSiteStore[i] = g_apSiteStore[i + 1];
            std::memcpy(g_aSiteEtc[i], g_aSiteEtc[i + 1], kSiteEtcSize);
            if (g_pMainDlg)
                g_pMainDlg->MoveSiteSlot(i + 1, i);
        }
        ClearSlot(g_nSiteTop);
        if (g_pMainDlg)
            g_pMainDlg->ClearSiteSlot(g_nSiteTop);
    }
    --g_nSiteTop;
    MakeCurrent(g_nCurSite);
}

void FreeSiteGlobals() {
    std::lock_guard lock(ContextLock());
    if (g_nCurSite >= 0 && g_apSiteStore[g_nCurSite] == g_pCurSiteStore)
        g_apSiteStore[g_nCurSite] = nullptr;
    delete g_pCurSiteStore;
    g_pCurSiteStore = nullptr;
    g_pMainDlg = nullptr;
}

uint8_t* GetSiteEtcRecord(const CSiteSetupStore* store) {
    for (int i = 0; i <= g_nSiteTop && i < kMaxSiteContexts; ++i)
        if (g_apSiteStore[i] == store)
            return g_aSiteEtc[i];
    return g_nSiteTop >= 0 ? g_aSiteEtc[g_nSiteTop] : nullptr;
}

plat::CriticalSection& SiteContextLock() {
    return ContextLock();
}
