/*
 * Runs the monitor's main window in one of two forms, settled at creation. The attended form has a
 * site tree and three tabs and drives one link: a connect command opens a progress box and starts
 * the attempt, the result message starts the polling timer, and silence, a command or a close
 * message ends the link. The unattended form fills the frame with tabs and checks a list of sites
 * on a timer. Announced changes to the site lists are recorded first, then applied at once when
 * nothing is busy, or else when the link ends or the check dialogs close.
 */
#include "programs/statusmonitor/window/MainFrame.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/SiteAutoCheckInfoManager.h"
#include "libs/statuslink/Util.h"
#include "platform/base/PortTable.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/window/CheckRunDlg.h"
#include "programs/statusmonitor/window/CheckSiteSelectDlg.h"
#include "programs/statusmonitor/window/CorvinaAboutDlg.h"
#include "programs/statusmonitor/window/CorvinaPane.h"
#include "programs/statusmonitor/window/CorvinaPictures.h"
#include "programs/statusmonitor/window/MemoPane.h"
#include "programs/statusmonitor/window/MonitorSetupDlg.h"
#include "programs/statusmonitor/window/OperationErrHistory.h"
#include "programs/statusmonitor/window/OperationStateView.h"
#include "programs/statusmonitor/window/OpertationErrStateView.h"
#include "programs/statusmonitor/window/QuillaList.h"
#include "programs/statusmonitor/window/QuillaSetupDlg.h"
#include "programs/statusmonitor/window/SystemLogPane.h"
#include "programs/statusmonitor/window/TabWnd.h"
#include "programs/statusmonitor/window/TestTree.h"

#include <algorithm>
#include <vector>

using namespace corvina;

namespace {

// Buttons and captions are matched by index, so both arrays have to change together, along with
// the count of 7 in CreateBars. A caption of 0 marks the button whose text is chosen at run time.
constexpr UINT kToolButtons[] = {ID_CONNECT,   ID_DISCONNECT, ID_ZUZERA, ID_EMERGENCY,
                                 ID_AUTOCHECK, ID_SETUP,      ID_EXIT};
constexpr UINT kToolCaptions[] = {IDS_CONNECT,   IDS_DISCONNECT, 0,       IDS_EMERGENCY,
                                  IDS_AUTOCHECK, IDS_SETUP,      IDS_EXIT};
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// Menus 128 and 231 (the Mirenko edition's, which names the client Viewer).
constexpr ui::MenuTplItem kControlItems[] = {
    {MF_STRING, ID_CONNECT, "&Connect"}, {MF_STRING, ID_DISCONNECT, "&Disconnect"},
    {MF_SEPARATOR, 0, nullptr},          {MF_STRING, ID_SETUP, "&Setup"},
    {MF_SEPARATOR, 0, nullptr},          {MF_STRING, ID_EXIT, "&Exit"},
};
constexpr ui::MenuTplItem kShortCutItems[] = {{MF_STRING, ID_ZUZERA, "Zuzera"},
                                              {MF_STRING, ID_EMERGENCY, "Emergency"}};
constexpr ui::MenuTplItem kShortCutItemsMirenko[] = {{MF_STRING, ID_ZUZERA, "Viewer"},
                                                     {MF_STRING, ID_EMERGENCY, "Emergency"}};
constexpr ui::MenuTplItem kMenuBar[] = {
    {MF_POPUP, 0, "&Control", kControlItems},
    {MF_POPUP, 0, "&ShortCut", kShortCutItems},
    {MF_STRING, ID_AUTOCHECK, "&AutoCheck"},
};
constexpr ui::MenuTplItem kMenuBarMirenko[] = {
    {MF_POPUP, 0, "&Control", kControlItems},
    {MF_POPUP, 0, "&ShortCut", kShortCutItemsMirenko},
    {MF_STRING, ID_AUTOCHECK, "&AutoCheck"},
};
constexpr ui::MenuTemplate kMenu{128, kMenuBar};
constexpr ui::MenuTemplate kMenuMirenko{231, kMenuBarMirenko};

// The unattended edition's menu 129 and tool bar 198.
constexpr ui::MenuTplItem kQuillaMenuItems[] = {
    {MF_STRING, ID_SETUP, "&Setup"}, {MF_SEPARATOR, 0, nullptr}, {MF_STRING, ID_EXIT, "&Exit"}};
constexpr ui::MenuTplItem kQuillaShortCutItems[] = {{MF_STRING, ID_ZUZERA, "Zuzera"}};
constexpr ui::MenuTplItem kMenuBarQuilla[] = {
    {MF_POPUP, 0, "메뉴", kQuillaMenuItems},
    {MF_POPUP, 0, "바로가기", kQuillaShortCutItems},
};
constexpr ui::MenuTemplate kMenuQuilla{129, kMenuBarQuilla};
// Paired by index like the arrays above, with the count of 3 in CreateBars.
constexpr UINT kQuillaToolButtons[] = {ID_ZUZERA, ID_SETUP, ID_EXIT};
constexpr UINT kQuillaToolCaptions[] = {0, IDS_SETUP, IDS_EXIT};

constexpr const char* kNotConvertedQuilla =
    "처음 실행되는 Corvicheck Software를 위해 \n Zuzera Software를 먼저 실행해야 합니다.";
constexpr const char* kNoResources = "시스템 자원이 부족합니다.";
constexpr const char* kSetupCreateFailed = "설정 파일 생성에 실패 했습니다";
constexpr const char* kCommSetupCreateFailed =
    "통신 설정 파일 생성이 실패했습니다.\n시스템을 재시작 하십시요.";

constexpr const char* kNotConvertedMessage = "Run first Zuzera software.";
constexpr const char* kNotConvertedMirenko =
    "처음 실행되는 Corvicheck Software를 위해 \n Viewer Software를 먼저 실행해야 합니다.";
constexpr const char* kExitRefused = "통보중엔 종료 하실수 없습니다.";

// Titles of the progress box that have no string of their own.
constexpr const char* kConnected = "Connected..";
constexpr const char* kDisconnecting = "Disconnecting...";
constexpr const char* kConnectionLoss = "Connection loss.";

} // namespace

