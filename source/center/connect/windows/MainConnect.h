// The main window's connections: the Connect and Disconnect commands, the site list view's double
// click, the favorites, the links made at the start and the activation requests of the station's
// other programs. It owns the connection procedures and the host they reach the window through,
// and the one close of a site's slot that the Disconnect command and a lost site share. It reaches
// the main window only through CMainConnect::Window, marks the connect road it is handed while it
// connects or carries out a request, and tells the window's notices of each site it adopts or
// closes; the window maps its commands, the list view's notices and the activation message to the
// handlers below.
#pragma once

#include "platform/ui/Messages.h"
#include "platform/ui/WinDefs.h"
#include "source/center/common/windows/MainWindowCalls.h"
#include "source/center/common/windows/MainWindowNotices.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/ConnectRoad.h"
#include "source/center/connect/SiteListFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFrameQueue;
class CLocalOptionsHost;
class CMainConnectCalls;
class CPlaybackPart;
class CSecureChInfo;
class CSessionMainWindow;
class CSkinButton;
class CSortListCtrl;
class CVTime;
class CWnd;

class CMainConnect {
public:
    // How many 100 ms steps a close waits for the frame in hand to be dispatched; the session
    // thread is joined afterwards all the same.
    static constexpr int kReceiveIdleSteps = 50;

    // What the connections need of the main window, all on the window's thread.
    class Window : public CMainWindowCalls {
    public:
        // The window as the parent of the connections' dialogs and message boxes, and as the
        // window that comes forward for an activation request.
        virtual CWnd& Frame() = 0;
        virtual CSessionMainWindow& SessionWindow() = 0;
        // The window's buttons the connections press (as their button does), release or enable;
        // Close is the Close command, which leaves the search layout.
        enum class Button {
            Connect,
            Disconnect,
            Favorites,
            CurrentScreen,
            Search,
            Setup,
            PlayStop,
            PlayForward,
            Close
        };
        virtual void Press(Button button) = 0;
        virtual void ResetPress(Button button) = 0;
        virtual void EnableButton(Button button, bool enable) = 0;
        // The camera buttons (camera 0-15): the button; latched or released and its command run;
        // every camera of the mask latched and run.
        virtual CSkinButton* CameraButton(int camera) = 0;
        virtual void SetCameraButton(bool on, int camera) = 0;
        virtual void LatchCameraButtons(uint16_t mask) = 0;
        // The window's state: the LAN mode, the command-line connect mode, the remote setup sheet,
        // the Setup command running (either sheet open, or about to open), the search layout, a
        // connect command running, the dial-up line, an alarm's connection; read as it is at the
        // call.
        struct State {
            bool lanMode = false;
            bool commandLineConnect = false;
            bool setupSheetOpen = false;
            bool setupRunning = false;
            bool searchLayout = false;
            bool connecting = false;
            bool modemLineUp = false;
            bool alarmConnected = false;
        };
        virtual State Now() = 0;
        virtual void SetConnecting(bool connecting) = 0;
        virtual void SetModemLineUp(bool up) = 0;
        // The window in line with the current site, its not-connected look, the Connect button's
        // face, the title and a notice. (After a site is adopted the window settles on its own: the
        // SiteAdopted notice; a closing slot's PTZ AUX command window goes on the SiteClosing one.)
        virtual void UpdateConnectionView() = 0;
        virtual void ResetIdleView() = 0;
        virtual void SetConnectedFace(bool connected) = 0;
        virtual void SetTitle(const std::string& title) = 0;
        // The window and its video window take input again and are drawn afresh (after the
        // Disconnect question, whatever its answer).
        virtual void WorkAgain() = 0;
        virtual void TellWhyNothingChanged(const std::string& text) = 0;
        // The mosaic left, back after a view of the window's own. (After a slot has closed the
        // window and the live view settle on their own: the SiteClosed notice.)
        virtual bool LeaveCurrentScreen() = 0;
        virtual void ReturnToMosaic() = 0;
        // The current site's saved camera selection.
        virtual void SaveCameraList() = 0;
        // The companion program started last ends (an alarm's site is disconnected).
        virtual void EndLastCompanion() = 0;
        // The application's handed-over switch is taken.
        virtual void EndSwitchRequest() = 0;
        // The search layout at a moment (null: where it is) with the camera (0-15) chosen: the
        // search panel's time line holds it alone while the panel is shown, else its search camera
        // button is flipped and its command run.
        virtual void ChooseSearchCamera(int camera, const CVTime* moment) = 0;
    };

