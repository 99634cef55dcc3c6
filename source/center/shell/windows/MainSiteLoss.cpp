#include "source/center/shell/windows/MainSiteLoss.h"

#include "platform/base/Clock.h"
#include "platform/strings/ResString.h"
#include "platform/ui/EventLoop.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/StationFlags.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/windows/MainWindowIds.h"

#include <chrono>
#include <cstring>

namespace {

constexpr const char* kAutoConnectSettingsFile = "\\data\\AutomatedConnect.Dat";
constexpr const char* kAutoConnectListFile = "\\data\\AutomatedConnectList.Dat";
constexpr int kSiteSlots = kMaxSiteContexts;

// The waits of a teardown, as the operator sees the windows settle.
constexpr uint32_t kSearchReleaseWaitMs = 100;
constexpr uint32_t kPlayStopWaitMs = 1000;
constexpr uint32_t kMosaicCameraWaitMs = 100;
constexpr uint32_t kMosaicSwitchWaitMs = 800;

int64_t NowSecs() {
    return std::chrono::system_clock::to_time_t(plat::Now());
}

} // namespace

CMainSiteLoss::CMainSiteLoss(Window& window, CMainWindowNotices& notices)
    : m_window(window), m_notices(notices), m_adoptions(notices, *this), m_closings(notices, *this) {
    m_watch.SetAllAlive(NowSecs());
}

// --- the automatic connection list ---

void CMainSiteLoss::StartAutoConnect(CAutoConnectHost& host, const std::string& folder) {
    m_autoConnect.SetHost(&host);
    m_autoConnect.Open(folder + kAutoConnectSettingsFile, folder + kAutoConnectListFile);
    m_autoConnect.Start();
}

void CMainSiteLoss::StopAutoConnect() {
    // Its calls reach the window's thread while it stops: Stop keeps the loop turning.
    m_autoConnect.Stop();
}

void CMainSiteLoss::Hear(const CMainWindowNotices::SiteClosing& closing) {
    // A site closed by hand leaves the list; a lost one is listed again by the handler.
    if (!closing.lost && m_autoConnect.IsEnabled())
        m_autoConnect.RemoveSite(closing.siteId);
}

void CMainSiteLoss::AutoConnectCamerasChanged() {
    const SiteHandle current = m_window.CurrentSite();
    if (!m_autoConnect.IsEnabled() || !m_autoConnect.IsRunning() || !current.store ||
        !current.store->m_pSiteInfo)
        return;
    const CSiteInfo& site = *current.store->m_pSiteInfo;
    m_autoConnect.SetSiteValue(SiteIdText(site), current.store->m_wCameraMask1);
}

// --- alive times ---

void CMainSiteLoss::SetSiteAliveNow(int slot) {
    m_watch.SetAlive(slot, NowSecs());
}

void CMainSiteLoss::FillReconnectItem(tagAUTO_CONNECT_ITEM& item, bool showScreen) {
    const SiteHandle current = m_window.CurrentSite();
    item = {};
    if (current.store) {
        if (current.store->m_pSiteInfo)
            item.SiteInfo = *current.store->m_pSiteInfo;
        item.wCameraMask = current.store->m_wCameraMask1;
    }
    item.bShowScreen = showScreen ? 1 : 0;
}

// --- a lost session ---

