/*
 * Shows a small modal box with the program's version text and one closing button. The template
 * gives the layout and fallback texts; the constructor binds the button's command, and
 * OnInitDialog then puts in the texts from the string table.
 */
#include "programs/alarmmonitor/window/AlarmAboutDlg.h"

#include "platform/strings/ResString.h"
#include "programs/alarmmonitor/AlarmStrings.h"

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CAlarmAboutDlg::IDC_VERSION_TEXT, 40, 25, 119, 8, "", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, CAlarmAboutDlg::IDC_ABOUT_OK, 178, 22, 50, 14, "OK",
     WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP},
};
constexpr ui::DlgTemplate kTemplate{CAlarmAboutDlg::IDD,
                                    0,
                                    0,
                                    235,
                                    55,
                                    "Emergency Information",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

CAlarmAboutDlg::CAlarmAboutDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    // The button has its own id rather than IDOK: it closes the box all the same.
    MapCommand(IDC_ABOUT_OK, [this] { EndDialog(IDOK); });
}

// The base call comes first because the texts are set on controls that must already exist.
// Returning TRUE leaves the initial focus to the dialog, which gives it to the first tab stop,
// here the button.
BOOL CAlarmAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(sirenta::IDS_ABOUT_TITLE));
    SetDlgItemText(IDC_VERSION_TEXT, LoadResString(sirenta::IDS_VERSION));
    SetDlgItemText(IDC_ABOUT_OK, LoadResString(sirenta::IDS_OK));
    return TRUE;
}
