// The Connect and Disconnect commands and their shared steps: closing the current site's slot,
// the title (and data\PID.dat, by which the station's other programs find the window) and the
// Favorites command. The connection procedures themselves belong to the connection code; the
// commands reach them through CMainConnectCalls, where tests stand in for them.
#include "source/center/connect/windows/MainConnect.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Wnd.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/StationFlags.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/connect/SiteListFile.h"
#include "source/center/connect/windows/FavoritesDlg.h"
#include "source/center/connect/windows/MainConnectCalls.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/SecureChInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionUse.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/users/windows/PumpingCall.h"

#include <cstring>

namespace {

constexpr int kCameras = 16;
constexpr UINT IDS_DISCONNECT_QUESTION = 63019;
constexpr UINT IDS_ENTER_PASSWORD = 65223;
// Why Disconnect and Favorites change nothing while the current-screen mosaic runs.
constexpr UINT IDS_DISCONNECT_IN_MOSAIC = 27621;
constexpr UINT IDS_FAVORITES_IN_MOSAIC = 27622;

} // namespace

// The favorites dialog's view of the connections and the window.
class CMainConnect::FavoritesHost : public CFavoritesHost {
public:
    FavoritesHost(CMainConnect& part, Window& window) : m_part(part), m_window(window) {}
    bool IsCurrentScreenOn() override { return g_bCurrentScreen != 0; }
    void ClickCurrentScreen() override { m_window.Press(Window::Button::CurrentScreen); }
    bool MakeSlotCurrent(int slot) override { return m_window.MakeSiteCurrent(slot); }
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
    void SetCameraButton(bool on, int camera) override { m_window.SetCameraButton(on, camera); }

private:
    CMainConnect& m_part;
    Window& m_window;
};

CMainConnect::CMainConnect(Window& window, LiveView& live, const Procedures& procedures, CConnectRoad& road,
                           CMainWindowNotices& notices, CPlaybackPart& playback, CSortListCtrl& siteList,
                           CFrameQueue& liveFrames, CLocalOptionsHost& optionsHost)
    : m_window(window), m_live(live), m_road(road), m_notices(notices), m_playback(playback),
      m_siteList(siteList), m_liveFrames(liveFrames), m_optionsHost(optionsHost),
      m_procedure(procedures.procedure), m_calls(procedures.calls), m_proceduresWindow(procedures.window) {
    MakeHost();
}

CMainConnect::~CMainConnect() = default;

void CMainConnect::OnConnect() {
    const bool mosaicWasOn = g_bCurrentScreen != 0;
    ConnectSite(false);
    // The site tree closed without a new site (a new one brings the mosaic on itself): the live
    // view the command took down comes back.
    if (mosaicWasOn)
        m_window.ReturnToMosaic();
}

void CMainConnect::OnDisconnect() {
    if (g_bCurrentScreen && currentsite::IsSessionConnected()) {
        // The mosaic holds the site's cameras and keeps its sites while it runs: the person is
        // told why nothing happened, as the Close command tells it.
        m_window.TellWhyNothingChanged(LoadResString(IDS_DISCONNECT_IN_MOSAIC));
        m_window.ResetPress(Window::Button::Disconnect);
        return;
    }
    DisconnectSite(false);
}

void CMainConnect::OnFavorites() {
    if (g_bCurrentScreen) {
        // A favorite replaces the connected sites, which the running mosaic keeps.
        m_window.TellWhyNothingChanged(LoadResString(IDS_FAVORITES_IN_MOSAIC));
        m_window.ResetPress(Window::Button::Favorites);
        return;
    }
    FavoritesHost host(*this, m_window);
    CFavoritesDlg dlg(host, &m_window.Frame());
    dlg.DoModal();
}

// --- small steps ---

SiteHandle CMainConnect::StillOpen(const SiteHandle& site) {
    for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot)
        if (g_apSiteStore[slot] == site.store && g_apSiteSession[slot] == site.session)
            return {slot, site.session, site.store};
    return {};
}

