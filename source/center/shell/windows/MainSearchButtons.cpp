// The search layout's seven playback buttons and the 16 search camera buttons. Each playback
// button hands the thread one play status; the thread does the reading, pacing and stepping.
// Before any motion a set of cameras must be chosen, on the search panel's time line or with the
// search camera buttons.
#include "libs/playengine/VThreadPlay.h"
#include "platform/strings/ResString.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainSearch.h"

namespace {

constexpr UINT IDS_SELECT_SEARCH_CAMERA = 62026;

// The popup frame's image-adjust command that re-applies a zoomed cell's adjustment.
constexpr int kReapplyAdjust = 1010;

} // namespace

void CMainSearch::OnPlayButton(int id) {
    CVThreadPlay* thread = m_dlg.m_Playback.Thread();
    const int status = searchplay::PlayStatusOfButton(id);
    if (!thread || status < 0)
        return;
    CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg();
    const bool popup = m_dlg.m_ClientConfig.GetRenderMode() != 0;
    const std::string caption = g_pSkinInfo ? g_pSkinInfo->GetProductTitle() : std::string();

    if (id == IDC_PLAY_STOP) {
        thread->SetPlayStatus(PLAY_PAUSED);
        if (popup && g_pPopupFrame) {
            g_pPopupFrame->SetPlaying(false);
            if (panel && g_pPopupFrame->GetSelectedCell() != -1)
                panel->LockForPlayback(1);
        }
        m_dlg.LatchButton(IDC_BPLAY, false);
        m_dlg.LatchButton(IDC_PLAY, false);
        return;
    }

    if (id == IDC_PLAY || id == IDC_BPLAY) {
        const bool forward = id == IDC_PLAY;
        const int other = forward ? IDC_BPLAY : IDC_PLAY;
        if (forward ? thread->IsPlaying() : thread->IsBackPlaying()) {
            m_dlg.LatchButton(id, true);
            return;
        }
        if (!ApplySearchCameraSelection()) {
            m_dlg.MessageBox(LoadResString(IDS_SELECT_SEARCH_CAMERA).c_str(), caption.c_str(), MB_OK);
            m_dlg.LatchButton(id, false);
            return;
        }
        if (!popup && panel)
            panel->ResetImageSpinners();
        OnResetPicture();
        if (CSkinButton* b = m_dlg.GetSkinButton(other); b && b->IsLatched()) {
            b->SetLatched(false);
            if (panel)
                panel->CheckPlayButton(forward ? 0 : 1, 0);
        }
        m_dlg.LatchButton(id, true);
        if (panel)
            panel->CheckPlayButton(forward ? 1 : 0, 1);
        thread->SetPlayStatus(status);
        if (popup) {
            m_dlg.LiveCalls().ViewersShow(true);
            if (g_pPopupFrame) {
                g_pPopupFrame->SetPlaying(true);
                g_pPopupFrame->AdjustSelectedCell(kReapplyAdjust);
            }
            if (panel) {
                panel->ResetImageSpinners();
                panel->LockForPlayback(0);
            }
        }
        return;
    }

    // First, -1, +1 and Last.
    if (!ApplySearchCameraSelection()) {
        if (CSkinButton* b = m_dlg.GetSkinButton(id))
            b->ResetPress();
        m_dlg.MessageBox(LoadResString(IDS_SELECT_SEARCH_CAMERA).c_str(), caption.c_str(), MB_OK);
        if (CWnd* b = m_dlg.GetDlgItem(id); b && (id == IDC_STEP_BACK || id == IDC_STEP_FORWARD))
            b->EnableWindow(TRUE);
        return;
    }
    OnResetPicture();
    m_dlg.LatchButton(IDC_BPLAY, false);
    m_dlg.LatchButton(IDC_PLAY, false);
    if (id == IDC_STEP_BACK)
        if (CWnd* b = m_dlg.GetDlgItem(id))
            b->EnableWindow(TRUE);
    thread->SetPlayStatus(status);
}

