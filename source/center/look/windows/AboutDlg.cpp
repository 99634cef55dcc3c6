#include "source/center/look/windows/AboutDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Keys.h"
#include "source/center/look/ProductTitle.h"

#include <iterator>

namespace {

// The template's controls that only this file names.
constexpr int IDC_WARNING_LINE1 = 3122;
// OnInitDialog reaches the warning lines by adding an index to IDC_WARNING_FIRST, so these numbers
// must stay consecutive and in the order of the lines.
constexpr int IDC_WARNING_LINE2 = 3123;
constexpr int IDC_WARNING_LINE3 = 3124;
constexpr int IDC_WARNING_LINE4 = 3125;
constexpr int IDC_WARNING_LINE5 = 3126;

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CAboutDlg::IDC_TITLE, 20, 8, 220, 10, "Dizude", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, CAboutDlg::IDC_VERSION, 20, 20, 220, 10, "Version", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, CAboutDlg::IDC_COPYRIGHT, 20, 32, 260, 10, "Copyright", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, IDC_WARNING_LINE1, 12, 50, 280, 10,
     "Warning: this program is protected by copyright law", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, IDC_WARNING_LINE2, 12, 61, 280, 10,
     "and international treaties. Copying or passing on this program,", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, IDC_WARNING_LINE3, 12, 72, 280, 10,
     "or any part of it, without leave may result in severe civil", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, IDC_WARNING_LINE4, 12, 83, 280, 10,
     "and criminal penalties, and will be prosecuted to the", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, IDC_WARNING_LINE5, 12, 94, 280, 10, "maximum extent possible under the law.",
     WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, IDOK, 125, 180, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{
    CAboutDlg::IDD, 0, 0,     300, 200, "About Dizude", WS_POPUP | WS_CAPTION | DS_MODALFRAME,
    nullptr,        0, kItems};

// What each variant shows: its copyright line, its agreement (nine strings: heading, sections 1
// to 5, acknowledgement) or its warning lines, and its button.
struct VariantTexts {
    int oemType;
    const char* copyright;
    UINT agreement[9]; // 0: the variant shows warning lines instead
    UINT warningFirst;
    // Selects the layout: above zero, this many strings, numbered upwards from warningFirst, go
    // into the warning lines; at zero, the agreement is shown.
    int warningCount;
    UINT button;
};
// Agreement strings are joined in the order listed, not by number, so variant 0 shows string 65251
// ahead of 65250. Sorting the list would change the text.
constexpr VariantTexts kVariants[] = {
    {0,
     "Copyright (C) 2003-2005 Pentrix Co., Ltd. All rights reserved.",
     {65242, 65244, 65245, 65246, 65247, 65248, 65249, 65251, 65250},
     0,
     0,
     CAboutDlg::IDS_ACCEPT},
    {201, "Copyright (C) 2003-2005 TORVEL. All rights reserved.", {}, 2053, 4, CAboutDlg::IDS_OK},
    {202, "Copyright (C) 2003-2005 HALVOR for YELTA. All rights reserved.", {}, 65286, 5, CAboutDlg::IDS_OK},
    {203,
     "Copyright (C) 2003-2005 ZEQ. All rights reserved.",
     {65364, 65365, 65366, 65367, 65368, 65369, 65370, 65371, 65372},
     0,
     0,
     CAboutDlg::IDS_ACCEPT},
    {204,
     "Copyright (C) 2003-2005 SV. All rights reserved.",
     {65410, 65411, 65412, 65413, 65414, 65415, 65416, 65417, 65418},
     0,
     0,
     CAboutDlg::IDS_ACCEPT},
};

const VariantTexts& TextsOf(int oemType) {
    for (const VariantTexts& v : kVariants)
        if (v.oemType == oemType)
            return v;
    return kVariants[0]; // the flag readers give no other code
}

// The warning layout of variants 201 and 202: the dialog's place and size on the screen, and the
// place of each control (sizes kept).
struct ControlPlace {
    int id;
    // A negative x leaves the control where the template put it.
    int x201, y201;
    int x202, y202;
};
constexpr ControlPlace kWarningPlaces[] = {
    {CAboutDlg::IDC_TITLE, 30, 13, 30, 13},
    {CAboutDlg::IDC_VERSION, 30, 30, 30, 30},
    {CAboutDlg::IDC_COPYRIGHT, 30, 47, 30, 47},
    {IDC_WARNING_LINE1, 17, 78, 21, 78},
    {IDC_WARNING_LINE2, 17, 95, 21, 95},
    {IDC_WARNING_LINE3, 17, 112, 21, 112},
    {IDC_WARNING_LINE4, 17, 129, 21, 129},
    {IDC_WARNING_LINE5, -1, -1, 21, 146}, // stays in variant 201
    {IDOK, 182, 169, 182, 169},
};
constexpr int kWarningX = 292, kWarningY = 272, kWarningWidth = 440;
constexpr int kWarningHeight201 = 223, kWarningHeight202 = 243;

// The agreement box: the client area less these margins.
constexpr int kAgreementSide = 20, kAgreementTop = 80, kAgreementBottom = 50;

} // namespace

