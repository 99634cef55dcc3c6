// CMemoViewDlg: shows one memo whole (subject, date, comment) for the memo pane's View button.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CMemoViewDlg : public CDialog {
public:
    static constexpr UINT IDD = 142;
    static constexpr int IDC_DATE = 1009;
    static constexpr int IDC_SUBJECT = 1014;
    static constexpr int IDC_COMMENT = 1015;

    explicit CMemoViewDlg(CWnd* parent = nullptr);

    std::string m_subject;
    std::string m_date;
    std::string m_comment;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
