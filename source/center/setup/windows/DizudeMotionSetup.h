// CDizudeMotionSetup: the Motion page. For each camera it shows a still picture with the camera's
// motion areas as trackers the operator draws, moves and resizes with the mouse, the sensitivity,
// the alarm and pre-alarm switches, and for the site the capture size and the qualities. The
// files live in CMotionSetupData with their as-loaded copies; Send uploads the changed ones,
// names those that did not reach the site, and after a capture size change waits (timer 800002)
// for a picture of the new size, giving up after CSizeWait's bound.
#pragma once

#include "platform/ui/RectTracker.h"
#include "source/center/setup/FrameRateRules.h"
#include "source/center/setup/MotionAreaRules.h"
#include "source/center/setup/MotionSetupData.h"
#include "source/center/setup/StillPreview.h"
#include "source/center/setup/windows/SetupPage.h"

#include <array>
#include <memory>

inline constexpr UINT_PTR kSizeWaitTimer = 800002;
inline constexpr uint32_t IDS_MOTION_SIZE_SETTING = 27310;     // "Size Setting"
inline constexpr uint32_t IDS_MOTION_SIZE_UNCONFIRMED = 27311; // the site did not confirm the size
inline constexpr uint32_t IDS_MOTION_RATE_QUESTION = 27312;    // frame rates may change
inline constexpr uint32_t IDS_MOTION_COLOUR = 27390;           // "Color"
inline constexpr uint32_t IDS_MOTION_MONOCHROME = 27391;       // "Monochrome"
inline constexpr uint32_t IDS_MOTION_CANCEL_ALL = 62018;       // motion detection off for all?
inline constexpr uint32_t IDS_MOTION_ADVICE = 62019;           // "Advice"

class CDizudeMotionSetup : public CSetupPage {
public:
    enum { IDD = 112 };
    enum : int {
        IDC_CAMERA_FIRST = 1319, // cameras 1..16: 1319..1334
        IDC_CURRENT_SCREEN = 1012,
        IDC_AREA_CLEAR = 110,
        IDC_AREA_DRAW = 1103,
        IDC_AREA_CLEAR_ALL = 1087, // the two area buttons for all 16 cameras
        IDC_AREA_DRAW_ALL = 1088,
        IDC_SENSITIVITY = 108,
        IDC_ALARM = 1143,
        IDC_PRE_ALARM = 1336,
        IDC_SIZE = 1126,
        IDC_REC_QUALITY = 1029,
        IDC_TRS_QUALITY = 1030,
        IDC_ADVANCED = 1608,
        IDC_FRAME_FIRST = 1382,       // cameras 1..16: 1382..1397
        IDC_FRAME_VALUE_FIRST = 3051, // 3051..3066
        IDC_FRAME_DEFAULT = 1502,
        IDC_BRIGHTNESS_DOWN = 1204, // then up 1205, hue 1206/1207, contrast 1208/1209
        IDC_BRIGHTNESS = 1019,      // the values: brightness, hue 1020, contrast 1021
        IDC_HUE = 1020,
        IDC_CONTRAST = 1021,
        IDC_ADJUST_DEFAULT = 1025,
        IDC_MODE_MOTION = 1190,
        IDC_MODE_CONTINUOUS = 1191,
        IDC_RANGE_FIRST = 1192, // rows 1..12 of the schedule: 1192..1203 (start h, start m, end h, end m)
        IDC_COLOUR_GREEN = 1264,
        IDC_COLOUR_RED = 1265,
        IDC_DWELL = 2999,
        IDC_CONTROL = 1972,
        IDC_CONTROL_HOUR = 1973,
        IDC_CONTROL_MIN = 1974,
        IDC_CONTROL_SEC = 1975,
        IDC_CONTROL_NUM = 1976,
        IDC_FULL_SCREEN = 1262,
        IDC_FULL_SCREEN_DELAY = 1263,
        IDC_NO_FULL_SCREEN = 1344,
        IDC_COLOUR_MODE = 3181, // shown on the 360 unit only: checked = monochrome
        // Kept hidden by the template, still working: recording continuously on every camera,
        // the recording speed of mdsEtc.dat (its text shows 110 - 10 x position per cent), and
        // the steps of the capture record's bytes 76 + c (shown in 1022) and 60 + c (1023).
        IDC_CANCEL_MOTION_ALL = 1018,
        IDC_SPEED = 1155,
        IDC_SPEED_TEXT = 1184,
        IDC_VERTICAL_DOWN = 1210, // then up 1211; 60 + c: 1212/1213
        IDC_VERTICAL = 1022,
        IDC_HORIZONTAL = 1023,
    };
    explicit CDizudeMotionSetup(const SiteHandle& site);
    ~CDizudeMotionSetup() override;

