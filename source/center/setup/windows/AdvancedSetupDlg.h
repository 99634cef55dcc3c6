// CAdvancedSetupDlg: the Motion page's Advanced Setup dialog. It sets, camera by camera, the
// recording and emergency frame rates, the capture size and the two qualities, on copies of the
// page's schedule, capture and adjustment records; OK gathers the controls into the copies and
// writes them back to the page's records, Cancel writes nothing. Its own coordinators keep the
// recording rates within what the site's capture units can record.
#pragma once

#include "platform/ui/Dialog.h"
#include "source/center/setup/FrameRateRules.h"
#include "source/center/setup/MotionRecords.h"

#include <cstdint>

inline constexpr uint32_t IDS_ADVANCED_RATE_QUESTION = 27312; // frame rates may change

class CAdvancedSetupDlg : public CDialog {
public:
    enum { IDD = 333 };
    enum : int {
        IDC_RECORD_FIRST = 1897, // cameras 1..16: 1897..1912
        IDC_RECORD_ALL = 1929,
        IDC_EMERGENCY_FIRST = 1913, // 1913..1928
        IDC_EMERGENCY_ALL = 1930,
        IDC_RECORD_VALUE_FIRST = 1936, // 1936..1951
        IDC_RECORD_VALUE_ALL = 1968,
        IDC_EMERGENCY_VALUE_FIRST = 1952, // 1952..1967
        IDC_EMERGENCY_VALUE_ALL = 1969,
        IDC_RESOLUTION_FIRST = 1717, // 1717..1732
        IDC_RESOLUTION_ALL = 1733,
        IDC_REC_QUALITY_FIRST = 1774, // 1774..1789
        IDC_REC_QUALITY_ALL = 1806,
        IDC_TRS_QUALITY_FIRST = 1790, // 1790..1805
        IDC_TRS_QUALITY_ALL = 1807,
        IDC_RESET = 1609,
    };
    explicit CAdvancedSetupDlg(CWnd* parent = nullptr);
    ~CAdvancedSetupDlg() override;

    // Copies the three records; OK writes the copies back to them.
    void Init(tagWTIME_SETUP* schedule, tagCAPTURE_SETUP* capture, tagADJUST_EXT* adjust);
    // The site: cameras in use, its capture units and whether its unit gives 360-wide pictures.
    void SetSite(uint16_t inUse, const CaptureUnits& units, bool unit360);
    void SetTrackedMask(uint16_t mask) { m_wTracked = mask; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) override;

private:
    void Fill();
    void FillSliders();
    void FillCombos();
    void RefreshRecordSliders();
    void ShowAverage(int firstSlider, int allSlider, int allValue);
    void SetSlider(int id, int pos);
    int SliderPos(int id) const;
    int Selection(int id) const;
    void Select(int id, int s);
    void SetEmergency(int camera, int pos);
    void OnRecordSlider(int camera);
    void OnEmergencySlider(int camera);
    void OnAllRecord();
    void OnAllEmergency();
    void OnResolution(int camera);
    void OnAllResolution();
    void AfterResolution();
    void OnQuality(int first, int all);
    void OnAllQuality(int first, int all);
    void OnReset();
    void Gather();
    void ShowCommon(int first, int all);
    bool InUse(int camera) const { return (m_wInUse >> camera & 1u) != 0; }
    int FrameMax() const { return m_capture.bStandard ? 25 : 30; }
    void SetupCoords();

    tagWTIME_SETUP m_schedule{};
    tagCAPTURE_SETUP m_capture{};
    tagADJUST_EXT m_adjust{};
    tagWTIME_SETUP* m_pSchedule = nullptr;
    tagCAPTURE_SETUP* m_pCapture = nullptr;
    tagADJUST_EXT* m_pAdjust = nullptr;
    Coordinators m_coords;
    CaptureUnits m_units;
    uint16_t m_wInUse = 0;
    uint16_t m_wTracked = 0;
    bool m_bUnit360 = false;
    int m_resolution[16] = {};
    int m_allResolution = 0;
    bool m_bFilling = false;
};