CMainFrame::CMainFrame(bool directConnect) : m_bDirectConnect(directConnect) {
    MapCommand(ID_CONNECT, &CMainFrame::OnConnect);
    MapCommand(ID_DISCONNECT, &CMainFrame::OnDisconnect);
    MapCommand(ID_ZUZERA, &CMainFrame::OnZuzera);
    MapCommand(ID_EMERGENCY, &CMainFrame::OnEmergency);
    MapCommand(ID_EXIT, &CMainFrame::OnExit);
    MapCommand(ID_SETUP, &CMainFrame::OnSetup);
    MapCommand(ID_AUTOCHECK, &CMainFrame::OnAutoCheck);
    MapCommand(ID_APP_ABOUT, [this] { CCorvinaAboutDlg(this).DoModal(); });
    MapUpdateCommandUI(ID_CONNECT, [this](CCmdUI* ui) {
        ui->Enable(!m_link.IsConnected() && !m_link.IsConnecting() && m_bSiteSelected);
    });
    MapUpdateCommandUI(ID_DISCONNECT, [this](CCmdUI* ui) { ui->Enable(m_link.IsConnected()); });
    MapMessage(osprane::WM_SOCKET_CONNECT, &CMainFrame::OnConnectResult);
    MapMessage(osprane::WM_SOCKET_CLOSE, &CMainFrame::OnLinkClosed);
    MapMessage(CProgressWnd::WM_PROGRESS_CLOSED, &CMainFrame::OnProgressClosed);
    MapMessage(osprane::WM_ACTIVATE_PROGRAM, &CMainFrame::OnActivateProgram);
    MapMessage(WM_DIRECT_CONNECT, &CMainFrame::OnDirectConnect);
    MapMessage(WM_SITE_LIST_CHANGED, &CMainFrame::OnSiteListChanged);
    MapMessage(WM_MODEM_SITE_LIST_CHANGED, &CMainFrame::OnModemSiteListChanged);
    MapMessage(osprane::WM_LINK_MEMO, &CMainFrame::OnLinkMemo);
    MapMessage(osprane::WM_LINK_MEMO_END, &CMainFrame::OnLinkMemoEnd);
    // An empty answer and the end of a list share one handler, since either way there is only a
    // progress window to close. The log messages below do the same.
    MapMessage(osprane::WM_LINK_MEMO_NONE, &CMainFrame::OnLinkMemoEnd);
    MapMessage(osprane::WM_LINK_SYSLOG, &CMainFrame::OnLinkSysLog);
    MapMessage(osprane::WM_LINK_SYSLOG_END, &CMainFrame::OnLinkSysLogEnd);
    MapMessage(osprane::WM_LINK_SYSLOG_NONE, &CMainFrame::OnLinkSysLogEnd);
    MapMessage(osprane::WM_CHECK_RUN_DONE, &CMainFrame::OnCheckRunDone);
    MapMessage(WM_ERR_STATE_UPDATE, &CMainFrame::OnErrStateUpdate);
    for (UINT message : {osprane::WM_LINK_HEARTBEAT, 0x4cdu, 0x4ceu})
        MapMessage(message, &CMainFrame::Ignore);
}

CMainFrame::~CMainFrame() = default;

