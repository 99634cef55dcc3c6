/*
 * Keeps the stack of open sites as parallel arrays indexed by slot, and owns the sessions and
 * stores in them. Open fills the slot above the top; Close deletes the current one and shifts the
 * later ones down to leave no gap. Both finish through SetCurrent, as does MakeCurrent, so that
 * the index, the two current pointers and the watcher stay in step.
 */
#include "source/center/session/SiteContext.h"

#include "platform/base/CriticalSection.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <mutex>
#include <new>

// SiteContext.h only forward-declares the store class and so repeats its initial model number;
// this keeps the two equal.
static_assert(CSiteContexts{}.SiteModel() == CSiteSetupStore::kInitialSiteModel);

// With constinit the object is initialised at compile time, so code that runs during static
// initialisation already finds an empty stack.
constinit CSiteContexts g_SiteContexts;

namespace {

CSiteSetupStore* NewStore() {
    auto* store = new (std::nothrow) CSiteSetupStore;
    if (store)
        store->m_pSiteInfo.reset(new (std::nothrow) CSiteInfo{});
    return store;
}

} // namespace

plat::CriticalSection& CSiteContexts::Lock() {
    static plat::CriticalSection lock;
    return lock;
}

// Only forgets the pointers and deletes nothing: Close also uses it on a slot whose session and
// store have just moved down and are still in use.
void CSiteContexts::ClearSlot(int slot) {
    m_s.apSession[slot] = nullptr;
    m_s.apStore[slot] = nullptr;
    m_s.anExpiryState[slot] = kUserFilesUnknown;
    m_s.abAlarmSlot[slot] = 0;
    std::memset(m_s.aEtc[slot], 0, kSiteEtcSize);
}

void CSiteContexts::SetCurrent(int slot) {
    m_s.nCurSite = slot;
    m_s.pCurSession = slot >= 0 ? m_s.apSession[slot] : nullptr;
    m_s.pCurStore = slot >= 0 ? m_s.apStore[slot] : nullptr;
    // Told last, so the watcher already finds the new index and pointers. The atomic is read once,
    // so the pointer tested is the one called.
    if (ICurrentSlotWatcher* watcher = m_watcher)
        watcher->OnCurrentSlot(slot);
}

bool CSiteContexts::Open(CSessionMainWindow* mainWindow) {
    std::lock_guard lock(Lock());
    // No current slot means an empty stack, so the main window and LAN mode are taken from this
    // call and later opens leave them alone.
    if (m_s.nCurSite < 0) {
        m_s.pMainWindow = mainWindow;
        m_s.bLanMode = mainWindow && mainWindow->IsLanMode() ? 1 : 0;
        for (int i = 0; i < kMaxSiteContexts; ++i)
            ClearSlot(i);
        m_s.nSiteTop = -1;
    } else if (m_s.nSiteTop + 1 >= kMaxSiteContexts) {
        return false;
    }
    const int slot = m_s.nSiteTop + 1;
    ClearSlot(slot);
    m_s.apSession[slot] = new (std::nothrow) CServiceManager;
    if (m_s.apSession[slot])
        m_s.apSession[slot]->SetSessionIndex(slot);
    m_s.apStore[slot] = NewStore();
    m_s.nSiteTop = slot;
    SetCurrent(slot);
    return true;
}