    // Makes camera (1..16) the current one: its values go to the controls and a still picture is
    // taken.
    void SelectCamera(int camera);
    int GetCamera() const { return m_nCamera; }
    bool IsLoaded() const { return m_bLoaded; }
    bool IsSizeReady() const { return m_bSizeReady; }
    bool IsSending() const { return m_bSending; }
    const CMotionSetupData& GetData() const { return m_data; }
    const AreaTrackers& GetTrackers() const { return m_trackers; }
    const AreaGeometry& GetGeometry() const { return m_geometry; }
    // Coming back to the page: the controls kept in the records, Capture.dat again (another page
    // may have sent it) unless this page holds changes of its own not yet sent, the output list
    // again, and the camera shown.
    BOOL OnSetActive() override;
    int GetFrameRate(int camera) const; // the frame slider of camera (0..15)

protected:
    BOOL OnInitDialog() override;
    void OnSend() override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) override;
    // Over an area the tracker shows its move or resize cursor.
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnDestroy() override;

private:
    // The cameras whose hardware is in use (bit n: camera n + 1).
    uint16_t CamerasInUse() const;
    MotionSiteLink MakeLink() const;
    void SetControlTexts();
    void FillCombos();
    void ShowSizeAndQuality();
    void ShowCamera();
    void SaveCamera();
    void LoadTrackers();
    void StoreTrackers();
    void StoreTrackers(int camera); // camera 0..15
    void TakeStill();
    void ClampTrackers();
    void OnCurrentScreen();
    void OnAreaClear();
    void OnAreaDraw();
    // Area Clear or Area Draw for every camera, each marked in use.
    void OnAreaAll(bool draw);
    void FillOutputs();
    void ShowCameraButtons();
    void OnSizeChange();
    void OnRecQuality();
    void OnTrsQuality();
    void OnAdvanced();
    // The frame sliders: the coordinators set up for the site's units and the current widths,
    // each camera coordinated to its rate (tracked cameras at most 13), the sliders showing what
    // the units give.
    void SetupFrameSliders(bool balance);
    void ShowFrameRates();
    void OnFrameSlider(int camera);
    void OnFrameDefault();
    void ReadFrameRates();
    // The picture adjustment of the current camera: kind 0 brightness, 1 hue, 2 contrast, and
    // the two hidden values, 3 byte 76 + c and 4 byte 60 + c.
    int8_t* Adjustment(int kind);
    void OnAdjustStep(int kind, int step);
    void OnAdjustDefault();
    void ShowAdjustment();
    // The camera's colour mode as the site gives it: checked with "Monochrome" when non-zero.
    void ShowColourMode(int32_t mode);
    void OnColourMode();
    void OnCancelMotionAll();
    void ShowSpeed();
    void SendFiles();
    void FillScheduleCombos();
    void OnMode(bool continuous);
    void OnEndHour(int row);
    void EnableSchedule();
    void ShowSiteValues();
    void EnableEditing(bool enable);
    int UnitCount() const;

    // What ShowCamera and the initialisation put in the controls: SaveCamera and Send take back
    // only the controls that no longer show it, so an untouched value keeps the site's bytes.
    struct Shown {
        int sensitivity = -1;         // slider position
        bool continuous = false;      // the mode radios
        std::array<int, 12> ranges{}; // entries of the range lists, before an end hour of 24
                                      // forced its minute to "00"
        std::array<int, 4> control{}; // entries of the output number, hour, minute, second
        int speed = -1;               // the recording speed slider (site-wide)
    };

    CMotionSetupData m_data;
    Shown m_shown;
    CStillPreview m_preview;
    AreaGeometry m_geometry;
    AreaTrackers m_trackers{};
    CSizeWait m_sizeWait;
    Coordinators m_coords;
    CaptureUnits m_units;
    int m_nCamera = 0; // 1..16, 0 before the first
    int m_nLastSize = 0;
    bool m_bLoaded = false;
    bool m_bSizeReady = true;
    bool m_bSending = false;
    bool m_bContinuous = false; // the current camera's mode as the radios show it
    bool m_bActivated = false;  // the page has been shown once (right after its loading)
    bool m_bAlarmOnly = false;  // newer sites keep only the alarm range
};
