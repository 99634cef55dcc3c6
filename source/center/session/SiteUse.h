// The site a window works on, held for the window's life: the handle it was given when it was
// made, emptied when the main window closes that site's session (through CSessionUse), so a window
// that outlives its site finds "no site" instead of a deleted session or store.
#pragma once

#include "source/center/common/SiteHandle.h"
#include "source/center/session/SessionUse.h"

class CSiteUse {
public:
    explicit CSiteUse(const SiteHandle& site) : m_site(site), m_use(site.session, [this] { m_site = {}; }) {}
    CSiteUse(const CSiteUse&) = delete;
    CSiteUse& operator=(const CSiteUse&) = delete;

    // The site; empty once its session has closed. Read on the user-interface thread.
    const SiteHandle& Site() const { return m_site; }

private:
    SiteHandle m_site;
    CSessionUse m_use;
};
