// The Connect and Disconnect commands and their shared steps: closing the current site's slot,
// the title (and data\PID.dat, by which the station's other programs find the window) and the
// Favorites command. The connection procedures themselves belong to the connection code; the
// commands reach them through the window's Run... members, where tests stand in for them.
#include "source/center/shell/windows/MainConnect.h"
#include "source/center/shell/windows/MainSiteLoss.h"
#include "source/center/shell/windows/MainWindowIds.h"

#include "source/center/connect/SiteListFile.h"
#include "source/center/shell/windows/DizudeDlg.h"

#include "platform/controls/ProcessManager.h"
#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/StationFlags.h"
#include "source/center/connect/windows/FavoritesDlg.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionUse.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>

namespace {

constexpr int kCameras = 16;
constexpr UINT IDS_DISCONNECT_QUESTION = 63019;
constexpr UINT IDS_ENTER_PASSWORD = 65223;
constexpr const char* kDisconnectInMosaicText =
    "Switch the current screen off before disconnecting the site.";
constexpr const char* kFavoritesInMosaicText = "Switch the current screen off before opening the favorites.";

} // namespace

// The favorites dialog's view of the connections and the window.
class CMainConnect::FavoritesHost : public CFavoritesHost {
public:
    FavoritesHost(CMainConnect& part, CDizudeDlg& dlg) : m_part(part), m_dlg(dlg) {}
    bool IsCurrentScreenOn() override { return g_bCurrentScreen != 0; }
    void ClickCurrentScreen() override { m_dlg.SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0); }
    bool MakeSlotCurrent(int slot) override { return m_dlg.MakeSiteCurrent(slot); }
    void DisconnectWithoutPrompt() override { m_part.DisconnectSite(true); }
    bool ConnectPresetSite(const CSiteInfo& site) override {
        // The favorite's sites are connected one after another, each next to the ones before.
        m_part.SetConnectRecord(site);
        const uint8_t batch = m_part.m_bBatchConnect;
        m_part.m_bBatchConnect = 1;
        const bool connected = m_part.ConnectSite(true);
        m_part.m_bBatchConnect = batch;
        return connected;
    }
    void SetCameraButton(bool on, int camera) override { m_dlg.SetCameraButton(on, camera); }

private:
    CMainConnect& m_part;
    CDizudeDlg& m_dlg;
};

CMainConnect::CMainConnect(CDizudeDlg& dlg) : m_dlg(dlg) {
    MakeHost();
    m_dlg.MapCommand(IDC_CONNECT, [this] { OnConnect(); });
    m_dlg.MapCommand(IDC_DISCONNECT, [this] { OnDisconnect(); });
    m_dlg.MapCommand(IDC_FAVORITES, [this] { OnFavorites(); });
    m_dlg.MapNotify(NM_DBLCLK, IDC_SITE_LIST, [this](NMHDR* h, LRESULT* r) { OnSiteListDblClk(h, r); });
    m_dlg.MapNotify(NM_CUSTOMDRAW, IDC_SITE_LIST,
                    [this](NMHDR* h, LRESULT* r) { OnSiteListCustomDraw(h, r); });
    m_dlg.MapMessage(CDizudeDlg::WM_ACTIVATE_PROGRAM,
                     [this](WPARAM w, LPARAM l) { return OnActivateProgramMessage(w, l); });
    m_dlg.MapMessage(mainwnd::WM_MAIN_ROAD_FREE, [this](WPARAM w, LPARAM l) { return OnRoadFree(w, l); });
}

CMainConnect::~CMainConnect() = default;

// --- the connect road ---

CMainConnect::RoadSpan::RoadSpan(CMainConnect& part) : m_part(part) {
    ++m_part.m_nRoadDepth;
}

CMainConnect::RoadSpan::~RoadSpan() {
    // The waiting work runs from the window's loop, not from inside the step that ended the road
    // (which may itself be serving messages for a caller further out).
    if (--m_part.m_nRoadDepth == 0 && !m_part.m_roadWaiting.empty() && m_part.m_dlg.m_hWnd)
        m_part.m_dlg.PostMessage(mainwnd::WM_MAIN_ROAD_FREE, 0, 0);
}

