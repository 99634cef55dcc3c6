#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/shell/windows/MainCompanions.h"
#include "source/center/shell/windows/MainSiteLoss.h"
#include "source/center/shell/windows/MainTitle.h"

#include "source/center/shell/windows/MainCommandPort.h"
#include "source/center/tools/ptz/windows/DomeReceiverDlg.h"

#include "platform/base/Clock.h"
#include "platform/base/FileWrite.h"
#include "platform/base/LocalMessage.h"
#include "platform/base/Settings.h"
#include "platform/base/StartupTrace.h"
#include "platform/controls/ProcessManager.h"
#include "platform/strings/ResString.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/LocalMessageLink.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/WinApp.h"
#include "programs/common/commandport/CommandPortSetting.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/ModemSettings.h"
#include "source/center/common/ProgramDrive.h"
#include "source/center/common/StationFlags.h"
#include "source/center/common/windows/BusyDlg.h"
#include "source/center/common/windows/EmptyDlg.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/DataFolders.h"
#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/windows/CameraDropTarget.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/WaveOut.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/SplashLogoWnd.h"
#include "source/center/playback/windows/DizudePlaybackLink.h"
#include "source/center/session/DizudeIndexAdapter.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/CommandListenSocket.h"
#include "source/center/shell/Companions.h"
#include "source/center/shell/WorkFolders.h"
#include "source/center/shell/windows/DizudeApp.h"
#include "source/center/shell/windows/DizudeDlgTemplate.h"
#include "source/center/shell/windows/DizudeLiveLink.h"
#include "source/center/shell/windows/DizudeOptionsLink.h"
#include "source/center/users/AccountFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

CDizudeDlg* g_pDizudeDlg = nullptr;
std::string g_strImageDir;
int g_nSearchLayoutCount = 0;
uint8_t g_bCommandLineConnect = 0;

namespace {

constexpr UINT kSlideTimerMs = 20;
constexpr UINT kClockTimerMs = 1000;
constexpr UINT kWebConnectDelayMs = 5000;
// The backup server's window is told that the client has started.
constexpr UINT WM_BACKUP_SERVER_NOTICE = 0x2728;

// Placing flags of the layouts: shown or hidden, never redrawn by the move itself.
constexpr UINT kPlaceShow = SWP_SHOWWINDOW | SWP_NOREDRAW; // 72
constexpr UINT kPlaceHide = SWP_HIDEWINDOW | SWP_NOREDRAW; // 136
static_assert(kPlaceShow == 72 && kPlaceHide == 136);

// File systems of a CD-ROM.

// Files and keys of the start-up.
constexpr const char* kClientKey = "SOFTWARE\\zer4";
constexpr const char* kClockFormatFile = "\\DATA\\Clockformat.dat";
constexpr const char* kUnknownSoundFile = "\\Data\\Unknown_soundfile.dat";
constexpr const char* kSiteFilesFolder = "\\Dizude";
constexpr UINT kIdsInitError = 9590;
constexpr UINT kIdsCouldNotOpenFile = 65363;
// The conversion of the older site lists failed; it runs again at the next start.
constexpr const char* kConvertFailedText = "Failed convert to connection list.\nPlease restart windows.";
// The blank strip below the video.
constexpr int kEmptyStripTop = 568;
constexpr int kEmptyStripHeight = 200;

// The main commands' tool tips, by string id.
constexpr std::pair<int, UINT> kToolTips[] = {
    {IDC_CURRENT_SCREEN, 63003}, // "Current screen"
    {IDC_SETUP, 62004},          // "Setup"
    {IDC_SEARCH, 62005},         // "Search"
    {IDC_CONNECT, 63004},        // "Connect"
    {IDC_MAIN_CLOSE, 62006},     // "Close"
    {IDC_FAVORITES, 65058},      // "Favorites"
};

// The first 32-bit value of a file below the program folder; nothing when it has fewer bytes.
std::optional<int32_t> ReadInt32File(const char* name) {
    std::ifstream file(LocalFilePath(GetAppDirectory() + name), std::ios::binary);
    int32_t value = 0;
    if (!file.read(reinterpret_cast<char*>(&value), sizeof value))
        return std::nullopt;
    return value;
}

// The connection commands, which the command-line connect mode hides.
constexpr int kConnectIds[] = {IDC_CONNECT, IDC_DISCONNECT, IDC_SITE_UP, IDC_SITE_DOWN};

} // namespace

