// The first run's account: the operator sets the station password, which the account file then
// keeps as a hash.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CNewAccountDlg : public CDialog {
public:
    static constexpr UINT IDD = 174;
    static constexpr int IDC_PASSWORD = 2084;
    static constexpr int IDC_CONFIRM = 3115;
    static constexpr int IDC_PASSWORD_LABEL = 1146;
    static constexpr int IDC_CONFIRM_LABEL = 3113;

    explicit CNewAccountDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::string m_strPassword;
    std::string m_strConfirm;
};
