// CAstraPreset: the Astra Zone page. For each camera of the site the operator draws up to ten
// detection zones over a still picture and ties each to a PTZ preset (with a dwell), a control
// output and a preset of another camera; per camera a start position, sensitivity, refresh and an
// active time. A PTZ keypad moves the camera and stores or recalls presets meanwhile. All of it is
// the site's AstraZone.DAT, fetched again at every activation and written and uploaded whole on
// SAVE.
#pragma once

#include "platform/base/Event.h"
#include "platform/ui/RectTracker.h"
#include "source/center/analytics/ZoneRecord.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/setup/StillPreview.h"
#include "source/center/setup/windows/SetupPage.h"
#include "source/center/tools/ptz/PtzMotionHold.h"
#include "source/center/tools/ptz/PtzSpecTable.h"

#include <array>
#include <memory>
#include <string>

class CAstraPreset : public CSetupPage {
public:
    enum { IDD = 335 };
    enum : int {
        IDC_CAMERA_FIRST = 1829, // cameras 1..16: 1829..1844
        IDC_SAVE = 1228,
        IDC_CURRENT_SCREEN = 1012,
        IDC_RESET_AREAS = 1633,
        IDC_ENABLE = 1862,
        IDC_SHOW_NAMES = 1864,
        IDC_START_POSITION = 5199,
        IDC_AREA_NAME = 7037,
        IDC_GOTO_PRESET = 5200,
        IDC_PERCENT = 7041,
        IDC_BLOCK_COUNT = 7042,
        IDC_BLOCK_SPIN = 3111,
        IDC_DWELL = 7038,
        IDC_OUTPUT = 1870,
        IDC_CAMERA_ID = 1845,
        IDC_CAMERA_PRESET = 1846,
        IDC_START_HOUR = 1853,
        IDC_START_MINUTE = 1854,
        IDC_END_HOUR = 1855,
        IDC_END_MINUTE = 1856,
        IDC_ALL_CAMERAS = 1851,
        IDC_ALL_DAY = 1852,
        IDC_SENSITIVITY = 1850,
        IDC_SENSITIVITY_VALUE = 7039,
        IDC_REFRESH = 1848,
        IDC_REFRESH_VALUE = 7040,
        IDC_UP = 1858,
        IDC_DOWN = 1857,
        IDC_LEFT = 1859,
        IDC_RIGHT = 1860,
        IDC_ZOOM_IN = 4726,
        IDC_ZOOM_OUT = 4727,
        IDC_FOCUS_IN = 4728,
        IDC_FOCUS_OUT = 4729,
        IDC_PRESET_FIRST = 1341, // presets 1..10: 1341..1350
        IDC_PRESET_SETUP = 1861,
        IDC_MOTION_TRACKING = 1869,
        IDC_GET_POSITION = 1632,
        IDC_KEYBOARD = 3,
    };
    static constexpr const char* kZoneFile = "AstraZone.DAT";
    static constexpr int kCameras = 16;
    // PTZ codes of the preset buttons: store with SETUP latched, else go to.
    static constexpr int kPresetStore = 10;
    static constexpr int kPresetGoto = 11;
    // The keypad in the order of the motion hold's buttons: up, down, left, right, zoom in, zoom
    // out, focus in, focus out (start codes 20, 22, 24, 26, 30, 28, 32, 34; each stop one higher).
    static constexpr int kKeypadIds[8] = {IDC_UP,      IDC_DOWN,     IDC_LEFT,     IDC_RIGHT,
                                          IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_FOCUS_IN, IDC_FOCUS_OUT};
    // The PTZ capabilities of a camera.
    enum PtzCap { kPanTilt, kZoom, kFocus, kPresets };
    // The trackers' styles: plain, and the selected zone hatched inside.
    static constexpr UINT kPlainStyle = CRectTracker::solidLine | CRectTracker::resizeInside;
    static constexpr UINT kSelectedStyle = kPlainStyle | CRectTracker::hatchInside;

