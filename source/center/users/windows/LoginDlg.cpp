/*
 * Asks for the station password and closes with IDOK once CheckStationPassword accepts it. Wrong
 * entries are counted in the dialog object until the limit ends the program, while an empty field
 * or an unreadable account file costs no attempt. The Change Password button opens
 * CChangeAccountDlg on top, and its success leads back into the same OnOK as the OK button.
 */
#include "source/center/users/windows/LoginDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Edit.h"
#include "source/center/users/AccountPassword.h"
#include "source/center/users/windows/AccountDialogs.h"
#include "source/center/users/windows/ChangeAccountDlg.h"

using namespace account_ui;

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CLoginDlg::IDC_PASSWORD_LABEL, 8, 12, 40, 10, "Password:", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CLoginDlg::IDC_PASSWORD, 50, 10, 88, 13, "",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL},
    {ui::Ctl::Button, IDOK, 8, 34, 62, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 76, 34, 62, 14, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, CLoginDlg::IDC_CHANGE, 8, 54, 130, 14, "Change Password", WS_VISIBLE | WS_TABSTOP},
};
// The edit (50 + 88), the Cancel button (76 + 62) and the Change Password button (8 + 130) all end
// at 138, which leaves 8 of the 146 as the right margin.
constexpr ui::DlgTemplate kTemplate{
    CLoginDlg::IDD, 0, 0,     146, 76, "Login", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    nullptr,        0, kItems};

} // namespace

CLoginDlg::CLoginDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CLoginDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_USER_NAME));
    ui::ApplyCaptions(*this, {{IDC_PASSWORD_LABEL, IDS_PASSWORD},
                              {IDOK, IDS_OK},
                              {IDCANCEL, IDS_CANCEL},
                              {IDC_CHANGE, IDS_CHANGE_PASSWORD}});
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_PASSWORD)))
        edit->LimitText(static_cast<int>(users::kMaxAccountPassword));
    return TRUE;
}

void CLoginDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PASSWORD, m_strPassword);
}

BOOL CLoginDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only a click is taken here; other notifications and the other controls, OK and Cancel
    // included, go on to the base class.
    if (LOWORD(wParam) == IDC_CHANGE && HIWORD(wParam) == BN_CLICKED) {
        OnChangePassword();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CLoginDlg::OnOK() {
    UpdateData(TRUE);
    if (m_strPassword.empty()) {
        MessageBox(LoadResString(IDS_ENTER_PASSWORD));
        return;
    }
    // NoFile returns before the counter below, so a missing file cannot use up the attempts. An
    // accepted password of the older form has already been through the rewrite when Right arrives
    // here.
    switch (CheckStationPassword(m_strPassword)) {
    case CheckResult::NoFile:
        MessageBox(LoadResString(IDS_COULD_NOT_OPEN));
        return;
    case CheckResult::Right:
        UpdateData(FALSE);
        EndDialog(IDOK);
        return;
    case CheckResult::Wrong:
        break;
    }
    // With the limit of 3, the first two wrong entries leave 1 and 2 and keep the dialog open; the
    // third ends the program.
    if (++m_nWrong >= kMaxWrongPasswords) {
        MessageBox(LoadResString(IDS_TOO_MANY_ATTEMPTS));
        EndProgram(kTooManyAttemptsExitCode);
        // A hook in place of the real exit returns, so the dialog still has to be closed here,
        // with a result that differs from IDOK and IDCANCEL.
        EndDialog(IDABORT);
        return;
    }
    MessageBox(LoadResString(IDS_VALID_PASSWORD));
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
}

void CLoginDlg::OnCancel() {
    EndDialog(IDCANCEL);
}

// OnOK reads this dialog's own password field again and checks it against the file as just
// rewritten. An empty field only brings the prompt for a password; a cancelled change leaves the
// login as it was.
void CLoginDlg::OnChangePassword() {
    CChangeAccountDlg change;
    if (change.DoModal() == IDOK)
        OnOK();
}
