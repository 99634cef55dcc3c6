#include "programs/statusmonitor/window/LogViewDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "programs/statusmonitor/CorvinaStrings.h"

namespace {

constexpr DWORD kReadOnly = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, 1139, 7, 7, 213, 150, "Log view", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, 1140, 15, 22, 40, 8, "Event type", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CLogViewDlg::IDC_EVENT_TYPE, 60, 20, 152, 12, "", kReadOnly},
    {ui::Ctl::Static, 1134, 15, 40, 40, 8, "Date", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CLogViewDlg::IDC_DATE, 60, 38, 152, 12, "", kReadOnly},
    {ui::Ctl::Static, 1133, 15, 58, 40, 8, "Comment", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CLogViewDlg::IDC_COMMENT, 60, 56, 152, 94, "",
     WS_VISIBLE | WS_BORDER | ES_READONLY | ES_MULTILINE | WS_VSCROLL},
    {ui::Ctl::Button, IDOK, 170, 164, 50, 14, "Close", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{
    CLogViewDlg::IDD, 0, 0,     227, 185, "system Log", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    nullptr,          0, kItems};

} // namespace

CLogViewDlg::CLogViewDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void CLogViewDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_COMMENT, m_comment);
    DDX_Text(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_EVENT_TYPE, m_eventType);
}

BOOL CLogViewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(corvina::IDS_SYSTEM_LOG_TITLE));
    const std::pair<int, uint32_t> captions[] = {{1139, corvina::IDS_LOG_VIEW},
                                                 {1140, corvina::IDS_EVENT_TYPE},
                                                 {1134, corvina::IDS_DATE},
                                                 {1133, corvina::IDS_COMMENT},
                                                 {IDOK, corvina::IDS_CLOSE}};
    for (const auto& [id, text] : captions)
        SetDlgItemText(id, LoadResString(text).c_str());
    return TRUE;
}