    explicit CAstraPreset(const SiteHandle& site);
    ~CAstraPreset() override;

    // Makes camera (1..16) the current one.
    void SelectCamera(int camera);
    // flag 2 writes the page's record to the local file, anything else reads it; false on a file
    // error, with the record as it was.
    bool ReadWriteZoneFile(int flag);

    int GetCamera() const { return m_nCamera; }
    int GetSelectedZone() const { return m_nSelected; }
    const tagZONE_SETUP& GetRecord(int camera) const { return m_pZones[camera - 1]; }
    CRect GetZoneRect(int zone) const { return m_trackers[zone].m_rect; }
    bool IsMoving() const { return m_hold.IsHeld(); }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

private:
    tagZONE_SETUP& Record() { return m_pZones[m_nCamera - 1]; }
    bool HasCamera() const { return m_nCamera >= 1 && m_nCamera <= kCameras; }
    bool IsUnit360() const;
    CRect PictureBox() const;
    void RefreshPage();
    void SetControlTexts();
    void SkinButtons();
    void FetchZoneFile();
    void ShowCameraButtons();
    void FillCombos();
    void ShowCameraZones();
    void LoadTrackers();
    void StoreTrackers();
    void SetStyles();
    void EnableZoneControls(bool enable);
    void LoadZoneControls();
    void StoreZoneControls();
    void ShowBlockCount(int zone);
    void ClampZones(CPoint origin, CSize box);
    void TakeStill();
    // One capability of camera (1..16), from the site's `PtzSpec.dat` as it is now.
    bool QueryPtzCap(int camera, int which);
    void UpdatePtzCaps();
    void PlaceKeypad(bool right);
    void PaintKeypadPanel(CDC* dc) const;
    void PaintZones(CDC* dc);
    bool UserRight() const;
    // Lets go of the keypad's keys and stops the movement a key holds.
    void StopMoving();
    // A preset command for the current camera.
    void SendPtz(int code, int value);
    // One PTZ command, written after every command the page asked for before it.
    void SendInOrder(int code, int value, int camera);
    void OnKeypad(int id);
    void OnPresetButton(int n);
    // SAVE: the page's Send, which writes and uploads the zones.
    void OnSend() override;
    void OnResetAreas();
    void OnCurrentScreen();
    void OnZoneValue(int id);
    void OnCameraValue(int id);
    void OnAllCameras();
    void OnSpin(NMHDR* hdr, LRESULT* result);
    void OnSliderReleased(int id);
    void SelectByData(int id, int data);
    void SelectIndex(int id, int index);

    std::unique_ptr<tagZONE_SETUP[]> m_pZones;
    std::unique_ptr<CDibEx> m_pBackground; // the keypad's panel and labels, AstraZone.bmp
    CStillPreview m_preview;
    CSize m_capture{360, 240};
    CPoint m_ptOrigin{10, 10};
    int m_nCamera = -1;
    CRectTracker m_trackers[analytics::kZones];
    bool m_bHit = true;
    bool m_bDrawing = false;
    CPoint m_ptDown;
    int m_nSelected = -1;
    int m_nPrevious = -1;
    int m_anCaps[4] = {};
    CPtzSpecTable m_ptzTable;
    CPtzMotionHold m_hold;
    std::shared_ptr<plat::Event> m_lastPtzSend; // set once the last command asked for is written
    CSkinButton m_btnCamera[kCameras];
    CSkinButton m_btnKeypad[8];
    CSkinButton m_btnPreset[10];
    CSkinButton m_btnPresetSetup;
    bool m_bShowing = false; // the page is filling its controls: their change handlers wait
    // The list entries the shown zone's values selected (-1: none), which storing its controls
    // takes back only when changed.
    struct ZoneShown {
        int startPosition = -1, gotoPreset = -1, camera = -1, cameraPreset = -1;
    } m_zoneShown;
};
