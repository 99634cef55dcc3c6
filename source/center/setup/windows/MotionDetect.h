// CMotionDetect: the guard page of the remote setup sheet. For each camera it edits up to six
// guard areas (detection settings and alarm actions) and three people-counting gates, drawn with
// the mouse over the camera's still picture, and the camera's picture adjustment in Capture.dat.
// The areas and gates live in sixteen CCameraAnalytics, stored in the site file AGuardSetup.Dat;
// a camera's drawing lives in the page's trackers and slots until Setup Region or Send applies
// it to that camera, and choosing another camera first drops it. Nothing here feeds pictures to
// the detectors: the page only draws their object lists.
#pragma once

#include "platform/ui/RectTracker.h"
#include "source/center/analytics/CameraAnalytics.h"
#include "source/center/analytics/GuardFile.h"
#include "source/center/analytics/GuardShapes.h"
#include "source/center/setup/MotionRecords.h"
#include "source/center/setup/StillPreview.h"
#include "source/center/setup/windows/LineTracker.h"
#include "source/center/setup/windows/SetupPage.h"

#include <array>
#include <string>

inline constexpr const char* kGuardSetupFile = "AGuardSetup.Dat";

class CMotionDetect : public CSetupPage {
public:
    enum { IDD = 5836 };
    enum : int {
        IDC_CAMERA_FIRST = 5809, // cameras 1..16: 5809..5824
        IDC_SAVE = 1228,
        IDC_CURRENT_SCREEN = 1012,
        IDC_RESET_ADD_ALL = 5825,
        IDC_RESET = 5826,
        IDC_SETUP_REGION = 5827,
        IDC_SURVEILLANCE = 4412,
        IDC_COUNT = 5452,
        IDC_GROUP = 5377,
        IDC_REFRESH = 5828,
        IDC_NEVER_UPDATE = 5832,
        IDC_SIZE = 5829,
        IDC_SENSITIVITY = 5830,
        IDC_SCOPE = 5834,
        IDC_WEIGHT = 5833,
        IDC_DURATION = 5835,
        IDC_DURATION_VALUE = 5406,
        IDC_MOTION_LENGTH = 5831,
        IDC_EMAIL = 5381,
        IDC_DIAL_OUT = 6033,
        IDC_ACTIVE_TIME = 6032,
        IDC_NAME = 5569,
        IDC_SOUND = 5582,
        IDC_BROWSE = 5118,
        IDC_CONTROL_OUT = 5208,
        IDC_RESET_COUNT = 5838,
        IDC_VIEW_RECORD = 5839,
        IDC_HIDE_OBJECTS = 6605,
        IDC_BRIGHTNESS = 1019,
        IDC_HUE = 1020,
        IDC_CONTRAST = 1021,
        IDC_BRIGHTNESS_DOWN = 1204, // then up 1205, hue 1206/1207, contrast 1208/1209
        IDC_ADJUST_DEFAULT = 1486,
        IDC_COLOUR = 1643,
    };
    static constexpr int kAreas = CCameraAnalytics::kMaxAreas;
    static constexpr int kGates = CCameraAnalytics::kMaxGates;

    // What the page edits of an area before it is applied to the camera.
    struct AreaSlot {
        int refresh = 0; // percent, -1 never
        int size = 0;
        int sensitivity = 0;
        int email = 0;
        int dialOut = 0;
        int motionLength = 1;
        int activeHours = 0; // bit h: hour h
        std::string name;
        std::string soundPath;
    };
    struct GateSlot {
        int refresh = 0;
        int size = 0;
        int sensitivity = 0;
        int scope = 0;
        int weight = 0;
        std::string name;
    };

    explicit CMotionDetect(const SiteHandle& site);
    ~CMotionDetect() override;

    // Camera button n (1..16).
    void SelectCamera(int camera);
    // Applies the page's drawing to the selected camera's analytics.
    void SetupRegion();
    int GetCamera() const { return m_nCamera; }
    int GetMode() const { return m_nMode; }
    int GetSelectedArea() const { return m_nSelArea; }
    int GetSelectedGate() const { return m_nSelGate; }
    const CCameraAnalytics& GetAnalytics(int camera) const { return m_cameras[camera]; }
    CCameraAnalytics& Analytics(int camera) { return m_cameras[camera]; }
    CRect GetAreaRect(int i) const { return m_areas[i].m_rect; }
    const CLineTracker& GetGate(int i) const { return m_gates[i]; }
    const AreaSlot& GetAreaSlot(int i) const { return m_areaSlots[i]; }
    const GateSlot& GetGateSlot(int i) const { return m_gateSlots[i]; }
    const analytics::GuardGeometry& GetGeometry() const { return m_geometry; }
    const tagCAPTURE_SETUP& GetCaptureRecord() const { return m_capture; }
    bool IsOldServer() const { return m_bOldServer; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnSend() override;
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnDestroy() override;

private:
    bool LoadAnalytics();
    bool LoadCapture();
    void LoadPictureSizes();
    void ApplyGeometry(int w, int h);
    void ShowCameraButtons();
    int FirstShownCamera() const;
    void FillControlOutputs();
    void SelectControlOutput(int output);
    int ChosenControlOutput() const;
    void ShowCamera();
    void TakeStill();
    void EmptyAreaSlot(int i);
    void EmptyAreaSlots();
    void SetControls();
    void StoreControls();
    void StoreName();
    void SetMode(int mode);
    void HoldAreas();
    void HoldGates();
    void AreaUnder(CPoint point, int& area, int& gate) const;
    void DrawNewShape(CPoint press);
    void OnResetAddAll();
    void OnReset() override;
    void OnNeverUpdate();
    void OnSliderReleased();
    void OnDurationReleased();
    void OnHideObjects();
    void OnResetCount();
    void OnNameChanged();
    void OnSoundChanged();
    void OnBrowse();
    void OnActiveTime();
    void OnAdjustStep(int kind, int step);
    void OnAdjustDefault();
    void OnColour();
    void ShowAdjustment();
    int8_t* Adjustment(int kind);
    void PaintObjects(CDC& dc);
    bool WriteCaptureFile();

    CCameraAnalytics m_cameras[analytics::kGuardCameras];
    analytics::GuardFileRead m_guardRead; // what the last read of the site's file gave
    tagCAPTURE_SETUP m_capture{};
    tagCAPTURE_SETUP m_captureLoaded{};
    bool m_bOldServer = false;
    tagADJUST_EXT m_adjust{};
    int m_nCamera = -1; // 1..16
    int m_nCaptureW = 0, m_nCaptureH = 0;
    analytics::GuardGeometry m_geometry;
    CStillPreview m_preview;
    CRectTracker m_areas[kAreas];
    CLineTracker m_gates[kGates];
    AreaSlot m_areaSlots[kAreas];
    GateSlot m_gateSlots[kGates];
    int m_nSelArea = -1, m_nSelGate = -1;
    int m_nAreaUnder = -1, m_nGateUnder = -1;
    int m_nMode = 0; // 0 surveillance: new drawings are areas; 1 count: gates
    bool m_bArmed = false;
    CPoint m_press{0, 0};
    bool m_bHideObjects = false;
    bool m_bUnit360 = false;
};
