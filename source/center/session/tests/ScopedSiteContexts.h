// Test support: puts sessions and stores into the site context stack the way a test needs them,
// without opening sessions of its own, and gives the whole previous state back when it goes out of
// scope. Tests set the stack only through this; the client changes it only through CSiteContexts.
// Contexts opened (OpenSiteContext) while one is in scope are closed before it ends: the state it
// gives back holds the slots as they were, not the ones opened and closed since.
#pragma once

#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"

#include <cstring>

namespace session_test {

class ScopedSiteContexts {
public:
    ScopedSiteContexts() : m_saved(State()) {}
    ~ScopedSiteContexts() { Restore(); }
    ScopedSiteContexts(const ScopedSiteContexts&) = delete;
    ScopedSiteContexts& operator=(const ScopedSiteContexts&) = delete;

    // Puts session and store in slot, raises the top to it and makes it current; the session
    // carries the slot as its index, as an opened one does.
    ScopedSiteContexts& Install(int slot, CServiceManager* session, CSiteSetupStore* store) {
        Put(slot, session, store);
        if (State().nSiteTop < slot)
            State().nSiteTop = slot;
        return MakeCurrent(slot);
    }
    // Puts session and store in slot and nothing else: neither the top nor the current slot moves.
    ScopedSiteContexts& Put(int slot, CServiceManager* session, CSiteSetupStore* store) {
        return SetSession(slot, session).SetStore(slot, store);
    }
    ScopedSiteContexts& SetSession(int slot, CServiceManager* session) {
        State().apSession[slot] = session;
        if (session)
            session->SetSessionIndex(slot);
        return *this;
    }
    ScopedSiteContexts& SetStore(int slot, CSiteSetupStore* store) {
        State().apStore[slot] = store;
        return *this;
    }
    ScopedSiteContexts& SetTop(int top) {
        State().nSiteTop = top;
        return *this;
    }
    // The index and both pointers from the slot tables; -1 for none.
    ScopedSiteContexts& MakeCurrent(int slot) {
        g_SiteContexts.SetCurrent(slot);
        return *this;
    }
    // A current session and store that no slot holds (the index stays as it is): for code that
    // reads only the current pointers.
    ScopedSiteContexts& SetCurrentPointers(CServiceManager* session, CSiteSetupStore* store) {
        State().pCurSession = session;
        State().pCurStore = store;
        return *this;
    }
    ScopedSiteContexts& SetCurrentSession(CServiceManager* session) {
        State().pCurSession = session;
        return *this;
    }
    ScopedSiteContexts& SetCurrentStore(CSiteSetupStore* store) {
        State().pCurStore = store;
        return *this;
    }
    ScopedSiteContexts& SetCurrentIndex(int slot) {
        State().nCurSite = slot;
        return *this;
    }
    ScopedSiteContexts& SetExpiryState(int slot, int32_t state) {
        State().anExpiryState[slot] = state;
        return *this;
    }
    ScopedSiteContexts& SetAlarmSlot(int slot, bool alarm) {
        State().abAlarmSlot[slot] = alarm ? 1 : 0;
        return *this;
    }
    ScopedSiteContexts& SetMainWindow(CSessionMainWindow* window) {
        State().pMainWindow = window;
        return *this;
    }
    ScopedSiteContexts& SetLanMode(bool lan) {
        State().bLanMode = lan ? 1 : 0;
        return *this;
    }
    // No slot and no current index: every slot free (expiry state 2, Etc record clear). The
    // current pointers, the main window, LAN mode and site model are left as they are.
    ScopedSiteContexts& Empty() {
        for (int i = 0; i < kMaxSiteContexts; ++i)
            g_SiteContexts.ClearSlot(i);
        State().nSiteTop = -1;
        return SetCurrentIndex(-1);
    }
    // Gives the previous state back now (and again at the end of the scope).
    void Restore() { State() = m_saved; }
    uint8_t* Etc(int slot) { return State().aEtc[slot]; }

private:
    static CSiteContexts::State& State() { return g_SiteContexts.m_s; }

    CSiteContexts::State m_saved;
};

} // namespace session_test
