/*
 * Runs a modal box built from a static template whose English texts are replaced by string
 * resources when it opens. One exchange routine ties the two edits to their controls and to the
 * strings that the accessors return. OK pulls the typed text into those strings and ends the box
 * only when there is a subject; an empty comment is accepted.
 */
#include "programs/statusmonitor/window/MemoInputDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CorvinaStrings.h"

namespace {

// The template's controls that only this file names.
constexpr int IDC_MEMO_GROUP = 1131;
constexpr int IDC_SUBJECT_LABEL = 1132;
constexpr int IDC_COMMENT_LABEL = 1133;

// ES_WANTRETURN lets Enter start a new line in the comment instead of pressing the default OK
// button.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_MEMO_GROUP, 7, 7, 250, 150, "Memo", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_SUBJECT_LABEL, 15, 22, 40, 8, "Subject", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CMemoInputDlg::IDC_SUBJECT, 60, 20, 190, 12, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {ui::Ctl::Static, IDC_COMMENT_LABEL, 15, 40, 40, 8, "Comment", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CMemoInputDlg::IDC_COMMENT, 60, 38, 190, 112, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL},
    {ui::Ctl::Button, IDOK, 150, 162, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 207, 162, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
// The size leaves a margin of 7 around the items: Cancel ends at 207 + 50 = 257 of 264 across and
// at 162 + 14 = 176 of 183 down.
constexpr ui::DlgTemplate kTemplate{CMemoInputDlg::IDD,
                                    0,
                                    0,
                                    264,
                                    183,
                                    "Input memo",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

CMemoInputDlg::CMemoInputDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

// The edits must be attached here before OnInitDialog can set their limits.
void CMemoInputDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SUBJECT, m_subjectEdit);
    DDX_Control(dx, IDC_COMMENT, m_commentEdit);
    DDX_Text(dx, IDC_SUBJECT, m_subject);
    DDX_Text(dx, IDC_COMMENT, m_comment);
}

BOOL CMemoInputDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(corvina::IDS_INPUT_MEMO));
    constexpr ui::Caption captions[] = {{IDC_MEMO_GROUP, corvina::IDS_MEMO},
                                        {IDC_SUBJECT_LABEL, corvina::IDS_SUBJECT},
                                        {IDC_COMMENT_LABEL, corvina::IDS_COMMENT},
                                        {IDOK, corvina::IDS_OK},
                                        {IDCANCEL, corvina::IDS_CANCEL}};
    ui::ApplyCaptions(*this, captions);
    // Limits count bytes, not characters: with two-byte characters, 55 bytes hold 27 of them and
    // one single-byte character.
    m_subjectEdit.SetLimitBytes(kSubjectBytes);
    m_commentEdit.SetLimitBytes(kCommentBytes);
    return TRUE;
}

// The strings are filled before the subject is checked, so a refused OK followed by Cancel can
// leave a comment stored; only an IDOK result vouches for both.
void CMemoInputDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (m_subject.empty()) {
        // The notice is empty in most languages: the dialog then just stays open.
        const std::string notice = LoadResString(corvina::IDS_SUBJECT_EMPTY);
        if (!notice.empty())
            AfxMessageBox(notice);
        return;
    }
    EndDialog(IDOK);
}
