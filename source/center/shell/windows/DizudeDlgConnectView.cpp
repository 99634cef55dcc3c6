// The main window in line with the current site: its camera buttons, panels and connect face, its
// settling after a site is adopted and after a slot closed (one hearer of the window's notices,
// which reads the notices' facts), and the idle view when nothing is connected.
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

WORD CDizudeDlg::CameraButtonMask(const CSiteSetupStore* store) const {
    if (currentsite::HasSixteenOutputs(store))
        return 0xFFFF;
    if (IsLiteType() && currentsite::PresentCameraMask(store) == 0x003F)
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
    TakeSiteUser(CurrentSiteHandle());
}

void CDizudeDlg::TakeSiteUser(const SiteHandle& site) {
    m_AutoLink.SetUserName(site.session ? GetAutoLinkUserName(site.session->GetSiteName()) : std::string());
}

// The window's settling after its sites change, by the facts of the notices: the live view settles
// on the same notices itself (its hearer is told first, as it subscribed first).
class CDizudeDlg::ConnectViewSettler : private CMainWindowNotices::Hearer<CMainWindowNotices::SiteAdopted>,
                                       private CMainWindowNotices::Hearer<CMainWindowNotices::SiteClosing>,
                                       private CMainWindowNotices::Hearer<CMainWindowNotices::SiteClosed> {
public:
    ConnectViewSettler(CDizudeDlg& dlg, CMainWindowNotices& notices)
        : m_dlg(dlg), m_adoptions(notices, *this), m_closings(notices, *this), m_closes(notices, *this) {}

private:
    // A dialed site shows its camera buttons once its hardware block has come, the Connect
    // button's connected face and the panels; a LAN site its connection view. The site's session
    // is owned by the window from now on.
    void Hear(const CMainWindowNotices::SiteAdopted& adopted) override {
        const SiteHandle& site = adopted.site;
        if (adopted.dialed) {
            if (site.store && site.store->m_bHwLoaded)
                m_dlg.ShowCameraButtons(TRUE, currentsite::PresentCameraMask(site.store),
                                        m_dlg.CameraButtonMask(site.store));
            m_dlg.SetConnectedFace(true);
            m_dlg.RedrawPanels();
        } else {
            m_dlg.UpdateConnectionView(site, site.session && site.session->IsConnected());
        }
        if (site.session)
            site.session->SetOwnerWindow(&m_dlg);
    }

    // A closing slot's PTZ panel takes its AUX command window with it.
    void Hear(const CMainWindowNotices::SiteClosing&) override {
        if (m_dlg.m_pAuxCommandWnd && m_dlg.m_pAuxCommandWnd->m_hWnd)
            m_dlg.m_pAuxCommandWnd->ShowWindow(SW_HIDE);
    }

    // After a slot closed, by hand or lost alike: the PTZ panel closes with the live view or the
    // running mosaic; a mosaic that ended with the close shows its button off and keeps the
    // current site's cameras; the buttons follow the now current site, whose user the window takes.
    void Hear(const CMainWindowNotices::SiteClosed& closed) override {
        if (closed.liveEnds || (closed.current.slot >= 0 && closed.mosaicOn))
            DropPtzPanel();
        if (closed.mosaicEnds && !closed.liveEnds) {
            m_dlg.SaveCameraList();
            m_dlg.ShowMosaicOff();
        }
        m_dlg.UpdateConnectionView(closed.current, closed.connected);
        m_dlg.TakeSiteUser(closed.current);
    }

    void DropPtzPanel() {
        if (!m_dlg.m_bPtzPanel)
            return;
        m_dlg.m_bPtzPanel = 0;
        g_SiteContexts.SetLanMode(m_dlg.IsLanMode());
        m_dlg.CreateSkinControls(FALSE);
    }

    CDizudeDlg& m_dlg;
    CMainWindowNotices::Subscription<CMainWindowNotices::SiteAdopted> m_adoptions;
    CMainWindowNotices::Subscription<CMainWindowNotices::SiteClosing> m_closings;
    CMainWindowNotices::Subscription<CMainWindowNotices::SiteClosed> m_closes;
};

void CDizudeDlg::MakeConnectViewSettler() {
    m_pConnectView = std::make_shared<ConnectViewSettler>(*this, m_Notices);
}

void CDizudeDlg::UpdateConnectionView() {
    UpdateConnectionView(CurrentSiteHandle(), currentsite::IsSessionConnected());
}

void CDizudeDlg::UpdateConnectionView(const SiteHandle& site, bool connected) {
    CSiteSetupStore* store = site.store;
    if (!connected) {
        if (store && store->m_bHwLoaded) {
            const WORD present = currentsite::PresentCameraMask(store);
            const WORD buttons = CameraButtonMask(store);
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
        ShowCameraButtons(TRUE, currentsite::PresentCameraMask(store), CameraButtonMask(store));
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