void CSiteContexts::Close() {
    CSessionMainWindow* main = m_s.pMainWindow;
    // Called before the lock is taken and while the session still exists; the slot is then read
    // afresh under the lock.
    if (main && m_s.nCurSite >= 0)
        main->SiteSessionClosing(m_s.nCurSite);
    std::lock_guard lock(Lock());
    const int slot = m_s.nCurSite;
    if (slot < 0 || m_s.nSiteTop < 0)
        return;
    delete m_s.apSession[slot];
    delete m_s.apStore[slot];
    ClearSlot(slot);
    if (m_s.nSiteTop == 0) {
        m_s.nSiteTop = -1;
        SetCurrent(-1);
        if (main)
            main->ClearSiteSlot(0);
        return;
    }
    // With slots 0 to 3 open, closing 3 makes 2 current. Closing 1 moves 2 to 1 and 3 to 2, clears
    // 3 and keeps index 1 current, which now holds the site that was in 2.
    int current = slot;
    if (slot == m_s.nSiteTop) {
        current = slot - 1;
    } else {
        // Every later context moves down one place with what belongs to it.
        for (int i = slot; i < m_s.nSiteTop; ++i) {
            m_s.anExpiryState[i] = m_s.anExpiryState[i + 1];
            m_s.abAlarmSlot[i] = m_s.abAlarmSlot[i + 1];
            m_s.apSession[i] = m_s.apSession[i + 1];
            if (m_s.apSession[i])
                m_s.apSession[i]->SetSessionIndex(i);
            m_s.apStore[i] = m_s.apStore[i + 1];
            std::memcpy(m_s.aEtc[i], m_s.aEtc[i + 1], kSiteEtcSize);
            if (main)
                main->MoveSiteSlot(i + 1, i);
        }
        ClearSlot(m_s.nSiteTop);
        if (main)
            main->ClearSiteSlot(m_s.nSiteTop);
    }
    --m_s.nSiteTop;
    // Needed even when the index stays the same, since the current pointers still refer to the
    // deleted session and store.
    SetCurrent(current);
}

bool CSiteContexts::MakeCurrent(int slot) {
    if (slot < 0 || slot >= kMaxSiteContexts || slot > m_s.nSiteTop)
        return false;
    SetCurrent(slot);
    return true;
}

bool CSiteContexts::MakeCurrentHolding(const CSiteSetupStore* store) {
    if (!store)
        return false;
    for (int slot = 0; slot <= m_s.nSiteTop && slot < kMaxSiteContexts; ++slot)
        if (m_s.apStore[slot] == store)
            return MakeCurrent(slot);
    return false;
}

void CSiteContexts::SetExpiryState(int slot, int32_t state) {
    if (slot >= 0 && slot < kMaxSiteContexts)
        m_s.anExpiryState[slot] = state;
}

void CSiteContexts::MarkAlarmSlot(int slot) {
    if (slot >= 0 && slot < kMaxSiteContexts && slot <= m_s.nSiteTop)
        m_s.abAlarmSlot[slot] = 1;
}

bool CSiteContexts::IsAlarmSlot(int slot) const {
    return slot >= 0 && slot < kMaxSiteContexts && slot <= m_s.nSiteTop && m_s.abAlarmSlot[slot] != 0;
}

void CSiteContexts::SetLanMode(bool lan) {
    m_s.bLanMode = lan ? 1 : 0;
}

void CSiteContexts::SetSiteModel(int32_t model) {
    m_s.nSiteModel = model;
}

void CSiteContexts::FreeAtTeardown() {
    std::lock_guard lock(Lock());
    // The slot's entry is cleared first, so that the table keeps no pointer to the store deleted
    // next.
    if (m_s.nCurSite >= 0 && m_s.apStore[m_s.nCurSite] == m_s.pCurStore)
        m_s.apStore[m_s.nCurSite] = nullptr;
    delete m_s.pCurStore;
    m_s.pCurStore = nullptr;
    m_s.pMainWindow = nullptr;
}

// The record belongs to the slot, not to the store. A Close that shifts slots puts another site's
// bytes at the same address, so look it up again rather than keep the pointer.
uint8_t* CSiteContexts::EtcRecord(const CSiteSetupStore* store) {
    for (int i = 0; i <= m_s.nSiteTop && i < kMaxSiteContexts; ++i)
        if (m_s.apStore[i] == store)
            return m_s.aEtc[i];
    return m_s.nSiteTop >= 0 ? m_s.aEtc[m_s.nSiteTop] : nullptr;
}
