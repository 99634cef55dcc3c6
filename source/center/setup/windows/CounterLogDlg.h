// CCounterLogDlg: the viewer of the people-counter logs, 30 entries a page, newest first: the day
// chosen in the date picker from the daily logs, or the older single log when "View old data" is
// checked. The main window keeps the two log objects and hands them in with the site whose camera
// names the rows show.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/ui/Dialog.h"
#include "source/center/session/SiteUse.h"
#include "source/center/setup/CounterLog.h"

class CCounterLogDlg : public CDialog {
public:
    enum { IDD = 4193 };
    enum : int {
        IDC_LIST = 5358,
        IDC_PAGE = 5360,
        IDC_PREVIOUS = 6307,
        IDC_NEXT = 5112,
        IDC_VIEW_OLD = 1840,
        IDC_DATE = 1839,
    };

    CCounterLogDlg(const SiteHandle& site, CCounterLog* log, CCounterLog2* log2, CWnd* parent = nullptr);

    int GetPage() const { return m_nPage; }
    int GetPages() const { return m_nPages; }

protected:
    BOOL OnInitDialog() override;

private:
    void ShowPage(int page);
    void AddRow(int number, const std::string& time, const char* name, size_t nameSize, int camera,
                int total);
    void OnViewOld();
    void OnDateChange();

    CSiteUse m_site;
    CCounterLog* m_pLog;
    CCounterLog2* m_pLog2;
    int32_t m_nPage = 0;
    int32_t m_nPages = 0;
    int32_t m_bViewOld = 0;
    SYSTEMTIME m_date{};
};
