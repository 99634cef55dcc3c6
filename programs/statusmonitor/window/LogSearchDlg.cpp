/*
 * Runs a modal form that turns four pickers and two check boxes into a time range. The pickers are
 * bound during data exchange, set to the current local time at the start and read when the user
 * presses OK, which stores the range for the caller to fetch. Each check box flips a flag that
 * disables the pickers of its end, and that flag tells the range calculation whether the end is
 * open.
 */
#include "programs/statusmonitor/window/LogSearchDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/LogSearch.h"

#include <ctime>

namespace {

// The template's controls that only this file names.
constexpr int IDC_CONDITION_GROUP = 1135;
constexpr int IDC_START_LABEL = 1136;
constexpr int IDC_END_LABEL = 1137;

// A picker edits either a date or a time, so each end of the range needs two controls with
// different formats.
constexpr DWORD kDate = WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT;
constexpr DWORD kTime = WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_CONDITION_GROUP, 7, 7, 230, 70, "Search Condition", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_START_LABEL, 15, 22, 45, 8, "Start date :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::DateTime, CLogSearchDlg::IDC_START_DATE, 62, 20, 70, 13, "", kDate},
    {ui::Ctl::DateTime, CLogSearchDlg::IDC_START_TIME, 135, 20, 50, 13, "", kTime},
    {ui::Ctl::Button, CLogSearchDlg::IDC_FROM_START, 190, 21, 45, 10, "From start",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Static, IDC_END_LABEL, 15, 45, 45, 8, "End date :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::DateTime, CLogSearchDlg::IDC_END_DATE, 62, 43, 70, 13, "", kDate},
    {ui::Ctl::DateTime, CLogSearchDlg::IDC_END_TIME, 135, 43, 50, 13, "", kTime},
    {ui::Ctl::Button, CLogSearchDlg::IDC_TO_END, 190, 44, 45, 10, "To end",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, IDOK, 130, 84, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 187, 84, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{CLogSearchDlg::IDD,
                                    0,
                                    0,
                                    244,
                                    105,
                                    "Search",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

// Joins the date half of one picker with the time half of the other. Each picker holds a full
// SYSTEMTIME, but the hours of the date picker and the day of the time picker are ignored.
corvina::PickedTime Picked(const CDateTimeCtrl& date, const CDateTimeCtrl& time) {
    SYSTEMTIME d{};
    SYSTEMTIME t{};
    date.GetTime(&d);
    time.GetTime(&t);
    return corvina::PickedTime{d.wYear, d.wMonth, d.wDay, t.wHour, t.wMinute, t.wSecond};
}

} // namespace

CLogSearchDlg::CLogSearchDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_FROM_START, &CLogSearchDlg::OnFromStart);
    MapCommand(IDC_TO_END, &CLogSearchDlg::OnToEnd);
}

void CLogSearchDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_START_TIME, m_startTime);
    DDX_Control(dx, IDC_START_DATE, m_startDate);
    DDX_Control(dx, IDC_END_TIME, m_endTime);
    DDX_Control(dx, IDC_END_DATE, m_endDate);
}

BOOL CLogSearchDlg::OnInitDialog() {
    // As in MFC, the base call runs the data exchange that binds the pickers, so it has to come
    // before SetTime below.
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(corvina::IDS_SEARCH_TITLE));
    constexpr ui::Caption captions[] = {{IDC_CONDITION_GROUP, corvina::IDS_SEARCH_CONDITION},
                                        {IDC_START_LABEL, corvina::IDS_START_DATE},
                                        {IDC_END_LABEL, corvina::IDS_END_DATE},
                                        {IDC_FROM_START, corvina::IDS_FROM_START},
                                        {IDC_TO_END, corvina::IDS_TO_END},
                                        {IDOK, corvina::IDS_OK},
                                        {IDCANCEL, corvina::IDS_CANCEL}};
    ui::ApplyCaptions(*this, captions);
    // Every picker starts at the present moment.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1. The weekday
    // counts from Sunday as 0 in both structures.
    SYSTEMTIME present{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                       static_cast<uint16_t>(local.tm_wday),        static_cast<uint16_t>(local.tm_mday),
                       static_cast<uint16_t>(local.tm_hour),        static_cast<uint16_t>(local.tm_min),
                       static_cast<uint16_t>(local.tm_sec),         0};
    for (CDateTimeCtrl* picker : {&m_startTime, &m_startDate, &m_endTime, &m_endDate})
        picker->SetTime(&present);
    return TRUE;
}

// Flips its own flag instead of asking the box, so the flag's initial false has to match the
// unchecked box of the template.
void CLogSearchDlg::OnFromStart() {
    // An open start needs no start picker; a second click brings them back.
    m_bFromStart = !m_bFromStart;
    m_startDate.EnableWindow(!m_bFromStart);
    m_startTime.EnableWindow(!m_bFromStart);
}

// Works for the end pickers as OnFromStart does for the start ones.
void CLogSearchDlg::OnToEnd() {
    m_bToEnd = !m_bToEnd;
    m_endDate.EnableWindow(!m_bToEnd);
    m_endTime.EnableWindow(!m_bToEnd);
}

// Reads all four pickers, disabled ones included, and leaves it to the flags to mark an open end.
// After Cancel the range is still zeroed, which reads as open at both ends, so a caller has to
// look at the result of DoModal first.
void CLogSearchDlg::OnOK() {
    m_range = corvina::SearchRange(m_bFromStart, Picked(m_startDate, m_startTime), m_bToEnd,
                                   Picked(m_endDate, m_endTime));
    EndDialog(IDOK);
}