void CMainConnect::WhenRoadFree(std::function<void()> work) {
    if (!IsRoadBusy()) {
        work();
        return;
    }
    m_roadWaiting.push_back(std::move(work));
}

LRESULT CMainConnect::OnRoadFree(WPARAM, LPARAM) {
    // A piece of work may start the road again (a connection): what is left waits for its end.
    while (!IsRoadBusy() && !m_roadWaiting.empty()) {
        std::function<void()> work = std::move(m_roadWaiting.front());
        m_roadWaiting.pop_front();
        work();
    }
    return 0;
}

void CMainConnect::OnConnect() {
    const bool mosaicWasOn = g_bCurrentScreen != 0;
    ConnectSite(false);
    // The site tree closed without a new site (a new one brings the mosaic on itself): the live
    // view the command took down comes back.
    if (mosaicWasOn)
        m_dlg.ReturnToMosaic();
}

void CMainConnect::OnDisconnect() {
    if (g_bCurrentScreen && currentsite::IsSessionConnected()) {
        // The mosaic holds the site's cameras and keeps its sites while it runs: the person is
        // told why nothing happened, as the Close command tells it.
        m_dlg.TellWhyNothingChanged(kDisconnectInMosaicText);
        if (CSkinButton* button = m_dlg.GetSkinButton(IDC_DISCONNECT))
            button->ResetPress();
        return;
    }
    DisconnectSite(false);
}

void CMainConnect::OnFavorites() {
    if (g_bCurrentScreen) {
        // A favorite replaces the connected sites, which the running mosaic keeps.
        m_dlg.TellWhyNothingChanged(kFavoritesInMosaicText);
        if (CSkinButton* button = m_dlg.GetSkinButton(IDC_FAVORITES))
            button->ResetPress();
        return;
    }
    FavoritesHost host(*this, m_dlg);
    CFavoritesDlg dlg(host, &m_dlg);
    dlg.DoModal();
}

// --- small steps ---

void CMainConnect::ShowAllSiteCameras() {
    uint16_t mask = 0;
    for (int n = 0; n < kCameras && g_pCurSiteStore; ++n)
        if (g_pCurSiteStore->m_abHwSetup[n])
            mask |= static_cast<uint16_t>(1u << n);
    m_dlg.LatchCameraButtons(mask);
    m_dlg.RunCommand(IDC_CURRENT_SCREEN);
}

void CMainConnect::WaitReceiveIdle() {
    for (int step = 0; step < kReceiveIdleSteps && !CReceiveProgress::IsFrameComplete(); ++step)
        PumpMessages(100);
}

void CMainConnect::ShutdownCurrentSession() {
    if (CServiceManager* session = g_pCurSession)
        CDizudeDlg::CallPumping([session] { session->CloseConnect(); });
}

bool CMainConnect::AcceptAutoLogin(const std::string& siteId) {
    if (m_dlg.ConnectCalls().LoadAutoLink(siteId))
        return true;
    m_bQuietDisconnect = 1;
    DisconnectSite(false);
    m_bQuietDisconnect = 0;
    Inform(LoadResString(IDS_ENTER_PASSWORD));
    return false;
}

void CMainConnect::Inform(const std::string& text) {
    m_dlg.TellWhyNothingChanged(text.c_str());
}

void CMainConnect::PostConnectRefresh() {
    m_dlg.UpdateConnectionView();
    if (m_bBatchConnect)
        return;
    if (CWnd* search = m_dlg.GetDlgItem(IDC_SEARCH))
        search->EnableWindow(FALSE);
    RestoreCameraSelection(StoreSiteId(g_pCurSiteStore));
    if (g_wCurrentScreenMask)
        m_dlg.RunCommand(IDC_CURRENT_SCREEN);
    if (CWnd* search = m_dlg.GetDlgItem(IDC_SEARCH))
        search->EnableWindow(TRUE);
}

