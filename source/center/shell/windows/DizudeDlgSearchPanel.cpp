// The search panel as the window and its search part reach it, and what the session and the command
// port ask of the search.
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainSearch.h"

CSearchPanelDlg* CDizudeDlg::GetSearchPanelDlg() const {
    return dynamic_cast<CSearchPanelDlg*>(m_pSearchPanel);
}

void CDizudeDlg::SiteSessionClosing(int slot) {
    if (slot < 0 || slot >= kMaxSiteContexts)
        return;
    // The every-right entry of an alarm's slot lives as long as the slot.
    m_AutoLink.EndAlarmRights(slot);
    if (!m_Playback.Searches(g_apSiteSession[slot]))
        return;
    // The remote thread and the panel ask the site through this session's index client.
    m_pSearch->EndSearchPlayback();
}

bool CDizudeDlg::JumpToTime(const std::string& text, int thousandths) {
    return m_pSearch->JumpTo(text, thousandths);
}
