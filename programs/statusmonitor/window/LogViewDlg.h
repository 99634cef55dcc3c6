// CLogViewDlg: shows one system-log entry whole (event type, date, comment).
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CLogViewDlg : public CDialog {
public:
    static constexpr UINT IDD = 143;
    static constexpr int IDC_EVENT_TYPE = 1016;
    static constexpr int IDC_DATE = 1017;
    static constexpr int IDC_COMMENT = 1018;

    explicit CLogViewDlg(CWnd* parent = nullptr);

    // Set these three before DoModal: they are copied into the fields when the dialog starts, so a
    // later change does not show by itself.
    std::string m_eventType;
    std::string m_date;
    std::string m_comment;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
