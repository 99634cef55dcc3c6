// Site loss and liveness: the queue of closed sessions that the sessions fill from their own
// threads, the handler that tears the lost sites down on the window's thread and tells the operator
// why, the per-slot alive times that the sites' notices refresh, the check that drops a silent site,
// and the window's side of the automatic connection list (its files, its worker and the calls the
// worker sends to this thread).
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainConnect.h"

#include "platform/base/Clock.h"
#include "platform/strings/ResString.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/UiThread.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/StationFlags.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Sent by the automatic connection worker: wParam is a call to run on the window's thread.
constexpr UINT WM_AUTO_CONNECT_CALL = 0x7E2A;
// Sites older than this version send no alive notice.
constexpr const char* kAliveNoticeVersion = "4.120 Patch3 Alpha4";

constexpr const char* kAutoConnectSettingsFile = "\\data\\AutomatedConnect.Dat";
constexpr const char* kAutoConnectListFile = "\\data\\AutomatedConnectList.Dat";

// The waits of a teardown, as the operator sees the windows settle.
constexpr uint32_t kSearchReleaseWaitMs = 100;
constexpr uint32_t kPlayStopWaitMs = 1000;
constexpr uint32_t kMosaicCameraWaitMs = 100;
constexpr uint32_t kMosaicSwitchWaitMs = 800;

// Puts the texts into the %s places of a string-table text in order; a site's name is never read
// as a format.
std::string FillNames(const std::string& text, std::initializer_list<std::string> names) {
    std::string out;
    auto name = names.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && name != names.end()) {
            out += *name++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

int64_t NowSecs() {
    return std::chrono::system_clock::to_time_t(plat::Now());
}

void SetLatched(CSkinButton* button, bool on) {
    if (button)
        button->SetLatched(on);
}

} // namespace

// --- the automatic connection worker's view of the window ---

class CDizudeDlg::AutoConnectHost : public CAutoConnectHost {
public:
    explicit AutoConnectHost(CDizudeDlg& dlg) : m_dlg(dlg), m_hWnd(dlg.m_hWnd) {}

    bool RunOnWindowThread(const std::function<void()>& call) override {
        if (ui::IsUiThread()) {
            call();
            return true;
        }
        return ::SendMessage(m_hWnd, WM_AUTO_CONNECT_CALL, reinterpret_cast<WPARAM>(&call), 0) != 0;
    }
    CSessionMainWindow* GetSessionWindow() override { return &m_dlg; }
    bool IsSearchPanelShown() override { return m_dlg.IsSearchPanelShown(); }
    bool IsSetupSheetOpen() override { return g_bSetupSheetOpen != 0; }
    // A closed-session run counts too: an attempt or a liveness check inside one of its waits
    // would change the current slot under it.
    bool IsConnectionRunning() override {
        return m_dlg.m_bConnecting || !g_bConnectDlgClosed || m_dlg.m_SiteLoss.IsRunning();
    }
    int ConnectToSite(CSiteInfo& site) override { return m_dlg.AutoConnectToSite(site); }
    void SetSiteAliveNow(int slot) override { m_dlg.SetSiteAliveNow(slot); }
    // A zoomed cell goes back to the grid as the window's own division buttons take it back: the
    // display leaves its zoom and the search panel is freed with it. The popup viewers keep their
    // own zoom: an enlarged mosaic cell is given up, and only then is the mosaic asked for again,
    // so the other sites' live video does not restart at every attempt.
    bool RestoreCurrentScreenLayout() override {
        if (m_dlg.m_ClientConfig.GetRenderMode() == 0)
            return m_dlg.RestoreCurrentScreenLayout();
        if (!g_bCurrentScreen || g_nCurrentScreenCell == -1)
            return false;
        g_MosaicState.ClearEnlargedCell();
        return true;
    }
    void RequestCurrentScreenVideo() override { m_dlg.RequestCurrentScreenVideo(g_nDivision); }
    bool IsCurrentScreenOn() override { return g_bCurrentScreen != 0; }
    uint16_t GetCurrentScreenMask() override { return g_wCurrentScreenMask; }
    void ClickCurrentScreen() override { m_dlg.RunCommand(IDC_CURRENT_SCREEN); }
    void SetCameraButton(bool on, int camera) override {
        SetLatched(m_dlg.GetSkinButton(IDC_CAMERA_FIRST + camera), on);
    }
    void UpdateConnectionView() override { m_dlg.UpdateConnectionView(); }
    void RedrawViewers() override { m_dlg.ViewerRedrawAll(); }
    bool IsLanMode() override { return m_dlg.IsLanMode(); }
    void ShowDialUpConnected() override {
        m_dlg.m_bModemLineConnected = 1;
        if (CWnd* button = m_dlg.GetDlgItem(IDC_CONNECT))
            button->Invalidate(FALSE);
    }
    void WaitPumping(uint32_t ms) override { PumpMessages(ms); }
    void CheckSiteAlive() override { m_dlg.CheckSiteAlive(); }

private:
    CDizudeDlg& m_dlg;
    HWND m_hWnd;
};

