// CMonitorSetupDlg: the options of the default editions (clock format, start with the client,
// refresh memos on every activation, top-most window), saved to CorvinaSetup.dat at OK.
#pragma once

#include "libs/statuslink/SetupRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"

#include <string>

class CMonitorSetupDlg : public CDialog {
public:
    static constexpr UINT IDD = 181;
    static constexpr int IDC_START_WITH_CLIENT = 1001;
    static constexpr int IDC_REFRESH_MEMO = 1002;
    static constexpr int IDC_TOP_MOST = 1003;
    static constexpr int IDC_CLOCK_FORMAT = 1083;

    explicit CMonitorSetupDlg(CWnd* parent = nullptr);

    // The frame's record, edited in place at OK, and the folder of its file.
    tagSetup* m_pSetup = nullptr;
    std::string m_dataFolder;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CButton m_startWithClient, m_refreshMemo, m_topMost;
    CComboBox m_clockFormat;
};
