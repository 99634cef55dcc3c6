// The main window's side of site loss and liveness (MainSiteLoss.h): what the part reaches of the
// window, the automatic connection worker's view of the window, and the messages that reach the
// part.
#include "source/center/connect/windows/MainConnect.h"
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/shell/windows/MainSiteLoss.h"

#include "platform/ui/EventLoop.h"
#include "platform/ui/UiThread.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/StationFlags.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/session/SiteContext.h"

#include <functional>

namespace {

// Sent by the automatic connection worker: wParam is a call to run on the window's thread.
constexpr UINT WM_AUTO_CONNECT_CALL = 0x7E2A;

void SetLatched(CSkinButton* button, bool on) {
    if (button)
        button->SetLatched(on);
}

} // namespace

// --- what the site-loss part reaches of the window ---

class CDizudeDlg::SiteLossWindow : public CDizudeDlg::PartWindow<CMainSiteLoss::Window> {
public:
    using PartWindow::PartWindow;

    void ShowWarning(const std::string& text) override { m_dlg.ShowWarning(text); }
    bool IsSearchPanelShown() override { return m_dlg.IsSearchPanelShown(); }
    void ReleaseSearchPanel() override {
        if (CWnd* panel = m_dlg.m_pSearchPanel; panel && panel->m_hWnd) {
            // The panel's open sub-dialog ends first, whichever site was lost.
            if (CDialog* sub = m_dlg.m_pPanelSubDialog; sub && sub->m_hWnd)
                sub->EndDialog(0);
            panel->EnableWindow(TRUE);
        }
        m_dlg.LiveCalls().EnableVideoWindow(true);
    }
    void CloseSetupSheet() override { m_dlg.CloseSetupSheet(); }
    std::string AutoLinkUserName(const std::string& siteName) override {
        return m_dlg.GetAutoLinkUserName(siteName);
    }
    void HideAuxCommandWindow() override {
        if (m_dlg.m_pAuxCommandWnd && m_dlg.m_pAuxCommandWnd->m_hWnd)
            m_dlg.m_pAuxCommandWnd->ShowWindow(SW_HIDE);
    }
    bool IsConnecting() override { return m_dlg.m_bConnecting != 0; }
    void DisconnectCurrentSiteQuietly() override { m_dlg.Connect().DisconnectQuietly(); }
    void CloseLostSite(uint32_t cameraWaitMs) override {
        m_dlg.Connect().CloseSiteSlot({.cameraWaitMs = cameraWaitMs, .lost = true});
        m_dlg.Connect().SettleAfterSlotClosed();
    }
    void ResumeMosaic(bool mosaicWasOn) override {
        m_dlg.LiveCalls().ViewerSetCameras(g_wCurrentScreenMask);
        m_dlg.m_LiveView.ResumeAfterClose(mosaicWasOn);
        m_dlg.RequestCurrentScreenVideo(g_nDivision);
    }
    void UpdateConnectionView() override { m_dlg.UpdateConnectionView(); }
};

// --- the automatic connection worker's view of the window ---

class CDizudeDlg::AutoConnectWindow : public CAutoConnectHost {
public:
    explicit AutoConnectWindow(CDizudeDlg& dlg) : m_dlg(dlg), m_hWnd(dlg.m_hWnd) {}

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
        return m_dlg.m_bConnecting || !g_bConnectDlgClosed || m_dlg.m_pSiteLoss->Watch().IsRunning();
    }
    int ConnectToSite(CSiteInfo& site) override {
        const CConnectRoad::Span connecting(m_dlg.m_ConnectRoad);
        return m_dlg.AutoConnectToSite(site);
    }
    void SetSiteAliveNow(int slot) override { m_dlg.m_pSiteLoss->SetSiteAliveNow(slot); }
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
    void RedrawViewers() override { m_dlg.LiveCalls().ViewerRedrawAll(); }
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
    auto& window = KeepPartWindow(std::make_unique<SiteLossWindow>(*this));
    m_pSiteLoss = std::make_unique<CMainSiteLoss>(window, m_Notices);
    MapMessage(WM_SITE_SESSION_CLOSED, [this](WPARAM, LPARAM reason) -> LRESULT {
        m_pSiteLoss->OnSessionClosed(reason);
        return 0;
    });
    MapMessage(WM_SITE_ALIVE, [this](WPARAM slot, LPARAM) -> LRESULT {
        m_pSiteLoss->SetSiteAliveNow(static_cast<int>(slot));
        return 0;
    });
    MapMessage(WM_AUTO_CONNECT_CALL, [](WPARAM call, LPARAM) -> LRESULT {
        if (call)
            (*reinterpret_cast<const std::function<void()>*>(call))();
        return 1;
    });
}

void CDizudeDlg::StartAutoConnect() {
    m_pAutoConnectWindow = std::make_unique<AutoConnectWindow>(*this);
    m_pSiteLoss->StartAutoConnect(*m_pAutoConnectWindow, GetAppDirectory());
}

void CDizudeDlg::ShowWarning(const std::string& text) {
    auto* warning = dynamic_cast<CWarningDlg*>(m_pWarningDlg.get());
    if (!warning || !warning->m_hWnd)
        return;
    warning->SetMessage(text);
    warning->ShowWindow(SW_SHOW);
    warning->BringWindowToTop();
}

CMainSiteLoss& CDizudeDlg::SiteLoss() {
    return *m_pSiteLoss;
}

void CDizudeDlg::CheckSiteAlive() {
    m_pSiteLoss->CheckSiteAlive();
}
