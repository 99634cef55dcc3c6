// Stepping the whole search to the next or previous connected site: the running search (thread,
// panel, audio window, viewers) is torn down, the current site steps with SITEUP or SITEDOWN, and
// the search opens again for the new site. A site whose auto-login user lacks the search right is
// skipped by refusing the step.
#include "libs/playengine/VThreadPlay.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/windows/MainWindowIds.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/PopupImageViewer.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/SearchPlayRules.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>

namespace {

// psa1's search right.
constexpr uint16_t kPsa1Search = 0x0002;
// The windows keep painting this long after a step before its button is enabled again.
constexpr uint32_t kAfterStepMs = 250;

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
    const bool popup = m_parts.config.GetRenderMode() != 0;
    if (popup) {
        SetImageSource(1);
        if (g_pPopupFrame)
            g_pPopupFrame->ResetCells(true);
    } else {
        CVideoDisplayDlg::SetOverlayMode(1);
        if (ISingleWindowDisplay* display = m_parts.live.Viewers().GetDisplay())
            display->HideVideo();
    }
    m_window.UpdateCameraTree();
}

void CMainSearch::StepSearchSite(bool up) {
    if (m_bSearchSiteBusy)
        return;
    m_bSearchSiteBusy = 1;
    struct Release {
        int& flag;
        ~Release() { flag = 0; }
    } release{m_bSearchSiteBusy};

    if (m_window.HasUserFile()) {
        if (g_nSiteTop <= 0 || m_window.IsConnecting())
            return;
        // The target slot's auto-login user must hold the search right.
        const int target = searchplay::ProbeSearchSite(m_window.CurrentSite().slot, g_nSiteTop, up);
        const int psa1 = m_window.AutoLinkPsa1(SlotSiteId(target));
        if (psa1 < 0 || !(psa1 & kPsa1Search))
            return;
    }
    if (CServiceManager* session = m_window.CurrentSite().session; !session || !session->IsConnected())
        return;

    const int own = up ? IDC_SEARCH_SITE_UP : IDC_SEARCH_SITE_DOWN;
    if (CWnd* b = m_window.Frame().GetDlgItem(own))
        b->EnableWindow(FALSE);
    m_parts.siteSearchStep = 1;
    if (m_window.IsSearchLayout()) {
        // Down stops in any case; Up only a running playback.
        CVThreadPlay* thread = m_parts.playback.Thread();
        if (!up || (thread && (thread->IsPlaying() || thread->IsBackPlaying())))
            OnPlayButton(IDC_PLAY_STOP);
        OnResetPicture();
        if (m_window.IsSkinned())
            m_window.HideSidePanel();
        EndSearchPlayback();
        RestoreLiveAfterSearch();
    }
    if (m_window.IsCommandRunning()) {
        // The command port opens the search itself.
        m_parts.siteSearchStep = 0;
        if (CWnd* b = m_window.Frame().GetDlgItem(own))
            b->EnableWindow(TRUE);
        return;
    }
    m_window.StepSite(up);
    OnSearch();
    m_parts.siteSearchStep = 0;
    // The new site's search paints before its button takes presses again.
    PumpMessages(kAfterStepMs);
    if (CWnd* b = m_window.Frame().GetDlgItem(own))
        b->EnableWindow(TRUE);
}