void CMainConnect::DropFailedSlot(int slot) {
    m_dlg.MakeSiteCurrent(slot <= g_nSiteTop ? slot : g_nSiteTop);
    if (currentsite::IsSessionConnected())
        ShutdownCurrentSession();
    if (!currentsite::IsSessionConnected()) {
        // The session never got as far as a connection: its threads still end before it goes.
        ShutdownCurrentSession();
        CloseSiteContext();
        if (g_nCurSite < 0)
            OpenSiteContext(&m_dlg);
        m_dlg.MakeSiteCurrent(g_nCurSite);
        m_dlg.UpdateConnectionView();
    }
}

// --- the Connect command ---

bool CMainConnect::ConnectSite(bool prepared) {
    // A second Connect while one runs (its dialogs pump messages) does nothing.
    if (m_dlg.m_bConnecting)
        return false;
    const RoadSpan connecting(*this);
    // A LAN site that is open is replaced by the one to be picked, without asking.
    if (g_bLanMode && currentsite::IsSessionConnected() && !m_bBatchConnect) {
        m_bQuietDisconnect = 1;
        DisconnectSite(true);
        m_bQuietDisconnect = 0;
    }
    bool result = false;

    if (!g_bLanMode) {
        if (!m_dlg.m_bModemLineConnected) {
            m_dlg.m_bConnecting = 1;
            if (m_dlg.ConnectCalls().RunDialInteractive()) {
                m_dlg.m_bModemLineConnected = 1;
                m_dlg.SiteLoss().SetSiteAliveNow(g_nCurSite);
                if (g_pCurSiteStore && g_pCurSiteStore->m_bHwLoaded)
                    m_dlg.ShowCameraButtons(TRUE, currentsite::PresentCameraMask(), m_dlg.CameraButtonMask());
                m_dlg.SetConnectedFace(true);
                m_dlg.RedrawPanels();
                AcceptAutoLogin(StoreSiteId(g_pCurSiteStore));
            }
            m_dlg.m_bConnecting = 0;
            return false;
        }
        // The line is up: Connect closes the site and hangs up.
        WaitReceiveIdle();
        if (g_bCurrentScreen)
            return false;
        m_dlg.m_bSiteClosed = 1;
        CloseCurrentSite();
        PostConnectRefresh();
        m_dlg.m_bConnecting = 0;
        g_SiteContexts.SetLanMode(false);
        m_dlg.SetConnectedFace(false);
        if (CSkinButton* button = m_dlg.GetSkinButton(IDC_CONNECT))
            button->ResetPress();
        return true;
    }

    m_dlg.LeaveCurrentScreen();
    if (!currentsite::IsSessionConnected()) {
        m_dlg.m_bConnecting = 1;
        bool connected = false;
        if (g_bCommandLineConnect) {
            connected = m_dlg.ConnectCalls().RunConnectFromCommandLine();
            if (connected) {
                // As after every connection: the site's auto-login entry gives the rights the
                // cameras are latched with (a site without a user has every right).
                m_dlg.ConnectCalls().LoadAutoLink(StoreSiteId(g_pCurSiteStore));
                PostConnectRefresh();
                if (g_pCurSession)
                    g_pCurSession->SetOwnerWindow(&m_dlg);
                ShowAllSiteCameras();
            }
        } else {
            connected = m_dlg.ConnectCalls().RunConnectLanInteractive(prepared);
            if (connected) {
                if (AcceptAutoLogin(StoreSiteId(g_pCurSiteStore))) {
                    PostConnectRefresh();
                    if (g_pCurSession)
                        g_pCurSession->SetOwnerWindow(&m_dlg);
                }
                m_dlg.SiteLoss().SetSiteAliveNow(g_nCurSite);
                m_dlg.UpdateConnectionView();
                if (g_pCurSession)
                    g_pCurSession->SetOwnerWindow(&m_dlg);
                result = true;
            }
        }
        if (!connected && !currentsite::IsSessionConnected()) {
            ShutdownCurrentSession();
            CloseSiteContext();
            if (g_nCurSite < 0)
                OpenSiteContext(&m_dlg);
            g_SiteContexts.SetLanMode(m_dlg.IsLanMode());
        }
    } else {
        // A batch adds a site next to the open ones.
        if (g_bCommandLineConnect || g_bCurrentScreen)
            return false;
        if (!m_dlg.IsLanMode()) {
            m_dlg.m_bSiteClosed = 1;
            CloseCurrentSite();
            PostConnectRefresh();
            m_dlg.m_bConnecting = 0;
            g_SiteContexts.SetLanMode(false);
            if (CSkinButton* button = m_dlg.GetSkinButton(IDC_CONNECT))
                button->ResetPress();
            return false;
        }
        if (g_nSiteTop < kMaxSiteContexts - 1 && OpenSiteContext(&m_dlg)) {
            const int slot = g_nCurSite;
            m_dlg.m_bConnecting = 1;
            if (m_dlg.ConnectCalls().RunConnectLanInteractive(prepared)) {
                m_dlg.MakeSiteCurrent(slot < g_nSiteTop ? slot : g_nSiteTop);
                if (!AcceptAutoLogin(StoreSiteId(g_pCurSiteStore))) {
                    m_dlg.m_bConnecting = 0;
                    return false;
                }
                PostConnectRefresh();
                result = true;
                m_dlg.SiteLoss().SetSiteAliveNow(g_nCurSite);
            } else {
                DropFailedSlot(slot);
            }
        }
        if (g_nSiteTop >= 0)
            m_dlg.LiveCalls().ViewerRedrawAll();
    }
    if (CSkinButton* button = m_dlg.GetSkinButton(IDC_CONNECT))
        button->ResetPress();
    m_dlg.m_bConnecting = 0;
    return result;
}

