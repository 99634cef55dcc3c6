// CCorvinaPane, the "Current state" tab: the camera, control and record state of the site the
// frame's status link is connected to, as lamps, and the site's record period as text. The pane is
// a form: its controls are built from its template (130) in the template's font and units.
#pragma once

#include "libs/statuslink/DizudeStateManager.h"
#include "libs/statuslink/StateDisplayManager.h"
#include "platform/ui/Brush.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"
#include "programs/common/statuslinkwindows/LinkWindowBridge.h"
#include "programs/statusmonitor/window/StatePictureCtrl.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;

class CCorvinaPane : public CView {
    DECLARE_DYNCREATE(CCorvinaPane)
public:
    static constexpr UINT IDD = 130;
    static constexpr UINT IDC_CAMERA_GROUP = 1127;
    static constexpr UINT IDC_CONTROL_GROUP = 1128;
    static constexpr UINT IDC_RECORD_GROUP = 1129;
    static constexpr UINT IDC_RECORD_LABEL = 1130;
    static constexpr UINT IDC_RECORD_TIME = 1065;
    static constexpr UINT IDC_RECORD_PICTURE = 1057;
    static constexpr UINT IDC_FIRST_CONTROL = 1041;
    static constexpr UINT IDC_FIRST_CAMERA = 1025;
    static constexpr COLORREF kBackground = RGB(0, 32, 66);
    static constexpr COLORREF kText = RGB(160, 158, 158);

    CCorvinaPane();
    ~CCorvinaPane() override;

    // The pane's template: its controls with their ids and places in dialog units.
    static const ui::DlgTemplate& Template();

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
    // The template's font, and the controls of the template that no member has taken over.
    CFont m_font;
    std::vector<std::unique_ptr<CWnd>> m_templateControls;
};
