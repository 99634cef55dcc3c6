// The Connect and Disconnect commands of the main window and their shared steps: closing the
// current site, bringing the window in line with the current site, the idle view when nothing is
// connected, the title (and data\PID.dat, by which the station's other programs find the window)
// and the Favorites command. The connection procedures themselves belong to the connection code;
// the window reaches them through the Run... members.
#include "source/center/connect/SiteListFile.h"
#include "source/center/shell/windows/DizudeDlg.h"

#include "platform/controls/ProcessManager.h"
#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"
#include "source/center/connect/windows/FavoritesDlg.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionUse.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/StationFlags.h"

#include <cstring>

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
constexpr const char* kDisconnectInMosaicText =
    "Switch the current screen off before disconnecting the site.";

std::string SiteIdOf(const CSiteSetupStore* store) {
    if (!store || !store->m_pSiteInfo)
        return {};
    const char* id = store->m_pSiteInfo->szSiteID;
    return std::string(id, strnlen(id, sizeof store->m_pSiteInfo->szSiteID));
}

} // namespace

// The favorites dialog's view of the window.
class CDizudeDlgFavoritesHost : public CFavoritesHost {
public:
    explicit CDizudeDlgFavoritesHost(CDizudeDlg& dlg) : m_dlg(dlg) {}
    bool IsCurrentScreenOn() override { return g_bCurrentScreen != 0; }
    void ClickCurrentScreen() override { m_dlg.SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0); }
    bool MakeSlotCurrent(int slot) override { return m_dlg.MakeSiteCurrent(slot); }
    void DisconnectWithoutPrompt() override { m_dlg.DisconnectSite(true); }
    bool ConnectPresetSite(const CSiteInfo& site) override {
        // The favorite's sites are connected one after another, each next to the ones before.
        m_dlg.SetConnectRecord(site);
        const uint8_t batch = m_dlg.m_bBatchConnect;
        m_dlg.m_bBatchConnect = 1;
        const bool connected = m_dlg.ConnectSite(true);
        m_dlg.m_bBatchConnect = batch;
        return connected;
    }
    void SetCameraButton(bool on, int camera) override { m_dlg.SetCameraButton(on, camera); }

private:
    CDizudeDlg& m_dlg;
};

void CDizudeDlg::MapConnectHandlers() {
    MakeConnectHost();
    MapCommand(IDC_CONNECT, &CDizudeDlg::OnConnect);
    MapCommand(IDC_DISCONNECT, &CDizudeDlg::OnDisconnect);
    MapCommand(IDC_FAVORITES, &CDizudeDlg::OnFavorites);
    MapNotify(NM_DBLCLK, IDC_SITE_LIST, &CDizudeDlg::OnSiteListDblClk);
    MapNotify(NM_CUSTOMDRAW, IDC_SITE_LIST, &CDizudeDlg::OnSiteListCustomDraw);
}

void CDizudeDlg::OnConnect() {
    const bool mosaicWasOn = g_bCurrentScreen != 0;
    ConnectSite(false);
    // The site tree closed without a new site (a new one brings the mosaic on itself): the live
    // view the command took down comes back.
    if (mosaicWasOn)
        ReturnToMosaic();
}

void CDizudeDlg::OnDisconnect() {
    if (g_bCurrentScreen && IsSessionConnected()) {
        // The mosaic holds the site's cameras and keeps its sites while it runs: the person is
        // told why nothing happened, as the Close command tells it.
        const std::string caption = g_pSkinInfo ? g_pSkinInfo->GetProductTitle() : std::string();
        MessageBox(kDisconnectInMosaicText, caption.c_str(), MB_OK | MB_ICONINFORMATION);
        if (CSkinButton* button = GetSkinButton(IDC_DISCONNECT))
            button->ResetPress();
        return;
    }
    DisconnectSite(false);
}

void CDizudeDlg::OnFavorites() {
    if (g_bCurrentScreen)
        return;
    CDizudeDlgFavoritesHost host(*this);
    CFavoritesDlg dlg(host, this);
    dlg.DoModal();
}