// --- the Disconnect command ---

void CMainConnect::DisconnectSite(bool noPrompt) {
    if (!currentsite::IsSessionConnected() || g_bCurrentScreen)
        return;
    bool close = true;
    if (m_dlg.m_Emergency.IsAlarmConnected()) {
        m_dlg.Companions().EndLastStarted();
    } else if (m_bQuietDisconnect || m_bCommandPortAction) {
        m_dlg.SaveCameraList();
    } else if (!noPrompt) {
        const std::string caption = g_pSkinInfo ? g_pSkinInfo->GetProductTitle() : std::string();
        close = m_dlg.MessageBox(LoadResString(IDS_DISCONNECT_QUESTION), caption.c_str(),
                                 MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    if (close) {
        m_dlg.m_bSiteClosed = 1;
        CloseCurrentSite();
        SettleAfterSlotClosed();
    }
    // Whatever the answer, the window takes the now current site's user and works again.
    m_dlg.TakeCurrentSiteUser();
    m_dlg.EnableWindow(TRUE);
    m_dlg.Invalidate(FALSE);
    m_dlg.LiveCalls().EnableVideoWindow(true);
    if (CSkinButton* button = m_dlg.GetSkinButton(IDC_DISCONNECT))
        button->ResetPress();
}

void CMainConnect::DisconnectQuietly() {
    // No question, the camera selection kept, the site out of the automatic list and its context
    // closed.
    if (!currentsite::IsSessionConnected())
        return;
    const int quiet = m_bQuietDisconnect;
    m_bQuietDisconnect = 1;
    DisconnectSite(true);
    m_bQuietDisconnect = quiet;
}

// --- closing the current site ---

void CMainConnect::CloseCurrentSite() {
    g_MosaicState.LeaveCurrentScreen();
    CloseSiteSlot({});
}

// The one close of a site's slot, for the Disconnect command and for a lost site.
void CMainConnect::CloseSiteSlot(const SlotClose& how) {
    CServiceManager* session = g_pCurSession;
    CSiteSetupStore* store = g_pCurSiteStore;
    if (how.leaveAutoConnect)
        m_dlg.SiteLoss().AutoConnectSiteClosed(StoreSiteId(store));
    // The slot that holds the closing site: the waits serve the window, whose handlers may make
    // another site current or close one below it.
    const auto keepCurrent = [&] {
        for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot)
            if (g_apSiteStore[slot] == store && g_apSiteSession[slot] == session)
                return m_dlg.MakeSiteCurrent(slot);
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
        m_dlg.LiveCalls().MultiSiteRemoveCamera(n);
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
        m_dlg.LiveCalls().ViewersCloseAll();
    CloseSiteContext();
    m_dlg.m_bModemLineConnected = 0;
    m_dlg.ConnectCalls().RunHangUp();
    g_SiteContexts.SetLanMode(m_dlg.IsLanMode());
    if (!g_bLanMode)
        g_MosaicState.SetCurrentScreenMask(0);
    if (g_nCurSite < 0) {
        OpenSiteContext(&m_dlg);
        g_SiteContexts.SetLanMode(m_dlg.IsLanMode());
    }
    m_dlg.MakeSiteCurrent(g_nCurSite);
    // With no site left the window takes its not-connected look; a site still open keeps the
    // window as it is, titled with that site, not the closed one.
    m_dlg.ResetIdleView();
    m_strSiteTitle.clear();
    if (currentsite::IsSessionConnected() && g_pCurSession) {
        // The session knows its site by the site ID; the address book gives the name beside it.
        const std::string id = g_pCurSession->GetSiteName();
        std::string name;
        for (size_t i = 0; i < m_dlg.ConnectCalls().ListedSiteCount(); ++i)
            if (const CSiteItem* item = m_dlg.ConnectCalls().ListedSite(i);
                item && item->nKind == CSiteItem::kSite &&
                CSiteListFile::Text(item->SiteInfo.szSiteID) == id) {
                name = CSiteListFile::Text(item->SiteInfo.szSiteName);
                break;
            }
        m_strSiteTitle = "SITE : " + id + "(" + name + ")";
        m_dlg.Title().Set(m_strSiteTitle);
    }
    if (m_dlg.m_pAuxCommandWnd && m_dlg.m_pAuxCommandWnd->m_hWnd)
        m_dlg.m_pAuxCommandWnd->ShowWindow(SW_HIDE);
}

void CMainConnect::SettleAfterSlotClosed() {
    const auto closePtzPanel = [this] {
        if (!m_dlg.m_bPtzPanel)
            return;
        m_dlg.m_bPtzPanel = 0;
        g_SiteContexts.SetLanMode(m_dlg.IsLanMode());
        m_dlg.CreateSkinControls(FALSE);
    };
    if (g_nCurSite == 0 && !currentsite::IsSessionConnected()) {
        // No site left: the live pictures end (the slot's close gave the window its
        // not-connected look).
        m_dlg.EndLiveView();
        closePtzPanel();
        g_MosaicState.SetCurrentScreenMask(0);
        g_MosaicState.SetCurrentScreen(false);
    } else if (g_nCurSite >= 0 && g_bCurrentScreen) {
        closePtzPanel();
        bool anyCameras = false;
        for (int i = 0; i <= g_nSiteTop && i < CDizudeDlg::kSiteSlots; ++i)
            if (g_apSiteStore[i] && g_apSiteStore[i]->m_wCameraMask1 != 0)
                anyCameras = true;
        if (!anyCameras) {
            m_dlg.RunCommand(IDC_CURRENT_SCREEN);
            g_MosaicState.SetCurrentScreen(false);
        }
    }
    // The dial-up line was hung up with the slot.
    if (!g_bLanMode)
        g_MosaicState.SetCurrentScreenMask(0);
    if (currentsite::IsSessionConnected()) {
        m_dlg.ResumeMosaicAfterClose(g_bCurrentScreen != 0);
        m_dlg.RequestCurrentScreenVideo(g_nDivision);
    }
    m_dlg.UpdateConnectionView();
    m_dlg.TakeCurrentSiteUser();
}

bool CMainConnect::ResetConnectionTitle() {
    if (m_dlg.IsLanMode()) {
        m_strLinkKind = "LAN";
        g_SiteContexts.SetLanMode(true);
    } else {
        m_strLinkKind = "PSTN";
    }
    m_dlg.Title().Set("(" + m_strLinkKind + ")");
    return true;
}