// OnCreate also passes this text to WritePidFile and to the local message link, so a changed title
// reaches those two as well.
std::string CMainFrame::Title() {
    return LoadResString(IDS_APP_TITLE) + " v1.0a";
}

std::string CMainFrame::DataFolder() const {
    return CSiteAutoCheckInfoManager::DataFolder();
}

std::string CMainFrame::InstallFolder() const {
    return CUtil::GetCenterInstalledPath();
}

// Asks CUtil for the edition because m_bQuilla is not set until OnCreate, which runs inside
// Create. IsQuilla is tested before IsMirenko, so the unattended menu wins if both hold.
BOOL CMainFrame::CreateMonitor(CDocument* document) {
    CCreateContext context;
    context.m_pCurrentDoc = document;
    context.m_pCurrentFrame = this;
    // A frame whose creation fails is gone when Create returns: nothing of it is touched here.
    return Create(nullptr, Title().c_str(), WS_SYSMENU | WS_MINIMIZEBOX | WS_CAPTION,
                  CRect(0, 0, kWidth, kHeight), nullptr,
                  CUtil::IsQuilla() ? &kMenuQuilla : (CUtil::IsMirenko() ? &kMenuMirenko : &kMenu), 0,
                  &context);
}

bool CMainFrame::CreateBars() {
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 4))
        return false;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS) ||
        !(m_bQuilla ? m_wndToolBar.SetButtons(kQuillaToolButtons, 3)
                    : m_wndToolBar.SetButtons(kToolButtons, 7)))
        return false;
    const int buttons = m_bQuilla ? 3 : 7;
    for (int i = 0; i < buttons; ++i) {
        const UINT id = m_bQuilla ? kQuillaToolCaptions[i] : kToolCaptions[i];
        // Id 0 is the button that starts the other program, which the Mirenko edition calls by its
        // own name.
        std::string caption =
            id ? LoadResString(id) : (CUtil::IsMirenko() ? LoadResString(IDS_VIEWER) : "Zuzera");
        m_wndToolBar.SetButtonText(i, caption.c_str());
    }
    // The captions are set before the first button is measured, because the size read here is
    // handed back to SetSizes for the whole bar, together with the 32 x 32 pictures.
    CRect first;
    m_wndToolBar.GetItemRect(0, &first);
    m_wndToolBar.SetSizes(first.Size(), CSize(32, 32));
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return true;
}

// Returning -1 cancels the window. Beyond the edition split the attended path has no failing step
// left: trouble with the dial-up settings is only reported.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    // Has to come before the base call, which creates the client area through OnCreateClient,
    // where the edition decides the layout.
    m_bQuilla = CUtil::IsQuilla() != 0;
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!CreateBars())
        return -1;
    corvina::ShowProgramPictures(*this, m_wndToolBar);
    // The link and the check processor are given a pointer to m_notify, so it gets its window
    // before either of them sees it.
    m_notify.SetTarget(m_hWnd);
    if (!CSiteAutoCheckInfoManager::IsConvertedSiteList()) {
        AfxMessageBox(m_bQuilla            ? kNotConvertedQuilla
                      : CUtil::IsMirenko() ? kNotConvertedMirenko
                                           : kNotConvertedMessage);
        return -1;
    }
    if (m_bQuilla)
        return CreateQuilla() ? 0 : -1;
    m_link.SetNotifyHWnd(&m_notify);
    LoadDialUpSettings();
    bool written = false;
    m_setup = LoadMonitorSetup(DataFolder(), &written);
    WritePidFile(InstallFolder(), Title());
    // Names the four messages the local link is opened for; their handlers are mapped in the
    // constructor.
    m_localLink = std::make_unique<ui::LocalMessageLink>(
        Title(), std::initializer_list<UINT>{osprane::WM_ACTIVATE_PROGRAM, WM_SITE_LIST_CHANGED,
                                             WM_MODEM_SITE_LIST_CHANGED, WM_DIRECT_CONNECT});
    m_localLink->Open(m_hWnd);
    if (m_bDirectConnect) {
        CSiteInfo site{};
        // A short file stays for a later run, and this run applies none of the start settings.
        switch (TakeDirectConnect(InstallFolder(), site)) {
        case DirectConnect::Short:
            return 0;
        case DirectConnect::Taken:
            m_currentSite.SiteInfo = site;
            m_currentSite.nKind = CSiteItem::kSite;
            m_bSiteSelected = true;
            // Posted rather than called, so that connecting starts only after the creation of the
            // window has finished. OnConnect needs the site and the selected flag set above.
            PostMessage(WM_COMMAND, ID_CONNECT, 0);
            break;
        case DirectConnect::None:
            break;
        }
    }
    if (m_setup.nTopMost)
        SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (m_setup.nStartWithCenter)
        CUtil::ExcuteCenter(FileIn(DataFolder(), "pid.dat"), "");
    return 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (m_bQuilla) {
        // One tab window fills the frame: operation state, error state, error history.
        CCreateContext tabs;
        if (context)
            tabs = *context;
        // Works on a copy, so the context passed on to AddView keeps its own view class.
        tabs.m_pNewViewClass = RUNTIME_CLASS(TTabWnd);
        m_pQuillaTabs = dynamic_cast<TTabWnd*>(CreateView(&tabs));
        return m_pQuillaTabs &&
               m_pQuillaTabs->AddView("운영 현황", RUNTIME_CLASS(COperationStateView), context) &&
               m_pQuillaTabs->AddView("장애 현황", RUNTIME_CLASS(COpertationErrStateView), context) &&
               m_pQuillaTabs->AddView("지점별 장애 History", RUNTIME_CLASS(COperationErrHistory), context);
    }
    // The splitter's right pane has to exist before TabWnd can find it there and the tabs can be
    // added.
    if (!m_wndSplitter.CreateStatic(this, 1, 2) ||
        !m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CTestTree), CSize(kTreeWidth, 0), context) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(TTabWnd), CSize(0, 0), context))
        return FALSE;
    TTabWnd* tabs = TabWnd();
    return tabs &&
           tabs->AddView(LoadResString(IDS_TAB_CURRENT_STATE), RUNTIME_CLASS(CCorvinaPane), context) &&
           tabs->AddView(LoadResString(IDS_TAB_MEMO), RUNTIME_CLASS(CMemoPane), context) &&
           tabs->AddView(LoadResString(IDS_TAB_SYSTEM_LOG), RUNTIME_CLASS(CSystemLogPane), context);
}

