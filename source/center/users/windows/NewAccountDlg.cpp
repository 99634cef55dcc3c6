/*
 * Creates the station account from a password typed twice. OnOK checks the two fields, turns the
 * password into a line for the account file and writes that file, closing with IDOK only when the
 * write succeeded. Unlike the password change, it neither reads an existing file nor counts
 * attempts.
 */
#include "source/center/users/windows/NewAccountDlg.h"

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

constexpr DWORD kPasswordStyle = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CNewAccountDlg::IDC_PASSWORD_LABEL, 8, 12, 70, 10, "Password:", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CNewAccountDlg::IDC_PASSWORD, 80, 10, 83, 13, "", kPasswordStyle},
    {ui::Ctl::Static, CNewAccountDlg::IDC_CONFIRM_LABEL, 8, 32, 70, 10,
     "Confirm Password:", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CNewAccountDlg::IDC_CONFIRM, 80, 30, 83, 13, "", kPasswordStyle},
    {ui::Ctl::Button, IDOK, 30, 64, 60, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 96, 64, 60, 14, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
// The labels start at 8 and the edits end at 80 + 83 = 163, so the width of 171 leaves 8 on each
// side.
constexpr ui::DlgTemplate kTemplate{CNewAccountDlg::IDD,
                                    0,
                                    0,
                                    171,
                                    88,
                                    "New Account Creation",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

CNewAccountDlg::CNewAccountDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CNewAccountDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_NEW_ACCOUNT));
    ui::ApplyCaptions(*this, {{IDC_PASSWORD_LABEL, IDS_PASSWORD},
                              {IDC_CONFIRM_LABEL, IDS_CONFIRM_PASSWORD},
                              {IDOK, IDS_OK},
                              {IDCANCEL, IDS_CANCEL}});
    // Both fields need the same limit, or a long password could not be repeated in full.
    for (int id : {IDC_PASSWORD, IDC_CONFIRM})
        if (auto* edit = static_cast<CEdit*>(GetDlgItem(id)))
            edit->LimitText(static_cast<int>(users::kMaxAccountPassword));
    return TRUE;
}

// Runs in both directions: UpdateData(TRUE) fills the members from the fields. OnOK has to call it
// first, or it would judge the text of an earlier exchange.
void CNewAccountDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PASSWORD, m_strPassword);
    DDX_Text(dx, IDC_CONFIRM, m_strConfirm);
}

void CNewAccountDlg::OnOK() {
    UpdateData(TRUE);
    // The empty test comes before the comparison, because two empty fields are equal and would
    // pass as a match.
    if (m_strPassword.empty()) {
        MessageBox(LoadResString(IDS_ENTER_NEW_PASSWORD));
        GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
        return;
    }
    if (m_strConfirm != m_strPassword) {
        MessageBox(LoadResString(IDS_NO_MATCH));
        // The focus goes back to the first field, not to the confirm field as in the password
        // change.
        GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
        return;
    }
    const std::string hashed = users::MakeAccountPasswordLine(m_strPassword);
    if (hashed.empty() || users::WriteAccountFile({hashed, {}, {}}) != 0) {
        MessageBox(LoadResString(IDS_CANNOT_CREATE));
        return;
    }
    EndDialog(IDOK);
}

// Leaves without touching the account file; the caller can tell this from a created account by the
// result IDCANCEL.
void CNewAccountDlg::OnCancel() {
    EndDialog(IDCANCEL);
}
