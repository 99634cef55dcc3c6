#include "programs/backupserver/window/ChangePasswordDlg.h"

#include "platform/base/Thread.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/EventLoop.h"
#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/ServerStrings.h"

#include <string>

namespace {

constexpr DWORD kPasswordStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, IDC_STATIC, 7, 9, 60, 8, "Old password :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CChangePasswordDlg::IDC_OLD_PASSWORD, 70, 7, 70, 12, "", kPasswordStyle},
    {ui::Ctl::Static, IDC_STATIC, 7, 27, 60, 8, "New password :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CChangePasswordDlg::IDC_NEW_PASSWORD, 70, 25, 70, 12, "", kPasswordStyle},
    {ui::Ctl::Static, IDC_STATIC, 7, 45, 60, 8, "Verify :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CChangePasswordDlg::IDC_VERIFY_PASSWORD, 70, 43, 70, 12, "", kPasswordStyle},
    {ui::Ctl::Button, IDOK, 150, 7, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 150, 25, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{CChangePasswordDlg::IDD,
                                    0,
                                    0,
                                    207,
                                    62,
                                    "Change Password",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

CChangePasswordDlg::CChangePasswordDlg(CBackupServerCore& server, CWnd* parent)
    : CDialog(kTemplate, parent), m_server(server) {
    for (int id : {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_VERIFY_PASSWORD})
        MapControl(EN_CHANGE, static_cast<UINT>(id), [this, id] { KeepWithinLimit(id); });
}

// The stored field holds 8 bytes. A text beyond them could never be typed again as the old
// password, so the field takes no more, as an edit limited to 8 bytes would.
void CChangePasswordDlg::KeepWithinLimit(int id) {
    const std::string text = GetDlgItemText(id);
    if (text.size() <= static_cast<size_t>(kPasswordLimit))
        return;
    size_t end = static_cast<size_t>(kPasswordLimit);
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end; // inside a character of several bytes
    SetDlgItemText(id, text.substr(0, end));
}

void CChangePasswordDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OLD_PASSWORD, m_oldPassword);
    DDX_Control(dx, IDC_NEW_PASSWORD, m_newPassword);
    DDX_Control(dx, IDC_VERIFY_PASSWORD, m_verifyPassword);
}

BOOL CChangePasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_oldPassword.SetLimitText(kPasswordLimit);
    m_newPassword.SetLimitText(kPasswordLimit);
    m_verifyPassword.SetLimitText(kPasswordLimit);
    return TRUE;
}

void CChangePasswordDlg::OnOK() {
    // The texts are compared exactly, byte for byte; the stored password is never shown.
    const std::string oldText = GetDlgItemText(IDC_OLD_PASSWORD);
    const std::string newText = GetDlgItemText(IDC_NEW_PASSWORD);
    const std::string verifyText = GetDlgItemText(IDC_VERIFY_PASSWORD);
    int result = CServerSettings::kPasswordNotSaved;
    const auto change = [&] { result = m_server.ChangePassword(oldText, newText, verifyText); };
    // A first or an emptied password moves the server's listening socket, which waits for its
    // accepting thread to end: that runs on a worker while this thread keeps its loop turning.
    plat::Thread worker;
    if (worker.Start(change)) {
        ui::WaitPumping(worker.EndEvent(), plat::kInfinite);
        worker.Join();
    } else {
        change();
    }
    if (result == CServerSettings::kOldPasswordMismatch) {
        MessageBox(LoadResString(tandrel::IDS_OLD_PASSWORD_MISMATCH), nullptr, MB_OK);
        return;
    }
    if (result == CServerSettings::kVerifyMismatch) {
        MessageBox(LoadResString(tandrel::IDS_VERIFY_PASSWORD_MISMATCH), nullptr, MB_OK);
        return;
    }
    if (result == CServerSettings::kPasswordNotSaved) {
        MessageBox(LoadResString(tandrel::IDS_PASSWORD_NOT_SAVED), nullptr, MB_OK);
        return;
    }
    // The password is in force; where the server could not listen is said before the dialog ends.
    if (result == CServerSettings::kListenNotMoved)
        MessageBox(LoadResString(tandrel::IDS_LISTEN_NOT_MOVED), nullptr, MB_OK | MB_ICONWARNING);
    EndDialog(IDOK);
}
