#include "programs/statusmonitor/window/CorvinaPane.h"

#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/LinkMessages.h"
#include "platform/strings/ResString.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/DC.h"
#include "platform/ui/DialogKit.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/FrameRules.h"
#include "programs/statusmonitor/window/MainFrame.h"

IMPLEMENT_DYNCREATE(CCorvinaPane, CView)

namespace {

constexpr int kPictures = CStateDisplayManager::kPictures;
static_assert(static_cast<size_t>(kPictures) <= ui::kNumberTexts.size());
constexpr int kPictureWidth = 13;
constexpr int kPictureHeight = 11;
constexpr int kPicturesPerRow = 8;
// A number stands above its picture, centred on it.
constexpr int kNumberLeft = -2, kNumberTop = -10, kNumberWidth = 17, kNumberHeight = 9;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kNumber = WS_VISIBLE | SS_CENTER;
// The lamps are windows of the pane's own that the pictures draw.
constexpr DWORD kPicture = WS_VISIBLE;
constexpr DWORD kRecordTime = WS_VISIBLE | WS_BORDER | ES_READONLY;

// Three groups, 16 lamps and their numbers for the cameras and the same for the control outputs,
// the record lamp, its label and the record time.
constexpr size_t kItemCount = 3 + 4 * kPictures + 3;

// Sixteen lamps with their numbers: 1 to 8 in the first row, 9 to 16 in the second.
constexpr void AddPictures(std::array<ui::DlgItem, kItemCount>& items, size_t& n, UINT firstId, int firstRowY,
                           int secondRowY) {
    for (int i = 0; i < kPictures; ++i) {
        const int x = 24 + 43 * (i % kPicturesPerRow);
        const int y = i < kPicturesPerRow ? firstRowY : secondRowY;
        items[n++] = {ui::Ctl::Static, IDC_STATIC,    x + kNumberLeft,     y + kNumberTop,
                      kNumberWidth,    kNumberHeight, ui::kNumberTexts[i], kNumber};
        items[n++] = {ui::Ctl::Custom, static_cast<int>(firstId) + i, x, y, kPictureWidth, kPictureHeight, "",
                      kPicture};
    }
}

constexpr std::array<ui::DlgItem, kItemCount> MakeItems() {
    std::array<ui::DlgItem, kItemCount> items{};
    size_t n = 0;
    items[n++] = {ui::Ctl::Button, CCorvinaPane::IDC_CAMERA_GROUP, 14, 7, 368, 80, "Camera Status", kGroup};
    AddPictures(items, n, CCorvinaPane::IDC_FIRST_CAMERA, 28, 66);
    items[n++] = {ui::Ctl::Button, CCorvinaPane::IDC_CONTROL_GROUP, 14, 93, 368, 77, "Control Status",
                  kGroup};
    AddPictures(items, n, CCorvinaPane::IDC_FIRST_CONTROL, 115, 149);
    items[n++] = {ui::Ctl::Button, CCorvinaPane::IDC_RECORD_GROUP, 15, 178, 367, 38, "Record", kGroup};
    items[n++] = {
        ui::Ctl::Custom, CCorvinaPane::IDC_RECORD_PICTURE, 24, 191, kPictureWidth, kPictureHeight, "",
        kPicture};
    items[n++] = {
        ui::Ctl::Static, CCorvinaPane::IDC_RECORD_LABEL, 45, 194, 60, 12, "Record time:", WS_VISIBLE};
    items[n++] = {ui::Ctl::Edit, CCorvinaPane::IDC_RECORD_TIME, 109, 194, 257, 12, "", kRecordTime};
    return items;
}

constexpr std::array<ui::DlgItem, kItemCount> kItems = MakeItems();
// The form reaches 382 units to the right. In Arial 10 a unit is 2 pixels wide and the form would
// be 764 pixels wide, more than the tab window of the fixed-size frame gives its panes (722): the
// right ends of the groups and of the record time would be cut off. Arial 9 (7 pixels to four
// units) keeps every control whole in the pane, at the same places in units.
constexpr int kFontPoints = 9;
constexpr ui::DlgTemplate kTemplate{CCorvinaPane::IDD, 0,        0,       389,         223,
                                    nullptr,           WS_CHILD, "Arial", kFontPoints, kItems};

} // namespace

const ui::DlgTemplate& CCorvinaPane::Template() {
    return kTemplate;
}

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

    // The form's controls from its template; the lamps become the pane's pictures.
    m_font.CreatePointFont(kTemplate.fontSize * 10, kTemplate.fontFace);
    m_templateControls =
        ui::CreateTemplateControls(kTemplate, *this, m_font, ui::TemplateBaseUnits(kTemplate));
    for (int i = 0; i < kPictures; ++i) {
        const auto n = static_cast<size_t>(i);
        if (!m_cameras[n].SubclassDlgItem(IDC_FIRST_CAMERA + static_cast<UINT>(i), this) ||
            !m_controls[n].SubclassDlgItem(IDC_FIRST_CONTROL + static_cast<UINT>(i), this))
            return -1;
    }
    if (!m_record.SubclassDlgItem(IDC_RECORD_PICTURE, this))
        return -1;
    return 0;
}

void CCorvinaPane::OnInitialUpdate() {
    CView::OnInitialUpdate();
    SetDlgItemText(IDC_CAMERA_GROUP, LoadResString(corvina::IDS_CAMERA_STATUS));
    SetDlgItemText(IDC_CONTROL_GROUP, LoadResString(corvina::IDS_CONTROL_STATUS));
    SetDlgItemText(IDC_RECORD_GROUP, LoadResString(corvina::IDS_RECORD));
    SetDlgItemText(IDC_RECORD_LABEL, LoadResString(corvina::IDS_RECORD_TIME));

    for (int i = 0; i < kPictures; ++i)
        m_displayManager.SetCamStaticObject(i, &m_cameras[static_cast<size_t>(i)]);
    m_displayManager.SetCameraBitMapID(CStatePictureCtrl::kCameraVideoLoss, CStatePictureCtrl::kCameraOn,
                                       CStatePictureCtrl::kCameraDisabled, CStatePictureCtrl::kUnknown);
    for (int i = 0; i < kPictures; ++i)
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
    SetDlgItemText(IDC_RECORD_TIME, "");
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
        SetDlgItemText(IDC_RECORD_TIME, "");
        return;
    }
    REC_STATUS status{};
    m_stateManager.GetRecState(&status);
    SetDlgItemText(IDC_RECORD_TIME, corvina::RecordTimeText(status, m_nSeconds, frame->Setup().nClockFormat));
}

std::string CCorvinaPane::RecordTimeText() const {
    return GetDlgItemText(IDC_RECORD_TIME);
}