bool CMainSearch::ApplySearchCameraSelection() {
    if (m_dlg.m_Playback.SearchCameras() != 0) {
        // Cameras chosen on the panel (its division buttons) bring their pictures while stopped
        // too: the display window must be ready for them.
        PrepareSearchDisplay(m_dlg.m_Playback.SearchCameras());
        return true;
    }
    CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg();
    if (panel) {
        m_dlg.m_Playback.SelectCameras(static_cast<uint16_t>(panel->GetSearchCtrl().GetSelectedCamera()));
    } else {
        // The thread is handed the mask built so far at each latched button.
        for (int n = 0; n < 16; ++n) {
            CSkinButton* b = m_dlg.GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n);
            if (b && b->IsLatched())
                m_dlg.m_Playback.SelectCameras(
                    static_cast<uint16_t>(m_dlg.m_Playback.SearchCameras() | 1u << n));
        }
    }
    OnResetPicture();
    g_nPlaybackCell = -1;
    const bool popup = m_dlg.m_ClientConfig.GetRenderMode() != 0;
    const bool fixed = panel && popup && g_pPopupFrame && g_pPopupFrame->IsFixedDivision();
    const uint16_t cameras = m_dlg.m_Playback.SearchCameras();
    m_dlg.LiveCalls().ViewerSetCameras(fixed ? m_dlg.m_Playback.FixedDivisionCameras() : cameras);
    PrepareSearchDisplay(cameras);
    m_dlg.LiveCalls().ViewerRedrawAll();
    return cameras != 0;
}

void CMainSearch::PrepareSearchDisplay(uint16_t cameras) {
    if (cameras == 0)
        return;
    // The display window is made ready here, on this thread: a first picture that only prepared
    // it would be lost, and a single frame (a time-line click, a step) would never show. The
    // popup frame, put away when the search opened, comes up for the pictures.
    if (m_dlg.m_ClientConfig.GetRenderMode() != 0)
        m_dlg.LiveCalls().ViewersShow(true);
    else if (ISingleWindowDisplay* display = m_dlg.m_LiveView.Viewers().GetDisplay();
             display && !display->IsShownState())
        m_dlg.m_LiveView.Viewers().PrepareDisplay(0);
}

bool CMainSearch::SetSearchCameras(int16_t mask) {
    const uint16_t bits = static_cast<uint16_t>(mask);
    if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg())
        panel->GetSearchCtrl().SetSelectedCamera(bits, TRUE);
    else
        for (int n = 0; n < 16; ++n)
            m_dlg.LatchButton(IDC_SEARCH_CAMERA_FIRST + n, (bits >> n & 1u) != 0);
    m_dlg.LatchButton(IDC_ALL_SEARCH_CAMERAS, bits == 0xFFFF);
    m_dlg.m_Playback.SetFixedDivisionCameras(15);
    return ApplySearchCameraSelection();
}

void CMainSearch::OnSearchCameraButton(int n) {
    if (n < 0 || n > 15)
        return;
    const int id = IDC_SEARCH_CAMERA_FIRST + n;
    if (!m_dlg.IsCameraAllowed(n)) {
        m_dlg.LatchButton(id, false);
        return;
    }
    if (m_dlg.m_Playback.Thread() && !m_dlg.m_Playback.CanChangeTime()) {
        RevertSearchButtons();
        return;
    }
    m_dlg.m_Playback.SetSearchCameras(0);
    ApplySearchCameraSelection();
    if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg()) {
        const uint16_t mask = m_dlg.m_Playback.SearchCameras();
        panel->SelectCamera(1, &mask);
    }
}

int CMainSearch::RevertSearchButtons() {
    const uint16_t cameras = m_dlg.m_Playback.SearchCameras();
    if (cameras == 0)
        return 1;
    for (int n = 0; n < 16; ++n) {
        CSkinButton* b = m_dlg.GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n);
        const bool wanted = (cameras >> n & 1) != 0;
        if (b && b->IsLatched() != wanted)
            b->SetLatched(wanted);
    }
    return 1;
}
