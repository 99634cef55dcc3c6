#include "programs/statusmonitor/window/CorvinaPane.h"

#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/LinkMessages.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DC.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/FrameRules.h"
#include "programs/statusmonitor/window/MainFrame.h"

IMPLEMENT_DYNCREATE(CCorvinaPane, CView)

namespace {

// The pane's template is laid out in dialog units of Arial 10; these turn them into pixels.
CRect Du(int x, int y, int cx, int cy) {
    return CRect(x * 3 / 2, y * 2, (x + cx) * 3 / 2, (y + cy) * 2);
}

constexpr int kPictureWidth = 13;
constexpr int kPictureHeight = 11;

int PictureX(int column) {
    return 24 + 43 * column;
}

} // namespace

CCorvinaPane::CCorvinaPane() {
    m_brush.CreateSolidBrush(kBackground);
    MapMessage(osprane::WM_RECORDING_ON, &CCorvinaPane::OnRecordingOn);
    MapMessage(osprane::WM_RECORDING_OFF, &CCorvinaPane::OnRecordingOff);
    MapMessage(osprane::WM_SOCKET_CLOSE, &CCorvinaPane::OnLinkClosed);
}

CCorvinaPane::~CCorvinaPane() = default;

CMainFrame* CCorvinaPane::Frame() const {
    return dynamic_cast<CMainFrame*>(GetParentFrame());
}

int CCorvinaPane::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    m_notify.SetTarget(m_hWnd);
    if (CMainFrame* frame = Frame())
        frame->SetCameraPane(this);
    m_displayManager.SetHWnd(&m_notify);

    const DWORD group = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
    m_cameraGroup.Create("Camera Status", group, Du(14, 7, 368, 80), this, 1127);
    m_controlGroup.Create("Control Status", group, Du(14, 93, 368, 77), this, 1128);
    m_recordGroup.Create("Record", group, Du(15, 178, 367, 38), this, 1129);
    // Cameras 1 to 8 and 9 to 16 in two rows, and the control outputs the same way below.
    const int rows[2][2] = {{28, 66}, {115, 149}};
    for (int kind = 0; kind < 2; ++kind) {
        auto& pictures = kind == 0 ? m_cameras : m_controls;
        const UINT firstId = kind == 0 ? IDC_FIRST_CAMERA : IDC_FIRST_CONTROL;
        for (int i = 0; i < CStateDisplayManager::kPictures; ++i) {
            const int x = PictureX(i % 8);
            const int y = rows[kind][i / 8];
            pictures[static_cast<size_t>(i)].Create(Du(x, y, kPictureWidth, kPictureHeight), this,
                                                    firstId + static_cast<UINT>(i));
            m_numbers[static_cast<size_t>(kind * CStateDisplayManager::kPictures + i)].Create(
                std::to_string(i + 1).c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, Du(x - 2, y - 10, 17, 9),
                this);
        }
    }
    m_record.Create(Du(24, 191, kPictureWidth, kPictureHeight), this, IDC_RECORD_PICTURE);
    m_recordLabel.Create("Record time:", WS_CHILD | WS_VISIBLE, Du(45, 194, 60, 12), this, 1130);
    m_recordTime.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY, Du(109, 194, 257, 12), this,
                        IDC_RECORD_TIME);
    return 0;
}

void CCorvinaPane::OnInitialUpdate() {
    CView::OnInitialUpdate();
    m_cameraGroup.SetWindowText(LoadResString(corvina::IDS_CAMERA_STATUS));
    m_controlGroup.SetWindowText(LoadResString(corvina::IDS_CONTROL_STATUS));
    m_recordGroup.SetWindowText(LoadResString(corvina::IDS_RECORD));
    m_recordLabel.SetWindowText(LoadResString(corvina::IDS_RECORD_TIME));

    for (int i = 0; i < CStateDisplayManager::kPictures; ++i)
        m_displayManager.SetCamStaticObject(i, &m_cameras[static_cast<size_t>(i)]);
    m_displayManager.SetCameraBitMapID(CStatePictureCtrl::kCameraVideoLoss, CStatePictureCtrl::kCameraOn,
                                       CStatePictureCtrl::kCameraDisabled, CStatePictureCtrl::kUnknown);
    for (int i = 0; i < CStateDisplayManager::kPictures; ++i)
        m_displayManager.SetCtrlStaticObject(i, &m_controls[static_cast<size_t>(i)]);
    m_displayManager.SetRecBitMapID(CStatePictureCtrl::kRecording, CStatePictureCtrl::kNotRecording);
    m_displayManager.SetRecStaticObject(&m_record);
    m_displayManager.SetControlBitMapID(CStatePictureCtrl::kControlOn, CStatePictureCtrl::kControlOff,
                                        CStatePictureCtrl::kControlNone, CStatePictureCtrl::kUnknown);
    m_displayManager.Clear();

    m_stateManager.SetDisplayManager(&m_displayManager);
    if (CMainFrame* frame = Frame()) {
        frame->Link().SetStateMonitor(&m_stateManager);
        frame->SetCameraPane(this);
    }
}

void CCorvinaPane::OnActivateView(BOOL activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    CMainFrame* frame = Frame();
    if (activate && activated == this && frame && !frame->Link().IsConnected())
        m_displayManager.Clear();
}

void CCorvinaPane::OnDraw(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, kBackground);
}

HBRUSH CCorvinaPane::OnCtlColor(CDC* dc, CWnd*, UINT) {
    dc->SetTextColor(kText);
    dc->SetBkMode(TRANSPARENT);
    return m_brush;
}

LRESULT CCorvinaPane::OnRecordingOn(WPARAM, LPARAM) {
    m_nSeconds = 0;
    SetTimer(corvina::kRecordTimer, corvina::kRecordTimerMs);
    ShowRecordTime();
    return 0;
}

LRESULT CCorvinaPane::OnRecordingOff(WPARAM, LPARAM) {
    m_nSeconds = 0;
    KillTimer(corvina::kRecordTimer);
    ShowRecordTime();
    return 0;
}

LRESULT CCorvinaPane::OnLinkClosed(WPARAM, LPARAM) {
    m_nSeconds = 0;
    // A dropped link also stops the second that advanced the record time.
    KillTimer(corvina::kRecordTimer);
    m_displayManager.Clear();
    m_recordTime.SetWindowText("");
    return 0;
}

void CCorvinaPane::OnTimer(UINT_PTR id) {
    if (id != corvina::kRecordTimer) {
        CView::OnTimer(id);
        return;
    }
    ++m_nSeconds;
    ShowRecordTime();
}

void CCorvinaPane::ShowRecordTime() {
    CMainFrame* frame = Frame();
    if (!frame || !frame->Link().IsConnected()) {
        m_recordTime.SetWindowText("");
        return;
    }
    REC_STATUS status{};
    m_stateManager.GetRecState(&status);
    m_recordTime.SetWindowText(corvina::RecordTimeText(status, m_nSeconds, frame->Setup().nClockFormat));
}

std::string CCorvinaPane::RecordTimeText() const {
    return m_recordTime.GetWindowText();
}
