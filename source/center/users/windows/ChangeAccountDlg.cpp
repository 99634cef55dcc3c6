#include "source/center/users/windows/ChangeAccountDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Edit.h"
#include "source/center/users/AccountFile.h"
#include "source/center/users/AccountPassword.h"
#include "source/center/users/windows/AccountDialogs.h"

using namespace account_ui;

namespace {

// ES_PASSWORD masks the typed text; ES_AUTOHSCROLL lets an entry run past the visible width of its
// box.
constexpr DWORD kPasswordStyle = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CChangeAccountDlg::IDC_OLD_LABEL, 8, 12, 80, 10, "Old Password:", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CChangeAccountDlg::IDC_OLD, 92, 10, 103, 13, "", kPasswordStyle},
    {ui::Ctl::Static, CChangeAccountDlg::IDC_NEW_LABEL, 8, 32, 80, 10, "New Password:", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CChangeAccountDlg::IDC_NEW, 92, 30, 103, 13, "", kPasswordStyle},
    {ui::Ctl::Static, CChangeAccountDlg::IDC_CONFIRM_LABEL, 8, 52, 80, 10,
     "Confirm Password:", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CChangeAccountDlg::IDC_CONFIRM, 92, 50, 103, 13, "", kPasswordStyle},
    {ui::Ctl::Button, IDOK, 40, 86, 60, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 106, 86, 60, 14, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
// The width of 203 leaves a margin of 8 on both sides: the labels start at 8 and the edits end at
// 92 + 103 = 195.
constexpr ui::DlgTemplate kTemplate{CChangeAccountDlg::IDD,
                                    0,
                                    0,
                                    203,
                                    111,
                                    "Change Account",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

CChangeAccountDlg::CChangeAccountDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CChangeAccountDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_CHANGE_ACCOUNT));
    ui::ApplyCaptions(*this, {{IDC_OLD_LABEL, IDS_OLD_PASSWORD},
                              {IDC_NEW_LABEL, IDS_NEW_PASSWORD},
                              {IDC_CONFIRM_LABEL, IDS_CONFIRM_PASSWORD},
                              {IDOK, IDS_OK},
                              {IDCANCEL, IDS_CANCEL}});
    // All three fields share one limit: a confirm field with a smaller one could never match a
    // long new password.
    for (int id : {IDC_OLD, IDC_NEW, IDC_CONFIRM})
        if (auto* edit = static_cast<CEdit*>(GetDlgItem(id)))
            edit->LimitText(static_cast<int>(users::kMaxAccountPassword));
    return TRUE;
}

void CChangeAccountDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_OLD, m_strOld);
    DDX_Text(dx, IDC_NEW, m_strNew);
    DDX_Text(dx, IDC_CONFIRM, m_strConfirm);
}

void CChangeAccountDlg::OnOK() {
    UpdateData(TRUE);
    if (m_strOld.empty()) {
        MessageBox(LoadResString(IDS_ENTER_PASSWORD));
        return;
    }
    users::AccountFileLines lines;
    if (users::ReadAccountFile(lines) != 0) {
        MessageBox(LoadResString(IDS_COULD_NOT_OPEN));
        return;
    }
    if (users::CheckAccountPassword(lines.line1, m_strOld) == users::AccountCheck::Wrong) {
        // The count is a member, so it adds up over several presses of OK, and a right entry in
        // between does not reset it. Two wrong entries bring it to 1 and 2 and lead to the message
        // below; the next makes 3 and ends the program.
        if (++m_nWrong >= kMaxWrongPasswords) {
            MessageBox(LoadResString(IDS_TOO_MANY_ATTEMPTS));
            EndProgram(kTooManyAttemptsExitCode);
            // Reached when a hook set by SetProgramExit lets EndProgram return; the dialog then
            // closes instead of taking another try.
            EndDialog(IDABORT);
            return;
        }
        MessageBox(LoadResString(IDS_VALID_PASSWORD));
        GotoDlgCtrl(GetDlgItem(IDC_OLD));
        return;
    }
    if (m_strNew.empty()) {
        MessageBox(LoadResString(IDS_ENTER_NEW_PASSWORD));
        GotoDlgCtrl(GetDlgItem(IDC_NEW));
        return;
    }
    if (m_strConfirm != m_strNew) {
        MessageBox(LoadResString(IDS_NO_MATCH));
        GotoDlgCtrl(GetDlgItem(IDC_CONFIRM));
        return;
    }
    // An empty line means that no hash was made. The || then skips the write, so the stored
    // password stays valid.
    lines.line1 = users::MakeAccountPasswordLine(m_strNew);
    if (lines.line1.empty() || users::WriteAccountFile(lines) != 0) {
        MessageBox(LoadResString(IDS_COULD_NOT_OPEN));
        return;
    }
    EndDialog(IDOK);
}

void CChangeAccountDlg::OnCancel() {
    EndDialog(IDCANCEL);
}