CDizudeDlg::CDizudeDlg(CWnd* parent, CMainConnectCalls* connectCalls)
    : CDialog(MainWindowTemplate(), parent), m_pPtzSpec(std::make_unique<CPtzSpecTable>()),
      m_pConnectCalls(connectCalls),
      m_pLiveLink(std::make_unique<CDizudeLiveLink>(
          *this, CDizudeLiveLink::Shared{m_ClientConfig, m_bConnecting, m_pSearchPanel, m_nAudioPlaySwitch,
                                         [this](const std::string& siteId, AUTOLINK_RIGHTS& rights) {
                                             return GetAutoLinkRights(siteId, rights);
                                         }})),
      m_LiveView(LiveViewOwners(), m_Notices) {
    MakeSliders();
    MapCommand(IDC_SLIDE_OPEN, &CDizudeDlg::OnSlideOpen);
    MapCommand(IDC_SLIDE_CLOSE, &CDizudeDlg::OnSlideClose);
    MapSmallHandlers();
    m_pOptionsLink = std::make_unique<CDizudeOptionsLink>(
        *this, CDizudeOptionsLink::Shared{m_ClientConfig, m_nSiteSortOrder, m_bStartWithPassword, m_Emergency,
                                          [this](bool show) { LiveCalls().ViewersShow(show); }});
    MakeConnect();
    MapSiteLossHandlers();
    MakeEmergencyPart();
    MapLiveHandlers();
    MakeBackupPart();
    MakeStillPart();
    MakePtzPart();
    MakeCommandPort();
    MakeSearch();

    // --- construction, start-up, teardown, the Close command and the session's calls ---
    ReadUnknownSiteSound();
    MapCommand(IDC_MAIN_CLOSE, &CDizudeDlg::OnCloseCommand);
    MapMessage(mainwnd::WM_MAIN_ARM_TIMER, &CDizudeDlg::OnArmTimer);
    MapMessage(mainwnd::WM_MAIN_SESSION_STATE, &CDizudeDlg::OnSessionState);
    MapMessage(WM_SITE_FILE_NOTICE, &CDizudeDlg::OnSiteFileNoticeMessage);
    MakeTitle();
    MakeCompanions();
    MapCommand(IDC_SETUP, &CDizudeDlg::OnSetupButton);
    // The window's creation brings up the product's logo over it (when the start enabled it).
    MapMessage(WM_CREATE, [this](WPARAM, LPARAM) -> LRESULT {
        CSplashLogoWnd::ShowSplash(this, g_strImageDir);
        return 0;
    });
}

CDizudeDlg::~CDizudeDlg() {
    // The companion program the window started last ends with it.
    m_pCompanions->EndLastStarted();
    m_pCommandPort->Stop();
    // A window destroyed without its OnDestroy (never created) still has no worker running.
    m_ProgressWorker.Stop();
    m_pBackup->End();
    m_LiveView.End();
    DestroyPtzWindows();
    if (m_pWarningDlg && m_pWarningDlg->m_hWnd)
        m_pWarningDlg->DestroyWindow();
    m_pWarningDlg.reset();
    DestroyMainWindow();
    if (g_pDizudeDlg == this)
        g_pDizudeDlg = nullptr;
    if (g_pMainWindowLink == this)
        g_pMainWindowLink = nullptr;
}

void CDizudeDlg::ReadUnknownSiteSound() {
    m_Emergency.LoadUnknownSound(GetAppDirectory() + kUnknownSoundFile);
}

