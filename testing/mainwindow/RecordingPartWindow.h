// Test support: what every part of the main window may ask of it (MainWindowCalls.h), answered as
// a small window of a part's own tests answers it. The timers armed and stopped, the commands run
// and the slots made current are recorded; the current site is the site context stack's, and a
// slot becomes current only when it holds a session, as the main window does it. A fake of a
// part's window derives from this with the part's interface and adds that interface's answers.
#pragma once

#include "source/center/session/SiteContext.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace testing_mainwindow {

template <class PartInterface> class RecordingPartWindow : public PartInterface {
public:
    void ArmTimer(UINT_PTR id, uint32_t ms) override { armed.emplace_back(id, ms); }
    void StopTimer(UINT_PTR id) override { stopped.push_back(id); }
    void RunCommand(int id) override {
        commandsRun.push_back(id);
        if (whenRun)
            whenRun(id);
    }
    SiteHandle CurrentSite() override { return CurrentSiteHandle(); }
    bool MakeSiteCurrent(int slot) override {
        madeCurrent.push_back(slot);
        if (slot < 0 || slot >= kMaxSiteContexts || !g_apSiteSession[slot])
            return false;
        return g_SiteContexts.MakeCurrent(slot);
    }

    std::vector<std::pair<UINT_PTR, uint32_t>> armed;
    std::vector<UINT_PTR> stopped;
    std::vector<int> commandsRun;
    std::vector<int> madeCurrent;
    // Runs after a command is recorded, as the window's own command would run.
    std::function<void(int)> whenRun;
};

} // namespace testing_mainwindow