// Offers a command to the site tree, then to the tab window, then to each of its views, and stops
// at the first that handles it. The flag ends the recursion that would arise if a pane passed the
// command back to the frame.
BOOL CMainFrame::RouteThroughViewTree(UINT id, int code) {
    if (m_bRoutingCommand)
        return FALSE;
    m_bRoutingCommand = true;
    std::vector<CWnd*> panes;
    if (m_pSiteTree)
        panes.push_back(m_pSiteTree);
    if (TTabWnd* tabs = TabWnd()) {
        panes.push_back(tabs);
        for (int i = 0; i < tabs->GetViewCount(); ++i)
            if (CView* view = tabs->GetView(i))
                panes.push_back(view);
    }
    BOOL handled = FALSE;
    const WPARAM command = MAKEWPARAM(id, code);
    // Each window is tested just before its turn, as a pane in the collected list may have no
    // window by then.
    for (CWnd* pane : panes)
        if (::IsWindow(pane->m_hWnd) && pane->OnCommand(command, 0)) {
            handled = TRUE;
            break;
        }
    m_bRoutingCommand = false;
    return handled;
}

// Sets the width of the tree's column to fit its rows. It does nothing when the splitter has no
// window or its left pane is not the registered site tree.
void CMainFrame::FitSiteTree(int rowsRight) {
    CWnd* pane = m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 0) : nullptr;
    if (!pane || !m_pSiteTree || pane != static_cast<CWnd*>(m_pSiteTree))
        return;
    CRect window, client;
    pane->GetWindowRect(&window);
    pane->GetClientRect(&client);
    // The rows' right edge, a little air, and what the pane's border and scroll bar take.
    constexpr int kAir = 6;
    // The window width less the client width is what border and scroll bar take. With rowsRight
    // 250, a window of 204 and a client area of 183, the result is 250 + 6 + 21 = 277 before
    // clamping. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    const int wanted =
        std::clamp(rowsRight + kAir + window.Width() - client.Width(), static_cast<int>(kTreeWidth),
                   std::max(static_cast<int>(kTreeWidth), kWidth / 2));
    int current = 0, min = 0;
    m_wndSplitter.GetColumnInfo(0, current, min);
    if (wanted == current)
        return;
    m_wndSplitter.SetColumnInfo(0, wanted, min);
    m_wndSplitter.RecalcLayout();
}

// The unattended edition has no splitter, so its own pointer is looked at first. Otherwise the
// result is null if the right pane is not a tab window.
TTabWnd* CMainFrame::TabWnd() const {
    if (m_pQuillaTabs)
        return m_pQuillaTabs;
    return dynamic_cast<TTabWnd*>(m_wndSplitter.GetPane(0, 1));
}

LRESULT CMainFrame::OnLinkMemo(WPARAM, LPARAM) {
    // Only the shown memo pane takes a row; the others rebuild theirs when shown.
    std::list<MEMO>& memos = m_link.GetMemoList();
    if (m_pMemoPane && GetActiveView() == m_pMemoPane && !memos.empty())
        m_pMemoPane->InsertMemoRow(memos.front());
    return 0;
}

