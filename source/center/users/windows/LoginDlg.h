// The station's login: asks for the station password at start, counts wrong entries (the third
// ends the program) and offers the change of the password.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CLoginDlg : public CDialog {
public:
    static constexpr UINT IDD = 175;
    static constexpr int IDC_PASSWORD = 2084;
    static constexpr int IDC_PASSWORD_LABEL = 1146;
    static constexpr int IDC_CHANGE = 3;

    explicit CLoginDlg(CWnd* parent = nullptr);

    int GetWrongCount() const { return m_nWrong; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    // Runs the change of the password; after it succeeded, this dialog's own OK runs.
    void OnChangePassword();

private:
    std::string m_strPassword;
    int m_nWrong = 0;
};
