/*
 * Fills a report list with one page of entries from either of two counter logs. Every change of
 * view goes through ShowPage: it clears the list, asks the chosen log for its entry count, turns
 * count and page index into a range, reads that range and hands each entry to AddRow. The button,
 * check box and date handlers only pick a page index or update m_bViewOld or m_date before calling
 * it. The log pointers are borrowed and may be null, which counts as a log with no entries.
 */
#include "source/center/setup/windows/CounterLogDlg.h"

#include "platform/base/Clock.h"
#include "platform/strings/CodePage.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/ListCtrl.h"
#include "source/center/session/SiteSetupStore.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

using D = CCounterLogDlg;

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::ListView, D::IDC_LIST, 7, 7, 300, 150, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT},
    {ui::Ctl::Button, D::IDC_PREVIOUS, 7, 162, 20, 14, "<", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Static, D::IDC_PAGE, 30, 165, 40, 10, "", WS_VISIBLE},
    {ui::Ctl::Button, D::IDC_NEXT, 72, 162, 20, 14, ">", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, D::IDC_VIEW_OLD, 100, 164, 70, 10, "View old data",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::DateTime, D::IDC_DATE, 175, 162, 70, 14, "", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, IDOK, 255, 162, 50, 14, "Exit", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    D::IDD, 0, 0, 314, 183, "Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, nullptr, 0, kItems};

SYSTEMTIME LocalToday() {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(plat::Now());
    std::tm tm{};
    localtime_r(&seconds, &tm);
    SYSTEMTIME st{};
    // tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024 and 1.
    // The time-of-day fields stay zero.
    st.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    st.wDay = static_cast<uint16_t>(tm.tm_mday);
    return st;
}

// Converts seconds since 1970 to this machine's local time; the SYSTEMTIME overload prints its
// fields as they are, with no zone conversion.
std::string FormatTime(uint32_t utc) {
    const std::time_t seconds = utc;
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%H:%M:%S-%m/%d/%Y", &tm);
    return text;
}

std::string FormatTime(const SYSTEMTIME& st) {
    char text[40];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u-%02u/%02u/%04u", st.wHour, st.wMinute, st.wSecond,
                  st.wMonth, st.wDay, st.wYear);
    return text;
}

// The 14-byte name of the camera in the site's hardware record; none for a number that is not a
// camera's.
std::string CameraName(const CSiteSetupStore* store, int camera) {
    // The names start 16 bytes into the record and take 14 bytes each, counted from camera 0:
    // camera 3 is at 16 + 3 * 14 = 58.
    constexpr size_t kNames = 16, kName = 14;
    if (!store || camera < 0 || camera >= 16)
        return {};
    const char* name =
        reinterpret_cast<const char*>(store->m_abHwSetup + kNames + kName * static_cast<size_t>(camera));
    // A name that fills all 14 bytes has no terminating zero, so the length is capped at the field
    // size.
    return plat::AnsiToUtf8(std::string(name, strnlen(name, kName)));
}

} // namespace

CCounterLogDlg::CCounterLogDlg(const SiteHandle& site, CCounterLog* log, CCounterLog2* log2, CWnd* parent)
    : CDialog(kTemplate, parent), m_site(site), m_pLog(log), m_pLog2(log2) {
    // Page indexes start at 0, so with 3 pages this stops at index 2. Until a page with entries
    // has been shown m_nPages is 0 and the button does nothing.
    MapCommand(IDC_NEXT, [this] {
        if (m_nPage + 1 < m_nPages)
            ShowPage(m_nPage + 1);
    });
    MapCommand(IDC_PREVIOUS, [this] {
        if (m_nPage > 0)
            ShowPage(m_nPage - 1);
    });
    MapCommand(IDC_VIEW_OLD, &CCounterLogDlg::OnViewOld);
    MapNotify(DTN_DATETIMECHANGE, IDC_DATE, [this](NMHDR*, LRESULT*) { OnDateChange(); });
}

BOOL CCounterLogDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    CRect client;
    list->GetClientRect(&client);
    const int w = client.Width();
    list->InsertColumn(0, "SN", LVCFMT_LEFT, w / 10);
    list->InsertColumn(1, "Time", LVCFMT_LEFT, 3 * w / 10);
    list->InsertColumn(2, "Gate", LVCFMT_LEFT, 2 * w / 10);
    list->InsertColumn(3, "Camera", LVCFMT_LEFT, 2 * w / 10);
    list->InsertColumn(4, "Total Counter", LVCFMT_LEFT, w / 6);
    // Must be set before ShowPage, which counts and reads the daily log by this date.
    m_date = LocalToday();
    if (auto* picker = static_cast<CDateTimeCtrl*>(GetDlgItem(IDC_DATE)))
        picker->SetTime(&m_date);
    ShowPage(0);
    return TRUE;
}

void CCounterLogDlg::AddRow(int number, const std::string& time, const char* name, size_t nameSize,
                            int camera, int total) {
    auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    // Each row goes in at the top and pushes the earlier ones down, so the entry added last ends
    // up first.
    list->InsertItem(0, std::to_string(number).c_str());
    list->SetItemText(0, 1, time.c_str());
    list->SetItemText(0, 2, plat::AnsiToUtf8(std::string(name, strnlen(name, nameSize))).c_str());
    list->SetItemText(0, 3, CameraName(m_site.Site().store, camera).c_str());
    list->SetItemText(0, 4, std::to_string(total).c_str());
}

// Page p of the chosen log, newest page first; within it the newest entry is the first row.
void CCounterLogDlg::ShowPage(int p) {
    static_cast<CListCtrl*>(GetDlgItem(IDC_LIST))->DeleteAllItems();
    const int n = m_bViewOld ? (m_pLog ? m_pLog->GetCount() : 0) : (m_pLog2 ? m_pLog2->GetCount(m_date) : 0);
    m_nPage = p;
    if (n == 0)
        return;
    const CounterPage page = CounterPageOf(n, p);
    m_nPages = page.pages;
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", p + 1, page.pages);
    SetDlgItemText(IDC_PAGE, text);
    if (m_bViewOld) {
        COUNTERINFO entries[kCounterPageEntries] = {};
        const int m = m_pLog->ReadLast(entries, page.back, page.count);
        // Numbers run downwards: with m = 30 the first entry gets 30 and the last gets 1, which
        // ends as the top row. The array starts zeroed, so a zero time ends the rows.
        for (int i = 0; i < m && entries[i].time != 0; ++i)
            AddRow(m - i, FormatTime(entries[i].time), entries[i].name, sizeof entries[i].name,
                   entries[i].camera, entries[i].total);
    } else {
        COUNTERINFO2 entries[kCounterPageEntries] = {};
        const int m = m_pLog2->ReadLast(entries, page.back, m_date, page.count);
        for (int i = 0; i < m && entries[i].local.wYear != 0; ++i)
            AddRow(m - i, FormatTime(entries[i].local), entries[i].name, sizeof entries[i].name,
                   entries[i].camera, entries[i].total);
    }
}

void CCounterLogDlg::OnViewOld() {
    m_bViewOld = IsDlgButtonChecked(IDC_VIEW_OLD) == BST_CHECKED ? 1 : 0;
    // A page index in one log means nothing in the other, so the view starts again at the newest
    // page.
    ShowPage(0);
}

// The date is stored even while the old log is shown; it then takes effect once the box is
// cleared.
void CCounterLogDlg::OnDateChange() {
    if (auto* picker = static_cast<CDateTimeCtrl*>(GetDlgItem(IDC_DATE)))
        picker->GetTime(&m_date);
    ShowPage(0);
}