void CMainConnect::ShowAllSiteCameras() {
    // The camera buttons work on the current site: the cameras are that site's.
    const CSiteSetupStore* store = m_window.CurrentSite().store;
    uint16_t mask = 0;
    for (int n = 0; n < kCameras && store; ++n)
        if (store->m_abHwSetup[n])
            mask |= static_cast<uint16_t>(1u << n);
    m_window.LatchCameraButtons(mask);
    m_window.Press(Window::Button::CurrentScreen);
}

bool CMainConnect::RunConnectLanInteractive(bool prepared) {
    if (prepared)
        m_procedure.m_PresetSite = m_ConnectRecord;
    return m_calls.RunConnectLanInteractive(prepared);
}

void CMainConnect::WaitReceiveIdle() {
    for (int step = 0; step < kReceiveIdleSteps && !CReceiveProgress::IsFrameComplete(); ++step)
        PumpMessages(100);
}

void CMainConnect::ShutdownCurrentSession() {
    if (CServiceManager* session = m_window.CurrentSite().session)
        users_ui::CallPumping([session] { session->CloseConnect(); });
}

bool CMainConnect::AcceptAutoLogin(const std::string& siteId) {
    if (m_calls.LoadAutoLink(siteId))
        return true;
    m_bQuietDisconnect = 1;
    DisconnectSite(false);
    m_bQuietDisconnect = 0;
    Inform(LoadResString(IDS_ENTER_PASSWORD));
    return false;
}

void CMainConnect::AnnounceAdopted(const SiteHandle& site, bool dialed) {
    const SiteHandle held = StillOpen(site);
    if (!held.session)
        return;
    m_notices.Tell(CMainWindowNotices::SiteAdopted{held, StoreSiteId(held.store), dialed});
}

void CMainConnect::Inform(const std::string& text) {
    m_window.TellWhyNothingChanged(text);
}

void CMainConnect::PostConnectRefresh(const std::string& siteId) {
    m_window.UpdateConnectionView();
    if (m_bBatchConnect)
        return;
    m_window.EnableButton(Window::Button::Search, false);
    RestoreCameraSelection(siteId);
    if (g_wCurrentScreenMask)
        m_window.Press(Window::Button::CurrentScreen);
    m_window.EnableButton(Window::Button::Search, true);
}

void CMainConnect::DropFailedSlot(int slot) {
    m_window.MakeSiteCurrent(slot <= g_nSiteTop ? slot : g_nSiteTop);
    if (currentsite::IsSessionConnected())
        ShutdownCurrentSession();
    if (!currentsite::IsSessionConnected()) {
        // The session never got as far as a connection: its threads still end before it goes.
        ShutdownCurrentSession();
        CloseSiteContext();
        if (g_nCurSite < 0)
            OpenSiteContext(&m_window.SessionWindow());
        m_window.MakeSiteCurrent(g_nCurSite);
        m_window.UpdateConnectionView();
    }
}

// --- the Connect command ---

