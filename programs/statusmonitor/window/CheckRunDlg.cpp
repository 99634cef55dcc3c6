/*
 * Checks the picked sites one at a time, driven by window messages and two timers. StartNext takes
 * a site from CheckRun and connects; the connect result and each received state are passed to
 * CheckRun, which names the next request for Ask to send. When nothing is left to ask, Succeed
 * closes the link; an error, a closed link or silence leads to Fail. Both arm kTimerNext, which
 * starts the following site, until none is left and EndRun unlocks the controls. m_bAsking is true
 * while a site is being worked on, and the message handlers ignore whatever arrives when it is
 * false.
 */
#include "programs/statusmonitor/window/CheckRunDlg.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/Util.h"
#include "platform/base/PortTable.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/window/CheckResultDlg.h"

#include <ctime>

using corvina::CheckAsk;

namespace {

// The template's controls that only this file names.
constexpr int IDC_SITE_CODE_LABEL = 1105;
// CheckResultDlg.cpp uses 1106 for a label too; control ids need to be unique within one dialog,
// not across dialogs.
constexpr int IDC_SITE_NAME_LABEL = 1106;
constexpr int IDC_SITE_GROUP = 1107;
constexpr int IDC_PROCESS_GROUP = 1141;
constexpr int IDC_CONNECT_LABEL = 1142;
constexpr int IDC_STATUS_CHECK_LABEL = 1143;

constexpr DWORD kReadOnly = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_SITE_GROUP, 7, 7, 180, 48, "Site info", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_SITE_CODE_LABEL, 14, 20, 50, 8, "Site code", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CCheckRunDlg::IDC_SITE_CODE, 70, 18, 110, 12, "", kReadOnly},
    {ui::Ctl::Static, IDC_SITE_NAME_LABEL, 14, 36, 50, 8, "Site name", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CCheckRunDlg::IDC_SITE_NAME, 70, 34, 110, 12, "", kReadOnly},
    {ui::Ctl::Button, IDC_PROCESS_GROUP, 194, 7, 180, 48, "Process info", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_CONNECT_LABEL, 201, 20, 50, 8, "Connect", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CCheckRunDlg::IDC_CONNECT, 257, 18, 110, 12, "", kReadOnly},
    {ui::Ctl::Static, IDC_STATUS_CHECK_LABEL, 201, 36, 50, 8, "Status check", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CCheckRunDlg::IDC_STATUS_CHECK, 257, 34, 110, 12, "", kReadOnly},
    {ui::Ctl::ListView, CCheckRunDlg::IDC_RUN_LIST, 7, 62, 367, 130, "",
     WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {ui::Ctl::Button, CCheckRunDlg::IDC_VIEW, 210, 200, 50, 14, "View", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, IDOK, 267, 200, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, CCheckRunDlg::IDC_STOP, 324, 200, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
// There is no WS_SYSMENU here, so the caption has no close box while a run is going.
constexpr ui::DlgTemplate kTemplate{
    CCheckRunDlg::IDD, 0, 0,     381, 221, "AutoCheck", WS_POPUP | WS_CAPTION | DS_MODALFRAME,
    nullptr,           0, kItems};

} // namespace

CCheckRunDlg::CCheckRunDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_STOP, &CCheckRunDlg::OnStop);
    MapCommand(IDC_VIEW, &CCheckRunDlg::OnView);
    // The link and the store report through m_notify, which is aimed at this window, so their
    // events arrive here as messages.
    MapMessage(osprane::WM_SOCKET_CONNECT, &CCheckRunDlg::OnConnectResult);
    MapMessage(osprane::WM_SOCKET_CLOSE, &CCheckRunDlg::OnLinkClosed);
    MapMessage(osprane::WM_STATE_CAMERA, &CCheckRunDlg::OnCameraStates);
    MapMessage(osprane::WM_STATE_CONTROL, &CCheckRunDlg::OnControlStates);
    MapMessage(osprane::WM_STATE_RECORD, &CCheckRunDlg::OnRecordState);
}

CCheckRunDlg::~CCheckRunDlg() {
    // Members are destroyed in reverse order of declaration, so m_notify and m_store go before
    // m_link, which was given pointers to both. Disconnecting in the destructor body happens while
    // all three still exist.
    m_link.Disconnect();
}

void CCheckRunDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_RUN_LIST, m_runList);
}

