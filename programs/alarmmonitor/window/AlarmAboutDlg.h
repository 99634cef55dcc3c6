// CAlarmAboutDlg, the alarm monitor's About box ("Emergency Information"): its name and version,
// and OK, which closes it.
#pragma once

#include "platform/ui/Dialog.h"

class CAlarmAboutDlg : public CDialog {
public:
    static constexpr UINT IDD = 100;
    static constexpr int IDC_VERSION_TEXT = 1008;
    static constexpr int IDC_ABOUT_OK = 1009;

    explicit CAlarmAboutDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
};
