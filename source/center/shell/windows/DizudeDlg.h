// The client's one main window: a modeless dialog on template 102 that holds every button of the
// client. It is abstract: its look (painting, the live and search layouts, the sliding status
// panel) comes from a set of virtual operations that the skinned window supplies. This class owns
// the controls of the template, the skin bitmaps and the layout state those operations work on,
// runs the status panel's slide, and answers the look's windows through CMainWindowLink.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/imaging/DibEx.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ProgressCtrl.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/windows/CheckComboBox.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/common/windows/SortListCtrl.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/windows/MainConnect.h"
#include "source/center/connect/windows/MainConnectCalls.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/MainLiveCalls.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/MainWindowLink.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/setup/AudioPlayConfig.h"
#include "source/center/setup/TextOverlayConfig.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/shell/EmergencyAlarm.h"
#include "source/center/shell/windows/DizudeSiteTreeLink.h"
#include "source/center/shell/windows/MainAutoLink.h"
#include "source/center/shell/windows/MainBusy.h"
#include "source/center/shell/windows/MainCompanions.h"
#include "source/center/shell/windows/MainEmergency.h"
#include "source/center/shell/windows/MainProgress.h"
#include "source/center/shell/windows/MainSiteList.h"
#include "source/center/shell/windows/MainSiteLoss.h"
#include "source/center/shell/windows/MainSliders.h"
#include "source/center/shell/windows/MainTitle.h"
#include "source/center/shell/windows/MainWindowIds.h"
#include "source/center/tools/backup/windows/MainBackup.h"
#include "source/center/tools/ptz/PtzPanel.h"
#include "source/center/tools/ptz/PtzSpecTable.h"
#include "source/center/tools/ptz/windows/DizudePtzLink.h"
#include "source/center/tools/ptz/windows/MainPtzButtons.h"
#include "source/center/tools/windows/MainStill.h"
#include "source/center/users/UserRights.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDizudeDlg;
class CDizudeLiveLink;
class CDomeReceiverDlg;
class CPtzAuxCommandDlg;
class CDizudeOptionsLink;
class CMainCommandPort;
class CQtxLaunchHost;
class CQtxLauncher;
class CSiteTreeDlg;
class CDizudePlaybackLink;
class CSearchPanelDlg;
namespace liveview {
class CWaveOut;
}
struct EMERGENCY_RECORD;

// The running main window as the shell reaches it (the session keeps its own pointer of its own
// interface type, g_pMainDlg).
extern CDizudeDlg* g_pDizudeDlg;
// The folder of the skin pictures: the artwork's "image" folder.
extern std::string g_strImageDir;
// The count of the display's layouts since the search layout last opened. (The camera the display
// selects first there is the mosaic state's.)
extern int g_nSearchLayoutCount;
// The application runs in its command-line connect mode (the web command line).
extern uint8_t g_bCommandLineConnect;
// The playback cell of the search layout that a double click enlarged, -1 for none; Save and
// Print act on it.
extern int g_nPlaybackCell;
// The remote setup sheet is open.
extern uint8_t g_bSetupSheetOpen;

class CDizudeDlg : public CDialog, public CMainWindowLink, public CSessionMainWindow {
public:
    enum { IDD = 102 };
    static constexpr int kMainWidth = 1024;
    static constexpr int kMainHeight = 768;

    // connectCalls: what connects a site, handed to the connections when they are made; null for
    // the window's own calls into its connection procedures (a test window hands its own).
    explicit CDizudeDlg(CWnd* parent = nullptr, CMainConnectCalls* connectCalls = nullptr);
    ~CDizudeDlg() override;

    // The look, in the order of the class's virtual table. The first six are the skinned
    // window's; the queries answer false here.
    virtual void DrawStatusPanel(CDC* dc) = 0;
    virtual void LoadSkinBitmaps() = 0;
    virtual void ShowSearchLayout(BOOL show) = 0;
    virtual void CreateSkinControls(BOOL ptzOn) = 0;
    virtual void ShowCameraButtons(BOOL show, WORD cameraMask, WORD extraMask) = 0;
    virtual BOOL IsSkinned() = 0;
    virtual void ShowStatusPanel(BOOL show);
    virtual BOOL HasCaptionButtons();
    // True where the layout draws the clock's date in the smaller font; no variant of this client
    // does beyond the layout kinds that ask for it themselves.
    virtual BOOL UsesSmallClockFont();

