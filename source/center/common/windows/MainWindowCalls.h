// What every part of the main window may ask of it, all on the window's thread: its timers, its
// commands as their buttons run them and the current site. A part's own window interface adds
// what only that part needs.
#pragma once

#include "platform/ui/WinDefs.h"
#include "source/center/common/SiteHandle.h"

#include <cstdint>

class CMainWindowCalls {
public:
    virtual ~CMainWindowCalls() = default;
    virtual void ArmTimer(UINT_PTR id, uint32_t ms) = 0;
    virtual void StopTimer(UINT_PTR id) = 0;
    // Runs a command of the window as its button does.
    virtual void RunCommand(int id) = 0;
    // The current site as a handle: the part works on it for the operation it runs.
    virtual SiteHandle CurrentSite() = 0;
    // Slot becomes the current site; false for a slot without a session.
    virtual bool MakeSiteCurrent(int slot) = 0;
};
