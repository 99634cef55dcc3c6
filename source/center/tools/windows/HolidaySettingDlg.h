// The holiday dialog of a site's record schedule (template 133): single dates picked on a
// calendar, each with its rotation (none, yearly, monthly; weekly ones loaded from the site are
// kept), in a list sorted by date. OK rewrites the holiday manager from the list, in the list's
// order; Cancel leaves it untouched.
#pragma once

#include "platform/controls/Calender.h"
#include "platform/setupfiles/HolidayManager.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"

#include <cstdint>
#include <memory>
#include <vector>

class CHolidaySettingDlg : public CDialog {
public:
    enum { IDD = 133 };
    static constexpr int IDC_LIST = 1026;
    static constexpr int IDC_CALENDER_LABEL = 1028;
    static constexpr int IDC_LIST_LABEL = 1029;
    static constexpr int IDC_CALENDER_FRAME = 1031;
    static constexpr int IDC_ROTATE = 1036;
    static constexpr int IDC_ROTATE_LABEL = 1037;
    static constexpr int IDC_ADD = 1016;
    static constexpr int IDC_DELETE = 1021;

    struct Row {
        uint16_t year;
        uint8_t month;
        uint8_t day;
        uint16_t kind;
    };

    // The manager is the caller's and outlives the dialog.
    CHolidaySettingDlg(CHolidayManager* manager, CWnd* parent = nullptr);
    ~CHolidaySettingDlg() override;

    CCalender& GetCalender() { return *m_pCalender; }
    CListCtrl& GetList() { return m_list; }
    const std::vector<Row>& GetRows() const { return m_rows; }
    // The creation record the calendar was made with.
    const tagCALENDERINFO& GetCalenderInfo() const { return m_calenderInfo; }
    int GetSortAscending() const { return m_nAscending; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAdd();
    void OnDelete();
    void OnColumnClick(NMHDR* header, LRESULT* result);

private:
    void AppendRow(const Row& row);
    void SortRows();
    void FillList();

    CHolidayManager* m_pManager;
    std::unique_ptr<CCalender> m_pCalender;
    tagCALENDERINFO m_calenderInfo{};
    CListCtrl m_list;
    CComboBox m_comboRotate;
    std::vector<Row> m_rows;
    int m_nAscending = 1;
};
