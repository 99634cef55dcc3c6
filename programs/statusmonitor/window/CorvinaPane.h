// CCorvinaPane, the "Current state" tab: the camera, control and record state of the site the
// frame's status link is connected to, as lamps, and the site's record period as text.
#pragma once

#include "libs/statuslink/DizudeStateManager.h"
#include "libs/statuslink/StateDisplayManager.h"
#include "libs/statuslink/windows/LinkWindowBridge.h"
#include "platform/ui/Brush.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Static.h"
#include "platform/ui/View.h"
#include "programs/statusmonitor/window/StatePictureCtrl.h"

#include <array>
#include <string>

class CMainFrame;

class CCorvinaPane : public CView {
    DECLARE_DYNCREATE(CCorvinaPane)
public:
    static constexpr UINT IDD = 130;
    static constexpr UINT IDC_RECORD_TIME = 1065;
    static constexpr UINT IDC_RECORD_PICTURE = 1057;
    static constexpr UINT IDC_FIRST_CONTROL = 1041;
    static constexpr UINT IDC_FIRST_CAMERA = 1025;
    static constexpr COLORREF kBackground = RGB(0, 32, 66);
    static constexpr COLORREF kText = RGB(160, 158, 158);

    CCorvinaPane();
    ~CCorvinaPane() override;

    CStatePictureCtrl& CameraPicture(int index) { return m_cameras[static_cast<size_t>(index)]; }
    CStatePictureCtrl& ControlPicture(int index) { return m_controls[static_cast<size_t>(index)]; }
    CStatePictureCtrl& RecordPicture() { return m_record; }
    std::string RecordTimeText() const;
    CDizudeStateManager& StateStore() { return m_stateManager; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    void OnDraw(CDC* dc) override;
    void OnTimer(UINT_PTR id) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    CMainFrame* Frame() const;
    LRESULT OnRecordingOn(WPARAM, LPARAM);
    LRESULT OnRecordingOff(WPARAM, LPARAM);
    LRESULT OnLinkClosed(WPARAM, LPARAM);
    void ShowRecordTime();

    CStatePictureCtrl m_record;
    std::array<CStatePictureCtrl, CStateDisplayManager::kPictures> m_controls;
    std::array<CStatePictureCtrl, CStateDisplayManager::kPictures> m_cameras;
    CStateDisplayManager m_displayManager;
    CDizudeStateManager m_stateManager;
    int m_nSeconds = 0;
    CBrush m_brush;
    // The display manager's notices reach the pane through this.
    osprane::LinkWindowBridge m_notify;
    CButton m_cameraGroup, m_controlGroup, m_recordGroup;
    CStatic m_recordLabel;
    std::array<CStatic, 2 * CStateDisplayManager::kPictures> m_numbers;
    CEdit m_recordTime;
};
