// The control panel of the recorded-video search (template 122): a modeless, skinned, topmost
// child of the main window over the lower part of the search layout. It holds the calendar and
// time line, the transport buttons that press the main window's own playback buttons, the
// speed and frame-skip sliders, the division, zoom, panorama, full-screen, print, backup,
// bookmark, audio and close buttons, the image-adjustment and zoom spinners, and the text-data
// buttons. Its work is spread over four files: the window itself (SearchPanelDlg.cpp), the
// calendar and time line (SearchPanelCalendar.cpp), the buttons and the camera choice
// (SearchPanelButtons.cpp), and the image adjustment and zoom (SearchPanelAdjust.cpp).
#pragma once

#include "platform/controls/ExtButton.h"
#include "platform/controls/Image.h"
#include "platform/controls/ImageSlider.h"
#include "platform/controls/OemSiteQSPosCenter.h"
#include "platform/controls/QuillaSearchCtrl.h"
#include "platform/controls/VSpinCtrl.h"
#include "platform/ui/Dialog.h"
#include "source/center/look/windows/ButtonBarDlg.h"
#include "source/center/playback/windows/SearchPanelOwner.h"

#include <array>
#include <memory>
#include <string>

class CSearchPanelDlg : public CDialog {
public:
    static constexpr UINT IDD = 122;

    // Control ids of the main window that the panel presses.
    static constexpr int IDC_MAIN_CLOSE = 3;
    static constexpr int IDC_MAIN_BPLAY = 1213;
    static constexpr int IDC_MAIN_STOP = 1214;
    static constexpr int IDC_MAIN_PLAY = 1215;
    static constexpr int IDC_MAIN_FIRST = 1216;
    static constexpr int IDC_MAIN_STEPBACK = 1217;
    static constexpr int IDC_MAIN_STEPFORWARD = 1218;
    static constexpr int IDC_MAIN_LAST = 1219;
    static constexpr int IDC_MAIN_SAVE = 1228;
    static constexpr int IDC_MAIN_PRINT = 1229;
    static constexpr int IDC_MAIN_AUDIO = 1405;
    static constexpr int IDC_MAIN_CAMERA_FIRST = 1096; // to 1111
    static constexpr int IDC_MAIN_ALL_CAMERAS = 6256;
    static constexpr int IDC_MAIN_SITE_UP = 5249;
    static constexpr int IDC_MAIN_SITE_DOWN = 1250;
    // The main window opens its bookmark dialog on this message.
    static constexpr UINT WM_OPEN_BOOKMARKS = 2025;
    // A download progress window's message, passed on to the main window.
    static constexpr UINT WM_DOWNLOAD_PROGRESS = 3029;
    static constexpr int IDC_SEARCH_CTRL = 1600;

    // The tool areas of the lower right corner.
    static constexpr int kToolNone = 0;
    static constexpr int kToolAdjust = 2;
    static constexpr int kToolTextData = 3;

    // The panel's buttons; those past the layout's ones have fixed cells.
    enum Button : int {
        BTN_EXPAND = QSB_COUNT,
        BTN_TEXTDATA,
        BTN_ADJUST,
        BTN_HELP,
        BTN_POS,
        BTN_DOWNLOAD1,
        BTN_CARD,
        BTN_DOWNLOAD3,
        BTN_COUNT_OBJECTS,
        BTN_DOWNLOAD4,
        BTN_TOTAL
    };

    // Creates the window (template 122) with the main window as parent, whose controls the panel
    // presses (by id), whose camera buttons it checks and to which it sends its messages. The
    // main window's frame, the playback part, the facts and the viewers must outlive the panel.
    CSearchPanelDlg(CSearchPanelOwner& frame, CSearchPlayState& play, CSearchFacts& facts,
                    CSearchViewers& viewers, CWnd* mainWnd);
    ~CSearchPanelDlg() override;

    // The folder the panel's bitmaps are read from; the artwork's image folder by default. Set
    // before the window is made by a caller that keeps them elsewhere.
    static void SetImageFolder(const std::string& folder);

    // --- Operations of the main window -----------------------------------------------------------
    void UpdatePlayCameras();
    void LoadDay(const CVTime& day);
    void SetCurrentTime(const CVTime& time, int reselect);
    void CheckPlayButton(int forward, int pushed);
    void EnableSearchControls(int enable);
    void LockForPlayback(int singleCell);
    void SelectCamera(int mode, const uint16_t* mask);
    BOOL ResetImageSpinners();