    // What the connections do to the live view, on the window's thread: a camera of the closing
    // site leaves the multi-site mosaic; the viewers close as the last site goes; the viewers are
    // drawn afresh once a connection that the window's dialogs covered has ended. (Of a site
    // adopted or a slot closed the live view hears itself: the window's notices.)
    class LiveView {
    public:
        virtual ~LiveView() = default;
        virtual void RemoveMosaicCamera(int camera) = 0;
        virtual void CloseViewers() = 0;
        virtual void RedrawViewers() = 0;
    };

    // What the connection procedures ask of the main window through the part's connect host, all on
    // the window's thread: the camera buttons (camera 0-15) enabled or disabled, the status bars,
    // the warning window (made when missing), a site's text-data id kept, the automatic connection
    // list (whether it is on and running, a site added with the cameras of the mask), the display
    // options a connection brought and the site of the command-line connect mode.
    class ProceduresWindow {
    public:
        virtual ~ProceduresWindow() = default;
        virtual void EnableCameraButton(int camera, bool enable) = 0;
        virtual void ShowStatusBars(bool show) = 0;
        virtual void ShowWarning(const std::string& text) = 0;
        virtual void SaveQtxSiteId(const std::string& siteId, const std::string& qtxId) = 0;
        struct AutoConnectState {
            bool enabled = false;
            bool running = false;
        };
        virtual AutoConnectState AutoConnectNow() = 0;
        virtual void AddAutoConnectSite(const CSiteInfo& site, uint16_t cameraMask) = 0;
        virtual void TakeDisplayOptions(int32_t reconnectSec, uint32_t flags) = 0;
        virtual void CommandLineSite(std::string& siteId, std::string& address, std::string& name) = 0;
    };

    // What connects a site, the window's: the connection procedures, which the part gives its
    // connect host and windows, the calls its commands make through them (MainConnectCalls.h) and
    // the window as the procedures reach it.
    struct Procedures {
        CConnectProcedure& procedure;
        CMainConnectCalls& calls;
        ProceduresWindow& window;
    };

    // Makes the connect host, the procedures' windows and the slots' secure-channel records. The
    // part works on the procedures it is handed, the connect road its connections and requests mark
    // (ConnectRoad.h), the playback (an activation's search request), the site list view and the
    // live frame queue the sessions fill, and the local options sheet's host its dialogs open the
    // options with; it tells the window's notices of each site it adopts or closes.
    CMainConnect(Window& window, LiveView& live, const Procedures& procedures, CConnectRoad& road,
                 CMainWindowNotices& notices, CPlaybackPart& playback, CSortListCtrl& siteList,
                 CFrameQueue& liveFrames, CLocalOptionsHost& optionsHost);
    ~CMainConnect();
    CMainConnect(const CMainConnect&) = delete;
    CMainConnect& operator=(const CMainConnect&) = delete;

