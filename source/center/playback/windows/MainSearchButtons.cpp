// The search layout's seven playback buttons and the 16 search camera buttons. Each playback
// button hands the thread one play status; the thread does the reading, pacing and stepping.
// Before any motion a set of cameras must be chosen, on the search panel's time line or with the
// search camera buttons.
#include "libs/playengine/VThreadPlay.h"
#include "platform/strings/ResString.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/windows/MainWindowIds.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/MainLiveCalls.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/SearchPlayRules.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/playback/windows/SearchPanelDlg.h"

#include <bit>

namespace {

constexpr UINT IDS_SELECT_SEARCH_CAMERA = 62026;

// The popup frame's image-adjust command that re-applies a zoomed cell's adjustment.
constexpr int kReapplyAdjust = 1010;

// The single window while it plays one camera at a time (its packed mode).
bool IsOneCameraPlayback(CVideoDisplayDlg* display) {
    return display && display->m_hWnd && display->IsPackedMode();
}

} // namespace

void CMainSearch::LatchButton(int id, bool latched) {
    if (CSkinButton* button = m_window.GetSkinButton(id))
        button->SetLatched(latched);
}

void CMainSearch::OnPlayButton(int id) {
    CVThreadPlay* thread = m_parts.playback.Thread();
    const int status = searchplay::PlayStatusOfButton(id);
    if (!thread || status < 0)
        return;
    CSearchPanelDlg* panel = Panel();
    const bool popup = m_parts.config.GetRenderMode() != 0;
    const std::string caption = ProductTitle();

    if (id == IDC_PLAY_STOP) {
        thread->SetPlayStatus(PLAY_PAUSED);
        if (popup && g_pPopupFrame) {
            g_pPopupFrame->SetPlaying(false);
            if (panel && g_pPopupFrame->GetSelectedCell() != -1)
                panel->LockForPlayback(1);
        }
        LatchButton(IDC_BPLAY, false);
        LatchButton(IDC_PLAY, false);
        return;
    }

    if (id == IDC_PLAY || id == IDC_BPLAY) {
        const bool forward = id == IDC_PLAY;
        const int other = forward ? IDC_BPLAY : IDC_PLAY;
        if (forward ? thread->IsPlaying() : thread->IsBackPlaying()) {
            LatchButton(id, true);
            return;
        }
        if (!ApplySearchCameraSelection()) {
            m_window.Frame().MessageBox(LoadResString(IDS_SELECT_SEARCH_CAMERA).c_str(), caption.c_str(),
                                        MB_OK);
            LatchButton(id, false);
            return;
        }
        // The zoomed cell's adjustment is taken back before the pictures move on (a picture
        // that came after it began is the original already).
        if (CVideoDisplayDlg* display = m_parts.live.DisplayWindow();
            !popup && panel && display && display->m_hWnd && display->IsImageAdjusted()) {
            display->RestoreOriginalImage();
            panel->ResetImageSpinners();
        }
        OnResetPicture();
        if (CSkinButton* b = m_window.GetSkinButton(other); b && b->IsLatched()) {
            b->SetLatched(false);
            if (panel)
                panel->CheckPlayButton(forward ? 0 : 1, 0);
        }
        LatchButton(id, true);
        if (panel)
            panel->CheckPlayButton(forward ? 1 : 0, 1);
        thread->SetPlayStatus(status);
        if (popup) {
            m_window.LiveCalls().ViewersShow(true);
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
        if (CSkinButton* b = m_window.GetSkinButton(id))
            b->ResetPress();
        m_window.Frame().MessageBox(LoadResString(IDS_SELECT_SEARCH_CAMERA).c_str(), caption.c_str(), MB_OK);
        if (CWnd* b = m_window.Frame().GetDlgItem(id); b && (id == IDC_STEP_BACK || id == IDC_STEP_FORWARD))
            b->EnableWindow(TRUE);
        return;
    }
    OnResetPicture();
    LatchButton(IDC_BPLAY, false);
    LatchButton(IDC_PLAY, false);
    if (id == IDC_STEP_BACK)
        if (CWnd* b = m_window.Frame().GetDlgItem(id))
            b->EnableWindow(TRUE);
    thread->SetPlayStatus(status);
}

bool CMainSearch::ApplySearchCameraSelection() {
    if (m_parts.playback.SearchCameras() != 0) {
        // Cameras chosen on the panel (its division buttons) bring their pictures while stopped
        // too: the display window must be ready for them.
        PrepareSearchDisplay(m_parts.playback.SearchCameras());
        return true;
    }
    CSearchPanelDlg* panel = Panel();
    if (panel) {
        m_parts.playback.SelectCameras(static_cast<uint16_t>(panel->GetSearchCtrl().GetSelectedCamera()));
    } else {
        // The thread is handed the mask built so far at each latched button.
        for (int n = 0; n < 16; ++n) {
            CSkinButton* b = m_window.GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n);
            if (b && b->IsLatched())
                m_parts.playback.SelectCameras(
                    static_cast<uint16_t>(m_parts.playback.SearchCameras() | 1u << n));
        }
    }
    OnResetPicture();
    m_window.SetEnlargedPlaybackCell(-1);
    const bool popup = m_parts.config.GetRenderMode() != 0;
    const bool fixed = panel && (popup ? g_pPopupFrame && g_pPopupFrame->IsFixedDivision()
                                       : IsOneCameraPlayback(m_parts.live.DisplayWindow()));
    const uint16_t cameras = m_parts.playback.SearchCameras();
    m_window.LiveCalls().ViewerSetCameras(fixed ? m_parts.playback.FixedDivisionCameras() : cameras);
    PrepareSearchDisplay(cameras);
    m_window.LiveCalls().ViewerRedrawAll();
    return cameras != 0;
}