bool CMainConnect::ConnectSite(bool prepared) {
    // A second Connect while one runs (its dialogs pump messages) does nothing.
    if (m_window.Now().connecting)
        return false;
    const CConnectRoad::Span connecting(m_road);
    // A LAN site that is open is replaced by the one to be picked, without asking.
    if (g_bLanMode && currentsite::IsSessionConnected() && !m_bBatchConnect) {
        m_bQuietDisconnect = 1;
        DisconnectSite(true);
        m_bQuietDisconnect = 0;
    }
    bool result = false;

    if (!g_bLanMode) {
        if (!m_window.Now().modemLineUp) {
            m_window.SetConnecting(true);
            if (m_calls.RunDialInteractive()) {
                // The site the dial connected, current after its connection.
                const SiteHandle site = m_window.CurrentSite();
                const std::string id = StoreSiteId(site.store);
                m_window.SetModemLineUp(true);
                if (AcceptAutoLogin(id))
                    AnnounceAdopted(site, true);
            }
            m_window.SetConnecting(false);
            return false;
        }
        // The line is up: Connect closes the site and hangs up.
        WaitReceiveIdle();
        if (g_bCurrentScreen)
            return false;
        CloseCurrentSite();
        PostConnectRefresh(StoreSiteId(m_window.CurrentSite().store));
        m_window.SetConnecting(false);
        g_SiteContexts.SetLanMode(false);
        m_window.SetConnectedFace(false);
        m_window.ResetPress(Window::Button::Connect);
        return true;
    }

    m_window.LeaveCurrentScreen();
    if (!currentsite::IsSessionConnected()) {
        m_window.SetConnecting(true);
        bool connected = false;
        if (m_window.Now().commandLineConnect) {
            connected = m_calls.RunConnectFromCommandLine();
            if (connected) {
                const SiteHandle site = m_window.CurrentSite();
                const std::string id = StoreSiteId(site.store);
                // As after every connection: the site's auto-login entry gives the rights the
                // cameras are latched with (a site without a user has every right).
                m_calls.LoadAutoLink(id);
                PostConnectRefresh(id);
                if (CServiceManager* session = StillOpen(site).session)
                    session->SetOwnerWindow(&m_window.Frame());
                ShowAllSiteCameras();
            }
        } else {
            connected = RunConnectLanInteractive(prepared);
            if (connected) {
                const SiteHandle site = m_window.CurrentSite();
                const std::string id = StoreSiteId(site.store);
                // A wrong auto-login user has closed the site again: it was never adopted, and the
                // close has settled the window.
                if (AcceptAutoLogin(id)) {
                    PostConnectRefresh(id);
                    AnnounceAdopted(site, false);
                    result = true;
                }
            }
        }
        if (!connected && !currentsite::IsSessionConnected()) {
            ShutdownCurrentSession();
            CloseSiteContext();
            if (g_nCurSite < 0)
                OpenSiteContext(&m_window.SessionWindow());
            g_SiteContexts.SetLanMode(m_window.Now().lanMode);
        }
    } else {
        // A batch adds a site next to the open ones.
        if (m_window.Now().commandLineConnect || g_bCurrentScreen)
            return false;
        if (!m_window.Now().lanMode) {
            CloseCurrentSite();
            PostConnectRefresh(StoreSiteId(m_window.CurrentSite().store));
            m_window.SetConnecting(false);
            g_SiteContexts.SetLanMode(false);
            m_window.ResetPress(Window::Button::Connect);
            return false;
        }
        if (g_nSiteTop < kMaxSiteContexts - 1 && OpenSiteContext(&m_window.SessionWindow())) {
            const int slot = g_nCurSite;
            m_window.SetConnecting(true);
            if (RunConnectLanInteractive(prepared)) {
                m_window.MakeSiteCurrent(slot < g_nSiteTop ? slot : g_nSiteTop);
                const SiteHandle site = m_window.CurrentSite();
                const std::string id = StoreSiteId(site.store);
                if (!AcceptAutoLogin(id)) {
                    m_window.SetConnecting(false);
                    return false;
                }
                PostConnectRefresh(id);
                result = true;
                AnnounceAdopted(site, false);
            } else {
                DropFailedSlot(slot);
            }
        }
        // An adopted site has the live view draw its viewers afresh; without one the viewers the
        // connect dialogs covered are drawn here.
        if (!result && g_nSiteTop >= 0)
            m_live.RedrawViewers();
    }
    m_window.ResetPress(Window::Button::Connect);
    m_window.SetConnecting(false);
    return result;
}

// --- the Disconnect command ---