    // The start as a sequence of steps, each over its own part of the window.
    BOOL OnInitDialog() override;
    void OnOK() override {}     // Enter does not close the main window
    void OnCancel() override {} // nor does Esc

    // The skinned button of a control id of the template; null for any other id.
    CSkinButton* GetSkinButton(int id);
    // Tells the person why a press of theirs changed nothing: an information box titled with the
    // product's name.
    void TellWhyNothingChanged(const char* text);
    // Said when a camera button or All is pressed while the current-screen mosaic runs.
    static constexpr UINT IDS_CAMERAS_IN_MOSAIC = 27620;
    // True in the command-line connect mode or when the saved connection type is the LAN.
    bool IsLanMode() override;

    // CMainWindowLink
    bool IsSearchPanelShown() override { return m_bSearchLayout != 0; }
    uint16_t GetSearchCameraSelection() override { return m_Playback.SearchCameras(); }
    uint16_t GetLiveCameraMask() override;
    void SetCameraWindow(HWND hwnd) override { m_hCameraWnd = hwnd; }
    HWND GetCameraWindow() override { return m_hCameraWnd; }

    // --- construction, start-up, teardown, the Close command and the session's calls ---
    // A second copy of the client asks this one to come forward (wParam 1 "/L", 2 "/S", 3 "/C";
    // 0 from timer 301).
    static constexpr UINT WM_ACTIVATE_PROGRAM = 0x6BC;
    // The site slots.
    static constexpr int kSiteSlots = 16;

    // The title, the PID file and the listener under the title (MainTitle.h).
    CMainTitle& Title() { return *m_pTitle; }
    // Step 9 of the start: the data folders, the working folder of site files, the first site
    // context and the client options; false when the options cannot be loaded.
    bool InitSession();
    int GetClockFormat() const { return m_nClockFormat; }
    void SetClockFormat(int format);
    // Command 3 (and WM_CLOSE): leaves the search layout, or closes the PTZ panel, or ends the
    // program after asking (DizudeDlgClose.cpp).
    void OnCloseCommand();
    // The companion programs the window's buttons start; the one started last ends with it.
    CMainCompanions& Companions() { return *m_pCompanions; }

    // CSessionMainWindow: none of these waits for the window's thread.
    void PostSessionMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void OnSiteFileNotice(const uint8_t* body, int32_t length) override;
    int QueueStreamResume(int32_t value) override;
    void PostOutputState(int32_t stateWord) override;
    void SetAuxOutputState(uint8_t bits, const char* channel) override;
    void FlashPresetButton(int32_t index) override;
    void ShowPtzAuxCommandList(uint32_t camera, const std::vector<CPtzAuxCommandItem>& items) override;
    bool GetPtzUserPriority(uint32_t& priority) override;
    void SetPtzCameraLevels(int32_t panTiltSpeed, int32_t zoomFocusSpeed, int32_t presetMode) override;
    int32_t GetNowScreenMode() override;
    char GetNowScreenDrive() override;
    void MoveSiteSlot(int from, int to) override;
    void ClearSiteSlot(int slot) override;
    // A search playing the closing site's recordings ends before its session goes.
    void SiteSessionClosing(int slot) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

    // The status panel's arrows: "SBarD" slides it open, "SBarU" closed.
    void OnSlideOpen();
    void OnSlideClose();

    // The one placing call of the layouts: moves and sizes the control, shows or hides it, puts
    // it at the bottom of the z-order and suppresses its redraw (the layout invalidates the
    // window once at its end). Nothing for an id the window lacks.
    void PlaceControl(int id, int x, int y, int cx, int cy, bool show);
    // The same at the control's present place and size.
    void ShowControl(int id, bool show);
    // Gives a skinned button its face: the button bitmap's cell at (cellX, cellY) of its size.
    void SetButtonFace(int id, int cellX, int cellY, int cx, int cy);

    // --- the current site as the layouts read it ---
    // (Its session, model and hardware are shell/CurrentSite.h.) In LAN mode the site session,
    // otherwise the modem line.
    bool IsSiteConnected();
    // The number in the PTZ camera text minus 1; negative when no PTZ camera is chosen.
    int GetPtzCamera() const;

