#include "programs/backupserver/window/BackupServerAboutDlg.h"

#include "platform/strings/ResString.h"
#include "programs/backupserver/ServerStrings.h"

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CBackupServerAboutDlg::IDC_VERSION_TEXT, 40, 10, 119, 8, "", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, IDOK, 178, 7, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP},
};
constexpr ui::DlgTemplate kTemplate{CBackupServerAboutDlg::IDD,
                                    0,
                                    0,
                                    235,
                                    55,
                                    "Tandrel Information",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

CBackupServerAboutDlg::CBackupServerAboutDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CBackupServerAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_VERSION_TEXT,
                   LoadResString(tandrel::IDS_VERSION_TITLE) + " " + LoadResString(tandrel::IDS_VERSION));
    return TRUE;
}
