// CCheckResultDlg: one site's outcome of an on-demand check: its code and name, the result, when it
// was checked, the camera and control states asked for, and its record period.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"

class CCheckResultDlg : public CDialog {
public:
    static constexpr UINT IDD = 212;
    static constexpr int IDC_SITE_CODE = 1011;
    static constexpr int IDC_SITE_NAME = 1012;
    static constexpr int IDC_RECORD_PERIOD = 1065;
    static constexpr int IDC_CAMERAS_LOW = 1070;
    static constexpr int IDC_CAMERAS_HIGH = 1071;
    static constexpr int IDC_CONTROLS_LOW = 1072;
    static constexpr int IDC_CONTROLS_HIGH = 1073;
    static constexpr int IDC_RESULT = 1076;
    static constexpr int IDC_CHECK_TIME = 1077;

    explicit CCheckResultDlg(CWnd* parent = nullptr);

    // Set by the opener.
    const CSiteCheckItem* m_pItem = nullptr;
    int m_nClockFormat = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CListCtrl m_cameraLow, m_cameraHigh, m_controlLow, m_controlHigh;
};
