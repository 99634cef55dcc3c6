// The main window's answers to what every part may ask of it (MainWindowCalls.h), shared by each
// part's window adapter; an adapter adds the answers of its part's own interface.
#pragma once

#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeDlg.h"

template <class PartInterface> class CDizudeDlg::PartWindow : public PartInterface {
public:
    explicit PartWindow(CDizudeDlg& dlg) : m_dlg(dlg) {}

    void ArmTimer(UINT_PTR id, uint32_t ms) override { m_dlg.SetTimer(id, ms, nullptr); }
    void StopTimer(UINT_PTR id) override { m_dlg.KillTimer(id); }
    void RunCommand(int id) override { m_dlg.RunCommand(id); }
    SiteHandle CurrentSite() override { return CurrentSiteHandle(); }
    bool MakeSiteCurrent(int slot) override { return m_dlg.MakeSiteCurrent(slot); }

protected:
    CDizudeDlg& m_dlg;
};

template <class Answerer> Answerer& CDizudeDlg::KeepPartWindow(std::unique_ptr<Answerer> window) {
    Answerer& kept = *window;
    m_partWindows.push_back(std::move(window));
    return kept;
}
