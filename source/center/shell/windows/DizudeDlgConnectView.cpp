// The main window in line with the current site: its camera buttons, panels and connect face, the
// settling after a site is adopted (on the window's notice), and the idle view when nothing is
// connected.
#include "source/center/connect/windows/MainConnect.h"
#include "source/center/shell/windows/DizudeDlg.h"

#include "platform/ui/WinApp.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/StationFlags.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/windows/DizudeApp.h"
#include "source/center/shell/windows/DizudeOptionsLink.h"

namespace {

constexpr const char* kFilesNotWritable =
    "Please check the authority for windows login user.\nThere are some data files which can't be "
    "created or written.\nThis connection has failed!";
constexpr int kCameras = 16;
constexpr uint16_t kAllCameras = 0xFFFF;
// The panels RedrawPanels repaints: the side panel, then the lower button row.
constexpr RECT kSidePanel = {895, 102, 1079, 692};
constexpr RECT kLowerRow = {350, 697, 920, 768};
constexpr LPARAM kTreePanelsRedrawn = 2;

} // namespace

void CDizudeDlg::LatchCameraButtons(uint16_t mask) {
    for (int n = 0; n < kCameras; ++n)
        if (mask & (1u << n)) {
            LatchButton(IDC_CAMERA_FIRST + n, true);
            RunCommand(IDC_CAMERA_FIRST + n);
        }
}

WORD CDizudeDlg::CameraButtonMask() const {
    const bool sixteen = currentsite::HasSixteenOutputs();
    if (sixteen)
        return 0xFFFF;
    if (IsLiteType() && currentsite::PresentCameraMask() == 0x003F)
        return 0x003F;
    return 0x00FF;
}

void CDizudeDlg::SetConnectedFace(bool connected) {
    if (!g_pSkinInfo)
        return;
    const SKIN_GROUP& connect = g_pSkinInfo->m_Connect;
    const POINT cell = connected ? g_pSkinInfo->m_ptConnectedCell : POINT{connect.bx, connect.by};
    SetButtonFace(IDC_CONNECT, cell.x, cell.y, connect.cx, connect.cy);
    if (CWnd* w = GetDlgItem(IDC_CONNECT))
        w->Invalidate(FALSE);
}

void CDizudeDlg::TakeCurrentSiteUser() {
    const SiteHandle site = CurrentSiteHandle();
    m_AutoLink.SetUserName(site.session ? GetAutoLinkUserName(site.session->GetSiteName()) : std::string());
}

void CDizudeDlg::SettleAfterConnect(const CMainWindowNotices::SiteAdopted& adopted) {
    if (adopted.dialed) {
        // A dialed site's view: its camera buttons once its hardware block has come, the Connect
        // button's connected face, the panels.
        if (adopted.site.store && adopted.site.store->m_bHwLoaded)
            ShowCameraButtons(TRUE, currentsite::PresentCameraMask(), CameraButtonMask());
        SetConnectedFace(true);
        RedrawPanels();
    } else {
        UpdateConnectionView();
    }
    if (adopted.site.session)
        adopted.site.session->SetOwnerWindow(this);
}

void CDizudeDlg::UpdateConnectionView() {
    CSiteSetupStore* store = CurrentSiteHandle().store;
    if (!currentsite::IsSessionConnected()) {
        if (store && store->m_bHwLoaded) {
            const WORD present = currentsite::PresentCameraMask();
            const WORD buttons = CameraButtonMask();
            if (m_bPtzPanel) {
                m_bPtzPanel = 0;
                CreateSkinControls(FALSE);
            }
            ShowCameraButtons(FALSE, present, buttons);
        }
        RedrawPanels();
        return;
    }
    if (!store || !store->m_bHwLoaded) {
        // The site's setup files could not be stored: the site cannot be used.
        MessageBox(kFilesNotWritable);
        SaveCameraList();
        m_pConnect->CloseCurrentSite();
        UpdateConnectionView();
        return;
    }
    if (!m_bPtzPanel) {
        ShowCameraButtons(TRUE, currentsite::PresentCameraMask(), CameraButtonMask());
        for (int n = 0; n < kCameras; ++n)
            LatchButton(IDC_CAMERA_FIRST + n, (store->m_wCameraMask1 >> n) & 1u);
        LatchButton(IDC_ALL_CAMERAS, store->m_wCameraMask1 == kAllCameras);
        PostOutputState(store->m_nState);
    }
    RedrawPanels();
}

void CDizudeDlg::RedrawPanels() {
    RepaintPtzArea(); // the strip under the video and the side panel, not erased
    const CRect side(kSidePanel);
    InvalidateRect(&side, FALSE);
    // The strip and the side panel are painted now, before the lower row is erased: a paint of
    // its own rather than a pause, which would hold back what the connection does next (the
    // live request of a site that has just connected).
    UpdateWindow();
    PumpMessages(0);
    const CRect lower(kLowerRow);
    InvalidateRect(&lower, TRUE);
    // The camera tree shows the site's cameras afresh.
    PostCameraTreeUpdate(kTreePanelsRedrawn);
}

void CDizudeDlg::ResetIdleView() {
    if (m_nModemLinkMode == 2 || currentsite::IsSessionConnected())
        return;
    m_pConnect->ResetConnectionTitle();
    ShowCameraButtons(FALSE, 0x00FF, 0x00FF);
    for (int n = 0; n < kCameras; ++n)
        LatchButton(IDC_CAMERA_FIRST + n, false);
    LiveCalls().ViewersShow(false);
    if (g_pSkinInfo) {
        const SKIN_GROUP& screen = g_pSkinInfo->m_CurrentScreen;
        SetButtonFace(IDC_CURRENT_SCREEN, screen.bx, screen.by, screen.cx, screen.cy);
        if (CWnd* w = GetDlgItem(IDC_CURRENT_SCREEN))
            w->Invalidate(FALSE);
    }
    SetConnectedFace(false);
    m_pConnect->SetSiteTitle({});
    RedrawPanels();
    RepaintIndicator();
}

void CDizudeDlg::SetCameraButton(bool on, int camera) {
    if (camera < 0 || camera >= kCameras)
        return;
    LatchButton(IDC_CAMERA_FIRST + camera, on);
    RunCommand(IDC_CAMERA_FIRST + camera);
}

bool CDizudeDlg::LeaveCurrentScreen() {
    if (g_bCurrentScreen)
        RunCommand(IDC_CURRENT_SCREEN);
    return true;
}
