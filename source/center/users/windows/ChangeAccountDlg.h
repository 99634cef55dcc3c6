// The change of the station password: the old one first (three wrong ones end the program), then
// the new one twice; lines 2 and 3 of the account file are kept as they were.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CChangeAccountDlg : public CDialog {
public:
    static constexpr UINT IDD = 176;
    static constexpr int IDC_OLD = 1011;
    static constexpr int IDC_NEW = 1012;
    static constexpr int IDC_CONFIRM = 1013;
    static constexpr int IDC_OLD_LABEL = 3136;
    static constexpr int IDC_NEW_LABEL = 3137;
    static constexpr int IDC_CONFIRM_LABEL = 3138;

    explicit CChangeAccountDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::string m_strOld;
    std::string m_strNew;
    std::string m_strConfirm;
    int m_nWrong = 0;
};
