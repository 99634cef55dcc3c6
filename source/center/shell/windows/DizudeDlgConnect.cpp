// The window's side of its connections (connect/windows/MainConnect.h): what the part reaches of
// the window, and the commands, notices and messages the window hands to it.
#include "source/center/connect/windows/MainConnect.h"
#include "source/center/shell/windows/DizudeDlgPartWindow.h"

#include "platform/ui/WinApp.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/shell/windows/DizudeApp.h"
#include "source/center/shell/windows/DizudeOptionsLink.h"

namespace {

// The window's buttons the connections name, in CMainConnect::Window::Button's order.
constexpr int kConnectButtonIds[] = {IDC_CONNECT,        IDC_DISCONNECT,     IDC_FAVORITES,
                                     IDC_CURRENT_SCREEN, IDC_SEARCH,         IDC_SETUP,
                                     IDC_PLAY_STOP,      IDC_PLAY_FIRST + 2, IDC_MAIN_CLOSE};

} // namespace

// One object serves three interfaces of the connections: the part's window, the window of its
// procedures and the live view. It keeps no state of its own beyond the base's m_dlg, so all three
// see the same dialog at the moment of each call.
class CDizudeDlg::ConnectWindow : public CDizudeDlg::PartWindow<CMainConnect::Window>,
                                  public CMainConnect::ProceduresWindow,
                                  public CMainConnect::LiveView {
public:
    using PartWindow::PartWindow;

    // The enumerator's value is the index into kConnectButtonIds, so a button added to the enum
    // needs its id at the same place in the table. The value 7, for example, gives IDC_PLAY_FIRST
    // + 2.
    static int Id(Button button) { return kConnectButtonIds[static_cast<size_t>(button)]; }

    CWnd& Frame() override { return m_dlg; }
    CSessionMainWindow& SessionWindow() override { return m_dlg; }
    void Press(Button button) override { m_dlg.RunCommand(Id(button)); }
    void ResetPress(Button button) override {
        if (CSkinButton* skin = m_dlg.GetSkinButton(Id(button)))
            skin->ResetPress();
    }
    void EnableButton(Button button, bool enable) override {
        if (CWnd* w = m_dlg.GetDlgItem(Id(button)))
            w->EnableWindow(enable ? TRUE : FALSE);
    }
    CSkinButton* CameraButton(int camera) override { return m_dlg.GetSkinButton(IDC_CAMERA_FIRST + camera); }
    void SetCameraButton(bool on, int camera) override { m_dlg.SetCameraButton(on, camera); }
    void LatchCameraButtons(uint16_t mask) override { m_dlg.LatchCameraButtons(mask); }
    void EnableCameraButton(int camera, bool enable) override {
        if (CWnd* w = m_dlg.GetDlgItem(IDC_CAMERA_FIRST + camera))
            w->EnableWindow(enable ? TRUE : FALSE);
    }
    // A snapshot taken at the call: flags that change later do not show in a State already
    // returned. The values are filled in by position, so their order here must follow the order of
    // State's members.
    State Now() override {
        return {m_dlg.IsLanMode(),
                g_bCommandLineConnect != 0,
                g_bSetupSheetOpen != 0,
                g_bSetupCommandActive != 0,
                m_dlg.m_bSearchLayout != 0,
                m_dlg.m_bConnecting != 0,
                m_dlg.m_bModemLineConnected != 0,
                m_dlg.m_Emergency.IsAlarmConnected()};
    }
    void SetConnecting(bool connecting) override { m_dlg.m_bConnecting = connecting ? 1 : 0; }
    void SetModemLineUp(bool up) override { m_dlg.m_bModemLineConnected = up ? 1 : 0; }
    void UpdateConnectionView() override { m_dlg.UpdateConnectionView(); }
    void ResetIdleView() override { m_dlg.ResetIdleView(); }
    void SetConnectedFace(bool connected) override { m_dlg.SetConnectedFace(connected); }
    void ShowStatusBars(bool show) override { m_dlg.ShowStatusBars(show ? SW_SHOW : SW_HIDE); }
    void SetTitle(const std::string& title) override { m_dlg.Title().Set(title); }
    void WorkAgain() override {
        m_dlg.EnableWindow(TRUE);
        m_dlg.Invalidate(FALSE);
        m_dlg.LiveCalls().EnableVideoWindow(true);
    }
    void TellWhyNothingChanged(const std::string& text) override {
        m_dlg.TellWhyNothingChanged(text.c_str());
    }
    // The connection's warnings make the warning window when it is not there yet.
    void ShowWarning(const std::string& text) override {
        // The warning window is made once and then reused with a new text. It is stored only after
        // Create succeeded; on failure this warning is not shown, the member stays empty and the
        // next warning tries again.
        if (!m_dlg.m_pWarningDlg) {
            auto warning = std::make_unique<CWarningDlg>(&m_dlg);
            if (!warning->Create(&m_dlg))
                return;
            m_dlg.m_pWarningDlg = std::move(warning);
        }
        // The member holds the window under a more general type, so this cast relies on nothing
        // but a CWarningDlg being stored there.
        auto* warning = static_cast<CWarningDlg*>(m_dlg.m_pWarningDlg.get());
        warning->SetMessage(text);
        warning->ShowWindow(SW_SHOW);
        // Only the stacking order changes, as the flags make the zero position and size ignored. A
        // warning window that was already visible behind others comes to the front this way.
        warning->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    // Runs the mosaic button's command only while the mosaic is on, so a call with it off does not
    // switch it on; the result is true either way.
    bool LeaveCurrentScreen() override { return m_dlg.LeaveCurrentScreen(); }
    void ReturnToMosaic() override { m_dlg.ReturnToMosaic(); }
    void SaveCameraList() override { m_dlg.SaveCameraList(); }
    void SaveQtxSiteId(const std::string& siteId, const std::string& qtxId) override {
        m_dlg.SiteList().SaveQtxSiteId(siteId, qtxId);
    }
    AutoConnectState AutoConnectNow() override {
        return {m_dlg.SiteLoss().AutoConnect().IsEnabled(), m_dlg.SiteLoss().AutoConnect().IsRunning()};
    }
    // The braces zero the item, so whatever is not set below goes into the list as zero.
    void AddAutoConnectSite(const CSiteInfo& site, uint16_t cameraMask) override {
        tagAUTO_CONNECT_ITEM item{};
        item.SiteInfo = site;
        item.wCameraMask = cameraMask;
        m_dlg.SiteLoss().AutoConnect().Add(&item, 0);
    }
    void EndLastCompanion() override { m_dlg.Companions().EndLastStarted(); }
    void TakeDisplayOptions(int32_t reconnectSec, uint32_t flags) override {
        m_dlg.m_pOptionsLink->TakeDisplayOptions(reconnectSec, flags);
    }
    void EndSwitchRequest() override {
        if (auto* app = dynamic_cast<CDizudeApp*>(AfxGetApp()))
            app->m_bSwitchD = 0;
    }
    // The three strings are filled from the first three web fields, in the order id, address,
    // name. With another kind of application object they keep what the caller put in them.
    void CommandLineSite(std::string& siteId, std::string& address, std::string& name) override {
        if (auto* app = dynamic_cast<CDizudeApp*>(AfxGetApp())) {
            const auto field = [&](int i) {
                // The length is capped at kWebFieldSize, so a field filled to its end without a
                // terminating zero is still read within its bounds.
                return std::string(app->m_aszWebFields[i], strnlen(app->m_aszWebFields[i], kWebFieldSize));
            };
            siteId = field(0);
            address = field(1);
            name = field(2);
        }
    }
    // Picks the camera in one of two ways: with a search panel by a mask given to the search,
    // otherwise by the camera's button and its command. A null moment leaves the play time where
    // it is.
    void ChooseSearchCamera(int camera, const CVTime* moment) override {
        // The window's play time moves first: the panel's day and the date fields follow it.
        if (moment)
            m_dlg.Search().MoveSearchToTime(*moment);
        if (m_dlg.GetSearchPanelDlg()) {
            // With the search panel its time line, not the buttons, holds the cameras.
            m_dlg.m_Playback.SetSearchCameras(0);
            // The mask has this camera's bit alone: camera 3 gives 8. Camera 15 gives 0x8000,
            // which is negative as int16_t but keeps the same bit pattern.
            m_dlg.Search().SetSearchCameras(static_cast<int16_t>(1u << camera));
            return;
        }
        const int id = IDC_SEARCH_CAMERA_FIRST + camera;
        // The latch turns before the command runs, the same order as in SetCameraButton. It is a
        // toggle, so a second call for the same camera takes the latch off again.
        if (CSkinButton* b = m_dlg.GetSkinButton(id))
            b->SetLatched(!b->IsLatched());
        m_dlg.RunCommand(id);
    }

    // CMainConnect::LiveView, through the window's live calls.
    void RemoveMosaicCamera(int camera) override { m_dlg.LiveCalls().MultiSiteRemoveCamera(camera); }
    void CloseViewers() override { m_dlg.LiveCalls().ViewersCloseAll(); }
    void RedrawViewers() override { m_dlg.LiveCalls().ViewerRedrawAll(); }
};

// The order counts. The settler subscribes to m_Notices in its constructor, so making it here
// places it ahead of anything CMainConnect subscribes when it is built. m_pOptionsLink is
// dereferenced below and must exist before this call.
void CDizudeDlg::MakeConnect() {
    auto& window = KeepPartWindow(std::make_unique<ConnectWindow>(*this));
    MakeConnectViewSettler();
    // Calls set beforehand are kept. Otherwise the default ones are made, owned by
    // m_pOwnConnectCalls, while m_pConnectCalls is just the pointer used from here on.
    if (!m_pConnectCalls) {
        m_pOwnConnectCalls =
            std::make_unique<CMainConnectCalls>(m_ConnectProcedure, m_SiteList.Sites(), m_AutoLink.List());
        m_pConnectCalls = m_pOwnConnectCalls.get();
    }
    // The same object goes in three times, once for each interface. CMainConnect takes its
    // collaborators from the window's members, so those have to outlive it.
    m_pConnect = std::make_unique<CMainConnect>(
        window, window, CMainConnect::Procedures{m_ConnectProcedure, *m_pConnectCalls, window}, m_ConnectRoad,
        m_Notices, m_Playback, m_listSites, m_LiveView.FrameQueue(), *m_pOptionsLink);
    // The handlers capture the window and look up m_pConnect when they run, not when they are
    // mapped.
    MapCommand(IDC_CONNECT, [this] { m_pConnect->OnConnect(); });
    MapCommand(IDC_DISCONNECT, [this] { m_pConnect->OnDisconnect(); });
    MapCommand(IDC_FAVORITES, [this] { m_pConnect->OnFavorites(); });
    MapNotify(NM_DBLCLK, IDC_SITE_LIST, [this](NMHDR* h, LRESULT* r) { m_pConnect->OnSiteListDblClk(h, r); });
    MapNotify(NM_CUSTOMDRAW, IDC_SITE_LIST,
              [this](NMHDR* h, LRESULT* r) { m_pConnect->OnSiteListCustomDraw(h, r); });
    MapMessage(WM_ACTIVATE_PROGRAM,
               [this](WPARAM w, LPARAM l) { return m_pConnect->OnActivateProgramMessage(w, l); });
    // Work waiting for the connect road is run from the window's message handling once the road is
    // reported free.
    MapMessage(mainwnd::WM_MAIN_ROAD_FREE, [this](WPARAM, LPARAM) -> LRESULT {
        m_ConnectRoad.RunWaiting();
        return 0;
    });
}
