// CLogSearchDlg: takes the time range of a system-log request, each end either a picked date and
// time or open ("From start", "To end").
#pragma once

#include "libs/statuslink/LinkProtocol.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Dialog.h"

class CLogSearchDlg : public CDialog {
public:
    static constexpr UINT IDD = 141;
    static constexpr int IDC_FROM_START = 1001;
    static constexpr int IDC_TO_END = 1002;
    static constexpr int IDC_START_DATE = 1012;
    static constexpr int IDC_END_DATE = 1013;
    static constexpr int IDC_START_TIME = 1014;
    static constexpr int IDC_END_TIME = 1015;

    explicit CLogSearchDlg(CWnd* parent = nullptr);

    // The range taken at OK: 0 for an open end.
    const SEARCH_TIME_NET& Range() const { return m_range; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void OnFromStart();
    void OnToEnd();

    CDateTimeCtrl m_startTime, m_startDate, m_endTime, m_endDate;
    bool m_bFromStart = false;
    bool m_bToEnd = false;
    SEARCH_TIME_NET m_range{};
};