// Follows the same rule as OnLinkMemo: the newest entry is at the head of the list, so the front
// one is shown, and a hidden pane is left alone.
LRESULT CMainFrame::OnLinkSysLog(WPARAM, LPARAM) {
    std::list<SYSTEM_LOG>& entries = m_link.GetSysLogList();
    if (m_pSystemLogPane && GetActiveView() == m_pSystemLogPane && !entries.empty())
        m_pSystemLogPane->InsertLogRow(entries.front());
    return 0;
}

LRESULT CMainFrame::OnLinkSysLogEnd(WPARAM, LPARAM) {
    if (m_pSystemLogPane && GetActiveView() == m_pSystemLogPane)
        m_pSystemLogPane->CloseProgress();
    return 0;
}

LRESULT CMainFrame::OnLinkMemoEnd(WPARAM, LPARAM) {
    if (m_pMemoPane && GetActiveView() == m_pMemoPane)
        m_pMemoPane->CloseProgress();
    return 0;
}

// A failure is reported but does not stop the start of the program or a later reload.
void CMainFrame::LoadDialUpSettings() {
    switch (LoadModemConfig(DataFolder(), m_modem)) {
    case ModemLoad::CreateFailed:
        AfxMessageBox("Failed to create modem information file.");
        break;
    case ModemLoad::Short:
        AfxMessageBox("Modem Informaton file have a some problem.");
        break;
    case ModemLoad::Read:
        break;
    }
}

// A group can be the current item too, but it leaves m_bSiteSelected false, which disables the
// connect command.
void CMainFrame::SetCurrentSite(const CSiteItem& item) {
    m_currentSite = item;
    m_bSiteSelected = item.nKind == CSiteItem::kSite;
}

// Destroys the window of an earlier box before its object is replaced. The new box reports its
// closing to this frame, where OnProgressClosed drops the link.
void CMainFrame::BeginProgress(const std::string& title) {
    if (m_pProgress)
        m_pProgress->DestroyWindow();
    m_pProgress = std::make_unique<CProgressWnd>(this);
    m_pProgress->SetNotifyHWnd(m_hWnd);
    m_pProgress->Begin();
    m_pProgress->SetTitle(title);
}

// Sets the final title before handing the delay to Close, so the outcome can still be read.
// Without a box there is nothing to do.
void CMainFrame::CloseProgress(const std::string& title) {
    if (!m_pProgress)
        return;
    m_pProgress->SetTitle(title);
    m_pProgress->Close(kProgressCloseMs);
}

void CMainFrame::OnConnect() {
    // Repeats the conditions of the menu item, because the command is also posted at start-up and
    // called directly for a direct connect.
    if (m_link.IsConnected() || m_link.IsConnecting() || !m_bSiteSelected)
        return;
    BeginProgress(LoadResString(IDS_CONNECTING));
    const uint16_t port = plat::ReadPort(plat::PortId::Corvina);
    const std::string address = osprane::ReadField(m_currentSite.SiteInfo.szAddress);
    // Connection type 1 goes straight to the site's address. Otherwise the target is the fixed
    // dial-up address and the site's own address travels as the last argument. A result of 0 only
    // means that the attempt has begun; how it ends arrives in OnConnectResult.
    const int result = ConnectionType() == 1 ? m_link.ConnectTo(address, port, &m_notify, 0, "")
                                             : m_link.ConnectTo(CClientDizudeController::kDialUpSiteAddress,
                                                                port, &m_notify, 1, address);
    if (result != 0)
        CloseProgress(LoadResString(IDS_CONNECT_FAILED));
}

// A wParam of 0 means connected; with another value the link is taken down again and no polling
// starts.
LRESULT CMainFrame::OnConnectResult(WPARAM wParam, LPARAM) {
    if (wParam != 0) {
        CloseProgress(LoadResString(IDS_CONNECT_FAILED));
        m_link.Disconnect();
        return 0;
    }
    CloseProgress(kConnected);
    m_link.RequestCameraStatus(1);
    m_link.RequestCtrlStatus(1);
    m_link.RequestRecStatus();
    // The tree stays disabled while the link is up; NotifyLinkDown enables it again.
    if (m_pSiteTree)
        m_pSiteTree->SendMessage(WM_TREE_ENABLE, kTreeDisable);
    // Silence counts from here, so a site that never answers is dropped as well.
    StartPolling(*m_link.GetActiveMonitor());
    SetTimer(kPollTimer, kPollTimerMs);
    return 0;
}