void CMainSearch::PrepareSearchDisplay(uint16_t cameras) {
    if (cameras == 0)
        return;
    // The display window is made ready here, on this thread: a first picture that only prepared
    // it would be lost, and a single frame (a time-line click, a step) would never show. The
    // popup frame, put away when the search opened, comes up for the pictures.
    if (m_parts.config.GetRenderMode() != 0)
        m_window.LiveCalls().ViewersShow(true);
    else if (ISingleWindowDisplay* display = m_parts.live.Viewers().GetDisplay();
             display && !display->IsShownState())
        m_parts.live.Viewers().PrepareDisplay(0);
}

bool CMainSearch::SetSearchCameras(int16_t mask) {
    const uint16_t bits = static_cast<uint16_t>(mask);
    if (CSearchPanelDlg* panel = Panel())
        panel->GetSearchCtrl().SetSelectedCamera(bits, TRUE);
    else
        for (int n = 0; n < 16; ++n)
            LatchButton(IDC_SEARCH_CAMERA_FIRST + n, (bits >> n & 1u) != 0);
    LatchButton(IDC_ALL_SEARCH_CAMERAS, bits == 0xFFFF);
    m_parts.playback.SetFixedDivisionCameras(15);
    return ApplySearchCameraSelection();
}

void CMainSearch::OnSearchCameraButton(int n) {
    if (n < 0 || n > 15)
        return;
    const int id = IDC_SEARCH_CAMERA_FIRST + n;
    if (!m_window.IsCameraAllowed(n)) {
        LatchButton(id, false);
        return;
    }
    CSkinButton* button = m_window.GetSkinButton(id);
    const bool latched = button && button->IsLatched();
    // The single window shows every chosen camera through the overlay: one more cell must fit.
    if (m_parts.config.GetRenderMode() == 0 && latched) {
        if (const std::string refusal =
                CameraCellsRefusal(std::popcount(m_parts.playback.SearchCameras()) + 1);
            !refusal.empty()) {
            LatchButton(id, false);
            button->Invalidate(FALSE);
            const std::string caption = ProductTitle();
            m_window.Frame().MessageBox(refusal.c_str(), caption.c_str(), MB_OK);
            return;
        }
    }
    if (m_parts.playback.Thread() && !m_parts.playback.CanChangeTime()) {
        RevertSearchButtons();
        return;
    }
    // One camera at a time: the pressed button alone stays latched.
    if (Panel() && IsOneCameraPlayback(m_parts.live.DisplayWindow()))
        for (int other = 0; other < 16; ++other)
            if (other != n)
                LatchButton(IDC_SEARCH_CAMERA_FIRST + other, false);
    m_parts.playback.SetSearchCameras(0);
    ApplySearchCameraSelection();
    if (CSearchPanelDlg* panel = Panel()) {
        const uint16_t mask = m_parts.playback.SearchCameras();
        panel->SelectCamera(1, &mask);
    }
}

int CMainSearch::RevertSearchButtons() {
    const uint16_t cameras = m_parts.playback.SearchCameras();
    if (cameras == 0)
        return 1;
    for (int n = 0; n < 16; ++n) {
        CSkinButton* b = m_window.GetSkinButton(IDC_SEARCH_CAMERA_FIRST + n);
        const bool wanted = (cameras >> n & 1) != 0;
        if (b && b->IsLatched() != wanted)
            b->SetLatched(wanted);
    }
    return 1;
}
