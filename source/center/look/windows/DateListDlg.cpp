/*
 * Turns a month's day mask into a sorted list and keeps the picked line as text. DoModalForMonth
 * stores the month and the mask and OnInitDialog builds the list from them, so SetPosition has to
 * be called first to have an effect on that run. The OK button and a double click both end in
 * OnOK, which copies the selected line before closing.
 */
#include "source/center/look/windows/DateListDlg.h"

#include "platform/ui/DataExchange.h"

#include <cstdio>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::ListBox, CDateListDlg::IDC_DAYS, 7, 7, 80, 110, "",
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY},
    {ui::Ctl::Button, IDOK, 94, 7, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 94, 25, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{CDateListDlg::IDD,
                                    0,
                                    0,
                                    151,
                                    124,
                                    "Date",
                                    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

constexpr int kDays = 31;

} // namespace

CDateListDlg::CDateListDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapControl(LBN_DBLCLK, IDC_DAYS, [this] { OnOK(); });
}

void CDateListDlg::SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
}

INT_PTR CDateListDlg::DoModalForMonth(int year, int month, uint32_t dayMask) {
    m_year = year;
    m_month = month;
    m_dwDayMask = dayMask;
    return DoModal();
}

// The fixed field widths serve the sort: a blank sorts before a digit, so "2005- 3- 7" comes
// before "2005- 3-10", while unpadded text would put day 10 ahead of day 7.
std::string CDateListDlg::DayText(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof(text), "%4d-%2d-%2d", year, month, day);
    return text;
}

void CDateListDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DAYS, m_days);
}

BOOL CDateListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowPos(nullptr, m_x, m_y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_days.ResetContent();
    // A mask of 0x5 lists days 1 and 3; bit 31 is not looked at.
    for (int d = 1; d <= kDays; ++d)
        if ((m_dwDayMask >> (d - 1)) & 1u)
            m_days.AddString(DayText(m_year, m_month, d).c_str());
    CWnd* ok = GetDlgItem(IDOK);
    if (m_days.GetCount() == 0) {
        if (ok)
            ok->EnableWindow(FALSE);
    } else {
        // The list box sorts its entries, so the last one is the latest day in the mask.
        m_days.SetCurSel(m_days.GetCount() - 1);
        if (ok)
            ok->EnableWindow(TRUE);
    }
    return TRUE;
}

void CDateListDlg::OnOK() {
    // A double click arrives here without the OK button, so a missing selection, a negative index,
    // is caught here and leaves the dialog open.
    const int sel = m_days.GetCurSel();
    if (sel < 0)
        return;
    m_days.GetText(sel, m_strResult);
    CDialog::OnOK();
}
