/*
 * Shows the three texts of one log entry in a modal box with read-only fields. The caller fills
 * the public strings before DoModal, the data exchange copies them into the fields, and the
 * initialisation replaces the template's captions with those of the string table.
 */
#include "programs/statusmonitor/window/LogViewDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "programs/statusmonitor/CorvinaStrings.h"

namespace {

// The template's controls that only this file names.
constexpr int IDC_COMMENT_LABEL = 1133;
constexpr int IDC_DATE_LABEL = 1134;
constexpr int IDC_LOG_GROUP = 1139;
constexpr int IDC_EVENT_LABEL = 1140;

// For the one-line fields, where a text wider than the box can be scrolled sideways. The comment
// field has flags of its own, because it wraps its text and scrolls vertically.
constexpr DWORD kReadOnly = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_LOG_GROUP, 7, 7, 213, 150, "Log view", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_EVENT_LABEL, 15, 22, 40, 8, "Event type", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CLogViewDlg::IDC_EVENT_TYPE, 60, 20, 152, 12, "", kReadOnly},
    {ui::Ctl::Static, IDC_DATE_LABEL, 15, 40, 40, 8, "Date", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CLogViewDlg::IDC_DATE, 60, 38, 152, 12, "", kReadOnly},
    {ui::Ctl::Static, IDC_COMMENT_LABEL, 15, 58, 40, 8, "Comment", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CLogViewDlg::IDC_COMMENT, 60, 56, 152, 94, "",
     WS_VISIBLE | WS_BORDER | ES_READONLY | ES_MULTILINE | WS_VSCROLL},
    {ui::Ctl::Button, IDOK, 170, 164, 50, 14, "Close", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{
    CLogViewDlg::IDD, 0, 0,     227, 185, "system Log", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    nullptr,          0, kItems};

} // namespace

CLogViewDlg::CLogViewDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

// The exchange runs in both directions, but the read-only fields give the user no way to change
// what comes back.
void CLogViewDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_COMMENT, m_comment);
    DDX_Text(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_EVENT_TYPE, m_eventType);
}

BOOL CLogViewDlg::OnInitDialog() {
    // The base call runs first, as it starts the data exchange that fills the fields.
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(corvina::IDS_SYSTEM_LOG_TITLE));
    constexpr ui::Caption captions[] = {{IDC_LOG_GROUP, corvina::IDS_LOG_VIEW},
                                        {IDC_EVENT_LABEL, corvina::IDS_EVENT_TYPE},
                                        {IDC_DATE_LABEL, corvina::IDS_DATE},
                                        {IDC_COMMENT_LABEL, corvina::IDS_COMMENT},
                                        {IDOK, corvina::IDS_CLOSE}};
    ui::ApplyCaptions(*this, captions);
    return TRUE;
}