    // --- skin members ---
    std::unique_ptr<CDibEx> m_pSkinMain;   // live background
    std::unique_ptr<CDibEx> m_pSkinSearch; // search background, read when the search layout first paints
    bool m_bSkinSearchRead = false;
    std::unique_ptr<CDibEx> m_pSkinButtons; // faces and panel pieces
    CSkinButton m_aSkinButton[kMainSkinButtons];
    CProgressCtrl m_Progress;
    CSortListCtrl m_listSites;              // 4254
    CCheckComboBox m_comboPreset;           // 1717
    std::unique_ptr<CWnd> m_pAuxCommandWnd; // the PTZ panel's AUX command window, when one exists
    uint8_t m_bSearchLayout = 0;
    uint8_t m_bPtzPanel = 0;
    uint32_t m_nPtzPanelOpening = 0; // counts the panel's openings and closings (OpenPtzPanel)
    char m_szPtzCamera[3] = "0";     // "%.2d" of the PTZ camera + 1
    uint8_t m_bRunFromCd = 0;
    int m_nPanelSlide = 0; // 0 closed to the skin's slide distance open
    int m_bPanelOpen = 0;
    int m_bPanelShown = 0;
    std::string m_strRecordCameras; // ":n:m" of the chosen recording; empty: no limit

