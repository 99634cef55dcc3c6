// The site context stack: one context per site the operator has opened (a session and a setup
// store), at most 16, one of them current. Nearly every part of the client reaches the connected
// site through the current pointers.
//
// One object, CSiteContexts, owns every piece of this state and is the only thing that changes it,
// through the operations below. The names the rest of the client reads (g_pCurSession, g_nCurSite,
// g_apSiteSession, ...) are read-only views of it, bound when the program is compiled, so a write
// from anywhere else does not compile. The object keeps two rules: the current index and both
// current pointers always change together, and every open slot's session carries that slot as its
// index. Open and close run under one lock; readers of the current pointers read them without it.
#pragma once

#include "source/center/common/SiteHandle.h"

#include <atomic>
#include <cstdint>

namespace plat {
class CriticalSection;
}
namespace session_test {
class ScopedSiteContexts;
}

class CServiceManager;
class CSiteSetupStore;
class CSessionMainWindow;

// Told of each change of the current slot (the new slot, -1 for none) on the thread that made it.
class ICurrentSlotWatcher {
public:
    virtual void OnCurrentSlot(int slot) = 0;

protected:
    ~ICurrentSlotWatcher() = default;
};

inline constexpr int kMaxSiteContexts = 16;
inline constexpr int kSiteEtcSize = 100; // one site's Etc.dat record

class CSiteContexts {
public:
    constexpr CSiteContexts() = default;
    CSiteContexts(const CSiteContexts&) = delete;
    CSiteContexts& operator=(const CSiteContexts&) = delete;

    // Opens a context on top of the stack and makes it current; the first one also records the
    // main window and its LAN mode. A full stack refuses (false).
    bool Open(CSessionMainWindow* mainWindow);
    // Closes the current context. The caller has closed its session first (CServiceManager::
    // CloseConnect), so none of its threads runs. Later slots move down one place with their
    // sessions' indexes; the main window hears of each move and of the slot left free.
    void Close();
    // Makes an open slot (0 to the top) current: the index and both pointers. False, and nothing
    // changed, for any other slot.
    bool MakeCurrent(int slot);
    // Makes current the open slot that holds store (where a context started from, found again
    // even when slots below it closed meanwhile); false when no open slot holds it.
    bool MakeCurrentHolding(const CSiteSetupStore* store);
    // What the post-connect step learnt of a slot's user files (see ExpiryStates). Ignored for a
    // slot outside the stack's range.
    void SetExpiryState(int slot, int32_t state);
    // Marks an open slot as connected by an emergency alarm: its site is watched with every right
    // and its user's validity is not checked. The mark belongs to the slot's site: it moves down
    // with the slot when an earlier one closes and goes when the slot closes, so a site opened later
    // never finds one. Ignored for a slot that is not open.
    void MarkAlarmSlot(int slot);
    // Whether the slot holds a site an emergency alarm connected; false for any slot not open.
    bool IsAlarmSlot(int slot) const;
    void SetLanMode(bool lan);
    void SetSiteModel(int32_t model);
    // The one watcher told of every change of the current slot (the viewers keep the current site
    // this way rather than read it when they paint); Unwatch forgets it if it is still the one.
    void WatchCurrentSlot(ICurrentSlotWatcher* watcher) { m_watcher = watcher; }
    void UnwatchCurrentSlot(ICurrentSlotWatcher* watcher) {
        m_watcher.compare_exchange_strong(watcher, nullptr);
    }
    // At main-window teardown: deletes the current store and forgets the main window.
    void FreeAtTeardown();
    // The Etc record of the slot that holds store (of the top slot when no slot holds it); null
    // when the stack is empty.
    uint8_t* EtcRecord(const CSiteSetupStore* store);
    // The lock that open and close hold. A thread other than the user-interface thread (which alone
    // opens and closes) that reads the slot tables holds it across the read and its use, so that
    // no context is deleted or moved under it.
    static plat::CriticalSection& Lock();