CAboutDlg::CAboutDlg(CWnd* parent, int oemType, bool lite)
    : CDialog(kTemplate, parent), m_nOemType(oemType), m_bLite(lite) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const std::string title = ProductTitle();
    SetWindowText(title.c_str());
    SetDlgItemText(IDC_TITLE, title.c_str());

    const VariantTexts& texts = TextsOf(m_nOemType);
    m_strCopyright = texts.copyright;
    m_strVersion = LoadResString(m_nOemType == 202 ? IDS_VERSION_OEM202 : IDS_VERSION);
    if (texts.warningCount > 0)
        MoveForWarning(m_nOemType == 202);
    // Replaces whichever version string was loaded, so it has to come after the load and before
    // the version line is written.
    if (m_bLite)
        m_strVersion = kLiteVersion;
    SetDlgItemText(IDC_VERSION, ("Version : " + m_strVersion).c_str());
    SetDlgItemText(IDC_COPYRIGHT, m_strCopyright.c_str());

    SetDlgItemText(IDOK, LoadResString(texts.button).c_str());
    if (texts.warningCount > 0) {
        // String and control numbers advance together: variant 201 puts 2053 to 2056 into the
        // first four lines, and variant 202 puts 65286 to 65290 into all five.
        for (int i = 0; i < texts.warningCount; ++i)
            SetDlgItemText(IDC_WARNING_FIRST + i,
                           LoadResString(texts.warningFirst + static_cast<UINT>(i)).c_str());
    } else {
        // The agreement box takes the place of the warning lines: left standing, their template
        // texts would show through at its top.
        for (int i = 0; i < kWarningLines; ++i)
            if (CWnd* line = GetDlgItem(IDC_WARNING_FIRST + i))
                line->ShowWindow(SW_HIDE);
        CreateAgreement(texts.agreement);
    }
    return TRUE;
}

void CAboutDlg::MoveForWarning(bool oem202) {
    SetWindowPos(nullptr, kWarningX, kWarningY, kWarningWidth, oem202 ? kWarningHeight202 : kWarningHeight201,
                 SWP_NOZORDER);
    if (oem202)
        ShowWindow(SW_SHOW);
    for (const ControlPlace& place : kWarningPlaces) {
        const int x = oem202 ? place.x202 : place.x201;
        const int y = oem202 ? place.y202 : place.y201;
        CWnd* control = GetDlgItem(place.id);
        // SWP_NOSIZE causes the two zeros after the position to be ignored; without it the
        // controls would shrink to nothing.
        if (control && x >= 0)
            control->SetWindowPos(&wndBottom, x, y, 0, 0, SWP_NOSIZE);
    }
}

// The strings are joined with nothing between them, so line breaks have to come from the strings
// themselves. Taking a reference to an array of nine makes the compiler refuse a list of another
// length.
void CAboutDlg::CreateAgreement(const UINT (&ids)[9]) {
    std::string text;
    for (UINT id : ids)
        text += LoadResString(id);
    CRect client;
    GetClientRect(&client);
    // A client area of 600 by 400, for example, gives a box from (20, 80) to (580, 350), which
    // leaves the heading lines above and the button below uncovered.
    const CRect box(client.left + kAgreementSide, client.top + kAgreementTop, client.right - kAgreementSide,
                    client.bottom - kAgreementBottom);
    m_agreement.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                           ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                       box, this, IDC_AGREEMENT);
    m_agreement.SetWindowText(text.c_str());
}

// Swallows Escape and Enter, which a dialog normally takes as Cancel and as its default button.
// Returning TRUE marks the message as handled; other messages go on to the base class.
BOOL CAboutDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}
