// CCorvinaAboutDlg, the monitor's About box: its icon, its name with the version, and OK. The
// class library's About command opens it; no menu item leads there.
#pragma once

#include "platform/ui/Bitmap.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Static.h"

class CCorvinaAboutDlg : public CDialog {
public:
    static constexpr UINT IDD = 100;
    static constexpr int IDC_ICON = 1000;
    static constexpr int IDC_NAME = 1001;

    explicit CCorvinaAboutDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CStatic m_icon;
    CBitmap m_picture;
};
