/*
 * Builds the About box from a fixed template, then puts the program's title from the string table
 * into the caption and the name line. The icon is painted at run time onto an opaque bitmap and
 * shown through the m_icon control.
 */
#include "programs/statusmonitor/window/CorvinaAboutDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/window/CorvinaPictures.h"

#include <QPainter>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CCorvinaAboutDlg::IDC_ICON, 11, 17, 21, 20, "", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, CCorvinaAboutDlg::IDC_NAME, 40, 25, 119, 8, "Corvina V 1.0", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, IDOK, 178, 22, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP},
};
constexpr ui::DlgTemplate kTemplate{CCorvinaAboutDlg::IDD,
                                    0,
                                    0,
                                    235,
                                    55,
                                    "About Corvina",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

CCorvinaAboutDlg::CCorvinaAboutDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void CCorvinaAboutDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ICON, m_icon);
}

BOOL CCorvinaAboutDlg::OnInitDialog() {
    // The base call has to run first, since it attaches m_icon through DoDataExchange.
    CDialog::OnInitDialog();
    const std::string name = LoadResString(corvina::IDS_APP_TITLE);
    SetWindowText(("About " + name).c_str());
    SetDlgItemText(IDC_NAME, (name + " V 1.0").c_str());
    SetDlgItemText(IDOK, LoadResString(corvina::IDS_OK));
    // A bitmap has no transparency: the icon's corners take the dialog's face colour.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The size matches the 32 by 32 image that ProgramImage returns.
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    // The unnamed painter ends with this statement, so the picture is finished before Attach takes
    // it.
    QPainter(&picture).drawImage(0, 0, corvina::ProgramImage());
    m_picture.Attach(picture);
    // The control is given a pointer to m_picture, a member that lasts as long as the dialog.
    m_icon.SetBitmap(&m_picture);
    return TRUE;
}
