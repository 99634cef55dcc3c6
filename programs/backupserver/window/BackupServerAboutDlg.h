// CBackupServerAboutDlg, the About box of the backup server ("Tandrel Information"): its name and
// version text, and OK.
#pragma once

#include "platform/ui/Dialog.h"

class CBackupServerAboutDlg : public CDialog {
public:
    static constexpr UINT IDD = 100;
    static constexpr int IDC_VERSION_TEXT = 1025;

    explicit CBackupServerAboutDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
};