void CDizudeDlg::MapSiteLossHandlers() {
    MapMessage(WM_SITE_SESSION_CLOSED, &CDizudeDlg::OnSessionClosed);
    MapMessage(WM_SITE_ALIVE, &CDizudeDlg::OnSiteAlive);
    MapMessage(WM_AUTO_CONNECT_CALL, &CDizudeDlg::OnAutoConnectCall);
}

void CDizudeDlg::StartAutoConnect() {
    m_pAutoConnectHost = std::make_unique<AutoConnectHost>(*this);
    m_AutoConnect.SetHost(m_pAutoConnectHost.get());
    const std::string folder = GetAppDirectory();
    m_AutoConnect.Open(folder + kAutoConnectSettingsFile, folder + kAutoConnectListFile);
    m_AutoConnect.Start();
}

void CDizudeDlg::StopAutoConnect() {
    // Its calls reach this thread while it stops: Stop keeps the loop turning.
    m_AutoConnect.Stop();
}

LRESULT CDizudeDlg::OnAutoConnectCall(WPARAM call, LPARAM) {
    if (call)
        (*reinterpret_cast<const std::function<void()>*>(call))();
    return 1;
}

void CDizudeDlg::AutoConnectSiteClosed(const std::string& siteId) {
    if (m_AutoConnect.IsEnabled())
        m_AutoConnect.RemoveSite(siteId);
}

void CDizudeDlg::AutoConnectCamerasChanged() {
    if (!m_AutoConnect.IsEnabled() || !m_AutoConnect.IsRunning() || !g_pCurSiteStore ||
        !g_pCurSiteStore->m_pSiteInfo)
        return;
    const CSiteInfo& site = *g_pCurSiteStore->m_pSiteInfo;
    m_AutoConnect.SetSiteValue(std::string(site.szSiteID, strnlen(site.szSiteID, sizeof site.szSiteID)),
                               g_pCurSiteStore->m_wCameraMask1);
}

// --- alive times ---

void CDizudeDlg::SetSiteAliveNow(int slot) {
    m_SiteLoss.SetAlive(slot, NowSecs());
}

LRESULT CDizudeDlg::OnSiteAlive(WPARAM slot, LPARAM) {
    SetSiteAliveNow(static_cast<int>(slot));
    return 0;
}

void CDizudeDlg::FillReconnectItem(tagAUTO_CONNECT_ITEM& item, bool showScreen) const {
    item = {};
    if (g_pCurSiteStore) {
        if (g_pCurSiteStore->m_pSiteInfo)
            item.SiteInfo = *g_pCurSiteStore->m_pSiteInfo;
        item.wCameraMask = g_pCurSiteStore->m_wCameraMask1;
    }
    item.bShowScreen = showScreen ? 1 : 0;
}

void CDizudeDlg::ShowWarning(const std::string& text) {
    auto* warning = dynamic_cast<CWarningDlg*>(m_pWarningDlg.get());
    if (!warning || !warning->m_hWnd)
        return;
    warning->SetMessage(text);
    warning->ShowWindow(SW_SHOW);
    warning->BringWindowToTop();
}

// --- a lost session ---

void CDizudeDlg::EndLiveView() {
    m_LiveView.ExitDecodeThread();
    if (m_ClientConfig.GetRenderMode() == 0) {
        if (ISingleWindowDisplay* display = m_LiveView.Viewers().GetDisplay()) {
            display->SetCameraMask(0);
            display->HideVideo();
        }
        ViewersCloseAll();
    } else {
        m_LiveView.Viewers().ResetFrame();
        m_LiveView.Viewers().ShowViewers(SW_HIDE);
    }
}

void CDizudeDlg::ResumeMosaicAfterClose(bool mosaicOn) {
    if (mosaicOn)
        MultiSiteSetMask(g_wCurrentScreenMask);
    g_MosaicState.ClearEnlargedCell();
    // Only a running mosaic pauses its control: one stopped with the mosaic off stays stopped.
    if (g_bCurrentScreen)
        m_LiveView.ResumeIfPaused();
}