BOOL CCheckRunDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_runList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_runList.SetBkColor(RGB(222, 222, 222));
    m_runList.SetTextBkColor(RGB(192, 192, 192));
    // The string table's texts replace the template's.
    using namespace corvina;
    static constexpr std::pair<int, uint32_t> kTexts[] = {{IDC_SITE_GROUP, IDS_SITE_INFO},
                                                          {IDC_SITE_CODE_LABEL, IDS_SITE_CODE},
                                                          {IDC_SITE_NAME_LABEL, IDS_SITE_NAME},
                                                          {IDC_PROCESS_GROUP, IDS_PROCESS_INFO},
                                                          {IDC_CONNECT_LABEL, IDS_CONNECT},
                                                          {IDC_STATUS_CHECK_LABEL, IDS_STATUS_CHECK},
                                                          {IDC_VIEW, IDS_VIEW_RESULT},
                                                          {IDOK, IDS_OK},
                                                          {IDC_STOP, IDS_CANCEL}};
    for (const auto& [control, text] : kTexts)
        SetDlgItemText(control, LoadResString(text));
    m_runList.InsertColumn(0, LoadResString(IDS_COLUMN_SITE_CODE).c_str(), LVCFMT_LEFT, 70);
    m_runList.InsertColumn(1, LoadResString(IDS_COLUMN_SITE_NAME).c_str(), LVCFMT_LEFT, 110);
    m_runList.InsertColumn(2, LoadResString(IDS_COLUMN_CHECK_NAME).c_str(), LVCFMT_LEFT, 110);
    // kStatusColumn must match the position at which this column is inserted, since later status
    // updates address it by that number.
    m_runList.InsertColumn(kStatusColumn, LoadResString(IDS_COLUMN_STATUS).c_str(), LVCFMT_LEFT, 70);
    // Without a selection m_run stays null and no run begins, which is why SetRowStatus and OnStop
    // test m_run.
    if (!m_pSelection) {
        AfxMessageBox("Connection list not define.");
        return TRUE;
    }
    // Row i stands for entry i of the selection. SetRowStatus and OnView both rely on this, so the
    // rows must not be reordered.
    for (size_t i = 0; i < m_pSelection->size(); ++i) {
        const CSiteInfo& site = (*m_pSelection)[i].SiteItem.SiteInfo;
        const int row = m_runList.InsertItem(static_cast<int>(i), osprane::ReadField(site.szSiteID).c_str());
        m_runList.SetItemText(row, 1, osprane::ReadField(site.szSiteName).c_str());
        m_runList.SetItemText(row, kStatusColumn, LoadResString(corvina::IDS_WAITING).c_str());
    }
    // The list, OK and View stay disabled during the run; EndRun enables them again.
    m_runList.EnableWindow(FALSE);
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    GetDlgItem(IDC_VIEW)->EnableWindow(FALSE);
    // The bridge gets its window, and the store and link get the bridge, before StartNext makes
    // the first connection; an event raised earlier would have nowhere to go.
    m_notify.SetTarget(m_hWnd);
    m_store.SetNotifyHWnd(&m_notify);
    m_link.SetNotifyHWnd(&m_notify);
    m_link.SetStateMonitor(&m_store);
    // CheckRun works on the opener's vector through this pointer, so the vector must outlive the
    // dialog's run.
    m_run = std::make_unique<corvina::CheckRun>(m_pSelection);
    ShowNone();
    StartNext();
    return TRUE;
}

void CCheckRunDlg::ShowNone() {
    for (int id : {IDC_SITE_CODE, IDC_SITE_NAME, IDC_CONNECT, IDC_STATUS_CHECK})
        SetDlgItemText(id, LoadResString(corvina::IDS_NONE));
}

void CCheckRunDlg::SetRowStatus(const std::string& text) {
    // A negative index means no site is current, so there is no row to write to.
    if (m_run && m_run->CurrentIndex() >= 0)
        m_runList.SetItemText(m_run->CurrentIndex(), kStatusColumn, text.c_str());
}

// Stops both timers and clears m_bAsking so that late events can't restart anything. The link is
// not touched: by this point it has been disconnected or was never opened.
void CCheckRunDlg::EndRun() {
    KillTimer(kTimerNext);
    KillTimer(kTimerAnswer);
    m_bAsking = false;
    m_runList.EnableWindow(TRUE);
    ShowNone();
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    GetDlgItem(IDC_VIEW)->EnableWindow(TRUE);
    m_bFinished = true;
}