    // Command 1006 and the favorites: runs the connection that fits the mode; prepared connects
    // the site of the connection record (SetConnectRecord) instead of asking. True for a new LAN
    // connection, and in dial-up mode when Connect closed the open line.
    bool ConnectSite(bool prepared);
    // The site the next ConnectSite(true) connects.
    void SetConnectRecord(const CSiteInfo& site) { m_ConnectRecord = site; }
    const CSiteInfo& ConnectRecord() const { return m_ConnectRecord; }
    // Command 1010: disconnects the current site, asking first unless told not to.
    void DisconnectSite(bool noPrompt);
    // The Disconnect command's quiet branch: no question, the camera selection kept.
    void DisconnectQuietly();
    // Tears the current site down and pops its context; an empty context is left when none is.
    void CloseCurrentSite();
    // Closes the current site without asking; 0 when nothing was connected, else 1.
    int CloseCurrentSiteQuietly();
    // Connects the listed site next to the sites already open; nothing for null.
    void ConnectListedSite(const CSiteItem* item);
    // Connects every listed site whose autolink.dat section asks for it; once, at the start.
    void AutoLinkAtStart();
    // Makes each open site current in turn and restores its camera selection.
    void RestoreAllSiteCameras();
    // Applies the saved (CameraList.dat) or the command port's camera selection to the current
    // site; 0 when the file cannot be opened.
    int RestoreCameraSelection(const std::string& site);
    // The address book's listed sites, and a site's auto-login entry loaded (false when it lets
    // no one in), through the calls the part was handed: for the station's other programs'
    // requests and for alarms.
    std::vector<const CSiteItem*> ListedSites();
    bool LoadAutoLink(const std::string& siteId);
    // Sets the title "(LAN)" or "(PSTN)" by the saved connection type; always true.
    bool ResetConnectionTitle();
    const std::string& GetSiteTitle() const { return m_strSiteTitle; }
    void SetSiteTitle(const std::string& title) { m_strSiteTitle = title; }

    // How a slot closes: what differs between the Disconnect command and a lost site.
    struct SlotClose {
        // The wait before each camera leaves the mosaic, the window served (a lost site beside
        // others leaves it camera by camera, 100 ms apart).
        uint32_t cameraWaitMs = 0;
        // Closed because its link was lost, not by hand (the notice of its closing says which).
        bool lost = false;
    };
    // Closes the current site's slot, for the Disconnect command and for a lost site alike: the
    // site leaves the automatic connection list (as told), its cameras leave the multi-site mosaic,
    // the store's setup blocks are cleared, its session ends and its users let it go before it is
    // deleted, the viewers close with the last site, the context goes (an empty one is opened when
    // none is left, and made current), the dial-up line is hung up and the site's title goes.
    void CloseSiteSlot(const SlotClose& how);
    // Tells the window's notices that a slot has closed, alike for both ways, with the facts the
    // hearers settle by: the site now current, whether it is connected, whether the mosaic is on
    // and whether it (or the whole live view) ends with the close.
    void SettleAfterSlotClosed();
    // Drops a slot opened for a connection that failed: its session closed, its context gone, an
    // empty one when none is left, the current slot's session and store current again.
    void DropFailedSlot(int slot);

    // The procedures' word that a connection has finished.
    int ConnectFinished() const { return m_bConnectFinished; }
    void SetConnectFinished(int value) { m_bConnectFinished = value; }
    // The watermark setting and record the last connection brought.
    uint8_t (&WatermarkSetting())[12] { return m_abWatermarkSetting; }
    uint8_t (&WatermarkRecord())[16] { return m_abWatermarkRecord; }

    // Sites are being connected one after another (the favorites): no site is replaced first and
    // no camera selection is restored.
    uint8_t m_bBatchConnect = 0;
    // Another program's request is being carried out (a form of the command port, or an
    // activation request): a search it opens took the live view down on its own, or found none.
    bool IsCarryingOutRequest() const { return m_road.IsCommandPortForm() || m_bActivationSearch; }
    // Latches the cameras the live view of the current site shows after its connection: the
    // site's saved selection, else every camera it has; nothing while cameras are latched.
    void LatchLiveCameras();

