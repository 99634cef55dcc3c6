// Stepping the whole search to the next or previous connected site: the running search (thread,
// panel, audio window, viewers) is torn down, the current site steps with SITEUP or SITEDOWN, and
// the search opens again for the new site. A site whose auto-login user lacks the search right is
// skipped by refusing the step.
#include "libs/playengine/VThreadPlay.h"
#include "source/center/connect/windows/MainConnect.h"
#include "source/center/liveview/windows/PopupImageViewer.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainSearch.h"

#include <cstring>

namespace {

// psa1's search right.
constexpr uint16_t kPsa1Search = 0x0002;

std::string SlotSiteId(int slot) {
    return slot < 0 || slot >= kMaxSiteContexts ? std::string() : StoreSiteId(g_apSiteStore[slot]);
}

} // namespace

void CMainSearch::OnSearchSiteUp() {
    StepSearchSite(true);
}

void CMainSearch::OnSearchSiteDown() {
    StepSearchSite(false);
}

void CMainSearch::RestoreLiveAfterSearch() {
    const bool popup = m_dlg.m_ClientConfig.GetRenderMode() != 0;
    if (popup) {
        SetImageSource(1);
        if (g_pPopupFrame)
            g_pPopupFrame->ResetCells(true);
    } else {
        CVideoDisplayDlg::SetOverlayMode(1);
        if (ISingleWindowDisplay* display = m_dlg.m_LiveView.Viewers().GetDisplay())
            display->HideVideo();
    }
    m_dlg.PostCameraTreeUpdate(1);
}

void CMainSearch::StepSearchSite(bool up) {
    if (m_bSearchSiteBusy)
        return;
    m_bSearchSiteBusy = 1;
    struct Release {
        int& flag;
        ~Release() { flag = 0; }
    } release{m_bSearchSiteBusy};

    if (m_dlg.HasUserFile()) {
        if (g_nSiteTop <= 0 || m_dlg.m_bConnecting || !g_bConnectDlgClosed)
            return;
        // The target slot's auto-login user must hold the search right.
        const int target = searchplay::ProbeSearchSite(g_nCurSite, g_nSiteTop, up);
        AUTOLINK_RIGHTS rights;
        if (!m_dlg.GetAutoLinkRights(SlotSiteId(target), rights) || !(rights.psa1 & kPsa1Search))
            return;
    }
    if (!g_pCurSession || !g_pCurSession->IsConnected())
        return;

    const int own = up ? IDC_SEARCH_SITE_UP : IDC_SEARCH_SITE_DOWN;
    if (CWnd* b = m_dlg.GetDlgItem(own))
        b->EnableWindow(FALSE);
    m_dlg.m_bSiteSearchStep = 1;
    if (m_dlg.m_bSearchLayout) {
        // Down stops in any case; Up only a running playback.
        CVThreadPlay* thread = m_dlg.m_Playback.Thread();
        if (!up || (thread && (thread->IsPlaying() || thread->IsBackPlaying())))
            OnPlayButton(IDC_PLAY_STOP);
        OnResetPicture();
        EndSearchPlayback();
        RestoreLiveAfterSearch();
    }
    if (m_dlg.m_pConnect->IsCommandRunning()) {
        // The command port opens the search itself.
        m_dlg.m_bSiteSearchStep = 0;
        if (CWnd* b = m_dlg.GetDlgItem(own))
            b->EnableWindow(TRUE);
        return;
    }
    if (up)
        m_dlg.OnSiteUp();
    else
        m_dlg.OnSiteDown();
    OnSearch();
    m_dlg.m_bSiteSearchStep = 0;
    if (CWnd* b = m_dlg.GetDlgItem(own))
        b->EnableWindow(TRUE);
}