// Serves the check timer in the unattended edition and the poll timer of the link, and leaves
// other timers to the base class.
void CMainFrame::OnTimer(UINT_PTR id) {
    if (id == kCheckTimer && m_bQuilla) {
        OnCheckTimer();
        return;
    }
    if (id != kPollTimer) {
        CFrameWnd::OnTimer(id);
        return;
    }
    if (Poll(*m_link.GetActiveMonitor()) == PollResult::Drop) {
        // Makes OnDisconnect show the title for a lost connection instead of the one for a
        // requested end.
        m_bConnectionLost = true;
        OnDisconnect();
        return;
    }
    // While the link is kept, each tick asks for the control status again, which gives the site
    // something to answer.
    m_link.RequestCtrlStatus(0);
}

// Uses SendMessage, so the panes have dealt with the end of the link before the caller goes on to
// reload lists. A pane that has not registered is skipped.
void CMainFrame::NotifyLinkDown() {
    if (m_pMemoPane)
        m_pMemoPane->SendMessage(osprane::WM_SOCKET_CLOSE, 0);
    if (m_pSiteTree)
        m_pSiteTree->SendMessage(WM_TREE_ENABLE, kTreeEnable);
    if (m_pCameraPane)
        m_pCameraPane->SendMessage(osprane::WM_SOCKET_CLOSE, 0);
}

// Serves both the user's command and a link dropped by polling. The lost flag is cleared once the
// title is chosen, so the next ordinary disconnect gets the ordinary title. BeginProgress always
// leaves a box behind, hence the use of m_pProgress without a test.
void CMainFrame::OnDisconnect() {
    BeginProgress(m_bConnectionLost ? kConnectionLoss : kDisconnecting);
    m_bConnectionLost = false;
    m_pProgress->Close(kProgressCloseMs);
    m_link.Disconnect();
    NotifyLinkDown();
    ApplyPendingReloads();
    KillTimer(kPollTimer);
}

// Answers a close reported by the socket. It cleans up like OnDisconnect, but opens no progress
// box and resets the monitor instead of disconnecting.
LRESULT CMainFrame::OnLinkClosed(WPARAM, LPARAM) {
    NotifyLinkDown();
    ApplyPendingReloads();
    m_link.GetActiveMonitor()->Reset();
    KillTimer(kPollTimer);
    return 0;
}

// Closing the progress box is how the user gives up an attempt to connect.
LRESULT CMainFrame::OnProgressClosed(WPARAM, LPARAM) {
    m_link.Disconnect();
    return 0;
}

// Switches to the site named in the direct connect file and returns true once it has called
// OnConnect, whatever comes of the attempt. With no usable file it returns before touching the
// present link.
bool CMainFrame::ConnectFromDirectConnectFile() {
    CSiteInfo site{};
    if (TakeDirectConnect(InstallFolder(), site) != DirectConnect::Taken)
        return false;
    // OnConnect returns at once while a link is up or being made, so the old one has to end first.
    if (m_link.IsConnected() || m_link.IsConnecting()) {
        m_link.Disconnect();
        NotifyLinkDown();
        KillTimer(kPollTimer);
    }
    // Starts from an empty item, so that nothing of the previously selected site remains.
    m_currentSite = CSiteItem{};
    m_currentSite.SiteInfo = site;
    m_currentSite.nKind = CSiteItem::kSite;
    m_bSiteSelected = true;
    OnConnect();
    return true;
}

LRESULT CMainFrame::OnActivateProgram(WPARAM, LPARAM) {
    if (IsIconic())
        ShowWindow(SW_RESTORE);
    // Going topmost raises the window above the others; the second call takes that state away
    // again.
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow();
    if (!m_bCheckDialogsRunning)
        ConnectFromDirectConnectFile();
    return 0;
}

LRESULT CMainFrame::OnDirectConnect(WPARAM, LPARAM) {
    // While the check dialogs are open the window only comes forward and the file is not taken.
    if (m_bCheckDialogsRunning) {
        SetForegroundWindow();
        return 0;
    }
    ConnectFromDirectConnectFile();
    return 0;
}

// Records the request before asking whether it can be applied, so it is not lost while the link or
// the check dialogs are busy. It then waits for the next call of ApplyPendingReloads.
LRESULT CMainFrame::OnSiteListChanged(WPARAM, LPARAM) {
    m_reloads.RequestSiteList();
    if (PendingReloads::CanApply(m_link.IsConnected() || m_link.IsConnecting(), m_bCheckDialogsRunning))
        ApplyPendingReloads();
    return 0;
}

LRESULT CMainFrame::OnModemSiteListChanged(WPARAM, LPARAM) {
    m_reloads.RequestDialUpSettings();
    if (PendingReloads::CanApply(m_link.IsConnected() || m_link.IsConnecting(), m_bCheckDialogsRunning))
        ApplyPendingReloads();
    return 0;
}