void CMainConnect::DisconnectSite(bool noPrompt) {
    if (!currentsite::IsSessionConnected() || g_bCurrentScreen)
        return;
    bool close = true;
    if (m_window.Now().alarmConnected) {
        m_window.EndLastCompanion();
    } else if (m_bQuietDisconnect || m_road.IsCommandPortForm()) {
        m_window.SaveCameraList();
    } else if (!noPrompt) {
        const std::string caption = ProductTitle();
        close = m_window.Frame().MessageBox(LoadResString(IDS_DISCONNECT_QUESTION), caption.c_str(),
                                            MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    if (close) {
        CloseCurrentSite();
        SettleAfterSlotClosed();
    }
    // Whatever the answer, the window works again (a closed slot's notice has the window take the
    // now current site's user).
    m_window.WorkAgain();
    m_window.ResetPress(Window::Button::Disconnect);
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
    const SiteHandle closing = m_window.CurrentSite();
    CServiceManager* session = closing.session;
    CSiteSetupStore* store = closing.store;
    m_notices.Tell(CMainWindowNotices::SiteClosing{StoreSiteId(store), how.lost});
    // The slot that holds the closing site: the waits serve the window, whose handlers may make
    // another site current or close one below it.
    const auto keepCurrent = [&] {
        const SiteHandle held = StillOpen(closing);
        return held.slot >= 0 && m_window.MakeSiteCurrent(held.slot);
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
        m_live.RemoveMosaicCamera(n);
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
        m_live.CloseViewers();
    CloseSiteContext();
    m_window.SetModemLineUp(false);
    m_calls.RunHangUp();
    g_SiteContexts.SetLanMode(m_window.Now().lanMode);
    if (!g_bLanMode)
        g_MosaicState.SetCurrentScreenMask(0);
    if (g_nCurSite < 0) {
        OpenSiteContext(&m_window.SessionWindow());
        g_SiteContexts.SetLanMode(m_window.Now().lanMode);
    }
    m_window.MakeSiteCurrent(g_nCurSite);
    // With no site left the window takes its not-connected look; a site still open keeps the
    // window as it is, titled with that site, not the closed one.
    m_window.ResetIdleView();
    m_strSiteTitle.clear();
    // The title is the site current now that the slot has gone, no longer the closed one.
    if (CServiceManager* now = m_window.CurrentSite().session; currentsite::IsSessionConnected() && now) {
        // The session knows its site by the site ID; the address book gives the name beside it.
        const std::string id = now->GetSiteName();
        std::string name;
        for (size_t i = 0; i < m_calls.ListedSiteCount(); ++i)
            if (const CSiteItem* item = m_calls.ListedSite(i);
                item && item->nKind == CSiteItem::kSite &&
                CSiteListFile::Text(item->SiteInfo.szSiteID) == id) {
                name = CSiteListFile::Text(item->SiteInfo.szSiteName);
                break;
            }
        m_strSiteTitle = "SITE : " + id + "(" + name + ")";
        m_window.SetTitle(m_strSiteTitle);
    }
}

void CMainConnect::SettleAfterSlotClosed() {
    CMainWindowNotices::SiteClosed closed;
    closed.current = m_window.CurrentSite();
    closed.connected = currentsite::IsSessionConnected();
    for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot)
        if (g_apSiteStore[slot] && g_apSiteStore[slot]->m_wCameraMask1 != 0)
            closed.mosaicCameras = true;
    closed.lanMode = g_bLanMode != 0;
    closed.mosaicOn = g_bCurrentScreen != 0;
    closed.liveEnds = closed.current.slot == 0 && !closed.connected;
    closed.mosaicEnds = closed.mosaicOn && (closed.liveEnds || !closed.mosaicCameras);
    m_notices.Tell(closed);
}

std::vector<const CSiteItem*> CMainConnect::ListedSites() {
    std::vector<const CSiteItem*> sites;
    for (size_t n = 0; n < m_calls.ListedSiteCount(); ++n)
        sites.push_back(m_calls.ListedSite(n));
    return sites;
}

bool CMainConnect::LoadAutoLink(const std::string& siteId) {
    return m_calls.LoadAutoLink(siteId);
}

bool CMainConnect::ResetConnectionTitle() {
    if (m_window.Now().lanMode) {
        m_strLinkKind = "LAN";
        g_SiteContexts.SetLanMode(true);
    } else {
        m_strLinkKind = "PSTN";
    }
    m_window.SetTitle("(" + m_strLinkKind + ")");
    return true;
}