void CCheckRunDlg::StartNext() {
    ShowNone();
    CSiteCheckItem* item = m_run->StartNext(static_cast<int32_t>(std::time(nullptr)));
    // Null means no further site is to be checked. An empty selection therefore ends the run
    // straight from OnInitDialog.
    if (!item) {
        EndRun();
        return;
    }
    const CSiteInfo& site = item->SiteItem.SiteInfo;
    SetDlgItemText(IDC_SITE_CODE, osprane::ReadField(site.szSiteID));
    SetDlgItemText(IDC_SITE_NAME, osprane::ReadField(site.szSiteName));
    SetDlgItemText(IDC_CONNECT, LoadResString(corvina::IDS_CONNECTING));
    // This has to follow m_run->StartNext, because the row is found through CurrentIndex.
    SetRowStatus(LoadResString(corvina::IDS_PROCESS));
    m_runList.SetItemText(m_run->CurrentIndex(), 2,
                          CUtil::TimeStringGenerate(item->tCheckTime, m_nClockFormat).c_str());
    const uint16_t port = plat::ReadPort(plat::PortId::Corvina);
    const std::string address = osprane::ReadField(site.szAddress);
    // The flag and the timer are set before connecting, so a result is accepted however soon it
    // comes and a connection attempt that hangs is covered by the limit.
    m_bAsking = true;
    // The site must answer within the limit from here on, as after every request.
    SetTimer(kTimerAnswer, corvina::CheckRun::kAnswerLimitMs);
    // With connection type 1 the link goes straight to the site's address. Otherwise it goes to
    // the fixed dial-up address, and the site's own address is passed along as the last argument.
    const int result = m_nConnectionType == 1 ? m_link.ConnectTo(address, port, &m_notify, 0, "")
                                              : m_link.ConnectTo(CClientDizudeController::kDialUpSiteAddress,
                                                                 port, &m_notify, 1, address);
    // A non-zero return fails the site at once instead of waiting for a connect message.
    if (result != 0)
        Fail();
}

void CCheckRunDlg::Fail() {
    KillTimer(kTimerAnswer);
    // Cleared before Disconnect below, so a close message caused by that call is ignored and the
    // site does not fail twice.
    m_bAsking = false;
    SetDlgItemText(IDC_CONNECT, LoadResString(corvina::IDS_CONNECT_FAILED));
    SetRowStatus(LoadResString(corvina::IDS_FAIL));
    m_run->OnFailure();
    // The next site starts from a timer, not by a direct call. StartNext itself calls Fail when
    // connecting fails, so a direct call would nest one level deeper for each unreachable site in
    // a row.
    SetTimer(kTimerNext, corvina::CheckRun::kPauseMs);
    m_link.Disconnect();
}

// Mirrors Fail: the answer timer and m_bAsking are off before the link is closed, and the pause
// timer leads on to the next site.
void CCheckRunDlg::Succeed() {
    KillTimer(kTimerAnswer);
    m_bAsking = false;
    SetTimer(kTimerNext, corvina::CheckRun::kPauseMs);
    SetRowStatus(LoadResString(corvina::IDS_SUCCESS));
    m_link.Disconnect();
}

void CCheckRunDlg::Ask(CheckAsk ask) {
    switch (ask) {
    case CheckAsk::Camera:
        m_link.RequestCameraStatus(1);
        SetDlgItemText(IDC_STATUS_CHECK, LoadResString(corvina::IDS_REQUEST_CAMERA));
        break;
    case CheckAsk::Control:
        m_link.RequestCtrlStatus(1);
        SetDlgItemText(IDC_STATUS_CHECK, LoadResString(corvina::IDS_REQUEST_CONTROL));
        break;
    case CheckAsk::Record:
        m_link.RequestRecStatus();
        SetDlgItemText(IDC_STATUS_CHECK, LoadResString(corvina::IDS_REQUEST_RECORD));
        break;
    // Returns before the SetTimer below; Succeed has just stopped the answer timer, and arming it
    // again would leave it ticking with no request pending.
    case CheckAsk::Nothing:
        Succeed();
        return;
    }
    // Setting a timer that is already running restarts its countdown, so the limit applies to each
    // request separately, not to the site as a whole.
    SetTimer(kTimerAnswer, corvina::CheckRun::kAnswerLimitMs);
}

