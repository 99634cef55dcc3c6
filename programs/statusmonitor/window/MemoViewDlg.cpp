/*
 * Shows the subject, date and comment of one memo in read-only fields. The caller fills the three
 * public strings before DoModal; the base's OnInitDialog then runs the data exchange that puts
 * them into the edits, after which the captions are replaced by resource strings. Nothing entered
 * here goes back to the memo.
 */
#include "programs/statusmonitor/window/MemoViewDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "programs/statusmonitor/CorvinaStrings.h"

namespace {

// The template's controls that only this file names.
constexpr int IDC_MEMO_GROUP = 1131;
constexpr int IDC_SUBJECT_LABEL = 1132;
constexpr int IDC_COMMENT_LABEL = 1133;
constexpr int IDC_DATE_LABEL = 1134;

// Without WS_TABSTOP the edits are passed over by the Tab key, which moves between OK and Cancel;
// the text can still be selected with the mouse.
constexpr DWORD kReadOnly = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_MEMO_GROUP, 7, 7, 213, 175, "Memo", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_SUBJECT_LABEL, 15, 22, 40, 8, "Subject", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CMemoViewDlg::IDC_SUBJECT, 60, 20, 152, 12, "", kReadOnly},
    {ui::Ctl::Static, IDC_DATE_LABEL, 15, 40, 40, 8, "Date", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CMemoViewDlg::IDC_DATE, 60, 38, 152, 12, "", kReadOnly},
    {ui::Ctl::Static, IDC_COMMENT_LABEL, 15, 58, 40, 8, "Comment", WS_VISIBLE | SS_LEFT},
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

// The strings are UTF-8 copies already cut to their field bounds by the caller, so no length check
// is made here.
void CMemoViewDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SUBJECT, m_subject);
    DDX_Text(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_COMMENT, m_comment);
}

BOOL CMemoViewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(corvina::IDS_MEMO_VIEW));
    // The template's English texts are what the controls are created with; these pairs then set
    // the resource strings by control id, which is why the labels have ids of their own.
    constexpr ui::Caption captions[] = {{IDC_MEMO_GROUP, corvina::IDS_MEMO},
                                        {IDC_SUBJECT_LABEL, corvina::IDS_SUBJECT},
                                        {IDC_DATE_LABEL, corvina::IDS_DATE},
                                        {IDC_COMMENT_LABEL, corvina::IDS_COMMENT},
                                        {IDOK, corvina::IDS_OK},
                                        {IDCANCEL, corvina::IDS_CANCEL}};
    ui::ApplyCaptions(*this, captions);
    return TRUE;
}