LRESULT CDizudeDlg::OnSessionClosed(WPARAM, LPARAM lParam) {
    // A connection being made works on its session from the connect dialog's worker: closing a
    // session now could delete it under that worker. The closed sessions stay queued, and the
    // handler runs with its reason once the dialog has ended.
    if (!g_bConnectDlgClosed) {
        m_SiteLoss.Defer(lParam);
        SetTimer(mainwnd::kSessionClosedRetryTimer, mainwnd::kSessionClosedRetryMs, nullptr);
        return 0;
    }
    // The running handler takes every queued entry, also those queued while it waits: a run that
    // comes in through one of its own waits leaves them to it.
    if (!m_SiteLoss.BeginRun())
        return 0;

    const CSiteLossWatch::Reason reason =
        CSiteLossWatch::Classify(static_cast<int32_t>(lParam), GetOemType());
    if (reason.account != CSiteLossWatch::Account::None)
        m_SiteLoss.NoteAccount(reason.account);
    if (!reason.told)
        m_bClosingSite = 1;

    if (reason.told) {
        const std::string text = LoadResString(reason.textId);

        if (IsSearchPanelShown()) {
            if (m_pSearchPanel && m_pSearchPanel->m_hWnd) {
                // The panel's open sub-dialog ends first, whichever site was lost.
                if (m_pPanelSubDialog && m_pPanelSubDialog->m_hWnd)
                    m_pPanelSubDialog->EndDialog(0);
                m_pSearchPanel->EnableWindow(TRUE);
            }
            EnableVideoWindow(true);
            PumpMessages(kSearchReleaseWaitMs);
            RunCommand(IDC_PLAY_STOP);
            PumpMessages(kPlayStopWaitMs);
        }

        int32_t socket = -1;
        while (m_SiteLoss.Take(socket) >= 1) {
            const bool autoConnect = m_AutoConnect.IsEnabled();
            if (!autoConnect)
                ShowWarning(text);
            if (g_bSetupSheetOpen)
                CloseSetupSheet();
            int slot = -1;
            for (int i = 0; i <= g_nSiteTop && i < kSiteSlots; ++i)
                if (g_apSiteSession[i] && g_apSiteSession[i]->GetControlSocket() == socket)
                    slot = i;
            if (slot < 0)
                continue; // closed another way meanwhile

            const std::string siteName = g_apSiteSession[slot]->GetSiteName();
            if (!autoConnect) {
                const std::string user = GetAutoLinkUserName(siteName);
                if (reason.userFirst)
                    ShowWarning(FillNames(text, {user, siteName}));
                else
                    ShowWarning(FillNames(text, {siteName, user}));
            }
            if (slot == g_nCurSite && IsSearchPanelShown())
                RunCommand(IDC_MAIN_CLOSE);

            MakeSiteCurrent(slot);
            tagAUTO_CONNECT_ITEM item{};
            FillReconnectItem(item, g_bCurrentScreen != 0);

            // The slot closes as the Disconnect command closes it, the site kept for the automatic
            // connection; with other sites open, the lost site's cameras leave the mosaic one by one.
            m_pConnect->CloseSiteSlot(
                {.cameraWaitMs = g_nSiteTop > 0 ? kMosaicCameraWaitMs : 0, .leaveAutoConnect = false});
            m_pConnect->SettleAfterSlotClosed();
            KillTimer(mainwnd::kEmergencyEndTimer);
            m_Emergency.DisplayEnded();

            if (autoConnect && m_AutoConnect.IsRunning()) {
                m_AutoConnect.AddSite(&item, true);
                m_AutoConnect.Add(&item, 0);
            }
        }
    }

    m_bClosingSite = 0;
    if (m_pAuxCommandWnd && m_pAuxCommandWnd->m_hWnd)
        m_pAuxCommandWnd->ShowWindow(SW_HIDE);
    m_SiteLoss.EndRun();
    return 0;
}

void CDizudeDlg::OnSessionClosedRetryTimer(UINT_PTR id) {
    if (!g_bConnectDlgClosed)
        return;
    KillTimer(id);
    for (const intptr_t reason : m_SiteLoss.TakeDeferred())
        OnSessionClosed(0, reason);
}

// --- silent sites ---

void CDizudeDlg::DisconnectCurrentSiteQuietly() {
    m_pConnect->DisconnectQuietly();
}

void CDizudeDlg::CheckSiteAlive() {
    if (m_bConnecting || m_SiteLoss.IsRunning() || !m_AutoConnect.IsEnabled() || !m_AutoConnect.IsRunning())
        return;
    // Each drop closes a slot: at most one per slot, whatever the disconnect leaves behind.
    int drops = 0;
    for (int i = 0; i <= g_nSiteTop && i < kSiteSlots && drops < kSiteSlots;) {
        CServiceManager* session = g_apSiteSession[i];
        // Older sites send no alive notice: they are never dropped here.
        if (!session || !m_SiteLoss.IsSilent(i, NowSecs()) || !session->IsConnected() ||
            !session->IsVersionAtLeast(kAliveNoticeVersion)) {
            ++i;
            continue;
        }
        const bool mosaicWasOn = g_bCurrentScreen != 0;
        if (mosaicWasOn) {
            RunCommand(IDC_CURRENT_SCREEN);
            PumpMessages(kMosaicSwitchWaitMs);
        }
        MakeSiteCurrent(i);
        tagAUTO_CONNECT_ITEM item{};
        FillReconnectItem(item, mosaicWasOn);
        DisconnectCurrentSiteQuietly();
        ++drops;
        PumpMessages(kMosaicSwitchWaitMs);
        m_AutoConnect.AddSite(&item, true);
        m_AutoConnect.Add(&item, 0);

        int connected = 0;
        for (CServiceManager* other : g_apSiteSession)
            if (other && other->IsConnected())
                ++connected;
        if (IsSessionConnected()) {
            ViewerSetCameras(g_wCurrentScreenMask);
            ResumeMosaicAfterClose(mosaicWasOn);
            RequestCurrentScreenVideo(g_nDivision);
        }
        UpdateConnectionView();
        if (mosaicWasOn && !g_bCurrentScreen && connected > 0)
            RunCommand(IDC_CURRENT_SCREEN);
        // The later slots moved down into this one: it is looked at again.
    }
}