void CDizudeDlg::ShowStatusPanel(BOOL) {}
BOOL CDizudeDlg::HasCaptionButtons() {
    return FALSE;
}
BOOL CDizudeDlg::UsesSmallClockFont() {
    return FALSE;
}

void CDizudeDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    const std::span<const int> ids = MainSkinButtonIds();
    for (size_t i = 0; i < ids.size(); ++i)
        DDX_Control(dx, ids[i], m_aSkinButton[i]);
    DDX_Control(dx, IDC_PATTERN_COMBO, m_comboPreset);
    DDX_Control(dx, IDC_SITE_LIST, m_listSites);
}

void CDizudeDlg::TellWhyNothingChanged(const char* text) {
    const std::string caption = ProductTitle();
    MessageBox(text, caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

BOOL CDizudeDlg::OnInitDialog() {
    plat::StartupMark("main window: initialisation starts");
    // The start is the first stretch of the connect road: a request handed over meanwhile (the
    // title listens from step 10 on, the command port from step 34) is carried out once it ends.
    const CConnectRoad::Span starting(m_ConnectRoad);
    CDialog::OnInitDialog();
    if (!InitFrame())
        return FALSE;
    // 9. The session's side of the window.
    if (!InitSession()) {
        const std::string caption = ProductTitle();
        MessageBox(LoadResString(kIdsInitError), caption.c_str(), MB_OK);
    }

    // 10. The title, which other programs find in data\PID.dat.
    m_pTitle->Set("");

    InitSkinControls();
    StartStationServices();
    ShowFirstLayout();
    StartSites();
    StartCommandsAndOptions();
    plat::StartupMark("main window: initialisation ends");
    return TRUE;
}

bool CDizudeDlg::InitFrame() {
    // 1. The command handlers' flags, the system menu.
    m_bCameraClickPending = 0;
    m_bSiteSearchStep = 0;
    ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
    // The camera drop target over the video area.
    m_LiveView.RegisterDropTarget(this);

    // 2. The warning dialog, made once.
    if (!m_pWarningDlg) {
        auto warning = std::make_unique<CWarningDlg>(this);
        if (warning->Create(this))
            m_pWarningDlg = std::move(warning);
    }

    // 3. The station's key, and this process as the client.
    if (!plat::Settings::KeyExists(plat::Hive::LocalMachine, kClientKey) &&
        plat::Settings::CreateKey(plat::Hive::LocalMachine, kClientKey) != plat::kRegOk)
        return false;
    plat::Settings::SetDword(plat::Hive::LocalMachine, kClientKey, "PID", static_cast<uint32_t>(::getpid()));

    // 4. (The window's icon file of string 61208 is not supplied: the window keeps the layer's.)

    // 5. Nothing waits for a resume.
    m_pSiteLoss->Watch().Clear();

    // 6. The window's size, and the window as the rest of the client reaches it.
    SetWindowPos(nullptr, 0, 0, kMainWidth, kMainHeight, SWP_NOMOVE | SWP_NOZORDER);
    g_pDizudeDlg = this;
    g_pMainWindowLink = this;

    // 7. The progress bar.
    if (g_pSkinInfo) {
        const RECT& rc = g_pSkinInfo->m_rcProgress;
        m_Progress.Create(WS_CHILD | WS_VISIBLE, rc, this, IDC_PROGRESS);
        m_Progress.SetRange(0, 1);
        m_Progress.SetPos(0);
    }
    // 8. The PTZ speed buttons out of sight until the panel places them.
    for (int id :
         {IDC_PTZ_SPEED_FIRST + 2, IDC_PTZ_SPEED_FIRST + 3, IDC_PTZ_SPEED_FIRST, IDC_PTZ_SPEED_FIRST + 1})
        if (CWnd* w = GetDlgItem(id))
            w->MoveWindow(0, 0, 0, 0);

    return true;
}

void CDizudeDlg::InitSkinControls() {
    // 11. The skin.
    ShowControl(IDC_AUDIO_PLAY_SET, false);
    LoadSkinBitmaps();
    plat::StartupMark("main window: skin pictures loaded");

    // 12-13. The caption buttons: close and minimise, maximise out of sight, P2P outside the
    // command-line connect mode.
    if (HasCaptionButtons() && g_pSkinInfo) {
        for (const auto& [id, group] : {std::pair{IDC_CAPTION_CLOSE, &g_pSkinInfo->m_CaptionClose},
                                        std::pair{IDC_MINIMIZE, &g_pSkinInfo->m_CaptionMinimize}}) {
            SetButtonFace(id, group->bx, group->by, group->cx, group->cy);
            PlaceControl(id, group->x, group->y, group->cx, group->cy, true);
        }
        if (CWnd* w = GetDlgItem(IDC_MAXIMIZE))
            w->SetWindowPos(nullptr, -10, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    if (g_pSkinInfo && !g_bCommandLineConnect) {
        const SKIN_GROUP& p2p = g_pSkinInfo->m_CaptionP2P;
        SetButtonFace(IDC_P2P, p2p.bx, p2p.by, p2p.cx, p2p.cy);
        PlaceControl(IDC_P2P, p2p.x, p2p.y, p2p.cx, p2p.cy, true);
    } else {
        ShowControl(IDC_P2P, false);
    }

    // 14. What no layout shows until it needs it, and the keypad of another variant.
    if (g_bCommandLineConnect)
        for (int id : kConnectIds)
            ShowControl(id, false);
    std::vector<int> parked(CalendarCellIds().begin(), CalendarCellIds().end());
    for (int id : {IDC_SLIDE_OPEN, IDC_SLIDE_CLOSE, IDC_TOOL_FIRST + 4, IDC_BACKUP, IDC_IRIS_OPEN,
                   IDC_IRIS_CLOSE, IDC_FULL_SCREEN, IDC_FAVORITES})
        parked.push_back(id);
    for (int id = IDC_PRESET_FIRST; id <= IDC_PRESET_FIRST + 10; ++id)
        parked.push_back(id);
    for (int n = 8; n < 16; ++n)
        parked.push_back(IDC_OUTPUT_FIRST + n);
    for (int n = 0; n < 3; ++n)
        parked.push_back(IDC_KEYPAD_FIRST + n);
    for (int n = 0; n < 7; ++n)
        parked.push_back(IDC_KEYPAD_KEY_FIRST + n);
    for (int id : parked)
        if (CWnd* w = GetDlgItem(id))
            w->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_HIDEWINDOW);

    // 15. The tool tips of the main commands.
    for (const auto& [id, text] : kToolTips)
        if (CSkinButton* button = GetSkinButton(id))
            button->SetToolTip(LoadResString(text), 1000, 3000, 0, 0xFFFFFF, 20, 0);
}

void CDizudeDlg::StartStationServices() {
    // 16-17. Where the client runs from, and the clock.
    m_bRunFromCd = RunsFromCdRom() ? 1 : 0;
    SetTimer(mainwnd::kClockTimer, kClockTimerMs);
    // 18-19. (The status bars stay hidden until the live view has them.) The client's application
    // listens on the emergency-connect port; a port that cannot be opened leaves it running
    // without alarms.
    if (auto* app = dynamic_cast<CDizudeApp*>(AfxGetApp()))
        app->StartEmergencyListener();

    // 20-21. Ready for the Search command; the clock's format.
    m_Emergency.DisplayEnded();
    m_bSearchReady = 1;
    m_nClockFormat = ReadInt32File(kClockFormatFile).value_or(0);
    m_bClockFormatChanged = 0;

    // 22. (The knobs of the picture tools come from the skin record at construction.)

    // 23. The temporary data folder starts empty: its plain files go, nothing below it.
    shell::DeletePlainFilesIn(GetRamDataFolder());

    // 24. Progress in per cent, followed by its worker.
    m_Progress.SetRange(0, 100);
    m_ProgressWorker.Start(m_Progress.m_hWnd);

    // 25. The command-line connect mode connects after five seconds; otherwise the backup server
    // starts beside the client (not from a CD).
    if (g_bCommandLineConnect)
        SetTimer(mainwnd::kWebConnectTimer, kWebConnectDelayMs);
    else if (!m_bRunFromCd)
        shell::StartBackupServer();
}

void CDizudeDlg::ShowFirstLayout() {
    // 26. The live layout without the PTZ panel.
    m_PtzPanel.ResetPresetMode();
    CreateSkinControls(FALSE);

    // 27-28. From a CD the client only searches; the command-line connect mode keeps its site.
    if (m_bRunFromCd) {
        m_Progress.ShowWindow(SW_HIDE);
        for (int id : {IDC_CURRENT_SCREEN, IDC_SETUP, IDC_ABOUT, IDC_HELP, IDC_CONNECT, IDC_DISCONNECT,
                       IDC_SHOW_TREE, IDC_SITE_UP, IDC_SITE_DOWN, IDC_P2P})
            if (CWnd* w = GetDlgItem(id))
                w->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_HIDEWINDOW);
        ShowControl(IDC_SITE_LIST, false);
    }
    if (g_bCommandLineConnect)
        for (int id : kConnectIds)
            ShowControl(id, false);
}

void CDizudeDlg::StartSites() {
    // 29. The site lists of an older version are converted once (not from a CD).
    if (!m_bRunFromCd && CSiteListFile::IsConverted() == 0 && CSiteListFile::ConvertSiteLists() < 0)
        MessageBox(kConvertFailedText, nullptr, MB_OK | MB_ICONINFORMATION);
    // 30. The automatic connection list opens with its worker.
    StartAutoConnect();

    // 31. The PTZ panel's speed steps. (The keypad groups latch their first keys here once an OEM
    // keypad has them.)
    m_PtzPanel.ResetSpeeds();

    // 32. The local account's two options.
    if (!m_bRunFromCd)
        ReadAccountOptions();

    // 33. The backup server learns that the client has started.
    if (plat::LocalListenerExists(CMainBackup::kServerTitle))
        plat::PostLocalMessage(CMainBackup::kServerTitle, WM_BACKUP_SERVER_NOTICE, 0, 0);

    // 36, taken before 34: the local command port listens before the sites connect at start, so
    // that a command sent meanwhile (the command launcher tries for a few seconds only) waits for
    // them instead of being refused. In the client's application only, on the loopback address;
    // a port that cannot be opened leaves the window running without it. The port is the fixed
    // one unless the station names another (a demo or test station).
    if (dynamic_cast<CDizudeApp*>(AfxGetApp()))
        m_pCommandPort->Start(cmdport::StationCommandPort());

    // 34-35. The site list view (not from a CD); the sites marked in autolink.dat connect; from
    // now on a listed site connects next to the open ones.
    if (!m_bRunFromCd) {
        m_SiteList.Load();
        // The start-up connection takes seconds (connect, login, the site's setup files): the
        // window shows first, at the screen's top-left corner, so the person sees it connect.
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        m_pConnect->AutoLinkAtStart();
        plat::StartupMark("main window: start-up connections done");
    }
    m_bSiteSearchStep = 0;
}

void CDizudeDlg::StartCommandsAndOptions() {
    // (36, the command port, listens from the start-up connections on.) 37-38. (The dome receiver
    // loads here with its object.) The text-data site ids and the connection limit of maxconn.dat.
    m_SiteList.LoadQtxSiteIds();
    m_SiteList.QtxSiteIds().LoadConnectionLimit();

    // 39. The blank strip below the video.
    if (!m_pEmptyDlg) {
        auto strip = std::make_unique<CEmptyDlg>(this);
        if (strip->Create(this)) {
            strip->SetWindowPos(nullptr, 0, kEmptyStripTop, kMainWidth, kEmptyStripHeight, SWP_NOZORDER);
            strip->ShowWindow(SW_HIDE);
            m_pEmptyDlg = std::move(strip);
        }
    }

    // 40. The station's text overlay settings; a missing file gives every camera the defaults.
    m_textOverlay.m_strFileName = GetAppDirectory() + "\\DATA\\display.dat";
    m_textOverlay.Load();

    // 41. From a CD the Search command runs at once.
    if (m_bRunFromCd)
        PostMessage(WM_COMMAND, IDC_SEARCH, reinterpret_cast<LPARAM>(m_hWnd));

    // 42. The user-validity check, except in OEM variant 202.
    m_bCheckUserExpiry = 1;
    if (GetOemType() != OEM_202)
        SetTimer(mainwnd::kUserValidityTimer, mainwnd::kUserValidityTimerMs);

    // 43.
    m_bCameraClickPending = 0;
}

bool CDizudeDlg::InitSession() {
    PrepareDataFolders();
    // The working folder of the sites' cached files.
    std::error_code ec;
    std::filesystem::create_directories(LocalFilePath(GetAppDirectory() + kSiteFilesFolder), ec);
    m_Busy.Dialog(this);
    // The first site context, unless one is current already.
    if (!m_bSessionOpened && g_nSiteTop < 0 && !CurrentSiteHandle().store)
        m_bSessionOpened = OpenSiteContext(this);
    // (The modem driver's callbacks are installed here with the dial-up link.)
    // The saved connection type and the client options (their defaults, saved, when the file
    // holds no whole record).
    CClientConfig config;
    CConnectProcedure procedure;
    if (!procedure.LoadClientConfig(config))
        return false;
    // The audio output switch; a station without a whole record gets the defaults saved.
    m_AudioPlayConfig.LoadOrDefaults();
    {
        std::lock_guard lock(m_csLock); // the session reads the now-screen options
        m_ClientConfig = config;
    }
    // The viewers of the options' mode. (The backup thread is made here with the backup tools.)
    m_LiveView.CreateViewers();
    m_pLiveLink->TellClientOptions();
    // The dome receiver that the viewers' mouse PTZ feeds, and the keypad's first keys.
    CreatePtzWindows();
    return true;
}

void CDizudeDlg::SetClockFormat(int format) {
    if (format != m_nClockFormat)
        m_bClockFormatChanged = 1;
    m_nClockFormat = format;
}

void CDizudeDlg::ReadAccountOptions() {
    users::AccountFileLines lines;
    if (users::ReadAccountFile(lines) != 0) {
        MessageBox(LoadResString(kIdsCouldNotOpenFile), nullptr, MB_OK);
        return;
    }
    m_bStartWithPassword = lines.line2 == "FALSE" ? 0 : 1;
    if (lines.line3 == "0")
        m_nSiteSortOrder = 0;
    else if (lines.line3 == "1")
        m_nSiteSortOrder = 1;
}

void CDizudeDlg::OnDestroy() {
    // Every thread that calls the window ends before the window does; the live view ends before
    // the sites it reads.
    m_pSiteLoss->StopAutoConnect();
    m_ProgressWorker.Stop();
    m_pCommandPort->Stop();
    m_Emergency.StopSound();
    m_pBackup->End();
    // The playback thread hands its pictures to the viewers: it ends before them.
    m_pSearch->EndSearchPlayback();
    m_LiveView.End();
    DestroyPtzWindows();
    KillTimer(mainwnd::kSlideTimer);
    KillTimer(mainwnd::kRepaintTimer);
    KillTimer(mainwnd::kClockTimer);
    KillTimer(mainwnd::kUserValidityTimer);
    KillTimer(mainwnd::kWebConnectTimer);
    KillTimer(mainwnd::kOutputStateTimer);
    if (g_pMainWindowLink == this)
        g_pMainWindowLink = nullptr;
    // Other programs' messages stop with the window's handle.
    m_pTitle->StopListening();
    CDialog::OnDestroy();
    m_Busy.Destroy();
    if (m_bSessionOpened) {
        // A window that goes without the Close command still ends its sites' threads first.
        CloseAllSites();
        FreeSiteGlobals();
        m_bSessionOpened = false;
    }
    // The application's main window ends the program's message loop.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        PostQuitMessage(0);
}

void CDizudeDlg::DestroyMainWindow() {
    m_pSkinMain.reset();
    m_pSkinSearch.reset();
    if (m_pEmptyDlg && m_pEmptyDlg->m_hWnd)
        m_pEmptyDlg->DestroyWindow();
    m_pEmptyDlg.reset();
    if (m_hWnd)
        DestroyWindow();
}

void CDizudeDlg::OnPaint() {
    CPaintDC dc(this);
    DrawStatusPanel(&dc);
    // The clock is part of the face: a window repainted (a layout switched) shows it at once,
    // not only from the clock's next tick.
    DrawClockFace(&dc, std::chrono::system_clock::to_time_t(plat::Now()));
}

CSkinButton* CDizudeDlg::GetSkinButton(int id) {
    const std::span<const int> ids = MainSkinButtonIds();
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? nullptr : &m_aSkinButton[it - ids.begin()];
}

bool CDizudeDlg::IsLanMode() {
    if (g_bCommandLineConnect)
        return true;
    return IsSavedConnectionLan();
}

uint16_t CDizudeDlg::GetLiveCameraMask() {
    const SiteHandle site = CurrentSiteHandle();
    return site.store ? site.store->m_wCameraMask1 : 0;
}

void CDizudeDlg::PlaceControl(int id, int x, int y, int cx, int cy, bool show) {
    if (CWnd* w = GetDlgItem(id))
        w->SetWindowPos(&wndBottom, x, y, cx, cy, show ? kPlaceShow : kPlaceHide);
}

void CDizudeDlg::ShowControl(int id, bool show) {
    if (CWnd* w = GetDlgItem(id))
        w->SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | (show ? kPlaceShow : kPlaceHide));
}

void CDizudeDlg::SetButtonFace(int id, int cellX, int cellY, int cx, int cy) {
    if (CSkinButton* button = GetSkinButton(id))
        button->SetSkin(m_pSkinButtons.get(), cellX, cellY, cx, cy);
}

// --- the current site ---

bool CDizudeDlg::IsSiteConnected() {
    return IsLanMode() ? currentsite::IsSessionConnected() : m_bModemLineConnected != 0;
}

int CDizudeDlg::GetPtzCamera() const {
    return std::atoi(m_szPtzCamera) - 1;
}

// --- the status panel's slide ---

void CDizudeDlg::OnSlideOpen() {
    if (!IsSkinned() || !g_pSkinInfo)
        return;
    const SKIN_GROUP& open = g_pSkinInfo->m_SlideOpen;
    if (CWnd* w = GetDlgItem(IDC_SLIDE_OPEN))
        w->EnableWindow(FALSE);
    if (CWnd* w = GetDlgItem(IDC_SLIDE_CLOSE))
        w->EnableWindow(TRUE);
    PlaceControl(IDC_SLIDE_OPEN, open.x, open.y, open.cx, open.cy, false);
    SetTimer(mainwnd::kSlideTimer, kSlideTimerMs);
}

void CDizudeDlg::OnSlideClose() {
    if (!IsSkinned() || !g_pSkinInfo)
        return;
    const SKIN_GROUP& close = g_pSkinInfo->m_SlideClose;
    ShowStatusPanel(FALSE);
    m_bPanelShown = 0; // the play time goes at once
    if (CWnd* w = GetDlgItem(IDC_SLIDE_CLOSE))
        w->EnableWindow(FALSE);
    if (CWnd* w = GetDlgItem(IDC_SLIDE_OPEN))
        w->EnableWindow(TRUE);
    PlaceControl(IDC_SLIDE_CLOSE, close.x, close.y, close.cx, close.cy, false);
    SetTimer(mainwnd::kSlideTimer, kSlideTimerMs);
}
