/*
 * Converts an hour mask into 24 check boxes and back. OnInitDialog sets the boxes from
 * m_dwHourMask, the user changes them singly or through the All box, and only OnOK writes the mask
 * again. The box of hour h is found as IDC_HOUR_FIRST + h throughout, so the 24 ids must stay
 * consecutive and clear of IDC_ALL, which follows directly after them.
 */
#include "source/center/look/windows/HourSelectDlg.h"

#include "platform/strings/ResString.h"

namespace {

constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;

// Two columns: the morning hours on the left, the afternoon hours on the right.
#define HOUR(h, text)                                                                                        \
    {                                                                                                        \
        ui::Ctl::Button, CHourSelectDlg::IDC_HOUR_FIRST + (h), (h) < 12 ? 10 : 100, 8 + ((h) % 12) * 12,     \
            (h) < 12 ? 80 : 90, 10, text, kCheck                                                             \
    }

// The macro works out each place from the hour: hour 13 gets x 100 and y 8 + 1 * 12 = 20, level
// with hour 1 at x 10. The last row ends at 8 + 11 * 12 + 10 = 150, above the All box at 156.
constexpr ui::DlgItem kItems[] = {
    HOUR(0, "0:00-1:00"),
    HOUR(1, "1:00-2:00"),
    HOUR(2, "2:00-3:00"),
    HOUR(3, "3:00-4:00"),
    HOUR(4, "4:00-5:00"),
    HOUR(5, "5:00-6:00"),
    HOUR(6, "6:00-7:00"),
    HOUR(7, "7:00-8:00"),
    HOUR(8, "8:00-9:00"),
    HOUR(9, "9:00-10:00"),
    HOUR(10, "10:00-11:00"),
    HOUR(11, "11:00-12:00"),
    HOUR(12, "12:00-1:00(PM)"),
    HOUR(13, "1:00-2:00(PM)"),
    HOUR(14, "2:00-3:00(PM)"),
    HOUR(15, "3:00-4:00(PM)"),
    HOUR(16, "4:00-5:00(PM)"),
    HOUR(17, "5:00-6:00(PM)"),
    HOUR(18, "6:00-7:00(PM)"),
    HOUR(19, "7:00-8:00(PM)"),
    HOUR(20, "8:00-9:00(PM)"),
    HOUR(21, "9:00-10:00(PM)"),
    HOUR(22, "10:00-11:00(PM)"),
    HOUR(23, "11:00-12:00(PM)"),
    {ui::Ctl::Button, CHourSelectDlg::IDC_ALL, 10, 156, 60, 10, "All", kCheck},
    {ui::Ctl::Button, IDOK, 80, 170, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 138, 170, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
#undef HOUR

constexpr ui::DlgTemplate kTemplate{CHourSelectDlg::IDD,
                                    0,
                                    0,
                                    196,
                                    190,
                                    "Active Time",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

CHourSelectDlg::CHourSelectDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_ALL, &CHourSelectDlg::OnAll);
}

BOOL CHourSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_CAPTION));
    SetDlgItemText(IDCANCEL, LoadResString(IDS_CANCEL));
    SetDlgItemText(IDC_ALL, LoadResString(IDS_ALL));
    // Bits 24 to 31 have no box, so any set there are gone from the mask after OK.
    for (int h = 0; h < kHours; ++h)
        CheckDlgButton(IDC_HOUR_FIRST + h, (m_dwHourMask >> h) & 1u ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// An auto check box changes its own state before it sends its click, so the state read here is the
// new one. It is copied to each hour; a click on a single hour does not come back to the All box.
void CHourSelectDlg::OnAll() {
    const UINT state = IsDlgButtonChecked(IDC_ALL);
    for (int h = 0; h < kHours; ++h)
        CheckDlgButton(IDC_HOUR_FIRST + h, state);
}

void CHourSelectDlg::OnOK() {
    // Built from zero rather than from the old mask: hours 9 and 13 checked give 0x200 | 0x2000 =
    // 0x2200, and no hour checked gives 0, which is accepted.
    uint32_t mask = 0;
    for (int h = 0; h < kHours; ++h)
        if (IsDlgButtonChecked(IDC_HOUR_FIRST + h) == BST_CHECKED)
            mask |= 1u << h;
    m_dwHourMask = mask;
    CDialog::OnOK();
}