// Carries out the one action that Take returns. For dial-up the settings are read before the tree
// is told to reload, so it finds the new ones.
void CMainFrame::ApplyPendingReloads() {
    switch (m_reloads.Take()) {
    case PendingReloads::Action::DialUpSettings:
        LoadDialUpSettings();
        if (m_pSiteTree)
            m_pSiteTree->SendMessage(WM_TREE_RELOAD, kFollowConnectionType);
        break;
    case PendingReloads::Action::SiteList:
        if (m_pSiteTree)
            m_pSiteTree->SendMessage(WM_TREE_RELOAD, kReloadList);
        break;
    case PendingReloads::Action::None:
        break;
    }
}

void CMainFrame::OnZuzera() {
    std::string arguments;
    // The argument is added only if there is a link and its site has been written to the file, so
    // the other program is not sent to look for a file that was not made.
    if ((m_link.IsConnected() || m_link.IsConnecting()) &&
        WriteCenterDirectConnect(InstallFolder(), m_currentSite.SiteInfo))
        arguments = " /D";
    CUtil::ExcuteCenter(FileIn(DataFolder(), "pid.dat"), arguments);
}

void CMainFrame::OnEmergency() {
    CUtil::ExcuteEmergency(FileIn(InstallFolder(), "Emergency.pid"), "");
}