void CDizudeDlg::SetConnectRecord(const CSiteInfo& site) {
    m_ConnectRecord = site;
}

// --- the connection procedures as the window reaches them ---

bool CDizudeDlg::LoadAutoLink(const std::string& siteId) {
    return m_AutoLinkList.Load(siteId);
}
size_t CDizudeDlg::ListedSiteCount() {
    return m_SiteList.size();
}
const CSiteItem* CDizudeDlg::ListedSite(size_t index) {
    return index < m_SiteList.size() ? &m_SiteList[index] : nullptr;
}

// --- small steps ---

void CDizudeDlg::LatchCameraButtons(uint16_t mask) {
    for (int n = 0; n < kCameras; ++n)
        if (mask & (1u << n)) {
            LatchButton(IDC_CAMERA_FIRST + n, true);
            RunCommand(IDC_CAMERA_FIRST + n);
        }
}

void CDizudeDlg::ShowAllSiteCameras() {
    uint16_t mask = 0;
    for (int n = 0; n < kCameras && g_pCurSiteStore; ++n)
        if (g_pCurSiteStore->m_abHwSetup[n])
            mask |= static_cast<uint16_t>(1u << n);
    LatchCameraButtons(mask);
    RunCommand(IDC_CURRENT_SCREEN);
}

