// The add-schedule dialog (template 139): one scheduled backup job of a site (title, period,
// rotation, start delay, up to eight media in order, overwrite mode, priority), run modally by the
// backup schedule page, or embedded as a child with a single medium.
#pragma once

#include "platform/setupfiles/BackupRecords.h"
#include "platform/ui/Dialog.h"

#include <string>

class CBackupMedia;
class CBackupSchedule;

class CAddScheduleDlg : public CDialog {
public:
    enum { IDD = 139 };
    static constexpr int IDC_TITLE = 1168;
    static constexpr int IDC_START_DATE = 1171;
    static constexpr int IDC_START_TIME = 1170;
    static constexpr int IDC_END_DATE = 1173;
    static constexpr int IDC_END_TIME = 1172;
    static constexpr int IDC_ROTATION = 1124;
    static constexpr int IDC_DELAY = 1131;
    static constexpr int IDC_MEDIA = 1125;
    static constexpr int IDC_UP = 1158;
    static constexpr int IDC_DOWN = 1159;
    static constexpr int IDC_DELETE = 1160;
    static constexpr int IDC_ADD_MEDIA = 1162;
    static constexpr int IDC_OVERWRITE = 1002;
    static constexpr int IDC_PRIORITY = 1132;
    static constexpr uint32_t IDS_REGISTERED = 63275;
    static constexpr int kMaxTitle = 60;
    static constexpr int64_t kMaxPeriodSeconds = 86400;

    explicit CAddScheduleDlg(CWnd* parent = nullptr);

    // Creates the dialog as a child of parent with one medium; the lists are the caller's.
    BOOL CreateEmbedded(CBackupMedia* media, CBackupSchedule* schedules, CWnd* parent);
    void EnableControls(bool enable);

    // The site's zone (the period is stored in it) and its folder (for the add-media dialog).
    const TIME_ZONE_INFORMATION* m_pZone = nullptr;
    std::string m_strSiteFolder;
    BACKUP_SCHEDULE3 m_Schedule{};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Runs the add-media dialog; IDOK with the medium filled.
    virtual INT_PTR RunAddMedia(tagBACKUP_MEDIA& media);

private:
    void UpdateControls();
    void RefreshMediaList();
    void OnAddMedia();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void Select(int index);
    void SaveToSchedule();
    SYSTEMTIME ReadPicker(int dateId, int timeId) const;

    int m_nEmbedded = 0;
    int m_nMediaLimit = BACKUP_MEDIA_COUNT;
    CBackupMedia* m_pMediaList = nullptr;
    CBackupSchedule* m_pScheduleList = nullptr;
};