void CMainFrame::OnSetup() {
    if (m_bQuilla) {
        // The dialog works on the frame's own setup objects through these pointers, which
        // therefore have to outlive it.
        CQuillaSetupDlg dialog(this);
        dialog.m_pSetup = m_pQuillaSetup.get();
        dialog.m_pComm = m_pQuillaComm.get();
        dialog.m_dataFolder = DataFolder();
        // A changed period counts from now; without a change the check already scheduled keeps its
        // time.
        if (dialog.DoModal() == IDOK && dialog.m_nCheckPeriodChanged)
            ScheduleNextCheck();
        return;
    }
    CMonitorSetupDlg dialog(this);
    dialog.m_pSetup = &m_setup;
    dialog.m_dataFolder = DataFolder();
    if (dialog.DoModal() != IDOK)
        return;
    SetWindowPos(m_setup.nTopMost ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMainFrame::OnAutoCheck() {
    // A dial-up check needs the line: the link to the current site goes first.
    if (ConnectionType() == 2 && m_link.IsConnected()) {
        if (AfxMessageBox("Will be diconnect to now connection.\nAre you continue?", MB_YESNO) != IDYES)
            return;
        m_link.Disconnect();
    }
    // Modal dialogs keep messages flowing, so a changed site list can be announced while they are
    // open. The selection dialog points straight at the tree's records, and the flag holds back a
    // reload that would replace them under it.
    m_bCheckDialogsRunning = true;
    // Stands in for the records when there is no tree, and is declared before the dialog because
    // the dialog keeps only its address.
    const std::vector<CSiteItem> noSites;
    CCheckSiteSelectDlg select(this);
    select.m_pSiteList = m_pSiteTree ? &m_pSiteTree->Records() : &noSites;
    if (select.DoModal() == IDOK && !select.m_selection.empty()) {
        CCheckRunDlg run(this);
        run.m_pSelection = &select.m_selection;
        run.m_nConnectionType = ConnectionType();
        run.m_nClockFormat = m_setup.nClockFormat;
        run.DoModal();
    }
    m_bCheckDialogsRunning = false;
    ApplyPendingReloads();
}

// Refuses while a notification is running; otherwise it posts the close, so this handler returns
// before the window starts to go.
void CMainFrame::OnExit() {
    if (IsNotifying()) {
        AfxMessageBox(kExitRefused);
        return;
    }
    PostMessage(WM_CLOSE, 0, 0);
}

// Stops timers, checks, the local link and the connection while the window still exists, and
// leaves the base class for last.
void CMainFrame::OnDestroy() {
    KillTimer(kPollTimer);
    KillTimer(kCheckTimer);
    if (m_bQuilla) {
        m_checkProcessor.StopCheck();
        m_emergencyListener.DestroyAll(false);
    }
    if (m_localLink)
        m_localLink->Close();
    m_link.Disconnect();
    if (m_pProgress)
        m_pProgress->DestroyWindow();
    CFrameWnd::OnDestroy();
}

// Prepares the unattended edition and returns false only if no default setup can be generated.
// When a new file cannot be written the user is told, and the run goes on with the defaults in
// memory.
bool CMainFrame::CreateQuilla() {
    m_checkProcessor.SetNotifyMainHWnd(&m_notify);
    const std::string setupFile = FileIn(DataFolder(), "SetupQuilla.dat");
    m_pQuillaSetup = CUtil::LoadToConfigData(setupFile);
    if (!m_pQuillaSetup) {
        m_pQuillaSetup = std::make_unique<tagSetupForQuilla>();
        if (!CUtil::GenerateDefaultConfig(m_pQuillaSetup.get())) {
            AfxMessageBox(kNoResources);
            return false;
        }
        if (!CUtil::CreateToConfigDataForQuilla(m_pQuillaSetup.get(), setupFile))
            AfxMessageBox(kSetupCreateFailed);
    }
    const std::string commFile = FileIn(DataFolder(), "CommSetupQuilla.dat");
    m_pQuillaComm = CUtil::LoadToCommConfigData(commFile);
    if (!m_pQuillaComm) {
        m_pQuillaComm = std::make_unique<tagSetupForQuillaComm>();
        CUtil::GenerateDefaultCommConfig(m_pQuillaComm.get());
        if (!CUtil::CreateToCommConfigDataForQuilla(m_pQuillaComm.get(), commFile))
            AfxMessageBox(kCommSetupCreateFailed);
    }
    if (!CSiteAutoCheckInfoManager::GetLoadedCheckListFile(&m_checkList)) {
        // No check list yet: every site of the client's LAN list, then of its dial-up list.
        CSiteAutoCheckInfoManager::LoadToSiteInfo(&m_checkList, 1, "");
        CSiteAutoCheckInfoManager::LoadToSiteInfo(&m_checkList, 2, "");
    }
    CSiteAutoCheckInfoManager::LoadToErrHistory(&m_errHistory);
    // Needs the setup loaded above, since the check period comes from it.
    ScheduleNextCheck();
    m_emergencyListener.SetSiteList(&m_checkList);
    SetTimer(kCheckTimer, kCheckTimerMs);
    return true;
}

// The next check is the present second plus the period: at 1000 with a period of 600 it is due at
// 1600. Without a setup the period counts as 0.
void CMainFrame::ScheduleNextCheck() {
    m_tNextCheck =
        static_cast<int64_t>(NowSeconds()) + (m_pQuillaSetup ? CheckPeriodSeconds(*m_pQuillaSetup) : 0);
}

void CMainFrame::OnCheckTimer() {
    // A due time of 0 means that nothing has been scheduled. For a check due at 1600, a tick at
    // 1599 returns here and one at 1600 goes on.
    if (m_tNextCheck == 0 || static_cast<int64_t>(NowSeconds()) < m_tNextCheck)
        return;
    // The timer rests during a check, so a second one cannot start on top of it; OnCheckRunDone
    // sets it going again.
    KillTimer(kCheckTimer);
    if (!m_checkProcessor.StartCheck(&m_checkList, kCheckSiteMs)) {
        // Nothing to check (an empty list): the schedule goes on, so sites added later are checked.
        ScheduleNextCheck();
        SetTimer(kCheckTimer, kCheckTimerMs);
    }
}

// The period runs from the end of a check, not from its start: one begun at 1600 that takes 120
// seconds is followed, with a period of 600, by the next at 2320.
LRESULT CMainFrame::OnCheckRunDone(WPARAM, LPARAM) {
    ScheduleNextCheck();
    SetTimer(kCheckTimer, kCheckTimerMs);
    return 0;
}

LRESULT CMainFrame::OnErrStateUpdate(WPARAM wParam, LPARAM) {
    // Passed on whether the error state tab is shown or not, so that every fault is listed there.
    if (m_pErrStateView && m_pErrStateView->m_hWnd)
        m_pErrStateView->SendMessage(WM_ERR_STATE_UPDATE, wParam, 0);
    return 0;
}

// Counts down, since notifications may overlap. With two running, the first to end leaves 1 and a
// waiting close goes on waiting; the second brings the count to 0 and posts it. The test keeps an
// extra call from taking the count below zero.
void CMainFrame::EndNotifying() {
    if (m_nNotifying > 0)
        --m_nNotifying;
    // A close asked for during the mail runs now that no handler is inside it.
    if (m_nNotifying == 0 && m_bCloseAfterMail) {
        m_bCloseAfterMail = false;
        PostMessage(WM_CLOSE, 0, 0);
    }
}

// In the unattended edition a running check is stopped first. While mail is being sent the method
// returns without the base call, so the window stays until EndNotifying posts WM_CLOSE again and
// this method gets through to the base.
void CMainFrame::OnClose() {
    if (m_bQuilla) {
        if (m_checkProcessor.IsProcessingNow())
            m_checkProcessor.StopCheck();
        if (IsNotifying()) {
            // The mail is cancelled; the window goes when its sender has returned.
            m_emailReport.CancelSendMail();
            m_bCloseAfterMail = true;
            return;
        }
    }
    CFrameWnd::OnClose();
}