WORD CDizudeDlg::CameraButtonMask() const {
    const bool sixteen = g_pCurSiteStore && g_pCurSiteStore->m_nCcValue == 1;
    if (sixteen)
        return 0xFFFF;
    if (IsLiteType() && GetPresentCameraMask() == 0x003F)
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

void CDizudeDlg::WaitReceiveIdle() {
    for (int step = 0; step < kReceiveIdleSteps && !CReceiveProgress::IsFrameComplete(); ++step)
        PumpMessages(100);
}

void CDizudeDlg::ShutdownCurrentSession() {
    if (CServiceManager* session = g_pCurSession)
        CallPumping([session] { session->CloseConnect(); });
}

bool CDizudeDlg::AcceptAutoLogin(const std::string& siteId) {
    if (LoadAutoLink(siteId))
        return true;
    m_bQuietDisconnect = 1;
    DisconnectSite(false);
    m_bQuietDisconnect = 0;
    const std::string caption = g_pSkinInfo ? g_pSkinInfo->GetProductTitle() : std::string();
    MessageBox(LoadResString(IDS_ENTER_PASSWORD), caption.c_str(), MB_OK | MB_ICONINFORMATION);
    return false;
}

void CDizudeDlg::PostConnectRefresh() {
    UpdateConnectionView();
    if (m_bBatchConnect)
        return;
    if (CWnd* search = GetDlgItem(IDC_SEARCH))
        search->EnableWindow(FALSE);
    RestoreCameraSelection(SiteIdOf(g_pCurSiteStore));
    if (g_wCurrentScreenMask)
        RunCommand(IDC_CURRENT_SCREEN);
    if (CWnd* search = GetDlgItem(IDC_SEARCH))
        search->EnableWindow(TRUE);
}

void CDizudeDlg::DropFailedSlot(int slot) {
    MakeSiteCurrent(slot <= g_nSiteTop ? slot : g_nSiteTop);
    if (IsSessionConnected())
        ShutdownCurrentSession();
    if (!IsSessionConnected()) {
        // The session never got as far as a connection: its threads still end before it goes.
        ShutdownCurrentSession();
        CloseSiteContext();
        if (g_nCurSite < 0)
            OpenSiteContext(this);
        MakeSiteCurrent(g_nCurSite);
        UpdateConnectionView();
    }
}

// --- the Connect command ---

bool CDizudeDlg::ConnectSite(bool prepared) {
    // A second Connect while one runs (its dialogs pump messages) does nothing.
    if (m_bConnecting)
        return false;
    // A LAN site that is open is replaced by the one to be picked, without asking.
    if (g_bLanMode && IsSessionConnected() && !m_bBatchConnect) {
        m_bQuietDisconnect = 1;
        DisconnectSite(true);
        m_bQuietDisconnect = 0;
    }
    bool result = false;

    if (!g_bLanMode) {
        if (!m_bModemLineConnected) {
            m_bConnecting = 1;
            if (RunDialInteractive()) {
                m_bModemLineConnected = 1;
                SetSiteAliveNow(g_nCurSite);
                if (g_pCurSiteStore && g_pCurSiteStore->m_bHwLoaded)
                    ShowCameraButtons(TRUE, GetPresentCameraMask(), CameraButtonMask());
                SetConnectedFace(true);
                RedrawPanels();
                AcceptAutoLogin(SiteIdOf(g_pCurSiteStore));
            }
            m_bConnecting = 0;
            return false;
        }
        // The line is up: Connect closes the site and hangs up.
        WaitReceiveIdle();
        if (g_bCurrentScreen)
            return false;
        m_bSiteClosed = 1;
        CloseCurrentSite();
        PostConnectRefresh();
        m_bConnecting = 0;
        g_SiteContexts.SetLanMode(false);
        SetConnectedFace(false);
        if (CSkinButton* button = GetSkinButton(IDC_CONNECT))
            button->ResetPress();
        return true;
    }

    LeaveCurrentScreen();
    if (!IsSessionConnected()) {
        m_bConnecting = 1;
        bool connected = false;
        if (g_bCommandLineConnect) {
            connected = RunConnectFromCommandLine();
            if (connected) {
                // As after every connection: the site's auto-login entry gives the rights the
                // cameras are latched with (a site without a user has every right).
                LoadAutoLink(SiteIdOf(g_pCurSiteStore));
                PostConnectRefresh();
                if (g_pCurSession)
                    g_pCurSession->SetOwnerWindow(this);
                ShowAllSiteCameras();
            }
        } else {
            connected = RunConnectLanInteractive(prepared);
            if (connected) {
                if (AcceptAutoLogin(SiteIdOf(g_pCurSiteStore))) {
                    PostConnectRefresh();
                    if (g_pCurSession)
                        g_pCurSession->SetOwnerWindow(this);
                }
                SetSiteAliveNow(g_nCurSite);
                UpdateConnectionView();
                if (g_pCurSession)
                    g_pCurSession->SetOwnerWindow(this);
                result = true;
            }
        }
        if (!connected && !IsSessionConnected()) {
            ShutdownCurrentSession();
            CloseSiteContext();
            if (g_nCurSite < 0)
                OpenSiteContext(this);
            g_SiteContexts.SetLanMode(IsLanMode());
        }
    } else {
        // A batch adds a site next to the open ones.
        if (g_bCommandLineConnect || g_bCurrentScreen)
            return false;
        if (!IsLanMode()) {
            m_bSiteClosed = 1;
            CloseCurrentSite();
            PostConnectRefresh();
            m_bConnecting = 0;
            g_SiteContexts.SetLanMode(false);
            if (CSkinButton* button = GetSkinButton(IDC_CONNECT))
                button->ResetPress();
            return false;
        }
        if (g_nSiteTop < kMaxSiteContexts - 1 && OpenSiteContext(this)) {
            const int slot = g_nCurSite;
            m_bConnecting = 1;
            if (RunConnectLanInteractive(prepared)) {
                MakeSiteCurrent(slot < g_nSiteTop ? slot : g_nSiteTop);
                if (!AcceptAutoLogin(SiteIdOf(g_pCurSiteStore))) {
                    m_bConnecting = 0;
                    return false;
                }
                PostConnectRefresh();
                result = true;
                SetSiteAliveNow(g_nCurSite);
            } else {
                DropFailedSlot(slot);
            }
        }
        if (g_nSiteTop >= 0)
            ViewerRedrawAll();
    }
    if (CSkinButton* button = GetSkinButton(IDC_CONNECT))
        button->ResetPress();
    m_bConnecting = 0;
    return result;
}

// --- the Disconnect command ---

void CDizudeDlg::DisconnectSite(bool noPrompt) {
    if (!IsSessionConnected() || g_bCurrentScreen)
        return;
    bool close = true;
    if (m_Emergency.IsAlarmConnected()) {
        if (m_pProcessLauncher)
            m_pProcessLauncher->KillProcess();
    } else if (m_bQuietDisconnect || m_bCommandPortAction) {
        SaveCameraList();
    } else if (!noPrompt && !m_bNoDisconnectPrompt) {
        const std::string caption = g_pSkinInfo ? g_pSkinInfo->GetProductTitle() : std::string();
        close = MessageBox(LoadResString(IDS_DISCONNECT_QUESTION), caption.c_str(),
                           MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    if (close) {
        m_bSiteClosed = 1;
        CloseCurrentSite();
        SettleAfterSlotClosed();
    }
    // Whatever the answer, the window takes the now current site's user and works again.
    TakeCurrentSiteUser();
    EnableWindow(TRUE);
    Invalidate(FALSE);
    EnableVideoWindow(true);
    if (CSkinButton* button = GetSkinButton(IDC_DISCONNECT))
        button->ResetPress();
}

// --- closing the current site ---

void CDizudeDlg::CloseCurrentSite() {
    g_MosaicState.LeaveCurrentScreen();
    CloseSiteSlot({});
}

void CDizudeDlg::TakeCurrentSiteUser() {
    m_strAutoLoginUser = g_pCurSession ? GetAutoLinkUserName(g_pCurSession->GetSiteName()) : std::string();
}

// The one close of a site's slot, for the Disconnect command and for a lost site.
void CDizudeDlg::CloseSiteSlot(const SlotClose& how) {
    CServiceManager* session = g_pCurSession;
    CSiteSetupStore* store = g_pCurSiteStore;
    if (how.leaveAutoConnect)
        AutoConnectSiteClosed(SiteIdOf(store));
    // The slot that holds the closing site: the waits serve the window, whose handlers may make
    // another site current or close one below it.
    const auto keepCurrent = [&] {
        for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot)
            if (g_apSiteStore[slot] == store && g_apSiteSession[slot] == session)
                return MakeSiteCurrent(slot);
        return false;
    };
    // Camera by camera through the multi-site control (which works on the current site): each
    // gives its mosaic cell back and the running mosaic is laid out again without it.
    for (int n = 0; n < kCameras && store; ++n) {
        if (!(store->m_wCameraMask1 & (1u << n)))
            continue;
        if (how.cameraWaitMs) {
            PumpMessages(how.cameraWaitMs);
            if (!keepCurrent())
                return; // closed meanwhile by another way
        }
        MultiSiteRemoveCamera(n);
    }
    if (store) {
        store->ClearHwSetup();
        store->ClearAcSetup();
        store->ClearPtzSpec();
    }
    WaitReceiveIdle();
    if (!keepCurrent() && store)
        return;
    // Also a session that lost its link or never connected: its threads end before it goes.
    ShutdownCurrentSession();
    // The windows and workers that use the session let it go before it is deleted.
    ReleaseSessionUsers(session);
    if (!keepCurrent() && store)
        return;
    if (g_nSiteTop == 0)
        ViewersCloseAll();
    CloseSiteContext();
    m_bModemLineConnected = 0;
    RunHangUp();
    g_SiteContexts.SetLanMode(IsLanMode());
    if (!g_bLanMode)
        g_MosaicState.SetCurrentScreenMask(0);
    if (g_nCurSite < 0) {
        OpenSiteContext(this);
        g_SiteContexts.SetLanMode(IsLanMode());
    }
    MakeSiteCurrent(g_nCurSite);
    // With no site left the window takes its not-connected look; a site still open keeps the
    // window as it is, titled with that site, not the closed one.
    ResetIdleView();
    m_strSiteTitle.clear();
    if (IsSessionConnected() && g_pCurSession) {
        // The session knows its site by the site ID; the address book gives the name beside it.
        const std::string id = g_pCurSession->GetSiteName();
        std::string name;
        for (size_t i = 0; i < ListedSiteCount(); ++i)
            if (const CSiteItem* item = ListedSite(i); item && item->nKind == CSiteItem::kSite &&
                                                       CSiteListFile::Text(item->SiteInfo.szSiteID) == id) {
                name = CSiteListFile::Text(item->SiteInfo.szSiteName);
                break;
            }
        m_strSiteTitle = "SITE : " + id + "(" + name + ")";
        SetTitleAndPidFile(m_strSiteTitle);
    }
    if (m_pAuxCommandWnd && m_pAuxCommandWnd->m_hWnd)
        m_pAuxCommandWnd->ShowWindow(SW_HIDE);
}

void CDizudeDlg::SettleAfterSlotClosed() {
    const auto closePtzPanel = [this] {
        if (!m_bPtzPanel)
            return;
        m_bPtzPanel = 0;
        g_SiteContexts.SetLanMode(IsLanMode());
        CreateSkinControls(FALSE);
    };
    if (g_nCurSite == 0 && !IsSessionConnected()) {
        // No site left: the live pictures end (the slot's close gave the window its
        // not-connected look).
        EndLiveView();
        closePtzPanel();
        g_MosaicState.SetCurrentScreenMask(0);
        g_MosaicState.SetCurrentScreen(false);
    } else if (g_nCurSite >= 0 && g_bCurrentScreen) {
        closePtzPanel();
        bool anyCameras = false;
        for (int i = 0; i <= g_nSiteTop && i < kSiteSlots; ++i)
            if (g_apSiteStore[i] && g_apSiteStore[i]->m_wCameraMask1 != 0)
                anyCameras = true;
        if (!anyCameras) {
            RunCommand(IDC_CURRENT_SCREEN);
            g_MosaicState.SetCurrentScreen(false);
        }
    }
    // The dial-up line was hung up with the slot.
    if (!g_bLanMode)
        g_MosaicState.SetCurrentScreenMask(0);
    if (IsSessionConnected()) {
        ResumeMosaicAfterClose(g_bCurrentScreen != 0);
        RequestCurrentScreenVideo(g_nDivision);
    }
    UpdateConnectionView();
    TakeCurrentSiteUser();
}

// --- the window in line with the current site ---

void CDizudeDlg::UpdateConnectionView() {
    CSiteSetupStore* store = g_pCurSiteStore;
    if (!IsSessionConnected()) {
        if (store && store->m_bHwLoaded) {
            const WORD present = GetPresentCameraMask();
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
        m_bSiteClosed = 1;
        SaveCameraList();
        CloseCurrentSite();
        UpdateConnectionView();
        return;
    }
    if (!m_bPtzPanel) {
        ShowCameraButtons(TRUE, GetPresentCameraMask(), CameraButtonMask());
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

void CDizudeDlg::ShowConnectButton(int cmdShow) {
    if (CWnd* w = GetDlgItem(IDC_CONNECT))
        w->ShowWindow(cmdShow);
}

bool CDizudeDlg::ResetConnectionTitle() {
    if (IsLanMode()) {
        m_strLinkKind = "LAN";
        g_SiteContexts.SetLanMode(true);
    } else {
        m_strLinkKind = "PSTN";
    }
    SetTitleAndPidFile("(" + m_strLinkKind + ")");
    return true;
}

void CDizudeDlg::ResetIdleView() {
    if (m_nModemLinkMode == 2 || IsSessionConnected())
        return;
    ResetConnectionTitle();
    ShowCameraButtons(FALSE, 0x00FF, 0x00FF);
    for (int n = 0; n < kCameras; ++n)
        LatchButton(IDC_CAMERA_FIRST + n, false);
    ViewersShow(false);
    if (g_pSkinInfo) {
        const SKIN_GROUP& screen = g_pSkinInfo->m_CurrentScreen;
        SetButtonFace(IDC_CURRENT_SCREEN, screen.bx, screen.by, screen.cx, screen.cy);
        if (CWnd* w = GetDlgItem(IDC_CURRENT_SCREEN))
            w->Invalidate(FALSE);
    }
    SetConnectedFace(false);
    m_strSiteTitle.clear();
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