void CMainSiteLoss::OnSessionClosed(intptr_t lParam) {
    // A connection being made works on its session from the connect dialog's worker: closing a
    // session now could delete it under that worker. The closed sessions stay queued, and the
    // handler runs with its reason once the dialog has ended.
    if (!g_bConnectDlgClosed) {
        m_watch.Defer(lParam);
        m_window.ArmTimer(mainwnd::kSessionClosedRetryTimer, mainwnd::kSessionClosedRetryMs);
        return;
    }
    // The running handler takes every queued entry, also those queued while it waits: a run that
    // comes in through one of its own waits leaves them to it.
    if (!m_watch.BeginRun())
        return;

    const CSiteLossWatch::Reason reason =
        CSiteLossWatch::Classify(static_cast<int32_t>(lParam), GetOemType());
    if (reason.account != CSiteLossWatch::Account::None)
        m_watch.NoteAccount(reason.account);
    if (!reason.told)
        m_closingSite = 1;

    if (reason.told) {
        const std::string text = LoadResString(reason.textId);

        if (m_window.IsSearchPanelShown()) {
            m_window.ReleaseSearchPanel();
            PumpMessages(kSearchReleaseWaitMs);
            m_window.RunCommand(IDC_PLAY_STOP);
            PumpMessages(kPlayStopWaitMs);
        }

        int32_t socket = -1;
        while (m_watch.Take(socket) >= 1) {
            const bool autoConnect = m_autoConnect.IsEnabled();
            if (!autoConnect)
                m_window.ShowWarning(text);
            if (g_bSetupSheetOpen)
                m_window.CloseSetupSheet();
            int slot = -1;
            for (int i = 0; i <= g_nSiteTop && i < kSiteSlots; ++i)
                if (g_apSiteSession[i] && g_apSiteSession[i]->GetControlSocket() == socket)
                    slot = i;
            if (slot < 0)
                continue; // closed another way meanwhile

            const std::string siteName = g_apSiteSession[slot]->GetSiteName();
            if (!autoConnect) {
                const std::string user = m_window.AutoLinkUserName(siteName);
                if (reason.userFirst)
                    m_window.ShowWarning(FillTextPlaces(text, {user, siteName}));
                else
                    m_window.ShowWarning(FillTextPlaces(text, {siteName, user}));
            }
            if (slot == g_nCurSite && m_window.IsSearchPanelShown())
                m_window.RunCommand(IDC_MAIN_CLOSE);

            m_window.MakeSiteCurrent(slot);
            tagAUTO_CONNECT_ITEM item{};
            FillReconnectItem(item, g_bCurrentScreen != 0);

            // The slot closes as the Disconnect command closes it, the site kept for the automatic
            // connection; with other sites open, the lost site's cameras leave the mosaic one by one.
            m_window.CloseLostSite(g_nSiteTop > 0 ? kMosaicCameraWaitMs : 0);
            m_notices.Tell(CMainWindowNotices::LostSiteClosed{SiteIdText(item.SiteInfo)});

            if (autoConnect && m_autoConnect.IsRunning()) {
                m_autoConnect.AddSite(&item, true);
                m_autoConnect.Add(&item, 0);
            }
        }
    }

    m_closingSite = 0;
    m_window.HideAuxCommandWindow();
    m_watch.EndRun();
}

void CMainSiteLoss::OnRetryTimer(UINT_PTR id) {
    if (!g_bConnectDlgClosed)
        return;
    m_window.StopTimer(id);
    for (const intptr_t reason : m_watch.TakeDeferred())
        OnSessionClosed(reason);
}

// --- silent sites ---

void CMainSiteLoss::CheckSiteAlive() {
    if (m_window.IsConnecting() || m_watch.IsRunning() || !m_autoConnect.IsEnabled() ||
        !m_autoConnect.IsRunning())
        return;
    // Each drop closes a slot: at most one per slot, whatever the disconnect leaves behind.
    int drops = 0;
    for (int i = 0; i <= g_nSiteTop && i < kSiteSlots && drops < kSiteSlots;) {
        CServiceManager* session = g_apSiteSession[i];
        // Older sites send no alive notice: they are never dropped here.
        if (!session || !m_watch.IsSilent(i, NowSecs()) || !session->IsConnected() ||
            !session->IsVersionAtLeast(kAliveNoticeVersion)) {
            ++i;
            continue;
        }
        const bool mosaicWasOn = g_bCurrentScreen != 0;
        if (mosaicWasOn) {
            m_window.RunCommand(IDC_CURRENT_SCREEN);
            PumpMessages(kMosaicSwitchWaitMs);
        }
        m_window.MakeSiteCurrent(i);
        tagAUTO_CONNECT_ITEM item{};
        FillReconnectItem(item, mosaicWasOn);
        m_window.DisconnectCurrentSiteQuietly();
        ++drops;
        PumpMessages(kMosaicSwitchWaitMs);
        m_autoConnect.AddSite(&item, true);
        m_autoConnect.Add(&item, 0);

        int connected = 0;
        for (CServiceManager* other : g_apSiteSession)
            if (other && other->IsConnected())
                ++connected;
        if (currentsite::IsSessionConnected())
            m_window.ResumeMosaic(mosaicWasOn);
        m_window.UpdateConnectionView();
        if (mosaicWasOn && !g_bCurrentScreen && connected > 0)
            m_window.RunCommand(IDC_CURRENT_SCREEN);
        // The later slots moved down into this one: it is looked at again.
    }
}
