// CDizudeTextOverlay: the Text Overlay page. Camera by camera it edits how the site lays text over
// the video (on or off, shown in live mode, colour, brightness, scroll and text delays) and up to
// two text areas that the operator draws, moves and resizes with the mouse on a still picture of
// the camera. The settings travel as the site's display.dat, always kept in the site folder; Send
// writes and uploads all 16 cameras, but only over a file the page fetched, so a failed fetch
// never sends defaults over the site's settings.
#pragma once

#include "source/center/setup/StillPreview.h"
#include "source/center/setup/TextAreaRules.h"
#include "source/center/setup/TextOverlayConfig.h"
#include "source/center/setup/windows/SetupPage.h"

inline constexpr uint32_t IDS_TEXT_NO_FILE = 62038; // "Can't receive setting file"

class CDizudeTextOverlay : public CSetupPage {
public:
    enum { IDD = 5837 };
    enum : int {
        IDC_CAMERA_FIRST = 1052, // cameras 1..16: 1052..1067
        IDC_CAMERA_GROUP = 5421,
        IDC_COLOR_AUTO = 4409,
        IDC_COLOR_BLACK = 4419,
        IDC_COLOR_WHITE = 4424,
        IDC_BRIGHTNESS = 4347,
        IDC_SCROLL_DELAY = 5630,
        IDC_TEXT_DELAY = 5646,
        IDC_AREA_GROUP = 3156,
        IDC_CHARS = 5648,
        IDC_LINES = 5644,
        IDC_START_X = 4350,
        IDC_START_Y = 4351,
        IDC_SHOW_LIVE = 4343,
        IDC_DISABLE = 5354,
        IDC_COPY_TO = 5115,
        IDC_DEFAULT = 1380,
        IDC_CURRENT_SCREEN = 1012,
    };
    // The origin of the still picture in the page's client area.
    static constexpr POINT kPreviewOrigin{kTextOrigin, kTextOrigin};
    // The trackers' style: solid line, resize handles inside.
    static constexpr UINT kTrackerStyle = 1 | 8;

    explicit CDizudeTextOverlay(const SiteHandle& site);
    ~CDizudeTextOverlay() override;

    BOOL OnSetActive() override;
    // Moves the current camera's settings between the controls and its record: store (true)
    // answers false when the controls hold a value they may not; load fills the controls and the
    // trackers.
    bool ExchangeCamera(bool store);

    const CTextOverlayConfig& GetConfig() const { return m_config; }
    int GetCamera() const { return m_nCamera; }
    int GetSelectedArea() const { return m_trackers.selected; }
    const TextTrackers& GetTrackers() const { return m_trackers; }
    bool IsFetched() const { return m_bFetched; }
    bool IsLiveModeSet() const { return m_bLiveMode; }
    SIZE GetCaptureSize() const { return m_capture; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSend() override;
    void OnPaint() override;
    void OnDestroy() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    void SetControlTexts();
    void PlaceButtons();
    void ApplyLiveMode();
    void LoadSettings();
    void ShowCameraButtons(bool initial);
    void LatchCamera(int camera);
    void OnCameraButton(int camera);
    void OnDefault();
    void OnCopyTo();
    void OnCurrentScreen();
    void OnDisableCheck();
    void OnCharactersChange();
    void OnLinesChange();
    void TakeStill();
    // Clips the trackers into the text box, clears the areas it removed, stores the selected
    // area from its rectangle and reloads the camera.
    void ClipAreas();
    void ClearArea(int area);
    void DrawTrackers(CDC* dc);
    int HoveredAt(CPoint point) const;
    bool CameraInUse(int camera) const;
    bool Unit360() const { return m_config.GetCaptureUnitCode() == kWideTextCaptureUnit; }
    int ReadEditNumber(int id);

    CTextOverlayConfig m_config;
    CStillPreview m_preview;
    TextTrackers m_trackers;
    CSkinButton m_btnCamera[16];
    SIZE m_capture{320, 240};
    CPoint m_ptPress;
    int m_nCamera = -1; // 0..15, -1 before the first activation
    bool m_bArmed = false;
    bool m_bOnTracker = false;
    bool m_bFetched = false;
    bool m_bLiveMode = false;
    bool m_bLoading = false; // the controls are being filled: their change handlers stay quiet

    // What loading the camera put in its switches and brightness slider (a brightness the slider
    // cannot show stands at its end): storing takes back only the ones that changed since.
    struct Shown {
        int disable = -1;
        int showLive = -1;
        int brightness = -1;
    } m_shown;

    // Data exchange members.
    int m_nColor = 0;
    int m_nBrightness = 122;
    int m_nScrollDelay = 1;
    int m_nTextDelay = 1800;
    int m_nChars = 0;
    int m_nLines = 0;
    int m_nStartX = 0;
    int m_nStartY = 0;
    int m_nShowLive = 1;
    int m_nDisable = 0;
};
