// Site loss and liveness, a part of the main window: the queue of closed sessions that the sessions
// fill from their own threads and the handler that tears the lost sites down on the window's thread
// and tells the operator why (CSiteLossWatch keeps the queue, the alive times and what a close
// reason means); the check that drops a silent site of a version that sends alive notices; and the
// automatic connection list that takes the lost and dropped sites for a reconnection. It reaches
// the main window only through CMainSiteLoss::Window.
#pragma once

#include "source/center/common/windows/MainWindowCalls.h"
#include "source/center/common/windows/MainWindowNotices.h"
#include "source/center/connect/AutoConnectList.h"
#include "source/center/shell/SiteLossWatch.h"

#include <cstdint>
#include <string>

class CMainSiteLoss : private CMainWindowNotices::Hearer<CMainWindowNotices::SiteAdopted>,
                      private CMainWindowNotices::Hearer<CMainWindowNotices::SiteClosing> {
public:
    // What the handlers need of the main window, all on the window's thread.
    class Window : public CMainWindowCalls {
    public:
        // The warning window shows the text.
        virtual void ShowWarning(const std::string& text) = 0;
        // The search layout is shown; its panel (and the panel's open sub-dialog) lets go and the
        // video window takes input again.
        virtual bool IsSearchPanelShown() = 0;
        virtual void ReleaseSearchPanel() = 0;
        virtual void CloseSetupSheet() = 0;
        // The auto-login user of the site, for the operator's text.
        virtual std::string AutoLinkUserName(const std::string& siteName) = 0;
        virtual void HideAuxCommandWindow() = 0;
        // A connect command runs.
        virtual bool IsConnecting() = 0;
        // Disconnects the current site without asking (the Disconnect command's quiet branch).
        virtual void DisconnectCurrentSiteQuietly() = 0;
        // The current slot closes as the Disconnect command closes it, its site kept for the
        // automatic connection, each of its cameras leaving the mosaic cameraWaitMs after the last,
        // and the window settles after the close as after the command's.
        virtual void CloseLostSite(uint32_t cameraWaitMs) = 0;
        // After a silent site was dropped with the current session still connected: the mosaic's
        // cells to the viewers and the multi-site control again and its video asked again.
        virtual void ResumeMosaic(bool mosaicWasOn) = 0;
        virtual void UpdateConnectionView() = 0;
    };

    // Sites older than this version send no alive notice.
    static constexpr const char* kAliveNoticeVersion = "4.120 Patch3 Alpha4";

    // The part hears of the window's sites from notices (an adopted site is alive now, a site
    // closed by hand leaves the automatic connection list) and tells them a lost site's close.
    CMainSiteLoss(Window& window, CMainWindowNotices& notices);
    CMainSiteLoss(const CMainSiteLoss&) = delete;
    CMainSiteLoss& operator=(const CMainSiteLoss&) = delete;

    // The closed-session queue, the alive times and the handler's runs.
    CSiteLossWatch& Watch() { return m_watch; }
    const CSiteLossWatch& Watch() const { return m_watch; }
    // The automatic connection list: its files opened under the folder and its worker started,
    // calling host; stopped (its calls reach the window's thread while it stops).
    CAutoConnectList& AutoConnect() { return m_autoConnect; }
    void StartAutoConnect(CAutoConnectHost& host, const std::string& folder);
    void StopAutoConnect();
    // A camera change of the current site is kept in its item.
    void AutoConnectCamerasChanged();

    // The slot's alive time becomes now (every connect into a slot, every alive notice).
    void SetSiteAliveNow(int slot);
    // A session closed (reason: its close code): the lost sites are closed and the operator told,
    // or, while the connect dialog is open, the run is put off until its timer finds it closed.
    void OnSessionClosed(intptr_t reason);
    void OnRetryTimer(UINT_PTR id);
    // The automatic connection worker's liveness check: drops a connected site of a version that
    // sends alive notices when it was silent for more than 20 s, and lists it for a reconnection.
    void CheckSiteAlive();

private:
    // An adopted site is alive now; a site closed by hand leaves the automatic connection list.
    void Hear(const CMainWindowNotices::SiteAdopted& adopted) override { SetSiteAliveNow(adopted.site.slot); }
    void Hear(const CMainWindowNotices::SiteClosing& closing) override;
    // The reconnection item of the current slot's site.
    void FillReconnectItem(tagAUTO_CONNECT_ITEM& item, bool showScreen);

    Window& m_window;
    CMainWindowNotices& m_notices;
    CSiteLossWatch m_watch;
    CAutoConnectList m_autoConnect;
    uint8_t m_closingSite = 0; // set while the handler closes a site of a given reason
    CMainWindowNotices::Subscription<CMainWindowNotices::SiteAdopted> m_adoptions;
    CMainWindowNotices::Subscription<CMainWindowNotices::SiteClosing> m_closings;
};
