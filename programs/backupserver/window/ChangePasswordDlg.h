// CChangePasswordDlg, the change of the password that clients must send ("Change Password"): the
// old password, the new one and its verification, each of 8 characters (and 8 bytes, the size of
// the stored field) at most and shown as bullets. OK keeps the dialog open with a message while the old
// password is wrong or the verification differs; a change that follows the rules is stored in the server's
// settings and saved before the dialog ends with OK; when the server then cannot listen on every
// address it should, a message says so first.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"

class CBackupServerCore;

class CChangePasswordDlg : public CDialog {
public:
    static constexpr UINT IDD = 131;
    static constexpr int IDC_OLD_PASSWORD = 1007;
    static constexpr int IDC_NEW_PASSWORD = 1008;
    static constexpr int IDC_VERIFY_PASSWORD = 1009;
    static constexpr int kPasswordLimit = 8;

    explicit CChangePasswordDlg(CBackupServerCore& server, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    // Cuts the field's text after its last whole character within the limit.
    void KeepWithinLimit(int id);

    CBackupServerCore& m_server;
    CEdit m_oldPassword;
    CEdit m_newPassword;
    CEdit m_verifyPassword;
};
