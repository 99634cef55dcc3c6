// Lists the days of a month that hold recordings ("2005- 3- 7", blanks padding the fields so the
// sorted list runs in day order) and hands the chosen day's text back; the main window's date-list
// button uses it in the playback layout. A month without days offers no OK.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"

#include <cstdint>
#include <string>

class CDateListDlg : public CDialog {
public:
    static constexpr UINT IDD = 171;
    static constexpr int IDC_DAYS = 1212;

    explicit CDateListDlg(CWnd* parent = nullptr);

    // Where the dialog's top-left corner goes on the screen.
    void SetPosition(int x, int y);
    // Lists the days of the month (bit d-1 of the mask: day d has recordings) and runs the dialog.
    // The caller gives the month's year and month as the playing site's clock reads them.
    INT_PTR DoModalForMonth(int year, int month, uint32_t dayMask);
    // The chosen entry's text after IDOK; empty before.
    const std::string& GetResult() const { return m_strResult; }

    // The text of one day.
    static std::string DayText(int year, int month, int day);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    int m_x = 0;
    int m_y = 0;
    int m_year = 0;
    int m_month = 0;
    uint32_t m_dwDayMask = 0;
    std::string m_strResult;
    CListBox m_days;
};
