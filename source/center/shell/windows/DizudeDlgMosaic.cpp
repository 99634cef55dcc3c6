// The Current screen command (1007), which switches the mosaic shared by every connected site on
// and off, and the site steps SITEUP (1008) and SITEDOWN (1009), which make another open site the
// current one so that the buttons, the title and the panels show it.
#include "source/center/shell/windows/DizudeDlg.h"

#include "platform/base/Clock.h"
#include "platform/controls/ProcessManager.h"
#include "platform/strings/ResString.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/SiteContext.h"

#include <algorithm>

namespace {

constexpr UINT IDS_SELECT_CAMERA = 63018;

} // namespace

BOOL CDizudeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const bool savedScreen = m_bCurrentScreenPress;
    const bool savedClose = m_bClosePress;
    const int id = LOWORD(wParam);
    const CWnd* button = lParam != 0 ? GetDlgItem(id) : nullptr;
    const bool ownPress = button && HwndFromLparam(lParam) == button->m_hWnd;
    m_bCurrentScreenPress = id == IDC_CURRENT_SCREEN && ownPress;
    m_bClosePress = id == IDC_MAIN_CLOSE && ownPress;
    const BOOL handled = CDialog::OnCommand(wParam, lParam);
    m_bCurrentScreenPress = savedScreen;
    m_bClosePress = savedClose;
    return handled;
}

void CDizudeDlg::ReturnToMosaic() {
    if (g_bCurrentScreen || m_bSearchLayout || g_wCurrentScreenMask == 0 ||
        !currentsite::IsSessionConnected())
        return;
    LatchButton(IDC_CURRENT_SCREEN, true);
    RunCommand(IDC_CURRENT_SCREEN);
}

void CDizudeDlg::OnCurrentScreen() {
    // Presses of the button closer together than the debounce are one press. The window's own
    // commands that leave or enter the mosaic (Search, the command port, the timers) are never
    // taken for a second press: a swallowed switch would leave the mosaic running while they go
    // on as if it were off.
    if (!m_LiveView.TakeCurrentScreenCommand(m_bCurrentScreenPress, plat::GetTickCount()))
        return;
    const bool popup = m_ClientConfig.GetRenderMode() != 0;

    if (g_bCurrentScreen) {
        SaveCameraList();
        m_LiveView.LeaveMosaic();
        ShowMosaicOff();
        return;
    }

    LiveCalls().SwitchPictureSource(popup, 1);
    if (!currentsite::IsSessionConnected()) {
        LatchButton(IDC_CURRENT_SCREEN, false);
        return;
    }
    const uint16_t mask = g_wCurrentScreenMask;
    m_LiveView.FrameQueue().RemoveAll();
    m_LiveView.StartDecodeThread(reinterpret_cast<intptr_t>(CurrentSiteHandle().session));
    if (mask == 0) {
        if (!m_bSearchLayout) {
            const std::string caption = ProductTitle();
            MessageBox(LoadResString(IDS_SELECT_CAMERA), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        }
        LatchButton(IDC_CURRENT_SCREEN, false);
        return;
    }
    g_MosaicState.SetCurrentScreen(true);
    if (g_pSkinInfo) {
        const SKIN_GROUP& face = g_pSkinInfo->m_CurrentScreen;
        const POINT& on = g_pSkinInfo->m_ptCurrentScreenMosaicCell;
        SetButtonFace(IDC_CURRENT_SCREEN, on.x, on.y, face.cx, face.cy);
    }
    if (CWnd* w = GetDlgItem(IDC_CURRENT_SCREEN))
        w->Invalidate(FALSE);
    m_LiveView.StartMosaicVideo(mask);
    if (popup) {
        if (g_pPopupFrame)
            g_pPopupFrame->AutoGrid();
        m_LiveView.Viewers().SetCameras(g_wCurrentScreenMask);
        m_LiveView.Viewers().ShowViewers(SW_SHOW);
    }
    RepaintIndicator();
}

void CDizudeDlg::ShowMosaicOff() {
    if (g_pSkinInfo) {
        const SKIN_GROUP& face = g_pSkinInfo->m_CurrentScreen;
        SetButtonFace(IDC_CURRENT_SCREEN, face.bx, face.by, face.cx, face.cy);
    }
    if (CWnd* w = GetDlgItem(IDC_CURRENT_SCREEN))
        w->Invalidate(FALSE);
    RepaintIndicator();
}

void CDizudeDlg::OnSiteUp() {
    StepSite(true);
}

void CDizudeDlg::OnSiteDown() {
    StepSite(false);
}

void CDizudeDlg::StepSite(bool up) {
    if (g_nSiteTop <= 0 || m_bConnecting || !g_bConnectDlgClosed)
        return;
    const int top = std::min(g_nSiteTop, kMaxSiteContexts - 1);
    int slot = 0;
    if (up)
        slot = g_nCurSite >= top ? 0 : g_nCurSite + 1;
    else
        slot = g_nCurSite <= 0 ? top : g_nCurSite - 1;
    if (!MakeSiteCurrent(slot))
        return;
    TakeCurrentSiteUser();
    EnableOutputButtons();
    if (!m_bSiteSearchStep && g_pSkinInfo) {
        const SKIN_PIECE& label = g_pSkinInfo->m_SiteLabel;
        const CRect area(label.x, label.y, label.x + label.cx, label.y + label.cy);
        InvalidateRect(&area, FALSE);
    }
    UpdateConnectionView();
    LiveCalls().ViewerRedrawAll();
    m_pCompanions->EndLastStarted();
    if (m_ClientConfig.GetRenderMode() != 0 && g_pPopupFrame)
        g_pPopupFrame->ResetCells(up);
}