    // --- what the look reads of the rest of the window ---
    CClientConfig m_ClientConfig;
    // The station's audio output switch (Data\AudioPlayCfg.Dat), loaded at start.
    CAudioPlayConfig m_AudioPlayConfig;
    std::unique_ptr<CPtzSpecTable> m_pPtzSpec;
    CPtzPanelState* m_pPtzState = nullptr; // the PTZ camera's panel state once painted
    CWnd* m_pSearchPanel = nullptr;        // the search panel while it exists
    HWND m_hCameraWnd = nullptr;
    // The dial-up link as the layouts read it: the link object's mode word (-1 until a dial-up
    // procedure sets it; 2 keeps "Connect" hidden) and whether the modem line is up.
    int m_nModemLinkMode = -1;
    uint8_t m_bModemLineConnected = 0;
    // --- timers, notifications, busy dialog, frame commands, camera and rights handlers ---
public:
    // DizudeDlgTimers.cpp: the clock is drawn by every paint of the window (into dc, at the time
    // now), so a repainted window is never without it; its timer has its area painted afresh.
    void RepaintClock();
    CRect ClockArea();
    void DrawClockFace(CDC* dc, time_t now);
    // The one busy dialog (MainBusy.h). DizudeDlgBusy.cpp:
    CMainBusy& Busy() { return m_Busy; }
    void SetProgress(uint32_t total, uint32_t done);
    void ReceiveModemImages();
    void WinHelp(uintptr_t data = 0, UINT command = 0);
    // F1 anywhere in the window asks for help.
    BOOL PreTranslateMessage(MSG* msg) override;
    // DizudeDlgFrame.cpp
    bool IsFullScreen() const { return m_bFullScreen; }
    bool SetFullScreen(bool on);
    void CloseSetupSheet();
    // DizudeDlgCamera.cpp
    int GetSiteCamState();
    int GetSitePsa();
    int GetSitePsa1();
    int CheckPsa1Right(int camera);
    bool HasUserFile();
    std::string GetSiteLocation(std::string_view siteFolderName);
    void SendPtzAuxCommand(int32_t id, const std::string& text, int32_t parameter);

protected:
    // The message map of these handlers; the constructor calls it.
    void MapSmallHandlers();
    // DizudeDlgNotify.cpp
    LRESULT OnCommEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnNowScreenPicture(WPARAM wParam, LPARAM lParam);
    LRESULT OnVideoCellClick(WPARAM wParam, LPARAM lParam);
    // DizudeDlgFrame.cpp
    void OnSize(UINT type, int cx, int cy) override;
    void OnGetMinMaxInfo(MINMAXINFO* mmi) override;
    void OnMinimize();
    void OnMaximize();
    void OnFullScreen();
    // Notes whether a command comes from its own button's press (the Current screen debounce
    // applies to presses only), then dispatches it.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnAudioPlaySet();
    void OnP2P();
    void OnAbout();
    // DizudeDlgSetup.cpp
    void OnSetup();
    // DizudeDlgCamera.cpp
    void OnAllCameras();
    void OnAllSearchCameras();
    void OnShowLog();
    LRESULT OnBookmarks(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetUserCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivateMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewerCellSelected(WPARAM wParam, LPARAM lParam);

    // The timers' branches (DizudeDlgTimers.cpp).
    void OnClockTimer(UINT_PTR id);
    void OnUserCheckTimer(UINT_PTR id);
    void OnAlarmSoundTimer(UINT_PTR id);
    void OnDeferredConnectTimer(UINT_PTR id);
    void OnWebConnectTimer(UINT_PTR id);
    void OnSlideTimer(UINT_PTR id);
    void OnRepaintTimer(UINT_PTR id);
    void OnEmergencyEndTimer(UINT_PTR id);
    void OnSensorTimer(UINT_PTR id);
    void OnPtzSpeedTimer(UINT_PTR id);
    void OnOutputStateTimer(UINT_PTR id);
    void OnMosaicReturnTimer(UINT_PTR id);

    // Makes site slot current (the session takes the slot); false for a slot outside 0-15 or one
    // without a session.
    bool MakeSiteCurrent(int slot);
    void RepaintPtzArea();
    bool PassesPtzTest(int camera);
    bool CurrentSiteRights(AUTOLINK_RIGHTS& rights);
    void OpenPtzPanel(int camera, bool fetchEtc);
    void ClosePtzPanel();
    CRect CenteredPicture(const SKIN_PLACE& area) const;
    // Runs a command of the window as its button does.
    void RunCommand(int id) { SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }
    void LatchButton(int id, bool latched);
    // Runs fn on a worker while this thread keeps its loop turning: the session's waits, which
    // cannot pump, stay off the UI thread.
public:
    static void CallPumping(const std::function<void()>& fn);

protected:
    // Calls into the objects the window reaches beside the live view, virtual so that tests can
    // record them: the auto-link part's rights, user names and validity check (MainAutoLink.h says
    // what they answer; DizudeDlgAutoLink.cpp), the log viewer, the bookmark dialog and help.
    virtual bool GetAutoLinkRights(const std::string& siteId, AUTOLINK_RIGHTS& rights);
    virtual std::string GetAutoLinkUserName(const std::string& siteName);
    virtual int UserExpiryReason(int slot, const std::string& user);
    virtual void OpenLogViewer();
    virtual void RunBookmarkDialog();
    // Opens a help file named as the station names files (a "\" path, and a ">window" suffix
    // for the viewer) with the desktop's viewer; says so when the file or the viewer is missing.
    virtual void OpenHelpFile(const std::string& path);
    // The connect view, the PTZ presets, the current-screen requests and the output buttons.
    virtual void ResetIdleView();
    virtual void UpdateConnectionView();
    void UpdateConnectionView(const SiteHandle& site, bool connected); // of the site given
    // Asks the sites for the cameras of the first count used mosaic cells (1: the zoomed cell's).
    virtual void RequestCurrentScreenVideo(int count);
    virtual void EnableOutputButtons();

    uint8_t m_bConnecting = 0;
    CMainBusy m_Busy;
    bool m_bFullScreen = false;
    // The video area's normal rectangles of the live [0] and search [1] layouts while the video
    // is in full screen: the display writes the full-screen rectangle into the skin record.
    RECT m_rcNormalVideo[2] = {};

    // --- construction, start-up, teardown, the Close command and the session's calls ---
    void ReadUnknownSiteSound();
    // Line 2 ("FALSE": no start password) and line 3 (sort order 0 or 1) of data\A.dat.
    void ReadAccountOptions();
    LRESULT OnArmTimer(WPARAM id, LPARAM periodMs);
    LRESULT OnSessionState(WPARAM, LPARAM);
    LRESULT OnSiteFileNoticeMessage(WPARAM, LPARAM);
    LRESULT OnActivateProgramMessage(WPARAM request, LPARAM);
    void OnClose() override;
    // OnInitDialog's steps: the frame (false when the station's key cannot be made), the skin's
    // controls, the station's services, the first layout, the sites, the commands and options.
    bool InitFrame();
    void InitSkinControls();
    void StartStationServices();
    void ShowFirstLayout();
    void StartSites();
    void StartCommandsAndOptions();
    // The end of the program (the last branch of the Close command).
    void ExitProgram();
    // Closes every site session (joined, the window kept served) and, when the window opened the
    // first context, every context.
    void CloseAllSites();
    // The window's share of the end: the skin bitmaps, the icon and the child windows.
    void DestroyMainWindow();
    // Writes the current site's live camera mask to CameraList.dat of its folder.
    int SaveCameraList();
    // A site file notice taken off the queue, applied on the window's thread.
    virtual void ApplySiteFileNotice(const std::vector<uint8_t>& body);
    // The site's PTZ levels, AUX states and preset pulse, applied on the window's thread.
    virtual void ApplySessionState();

    plat::CriticalSection m_csLock; // the output state word, timer 400 and the session's pieces
    int32_t m_nOutputState = 0;
    bool m_bOutputStatePosted = false; // m_nOutputState waits for timer 400 to reach the store
    std::deque<std::vector<uint8_t>> m_siteFileNotices;
    int m_nClockFormat = 0;
    // Set until the clock first draws, so that its first tick wipes whatever the date area held.
    uint8_t m_bClockFormatChanged = 1;
    int m_nSiteSortOrder = 2;
    int m_bStartWithPassword = 1;
    int m_bCheckUserExpiry = 1;
    int m_bSearchReady = 0;
    uint8_t m_bCameraClickPending = 0;
    uint8_t m_bSiteSearchStep = 0;
    // The progress bar's worker (MainProgress.h).
    CMainProgress m_ProgressWorker;
    std::unique_ptr<CWnd> m_pWarningDlg;
    std::unique_ptr<CWnd> m_pEmptyDlg;
    // The station's own copy of the text overlay settings (DATA\display.dat), read once at start.
    CTextOverlayConfig m_textOverlay;
    bool m_bSessionOpened = false; // InitSession opened the first site context

    // --- the parts' answerers: a class of the window answers each part's Window interface, in
    // the window's file of that part (DizudeDlg<Part>.cpp, with the Make function that makes the
    // part with it); PartWindow (DizudeDlgPartWindow.h) answers what every part may ask. The
    // answerers are kept together, made before their parts and gone after them all ---
    std::vector<std::unique_ptr<CMainWindowCalls>> m_partWindows;
    CMainWindowNotices m_Notices; // what happens to the sites and the layout, told to subscribers
    // The window's settling after a site is adopted, as a slot closes and after it closed: one
    // hearer of those notices (DizudeDlgConnectView.cpp), its type that file's alone.
    class ConnectViewSettler;
    std::shared_ptr<ConnectViewSettler> m_pConnectView;
    void MakeConnectViewSettler();
    template <class Answerer> Answerer& KeepPartWindow(std::unique_ptr<Answerer> window);
    template <class PartInterface> class PartWindow;
    template <class PartInterface> class PtzWindow;
    class AutoConnectWindow;
    class BackupWindow;
    class BookmarkWindow;
    class CommandPortWindow;
    class CompanionsWindow;
    class ConnectWindow;
    class EmergencyWindow;
    class PtzButtonsWindow;
    class PtzLinkWindow;
    class QtxWindow;
    class SearchWindow;
    class SiteLossWindow;
    class SliderWindow;
    class StillWindow;
    class TitleWindow;
    void MakeBackupPart();
    void MakeCommandPort();
    void MakeCompanions();
    void MakeConnect();
    void MakeEmergencyPart();
    void MakePtzPart();
    void MakeSearch();
    void MakeSliders();
    void MakeStillPart();
    void MakeTitle();
    // The companion programs' buttons (MainCompanions.h).
    std::unique_ptr<CMainCompanions> m_pCompanions;
    std::unique_ptr<CMainTitle> m_pTitle;

    // --- the search layout's smooth/sharp and picture-size sliders (MainSliders.h) ---
public:
    CMainSliders& Sliders() const;

protected:
    // The search layout's mouse goes to the sliders.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    std::unique_ptr<CMainSliders> m_pSliders;

    // --- the auto-link list: the sites' auto-login users and their rights (MainAutoLink.h) ---
public:
    // The connection code loads the connected site's entry after each connection.
    CMainAutoLink& AutoLink() { return m_AutoLink; }

protected:
    CMainAutoLink m_AutoLink;

    // --- the connections (connect/windows/MainConnect.h), the site's view (DizudeDlgConnectView.cpp) ---
public:
    // Connect, Disconnect, the site list's connections, favorites, start links, activations.
    CMainConnect& Connect() { return *m_pConnect; }
    // Repaints the strip under the video, the side panel and the lower button row.
    void RedrawPanels();
    // Latches or releases camera button 1052 + camera (0-15) and runs its command.
    void SetCameraButton(bool on, int camera);
    // Switches the current-screen mosaic off when it is on; true.
    bool LeaveCurrentScreen();

protected:
    // Latches camera button n and runs its command for every bit n of the mask.
    void LatchCameraButtons(uint16_t mask);
    void SetConnectedFace(bool connected);
    // A site's camera row: 0xFFFF with 16 outputs, else 0x00FF (0x003F: lite edition, six cameras).
    WORD CameraButtonMask(const CSiteSetupStore* store) const;

    // The connect road the start, the connections and other programs' requests mark; what waited
    // for its end runs from the window's own message.
    CConnectRoad m_ConnectRoad{[this] {
        if (m_hWnd)
            PostMessage(mainwnd::WM_MAIN_ROAD_FREE, 0, 0);
    }};
    // The connection procedures and what connects a site through them (MainConnectCalls.h), the
    // window's own calls unless it was handed others; made before the connections and gone after.
    CConnectProcedure m_ConnectProcedure;
    std::unique_ptr<CMainConnectCalls> m_pOwnConnectCalls;
    CMainConnectCalls* m_pConnectCalls = nullptr;
    std::unique_ptr<CMainConnect> m_pConnect;
    CDizudeSetupLauncher m_SetupLauncher; // the remote setup sheet (DizudeDlgSetup.cpp)
    // --- site loss and liveness, and the automatic connection list (MainSiteLoss.h) ---
public:
    CMainSiteLoss& SiteLoss();
    // The automatic connection worker's liveness check, on the window's thread (the part's; tests
    // stand in for it).
    virtual void CheckSiteAlive();

protected:
    void MapSiteLossHandlers();
    // Opens the list's two files and starts its worker.
    void StartAutoConnect();
    // The window takes the auto-login user of the now current site, or of the site given.
    void TakeCurrentSiteUser();
    void TakeSiteUser(const SiteHandle& site);
    // The search panel's open sub-dialog (the database download), ended when a site is lost.
    CDialog* m_pPanelSubDialog = nullptr;
    // The connection procedure an automatic attempt runs: 0 or its negative code.
    virtual int AutoConnectToSite(CSiteInfo& site) { return m_pConnectCalls->RunConnectToSite(site); }
    void ShowWarning(const std::string& text);
    std::unique_ptr<CAutoConnectHost> m_pAutoConnectWindow;
    std::unique_ptr<CMainSiteLoss> m_pSiteLoss;
    // --- the address book: the site list and its view, the text-data site ids (MainSiteList.h) ---
public:
    CMainSiteList& SiteList() { return m_SiteList; }
    const CMainSiteList& SiteList() const { return m_SiteList; }
    // Stores the current site's text-data site id while its session is connected.
    void SaveQtxSiteId(const std::string& qtxId);

protected:
    CMainSiteList m_SiteList{m_listSites, m_nSiteSortOrder};

    // --- site tree dialog: the open dialog's registration and the emergency restore ---
public:
    // Shows the window normal again and brings it to the top at screen position 0, 0, its size
    // kept (DizudeDlgRestore.cpp).
    void RestoreMainWindow();
    // The open site tree dialog; null when none is open. The dialog registers itself.
    CSiteTreeDlg* GetSiteTreeDlg() const { return m_pSiteTreeDlg; }
    void SetSiteTreeDlg(CSiteTreeDlg* dlg) { m_pSiteTreeDlg = dlg; }

protected:
    CSiteTreeDlg* m_pSiteTreeDlg = nullptr;
    CDizudeSiteTreeLink m_siteTreeLink{*this, m_listSites};

    // --- the live view the window owns: the live frame queue, the multi-site control, the live
    // decode thread, the viewers (display window or popup frame) and the drop target, built and
    // destroyed with the window (DizudeDlgLive.cpp); the current-screen requests and camera picks
    // (DizudeDlgLiveRequests.cpp), the camera, output and sensor buttons (DizudeDlgLiveButtons.cpp),
    // the mosaic and the site stepping (DizudeDlgMosaic.cpp) ---
public:
    // The live view part: its objects, the requested live masks and what the mosaic's commands keep.
    CLiveViewPart& GetLiveView() { return m_LiveView; }
    CDizudeLiveLink& GetLiveLink() { return *m_pLiveLink; }
    // The calls of the window's handlers into the live view's objects and windows (MainLiveCalls.h).
    CMainLiveCalls& LiveCalls() { return *m_pLiveCalls; }

    // Current-screen requests and camera picks.
    bool RestoreCurrentScreenLayout();
    void SelectFirstCameras(int count);
    // A camera of the site tree dropped at a point of the video area (client coordinates).
    void ShowCameraAtPoint(int slot, int camera, CPoint point);
    void RemoveSiteCamera(int slot, int camera) override;
    void SelectSearchCamera(int key);
    bool IsCameraAllowed(int camera);

    // The camera, output and sensor buttons.
    void ApplyCameraButton(bool on, int camera);
    void SwitchOutput(int buttonId, int output);
    void FlashSensorButton(int sensor);
    void ShowStatusBars(int cmdShow);

    // The mosaic and the site steps.
    void OnCurrentScreen();
    void OnSiteUp();
    void OnSiteDown();
    // Presses SITEDOWN until the site of slot is the current one, at most once per slot: false
    // when a step is refused (one slot, a connection under way) or the slot never comes.
    bool StepToSite(int slot);

protected:
    // Command 1003: the local options sheet (DizudeDlgOptions.cpp).
    void OnSetupButton();
    void StopMultiSiteForSetup();
    void MapLiveHandlers();
    // The live view part's owners: the window's live link answers every one.
    CLiveViewPart::Owners LiveViewOwners();
    void OnDivision(int count);
    void OnCameraButton(int camera);
    void OnOutputButton(int output);
    void OnShowTree();
    void PostCameraTreeUpdate(LPARAM what);
    void ArmMosaicReturn();
    // The site steps' shared part: slot becomes current and the window follows it.
    void StepSite(bool up);
    // Skins of layout kind 40 show a small connection indicator: the window and the indicator's
    // 25 x 10 rectangle are painted again (DizudeDlgIndicator.cpp).
    void RepaintIndicator();
    // The Current screen button shows the mosaic off.
    void ShowMosaicOff();

    // The audio-play switch the live link and the playback share (read on any thread).
    std::atomic<int> m_nAudioPlaySwitch{1};
    // The live link answers the live view's interfaces; it is made before the live view part and
    // goes after it.
    std::unique_ptr<CDizudeLiveLink> m_pLiveLink;
    // What the local options sheet's pages reach of this window.
    std::unique_ptr<CDizudeOptionsLink> m_pOptionsLink;
    CLiveViewPart m_LiveView;
    CMainLiveCalls m_OwnLiveCalls{m_LiveView};
    CMainLiveCalls* m_pLiveCalls = &m_OwnLiveCalls;
    // A test window records the live calls with its own.
    void UseLiveCalls(CMainLiveCalls& calls) { m_pLiveCalls = &calls; }
    // The Current screen command being handled came from its button's press.
    bool m_bCurrentScreenPress = false;
    // The Close command being handled came from its button's press or the window's close.
    bool m_bClosePress = false;
    // The Search command took the running mosaic down for the search layout.
    bool m_bMosaicBeforeSearch = false;
    // The live view back after a view of the window's own (the search layout, a setup sheet, the
    // site tree) that took the mosaic down has closed: the mosaic goes on again for the cells in
    // use while the current site is connected.
    void ReturnToMosaic();

    // --- the Save and Print commands on the played pictures (MainStill.h) and the backups ---
public:
    // The backups of played data and a connected site's own backup (MainBackup.h).
    CMainBackup& Backup() { return *m_pBackup; }
    const CMainBackup& Backup() const { return *m_pBackup; }

protected:
    // The immediate backup dialog the Save command opens (CMainBackup's; tests stand in for it).
    virtual std::unique_ptr<CBackupDialogLink> MakeBackupDialog();
    std::unique_ptr<CMainBackup> m_pBackup;
    std::unique_ptr<CMainStill> m_pStill; // the Save and Print part

    // --- bookmarks, the text-data manager and its databases (DizudeDlgTools.cpp) ---
public:
    // The search panel's text-data buttons: 1 when the manager was started or its window moved,
    // else 0 (the reason shown); and their Download Database buttons.
    int LaunchTextDataSearch(int kind);
    void RunDatabaseDownload(int kind, CWnd* parent);

protected:
    std::shared_ptr<CQtxLaunchHost> m_pQtxWindow;
    std::shared_ptr<CQtxLauncher> m_pQtxLauncher;

    // --- the PTZ panel: its buttons (MainPtzButtons.h), the AUX command window and the
    // dome-controller receiver (DizudePtzLink.h; the window's side in DizudeDlgPtz.cpp) ---
public:
    CMainPtzButtons& PtzButtons() { return *m_pPtzButtons; }
    // The session's refusal text for the warning window, shown on the window's thread.
    void ShowPtzWarning(const std::string& text) override;
    CPtzAuxCommandDlg* GetAuxCommandDlg();

protected:
    void CreatePtzWindows();
    void DestroyPtzWindows();

    std::unique_ptr<CDizudePtzLink::Window> m_pPtzLinkWindow;
    std::unique_ptr<CDizudePtzLink> m_pPtzLink;
    std::unique_ptr<CDomeReceiverDlg> m_pDomeReceiver;
    // The PTZ part: the panel's state, what the session stores for it (under the part's own lock,
    // applied on the window's thread), the held motion and the pattern tours.
    CPtzPanel m_PtzPanel;
    std::unique_ptr<CMainPtzButtons> m_pPtzButtons;

    // --- the emergency alarm (MainEmergency.h; the window's side in DizudeDlgEmergency.cpp) and
    // the local command port ---
public:
    // The alarms the application takes on its emergency-connect port are carried out here.
    CMainEmergency& Emergency();
    // The local command port (MainCommandPort.h).
    CMainCommandPort& CommandPort() { return *m_pCommandPort; }

protected:
    // The connection procedure of an alarm (CConnectProcedure::ConnectEmergency).
    virtual void RunConnectEmergency(const std::string& address, const EMERGENCY_RECORD& record);
    // Plays the alarm's sound file over and over until the emergency part stops it.
    virtual void PlayAlarmSound(const std::string& file);
    // The emergency part: the alarm's connection in progress, its sound and the end of its display.
    CEmergencyAlarm m_Emergency;
    std::unique_ptr<CMainEmergency> m_pEmergencyPart;
    std::unique_ptr<CMainCommandPort> m_pCommandPort;
    // --- search and playback: the search layout's commands (playback/windows/MainSearch.h); the
    // playback threads and the search panel reach the window through the search's
    // CDizudePlaybackLink ---
public:
    // The playback part: the thread, the play time, speed and delay, the search cameras, the
    // month's recorded days and the calendar.
    CPlaybackPart& Playback() { return m_Playback; }
    CMainSearch& Search() { return *m_pSearch; }
    CSearchPanelDlg* GetSearchPanelDlg() const;
    // Time jump (the 30-character text): false when it could not run. Tests stand in for it.
    virtual bool JumpToTime(const std::string& text, int thousandths);

protected:
    // The playback link the search makes outlives the playback part's thread, which calls it (as
    // the search's answerer does, kept with the others).
    std::unique_ptr<CDizudePlaybackLink> m_pPlaybackLink;
    // The playback part; its thread ends before the link it calls goes (EndSearchPlayback).
    CPlaybackPart m_Playback{&CDizudeDlg::CallPumping};
    std::unique_ptr<liveview::CWaveOut> m_pAudioOut;
    std::unique_ptr<CMainSearch> m_pSearch;
};
