// The site context stack: one context per site the operator has opened (a session and a setup
// store), at most 16, one of them current. Nearly every part of the client reaches the connected
// site through the current pointers. Open and close run under one lock; readers of the current
// pointers read them without it, and the code that switches between open sites sets the current
// index and both current pointers together.
#pragma once

#include <cstdint>

namespace plat {
class CriticalSection;
}

class CServiceManager;
class CSiteSetupStore;
class CSessionMainWindow;

inline constexpr int kMaxSiteContexts = 16;
inline constexpr int kSiteEtcSize = 100; // one site's Etc.dat record

extern int g_nCurSite; // slot of the current context, -1 when none
extern int g_nSiteTop; // slot of the last context, -1 when none
extern CServiceManager* g_apSiteSession[kMaxSiteContexts];
extern CSiteSetupStore* g_apSiteStore[kMaxSiteContexts];
// Per slot: 2 for a free or newly opened slot; the post-connect step sets 1 when it fetched the
// site's user files, 0 when not.
extern int32_t g_anSiteExpiryState[kMaxSiteContexts];
extern uint8_t g_aSiteEtc[kMaxSiteContexts][kSiteEtcSize];
extern CServiceManager* g_pCurSession;   // g_apSiteSession[g_nCurSite]
extern CSiteSetupStore* g_pCurSiteStore; // g_apSiteStore[g_nCurSite]
extern CSessionMainWindow* g_pMainDlg;   // recorded by the first open
extern uint8_t g_bLanMode;               // the main window's LAN mode at the first open
extern int32_t g_nSiteModel;             // site model of the last login answer that named one

// Opens a context on top of the stack and makes it current. Callers open one only while
// g_nSiteTop is below 15, so that at most 16 exist; a full stack refuses (false).
bool OpenSiteContext(CSessionMainWindow* mainWindow);
// Closes the current context. The caller has closed its session first (CServiceManager::
// CloseConnect), so none of its threads runs. Later slots move down one place.
void CloseSiteContext();
// At main-window teardown: deletes the current store and forgets the main window.
void FreeSiteGlobals();
// The lock that open and close hold. A thread other than the user-interface thread (which alone
// opens and closes) that reads the slot tables holds it across the read and its use, so that no
// context is deleted or moved under it.
plat::CriticalSection& SiteContextLock();

// The Etc record of the slot that holds store (of the top slot when no slot holds it); null when
// the stack is empty.
uint8_t* GetSiteEtcRecord(const CSiteSetupStore* store);
