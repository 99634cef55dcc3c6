// CDizudeSchedule: the Schedule page. For each camera it edits the site's recording schedule, a
// grid of 24 hours by three kinds of day whose cells carry recording modes and a time value, each
// camera's display mode, and the site's custom days. The site's schedule.dat and holiday.dat are
// read and written only through CSRecordSchedule; Send uploads the files whose bytes changed since
// the site last took them, then tells the site (820).
#pragma once

#include "platform/controls/VGridSchedule.h"
#include "platform/setupfiles/RecordSchedule.h"
#include "source/center/setup/ScheduleRules.h"
#include "source/center/setup/windows/SetupPage.h"

#include <memory>
#include <utility>
#include <vector>

class CDizudeSchedule : public CSetupPage {
public:
    enum { IDD = 134 };
    enum : int {
        IDC_CAMERA_FIRST = 1042, // cameras 1..16: 1042..1057
        IDC_DISPLAY_MODE = 1061,
        IDC_COPY_TO = 1039,
        IDC_RESTORE_FROM = 1040,
        IDC_CUSTOM = 1038,
        IDC_PLACEHOLDER = 1031,
        IDC_GROUP_CAMERA = 1685,
        IDC_GROUP_MODE = 1690,
    };
    enum : UINT {
        ID_SIMPLE_MODE = 21225,
        ID_ADVANCED_MODE = 21226,
        ID_COPY_ALL = 21024,
        ID_COPY_FIRST = 21025
    };

    explicit CDizudeSchedule(const SiteHandle& site);
    ~CDizudeSchedule() override;

    // False when a fetch failed: the page then has no grid and its controls are greyed.
    bool IsLoaded() const { return m_bLoaded; }
    int GetCamera() const { return m_nCamera; }
    CVGridSchedule* GetGrid() { return m_pGrid.get(); }
    CSRecordSchedule& GetSchedule() { return m_schedule; }
    // The number of camera radios the site's model offers.
    int CameraRadioCount() const;

protected:
    BOOL OnInitDialog() override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnSend() override;

private:
    void SetControlTexts();
    void ChooseSensorBox();
    bool ObjectOffered() const;
    bool CameraUsable(int camera) const;
    void ShowCamera();
    void ShowCellText(int column, int row);
    void RefreshModeBoxes();
    void OnCameraRadio(UINT id);
    void OnModeBox(ScheduleModeBox box);
    void OnDisplayModeButton();
    void SetDisplayCaption(int mode);
    void OnCopyToButton();
    void OnHolidaySetting();
    LRESULT OnGridNotify(WPARAM code, LPARAM lparam);
    void DisableAll();
    // Shows the radios of the cameras in use among those the model offers, greys those the user may
    // not see, and fits the camera group box to them.
    void ShowCameraRadios();

    CSRecordSchedule m_schedule;
    CScheduleSendState m_send;
    std::unique_ptr<CVGridSchedule> m_pGrid;
    int m_nCamera = 0;
    std::vector<std::pair<int, int>> m_selection; // (column, row), at most 72
    bool m_bLoaded = false;
};