    // --- What the other parts use --------------------------------------------------------------
    void RefreshFromMainWindow();
    void RefreshMonthMarks(const CVTime& time, int force);
    void JumpToTime(const CVTime& time);
    int PlayFromTime(const CVTime& time);
    void StepMinute(int up);
    void StepHour(int up);
    void IndexSearchProgress(int phase, int kind, long* a, long* b, long* c);
    void SetDivision(int n);
    void ApplyZoomStep(int value);
    void ResetImageAdjust(int command);
    void ShowToolGroup(int area);
    void EnableControlGroups(DWORD groups, BOOL enable);

    // --- State ---------------------------------------------------------------------------------
    int IsExpanded() const { return m_nExpanded; }
    uint16_t GetZoomToolMode() const { return m_wZoomMode; }
    int GetToolArea() const { return m_nToolArea; }
    COemSiteQSPosCenter* GetLayout() const { return m_pLayout.get(); }
    // Shapes the window to the panel's visible part, leaving in the collapsed strip the main
    // window's search camera row uncovered. The main window calls it again once it has laid out
    // the layout the panel belongs to.
    void RebuildRegion();
    CQuillaSearchCtrl& GetSearchCtrl() { return m_search; }
    CExtButton& GetButton(int button) { return m_buttons[static_cast<size_t>(button)]; }
    CVSpinCtrl& GetSpin(int index) { return m_spins[static_cast<size_t>(index)]; }
    CImageSlider& GetSkipSlider() { return m_skip; }
    CImageSlider& GetDelaySlider() { return m_delay; }
    CButtonBarDlg& GetButtonBar() { return m_bar; }
    // Whether the allowed-camera mask from the site's rights and present cameras holds a camera.
    uint16_t GetAllowedCameras();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnPaint() override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnDestroy() override;

private:
    // Window (SearchPanelDlg.cpp).
    LRESULT OnButtonClicked(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    void CreateSkinButton(int button, const CVRect& cell, const CVRect& pos, int kind, const char* tooltip,
                          DWORD group);
    void ToggleExpand();
    // Hides the main window's Close under the shown panel, or shows it again.
    void CoverMainClose(bool cover);
    void PlaceControls();
    void PlaceSpinner(int index, DWORD group, const CVRect& area);
    int ButtonFromHandle(HWND hwnd) const;
    bool InPopupMode();
    int CurrentSingleCell();

    // Calendar and time line (SearchPanelCalendar.cpp).
    void CreateSearchControl();
    LRESULT OnSearchEvent(WPARAM wParam, LPARAM lParam);
    void HandleTimeSpin(int id, int direction);

    // Buttons and camera choice (SearchPanelButtons.cpp).
    void OnPanelButton(int button);
    LRESULT OnSliderMoved(WPARAM wParam, LPARAM lParam);
    LRESULT OnBarPressed(WPARAM wParam, LPARAM lParam);
    void CreateButtonBar();
    void PressMainControl(int id);
    void OnPanorama(bool pushed);
    void NextZoomTool(bool advance);
    void ShowRecordState();
    void CloseSequence();
    void FullScreen();
    void SetBarCell(const CVRect& cell);

    // Image adjustment and zoom (SearchPanelAdjust.cpp).
    LRESULT OnSpinStepped(WPARAM wParam, LPARAM lParam);
    void ImageAdjustStep(int id, int direction, int value);

    CWnd* MainWnd() const { return m_pMain; }

    CSearchPanelOwner& m_frame;
    CSearchPlayState& m_play;
    CSearchFacts& m_facts;
    CSearchViewers& m_viewers;
    CWnd* m_pMain;
    CImage m_btnImage;
    CImage m_mainImage;
    CQuillaSearchCtrl m_search;
    std::array<CExtButton, BTN_TOTAL> m_buttons;
    CImageSlider m_delay;
    CImageSlider m_skip;
    CButtonBarDlg m_bar;
    std::unique_ptr<COemSiteQSPosCenter> m_pLayout;
    CVRect m_barCell;
    int m_nExpanded = 0;
    uint16_t m_wZoomMode = 0;
    int m_nToolArea = kToolAdjust;
    std::array<CVSpinCtrl, QSS_COUNT> m_spins;
    std::array<std::string, BTN_TOTAL> m_tips;
};