    // The state, read-only; the global names below are bound to these.
    constexpr const int& CurrentSlot() const { return m_s.nCurSite; }
    constexpr const int& TopSlot() const { return m_s.nSiteTop; }
    constexpr CServiceManager* const (&Sessions() const)[kMaxSiteContexts] { return m_s.apSession; }
    constexpr CSiteSetupStore* const (&Stores() const)[kMaxSiteContexts] { return m_s.apStore; }
    // Per slot: 2 for a free or newly opened slot; the post-connect step sets 1 when it fetched the
    // site's user files, 0 when not.
    constexpr const int32_t (&ExpiryStates() const)[kMaxSiteContexts] { return m_s.anExpiryState; }
    constexpr const uint8_t (&EtcRecords() const)[kMaxSiteContexts][kSiteEtcSize] { return m_s.aEtc; }
    constexpr CServiceManager* const& CurrentSession() const { return m_s.pCurSession; }
    constexpr CSiteSetupStore* const& CurrentStore() const { return m_s.pCurStore; }
    // The current slot, session and store together.
    constexpr SiteHandle Current() const { return {m_s.nCurSite, m_s.pCurSession, m_s.pCurStore}; }
    constexpr CSessionMainWindow* const& MainWindow() const { return m_s.pMainWindow; }
    constexpr const uint8_t& LanMode() const { return m_s.bLanMode; }
    constexpr const int32_t& SiteModel() const { return m_s.nSiteModel; }

private:
    friend class session_test::ScopedSiteContexts;

    static constexpr int32_t kUserFilesUnknown = 2;
    static constexpr int32_t kInitialSiteModel = 2000; // CSiteSetupStore::kInitialSiteModel

    struct State {
        int nCurSite = -1; // slot of the current context, -1 when none
        int nSiteTop = -1; // slot of the last context, -1 when none
        CServiceManager* apSession[kMaxSiteContexts] = {};
        CSiteSetupStore* apStore[kMaxSiteContexts] = {};
        int32_t anExpiryState[kMaxSiteContexts] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        uint8_t aEtc[kMaxSiteContexts][kSiteEtcSize] = {};
        uint8_t abAlarmSlot[kMaxSiteContexts] = {}; // 1: the slot's site was connected by an alarm
        CServiceManager* pCurSession = nullptr;     // apSession[nCurSite]
        CSiteSetupStore* pCurStore = nullptr;       // apStore[nCurSite]
        CSessionMainWindow* pMainWindow = nullptr;  // recorded by the first open
        uint8_t bLanMode = 0;                       // the main window's LAN mode at the first open
        int32_t nSiteModel = kInitialSiteModel;     // site model of the last login answer naming one
    };

    void ClearSlot(int slot);
    void SetCurrent(int slot);

    State m_s;
    std::atomic<ICurrentSlotWatcher*> m_watcher{nullptr};
};

extern constinit CSiteContexts g_SiteContexts;

// The names the client reads the state by.
inline constexpr const int& g_nCurSite = g_SiteContexts.CurrentSlot();
inline constexpr const int& g_nSiteTop = g_SiteContexts.TopSlot();
inline constexpr CServiceManager* const (&g_apSiteSession)[kMaxSiteContexts] = g_SiteContexts.Sessions();
inline constexpr CSiteSetupStore* const (&g_apSiteStore)[kMaxSiteContexts] = g_SiteContexts.Stores();
inline constexpr const int32_t (&g_anSiteExpiryState)[kMaxSiteContexts] = g_SiteContexts.ExpiryStates();
inline constexpr const uint8_t (&g_aSiteEtc)[kMaxSiteContexts][kSiteEtcSize] = g_SiteContexts.EtcRecords();
inline constexpr CServiceManager* const& g_pCurSession = g_SiteContexts.CurrentSession();
inline constexpr CSiteSetupStore* const& g_pCurSiteStore = g_SiteContexts.CurrentStore();
inline constexpr CSessionMainWindow* const& g_pMainDlg = g_SiteContexts.MainWindow();
inline constexpr const uint8_t& g_bLanMode = g_SiteContexts.LanMode();
inline constexpr const int32_t& g_nSiteModel = g_SiteContexts.SiteModel();

// The current site as one handle (see SiteHandle).
inline SiteHandle CurrentSiteHandle() {
    return g_SiteContexts.Current();
}

// The operations by the names the client calls them.
inline bool OpenSiteContext(CSessionMainWindow* mainWindow) {
    return g_SiteContexts.Open(mainWindow);
}
inline void CloseSiteContext() {
    g_SiteContexts.Close();
}
inline void FreeSiteGlobals() {
    g_SiteContexts.FreeAtTeardown();
}
inline plat::CriticalSection& SiteContextLock() {
    return CSiteContexts::Lock();
}
inline uint8_t* GetSiteEtcRecord(const CSiteSetupStore* store) {
    return g_SiteContexts.EtcRecord(store);
}