    // The handlers the window maps: Connect (1006), Disconnect (1010), Favorites (1011), the site
    // list view's (4254) double click and custom draw and the activation message of the station's
    // other programs.
    void OnConnect();
    void OnDisconnect();
    void OnFavorites();
    void OnSiteListDblClk(NMHDR* header, LRESULT* result);
    void OnSiteListCustomDraw(NMHDR* header, LRESULT* result);
    LRESULT OnActivateProgramMessage(WPARAM request, LPARAM);

private:
    class Host;
    class FavoritesHost;
    // The connect host, the procedures' windows and the slots' secure-channel records.
    void MakeHost();
    // The activation request's steps after the window has come forward, on a free road.
    void TakeActivationRequest(WPARAM request);
    // The steps after a connect of the site: the view, and (outside a batch) the camera selection
    // and the mosaic again.
    void PostConnectRefresh(const std::string& siteId);
    // The site of the handle as it is now: its present slot while a slot still holds its session
    // and store (a wait that served the window may have closed it or moved it down), else empty.
    static SiteHandle StillOpen(const SiteHandle& site);
    // The command-line connect's view: every camera the site has, then the mosaic.
    void ShowAllSiteCameras();
    // The selection refresh of the listed-site connection.
    void RefreshCameraSelection(const std::string& siteId);
    // After a connect the auto-login entry is loaded; a wrong one disconnects at once and asks for
    // the password. False then.
    bool AcceptAutoLogin(const std::string& siteId);
    // Tells the window's notices that the site a connect opened, and whose auto-login entry let it
    // in, is adopted: once per connection, with the slot the site holds now (the steps after the
    // connect serve the window, which may have moved it down); nothing when it has closed meanwhile.
    // The window settles on the notice, in line with the site.
    void AnnounceAdopted(const SiteHandle& site, bool dialed);
    // The procedures' interactive LAN connection; prepared connects the connection record.
    bool RunConnectLanInteractive(bool prepared);
    // Pumps until the service channel is between frames, at most kReceiveIdleSteps steps.
    void WaitReceiveIdle();
    // Closes the current session's links and threads, keeping the window served.
    void ShutdownCurrentSession();
    // A notice to the person in a box captioned with the product title.
    void Inform(const std::string& text);
    // The activation request's steps.
    void ConnectOrSwitchTo(const CSiteInfo& site);
    void CarryOutActivationRequest();
    // The live request's camera (1-16): toggled, then the mosaic after a second.
    void ShowRequestedCamera(int camera);

    Window& m_window;
    LiveView& m_live;
    CConnectRoad& m_road;
    CMainWindowNotices& m_notices;
    CPlaybackPart& m_playback;
    CSortListCtrl& m_siteList;
    CFrameQueue& m_liveFrames;
    CLocalOptionsHost& m_optionsHost;
    // The connection procedures, the windows they open and the calls into them; the procedures
    // reach the window through the connect host.
    CConnectProcedure& m_procedure;
    CMainConnectCalls& m_calls;
    ProceduresWindow& m_proceduresWindow;
    std::unique_ptr<CConnectMainWindow> m_pConnectHost;
    std::unique_ptr<CConnectWindows> m_pConnectWindows;
    int m_bConnectFinished = 0;
    std::unique_ptr<CSecureChInfo[]> m_pSecureChInfo; // one per site slot
    uint8_t m_abWatermarkSetting[12] = {};
    uint8_t m_abWatermarkRecord[16] = {};
    int m_bQuietDisconnect = 0;
    std::string m_strLinkKind;
    std::string m_strSiteTitle;
    CSiteInfo m_ConnectRecord{};       // the preset site of ConnectSite(true)
    bool m_bListActionRunning = false; // a double click is being handled
    int32_t m_bListActionDone = 1;
    bool m_bAutoLinkStart = false;
    // The activation requests: live, search, setup.
    uint8_t m_bLiveRequest = 0;
    uint8_t m_bSearchRequest = 0;
    uint8_t m_bSetupRequest = 0;
    bool m_bActivationSearch = false; // the search request's Search runs
};
