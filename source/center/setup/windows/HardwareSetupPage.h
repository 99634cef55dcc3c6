// CHardwareSetupPage: what both generations of the Hardware Setup page share. The page shows the
// site's cameras, sensors and control outputs eight rows at a time (each list scrolls to its
// second eight), the external monitor and the alarm switch; it edits HWSetup.dat, ACSetup.Dat and
// sMonitor.Dat (the newer generation also SCDisplay.dat, and shows the PTZ receiver of each
// camera). Send uploads only the files whose bytes changed, and restores the local hardware and
// control copies when an upload fails. CDizudeHWSetup2 and CDizudeHWSetup are the two generations.
#pragma once

#include "platform/ui/ToolTipCtrl.h"
#include "source/center/setup/AcSetupFile.h"
#include "source/center/setup/HardwareRules.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/SetupPage.h"

#include <vector>

class CScrollBar;

class CHardwareSetupPage : public CSetupPage {
public:
    enum : int {
        IDC_CAMERA_GROUP = 1044,
        IDC_CAMERA_NUMBER = 3001, // rows 0..7
        IDC_CAMERA_USE = 2008,
        IDC_CAMERA_NAME = 2351,
        IDC_SENSOR_LINK = 2031,
        IDC_MOTION_LINK = 3071,
        IDC_CAMERA_PT = 2303,
        IDC_CAMERA_TYPE = 11011,
        IDC_CAMERA_SCROLL = 2047,
        IDC_SENSOR_GROUP = 1049,
        IDC_SENSOR_USE = 2101,
        IDC_SENSOR_CONTACT = 2117,
        IDC_SENSOR_SCROLL = 2048,
        IDC_SENSOR_FROM_HOUR = 2249, // older generation, sensors 1..8
        IDC_SENSOR_FROM_MINUTE = 2257,
        IDC_SENSOR_TO_HOUR = 2265,
        IDC_SENSOR_TO_MINUTE = 2273,
        IDC_SENSOR_TILDE = 1261,
        IDC_ALARM_ENABLE = 1194,
        IDC_ALARM_DISABLE = 1195,
        IDC_OUTPUT_GROUP = 1052,
        IDC_OUTPUT_USE = 2212,
        IDC_OUTPUT_NAME = 2359,
        IDC_ON_HOUR = 2367,
        IDC_ON_MINUTE = 2375,
        IDC_OFF_HOUR = 2383,
        IDC_OFF_MINUTE = 2391,
        IDC_OUTPUT_SENSOR = 2157,
        IDC_WORK_TIME = 2335,
        IDC_WORK_TIME_UNIT = 2314, // older generation
        IDC_OUTPUT_SCROLL = 2049,
        IDC_MONITOR_GROUP = 1058,
        IDC_MONITOR_LABEL = 1059,
        IDC_MONITOR_DWELL = 1188,
        IDC_MONITOR_CAMERA = 1277, // cameras 1..16
    };
    static constexpr int kRows = 8;

    bool IsHardwareLoaded() const { return m_bHwLoaded; }
    bool IsControlLoaded() const { return m_bAcLoaded; }
    const tagHW_SETUP& GetHardware() const { return m_hw; }
    const tagAC_SETUP& GetControls() const { return m_ac.m_Setup; }
    const tagMONITOR_SETUP& GetMonitor() const { return m_monitor; }
    int GetCameraOffset() const { return m_nCameraOffset; }
    // The tips of the contact checks of the sensor rows the site has.
    CToolTipCtrl& GetContactTips() { return m_contactTips; }
    // The template's controls of a generation.
    static std::vector<ui::DlgItem> BuildItems(bool newer);

protected:
    // newer: the generation of "4.120 Alpha4" and later; stamp: the Send time stamp of the class.
    CHardwareSetupPage(const ui::DlgTemplate& tpl, bool newer, uint32_t& sendStamp, const SiteHandle& site);
    ~CHardwareSetupPage() override;
    BOOL OnInitDialog() override;
    void OnSend() override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar) override;

    // Refreshes the working hardware record from the session store when they differ.
    void RefreshFromStore();

private:
    void SetControlTexts();
    void FetchFiles();
    void ApplyCounts();
    void ShowMonitor();
    void ShowRows();
    void TakeRowsBack();
    void ShowOlderSensorTimes();
    void TakeOlderSensorTimesBack();
    void OnContactClick(UINT id);
    void OnOffHourChange(int row);
    void SetScrollPosition(int id, int offset);
    bool UploadIfWritten(const std::string& name, const void* record, size_t size);
    void UpdateSiteInformation();

    const bool m_bNewer;
    uint32_t& m_sendStamp;
    tagHW_SETUP m_hw{};
    tagHW_SETUP m_hwRef{};
    CAcSetupFile m_acLoaded;
    CAcSetupFile m_ac;
    tagAC_SETUP m_acRef{};
    tagMONITOR_SETUP m_monitor{};
    tagMONITOR_SETUP m_monitorRef{};
    tagCAMERA_TYPE m_types{};
    tagSC_DISPLAY m_longTexts{};
    bool m_bHwLoaded = false;
    bool m_bAcLoaded = false;
    bool m_bMonitorLoaded = false;
    bool m_bTypesLoaded = false;
    bool m_bLongTextsLoaded = false;
    bool m_bOlderSensorTimes = false; // the older page shows the sensors' active times
    HardwareCounts m_counts{16, 8, 8};
    int m_nOutputCount = 8;
    int m_nCameraOffset = 0;
    int m_nSensorOffset = 0;
    int m_nOutputOffset = 0;
    CToolTipCtrl m_contactTips;
};
