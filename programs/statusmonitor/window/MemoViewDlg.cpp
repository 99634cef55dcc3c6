#include "programs/statusmonitor/window/MemoViewDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "programs/statusmonitor/CorvinaStrings.h"

namespace {

constexpr DWORD kReadOnly = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, 1131, 7, 7, 213, 175, "Memo", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, 1132, 15, 22, 40, 8, "Subject", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CMemoViewDlg::IDC_SUBJECT, 60, 20, 152, 12, "", kReadOnly},
    {ui::Ctl::Static, 1134, 15, 40, 40, 8, "Date", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CMemoViewDlg::IDC_DATE, 60, 38, 152, 12, "", kReadOnly},
    {ui::Ctl::Static, 1133, 15, 58, 40, 8, "Comment", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CMemoViewDlg::IDC_COMMENT, 60, 56, 152, 118, "",
     WS_VISIBLE | WS_BORDER | ES_READONLY | ES_MULTILINE | WS_VSCROLL},
    {ui::Ctl::Button, IDOK, 113, 190, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 170, 190, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    CMemoViewDlg::IDD, 0, 0,     227, 212, "Memo view", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    nullptr,           0, kItems};

} // namespace

CMemoViewDlg::CMemoViewDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void CMemoViewDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SUBJECT, m_subject);
    DDX_Text(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_COMMENT, m_comment);
}

BOOL CMemoViewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(corvina::IDS_MEMO_VIEW));
    const std::pair<int, uint32_t> captions[] = {{1131, corvina::IDS_MEMO}, {1132, corvina::IDS_SUBJECT},
                                                 {1134, corvina::IDS_DATE}, {1133, corvina::IDS_COMMENT},
                                                 {IDOK, corvina::IDS_OK},   {IDCANCEL, corvina::IDS_CANCEL}};
    for (const auto& [id, text] : captions)
        SetDlgItemText(id, LoadResString(text).c_str());
    return TRUE;
}
