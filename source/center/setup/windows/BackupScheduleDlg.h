// CBackupScheduleDlg: the site's own backup schedule, opened from the System page. It fetches the
// site's BackupSchedule.dat, lists the schedules of the day chosen on the calendar, adds schedules
// through the add-schedule dialog and removes them, and on "Ok" writes the file in its own format
// and sends it back, but only when the site gave one: after a failed fetch there is nothing of the
// site's to edit, and an empty schedule must not replace the site's own.
#pragma once

#include "platform/controls/Calender.h"
#include "platform/setupfiles/BackupMedia.h"
#include "platform/setupfiles/BackupSchedule.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "source/center/session/SiteUse.h"
#include "source/center/setup/BackupScheduleRules.h"

#include <memory>

// The list of the dialog: a report view with full-row selection and grid lines, whose columns are
// one of three sets (each set replaces the columns before it).
class CBackupScheduleList : public CListCtrl {
public:
    enum ColumnSet { kScheduleColumns, kMediaColumns, kHistoryColumns };
    BOOL Create(const RECT& rect, CWnd* parent);
    void SetColumns(ColumnSet set);
};

class CBackupScheduleDlg : public CDialog {
public:
    enum { IDD = 138 };
    enum : int {
        IDC_CALENDER_FRAME = 1104,
        IDC_LIST_FRAME = 1112,
        IDC_GROUP = 1645,
        IDC_ADD = 1093,
        IDC_MODIFY = 1094,
        IDC_DELETE = 1095,
        IDC_SAVE = 1003,
    };

    // Works on site, which the opening page hands it.
    explicit CBackupScheduleDlg(const SiteHandle& site, CWnd* parent = nullptr);
    ~CBackupScheduleDlg() override;

    CBackupScheduleList& GetList() { return m_list; }
    CCalender& GetCalender() { return m_calender; }
    CBackupSchedule& GetSchedule() { return m_schedule; }
    bool IsFetched() const { return m_save.IsFetched(); }

protected:
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Runs the add-schedule dialog; IDOK with its schedule in schedule.
    virtual INT_PTR RunAddSchedule(BACKUP_SCHEDULE3& schedule);

private:
    void SetControlTexts();
    void CreateCalender();
    void FillScheduleList();
    void OnAdd();
    void OnDelete();
    void OnSave();
    const TIME_ZONE_INFORMATION* SiteZone() const;

    CSiteUse m_site;
    CBackupScheduleList m_list;
    CCalender m_calender;
    CBackupMedia m_media;
    CBackupSchedule m_schedule;
    CBackupScheduleSave m_save;
};