LRESULT CCheckRunDlg::OnConnectResult(WPARAM wParam, LPARAM) {
    if (!m_bAsking)
        return 0;
    // A wParam of 0 means connected; other values are failures.
    if (wParam != 0 || !m_run->Current()) {
        Fail();
        return 0;
    }
    // CheckRun picks the first request. If it has none, Ask goes directly to Succeed and m_bAsking
    // is false on return, which is what the next test looks at.
    Ask(m_run->OnConnected());
    if (m_bAsking)
        SetDlgItemText(IDC_CONNECT, LoadResString(corvina::IDS_CONNECTING));
    return 0;
}

LRESULT CCheckRunDlg::OnLinkClosed(WPARAM, LPARAM) {
    // A site that closes its link before it has answered fails instead of holding the run.
    if (m_bAsking)
        Fail();
    return 0;
}

LRESULT CCheckRunDlg::OnCameraStates(WPARAM, LPARAM) {
    if (!m_bAsking)
        return 0;
    SetDlgItemText(IDC_STATUS_CHECK, LoadResString(corvina::IDS_RECEIVED_CAMERA));
    int32_t states[16] = {};
    // The message brings no states itself; they are read from m_store, which m_link was given as
    // its state monitor. The 16 zeroed entries match the count handed to CheckRun.
    m_store.GetCameraStatus(states);
    Ask(m_run->OnCameraStates(states, 16));
    return 0;
}

LRESULT CCheckRunDlg::OnControlStates(WPARAM, LPARAM) {
    if (!m_bAsking)
        return 0;
    SetDlgItemText(IDC_STATUS_CHECK, LoadResString(corvina::IDS_RECEIVED_CONTROL));
    int32_t states[16] = {};
    m_store.GetCtrlStatus(states);
    // CheckRun takes in the states and answers with the next request, or Nothing, which completes
    // the site.
    Ask(m_run->OnControlStates(states, 16));
    return 0;
}

LRESULT CCheckRunDlg::OnRecordState(WPARAM, LPARAM) {
    if (!m_bAsking)
        return 0;
    SetDlgItemText(IDC_STATUS_CHECK, LoadResString(corvina::IDS_RECEIVED_RECORD));
    REC_STATUS status{};
    m_store.GetRecState(&status);
    // The record status takes the same path: copied from the store, handed to CheckRun, and the
    // reply passed on to Ask.
    Ask(m_run->OnRecordState(status));
    return 0;
}

void CCheckRunDlg::OnTimer(UINT_PTR id) {
    if (id == kTimerAnswer) {
        // The site stayed silent past the limit.
        if (m_bAsking)
            Fail();
        return;
    }
    if (id != kTimerNext) {
        CDialog::OnTimer(id);
        return;
    }
    // Windows timers repeat, so this one is stopped on its first tick; otherwise it would start
    // another site while the current one is still being asked.
    KillTimer(kTimerNext);
    if (!m_run->Cancelled())
        StartNext();
}

void CCheckRunDlg::OnStop() {
    // Once the run is over, or if it never began, there is no link or row to deal with; an
    // existing run is just marked cancelled.
    if (m_bFinished || !m_run) {
        if (m_run)
            m_run->Cancel();
        return;
    }
    SetRowStatus(LoadResString(corvina::IDS_FAIL));
    // Rows not reached yet keep their waiting text. EndRun then stops the timers and makes the
    // results gathered so far available for viewing.
    m_run->Cancel();
    m_link.Disconnect();
    EndRun();
}

void CCheckRunDlg::OnView() {
    // The list allows a single selection, so the first hit is the one wanted; -1 means nothing is
    // selected and is caught by the range test.
    const int row = m_runList.GetNextItem(-1, LVNI_SELECTED);
    if (!m_pSelection || row < 0 || row >= static_cast<int>(m_pSelection->size()))
        return;
    const CSiteCheckItem& item = (*m_pSelection)[static_cast<size_t>(row)];
    // A site without a result has no states to show, so a message with its code appears in place
    // of the result dialog.
    if (!item.nResult) {
        AfxMessageBox(osprane::ReadField(item.SiteItem.SiteInfo.szSiteID) +
                      " : Not received system state.\nDon't show result");
        return;
    }
    CCheckResultDlg result(this);
    // The pointer leads into the opener's vector. It stays valid because DoModal returns before
    // this method does, and View is disabled while a run is still changing the items.
    result.m_pItem = &item;
    result.m_nClockFormat = m_nClockFormat;
    result.DoModal();
}
