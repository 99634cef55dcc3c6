#include "source/center/setup/windows/DizudeMotionSetup.h"
#include "source/center/setup/SetupVersion.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/FrameRateRules.h"
#include "source/center/setup/MotionRules.h"
#include "source/center/setup/windows/SetupHost.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The template's controls that only this file names.
constexpr int IDC_ALARM_LABEL = 1071;
constexpr int IDC_BRIGHTNESS_LABEL = 1076;
constexpr int IDC_CONTRAST_LABEL = 1077;
constexpr int IDC_HUE_LABEL = 1078;
constexpr int IDC_DWELL_LABEL = 2324;

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
using M = CDizudeMotionSetup;

// The sixteen frame sliders of an extended site stand 10 units apart, so that the last ends above
// the dwell time combo (288, 299) of the same column.
constexpr int kFramePitch = 10;
constexpr ui::DlgItem FrameSlider(int n) {
    return {ui::Ctl::Slider,        M::IDC_FRAME_FIRST + n, 290, 130 + kFramePitch * n, 110, 10, "",
            WS_VISIBLE | WS_TABSTOP};
}
constexpr ui::DlgItem FrameValue(int n) {
    return {ui::Ctl::Static, M::IDC_FRAME_VALUE_FIRST + n, 405, 131 + kFramePitch * n, 20, 10, "0",
            WS_VISIBLE};
}

constexpr ui::DlgItem Range(int k) {
    return {
        ui::Ctl::ComboBox, M::IDC_RANGE_FIRST + k, 60 + 34 * (k % 4), 284 + 14 * (k / 4), 32, 80, "", kCombo};
}

// The camera buttons lie below the preview, eight to a row; the page latches the one shown.
constexpr ui::ButtonGrid kCameraGrid{
    .x = 10, .y = 200, .cx = 14, .cy = 14, .perLine = 8, .stepX = 16, .lineY = 16};
constexpr auto kCameraRows =
    ui::CameraButtons(M::IDC_CAMERA_FIRST, kCameraGrid, kButton | BS_CHECKBOX | BS_PUSHLIKE);

constexpr ui::DlgItem kRowsAfterCameras[] = {
    {ui::Ctl::Button, M::IDC_CURRENT_SCREEN, 150, 200, 60, 14, "Current Screen", kButton},
    {ui::Ctl::Button, M::IDC_AREA_CLEAR, 150, 216, 60, 14, "Area Clear", kButton},
    {ui::Ctl::Button, M::IDC_AREA_DRAW, 215, 216, 60, 14, "Area Draw", kButton},
    {ui::Ctl::Button, M::IDC_AREA_CLEAR_ALL, 150, 232, 60, 14, "Clear All", kButton},
    {ui::Ctl::Button, M::IDC_AREA_DRAW_ALL, 215, 232, 60, 14, "Draw All", kButton},
    {ui::Ctl::Slider, M::IDC_SENSITIVITY, 290, 20, 150, 16, "", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, M::IDC_ALARM, 290, 45, 70, 12, "Alarm", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, M::IDC_PRE_ALARM, 365, 45, 70, 12, "Pre Alram",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::ComboBox, M::IDC_SIZE, 290, 70, 70, 80, "", kCombo},
    {ui::Ctl::ComboBox, M::IDC_REC_QUALITY, 290, 90, 70, 80, "", kCombo},
    {ui::Ctl::ComboBox, M::IDC_TRS_QUALITY, 365, 90, 70, 80, "", kCombo},
    {ui::Ctl::Button, M::IDC_ADVANCED, 290, 110, 60, 14, "Advanced", kButton},
    FrameSlider(0),
    FrameSlider(1),
    FrameSlider(2),
    FrameSlider(3),
    FrameSlider(4),
    FrameSlider(5),
    FrameSlider(6),
    FrameSlider(7),
    FrameSlider(8),
    FrameSlider(9),
    FrameSlider(10),
    FrameSlider(11),
    FrameSlider(12),
    FrameSlider(13),
    FrameSlider(14),
    FrameSlider(15),
    FrameValue(0),
    FrameValue(1),
    FrameValue(2),
    FrameValue(3),
    FrameValue(4),
    FrameValue(5),
    FrameValue(6),
    FrameValue(7),
    FrameValue(8),
    FrameValue(9),
    FrameValue(10),
    FrameValue(11),
    FrameValue(12),
    FrameValue(13),
    FrameValue(14),
    FrameValue(15),
    {ui::Ctl::Button, M::IDC_FRAME_DEFAULT, 355, 110, 60, 14, "Default", kButton},
    {ui::Ctl::Static, IDC_BRIGHTNESS_LABEL, 10, 240, 45, 10, "Brightness", WS_VISIBLE},
    {ui::Ctl::Button, M::IDC_BRIGHTNESS_DOWN, 60, 238, 14, 12, "<", kButton},
    {ui::Ctl::Static, M::IDC_BRIGHTNESS, 76, 240, 20, 10, "0", WS_VISIBLE},
    {ui::Ctl::Button, M::IDC_BRIGHTNESS_DOWN + 1, 98, 238, 14, 12, ">", kButton},
    {ui::Ctl::Static, IDC_HUE_LABEL, 10, 254, 45, 10, "Hue", WS_VISIBLE},
    {ui::Ctl::Button, M::IDC_BRIGHTNESS_DOWN + 2, 60, 252, 14, 12, "<", kButton},
    {ui::Ctl::Static, M::IDC_HUE, 76, 254, 20, 10, "0", WS_VISIBLE},
    {ui::Ctl::Button, M::IDC_BRIGHTNESS_DOWN + 3, 98, 252, 14, 12, ">", kButton},
    {ui::Ctl::Static, IDC_CONTRAST_LABEL, 10, 268, 45, 10, "Contrast", WS_VISIBLE},
    {ui::Ctl::Button, M::IDC_BRIGHTNESS_DOWN + 4, 60, 266, 14, 12, "<", kButton},
    {ui::Ctl::Static, M::IDC_CONTRAST, 76, 268, 20, 10, "0", WS_VISIBLE},
    {ui::Ctl::Button, M::IDC_BRIGHTNESS_DOWN + 5, 98, 266, 14, 12, ">", kButton},
    {ui::Ctl::Button, M::IDC_ADJUST_DEFAULT, 120, 252, 50, 14, "Default", kButton},
    {ui::Ctl::Button, M::IDC_COLOUR_MODE, 120, 268, 50, 12, "Color",
     WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE},
    // Hidden: recording continuously on every camera, the recording speed, the two values of the
    // capture record that have no visible control.
    {ui::Ctl::Button, M::IDC_CANCEL_MOTION_ALL, 380, 200, 60, 14, "Motion Off", WS_TABSTOP},
    {ui::Ctl::Slider, M::IDC_SPEED, 380, 216, 60, 12, "", WS_TABSTOP},
    {ui::Ctl::Static, M::IDC_SPEED_TEXT, 380, 230, 30, 10, "", 0},
    {ui::Ctl::Button, M::IDC_VERTICAL_DOWN, 180, 238, 14, 12, "<", WS_TABSTOP},
    {ui::Ctl::Static, M::IDC_VERTICAL, 196, 240, 20, 10, "0", 0},
    {ui::Ctl::Button, M::IDC_VERTICAL_DOWN + 1, 218, 238, 14, 12, ">", WS_TABSTOP},
    {ui::Ctl::Button, M::IDC_VERTICAL_DOWN + 2, 180, 252, 14, 12, "<", WS_TABSTOP},
    {ui::Ctl::Static, M::IDC_HORIZONTAL, 196, 254, 20, 10, "0", 0},
    {ui::Ctl::Button, M::IDC_VERTICAL_DOWN + 3, 218, 252, 14, 12, ">", WS_TABSTOP},
    {ui::Ctl::Button, M::IDC_MODE_CONTINUOUS, 5, 285, 52, 10, "Continuous", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Button, M::IDC_MODE_MOTION, 5, 299, 52, 10, "Enable motion", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Static, IDC_ALARM_LABEL, 5, 313, 52, 10, "Alarm", WS_VISIBLE},
    Range(0),
    Range(1),
    Range(2),
    Range(3),
    Range(4),
    Range(5),
    Range(6),
    Range(7),
    Range(8),
    Range(9),
    Range(10),
    Range(11),
    {ui::Ctl::Button, M::IDC_COLOUR_GREEN, 205, 285, 40, 10, "Green", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Button, M::IDC_COLOUR_RED, 250, 285, 40, 10, "Red", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Static, IDC_DWELL_LABEL, 205, 301, 80, 10, "Set Camera Dwell Time", WS_VISIBLE},
    {ui::Ctl::ComboBox, M::IDC_DWELL, 288, 299, 32, 80, "", kCombo},
    {ui::Ctl::Button, M::IDC_CONTROL, 5, 331, 40, 10, "Control", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::ComboBox, M::IDC_CONTROL_NUM, 50, 329, 32, 80, "", kCombo},
    {ui::Ctl::ComboBox, M::IDC_CONTROL_HOUR, 86, 329, 32, 80, "", kCombo},
    {ui::Ctl::ComboBox, M::IDC_CONTROL_MIN, 122, 329, 32, 80, "", kCombo},
    {ui::Ctl::ComboBox, M::IDC_CONTROL_SEC, 158, 329, 32, 80, "", kCombo},
    {ui::Ctl::ComboBox, M::IDC_FULL_SCREEN, 205, 315, 32, 80, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN},
    {ui::Ctl::ComboBox, M::IDC_FULL_SCREEN_DELAY, 240, 315, 32, 80, "", kCombo},
    {ui::Ctl::Button, M::IDC_NO_FULL_SCREEN, 205, 331, 67, 12, "No Full Screen ", kButton},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 450, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
};
constexpr auto kItems = ui::JoinRows(kCameraRows, kRowsAfterCameras, SetupButtonRows());
constexpr ui::DlgTemplate kTemplate{
    M::IDD, 0, 0, kSetupPageCx, kSetupPageCy, "Motion Setup", WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

constexpr ui::Caption kCaptions[] = {
    {M::IDC_CURRENT_SCREEN, 64155},  // "Current Screen"
    {M::IDC_AREA_CLEAR, 64160},      // "Area Clear"
    {M::IDC_AREA_DRAW, 64167},       // "Area Draw"
    {M::IDC_ALARM, 64158},           // "Alarm"
    {M::IDC_PRE_ALARM, 64218},       // "Pre Alram"
    {IDC_SETUP_SEND, 64154},         // "Senddata"
    {IDC_SETUP_CLOSE, 64232},        // "Close"
    {M::IDC_ADVANCED, 58068},        // "Advanced"
    {M::IDC_FRAME_DEFAULT, 58058},   // "Default"
    {M::IDC_MODE_MOTION, 64157},     // "Enable motion"
    {M::IDC_MODE_CONTINUOUS, 64159}, // "Continuous"
    {M::IDC_COLOUR_GREEN, 64220},    // "Green"
    {M::IDC_COLOUR_RED, 64221},      // "Red"
    {IDC_DWELL_LABEL, 64222},        // "Set Camera Dwell Time"
    {IDC_BRIGHTNESS_LABEL, 64208},   // "Brightness"
    {IDC_HUE_LABEL, 64209},          // "Hue"
    {IDC_CONTRAST_LABEL, 64210},     // "Contrast"
    {M::IDC_ADJUST_DEFAULT, 64213},  // "Default"
};

// The controls a Send or a size wait locks, and unlocks again whatever the recording mode: the
// continuous range and the alarm range with them, but neither the motion range nor the pre-alarm
// (the alarm end minute, 1203, follows its own rule in EnableEditing).
constexpr int kEditing[] = {
    M::IDC_CANCEL_MOTION_ALL,
    IDC_SETUP_SEND,
    IDC_SETUP_CLOSE,
    M::IDC_CURRENT_SCREEN,
    M::IDC_AREA_CLEAR,
    M::IDC_AREA_DRAW,
    M::IDC_AREA_CLEAR_ALL,
    M::IDC_AREA_DRAW_ALL,
    M::IDC_SENSITIVITY,
    M::IDC_SPEED,
    M::IDC_ALARM,
    M::IDC_RANGE_FIRST,
    M::IDC_RANGE_FIRST + 1,
    M::IDC_RANGE_FIRST + 2,
    M::IDC_RANGE_FIRST + 3,
    M::IDC_RANGE_FIRST + 8,
    M::IDC_RANGE_FIRST + 9,
    M::IDC_RANGE_FIRST + 10,
    M::IDC_SIZE,
    M::IDC_REC_QUALITY,
    M::IDC_TRS_QUALITY,
    M::IDC_ADVANCED,
    M::IDC_FRAME_DEFAULT,
    M::IDC_BRIGHTNESS_DOWN,
    M::IDC_BRIGHTNESS_DOWN + 1,
    M::IDC_BRIGHTNESS_DOWN + 2,
    M::IDC_BRIGHTNESS_DOWN + 3,
    M::IDC_BRIGHTNESS_DOWN + 4,
    M::IDC_BRIGHTNESS_DOWN + 5,
    M::IDC_ADJUST_DEFAULT,
    M::IDC_COLOUR_GREEN,
    M::IDC_COLOUR_RED,
    M::IDC_DWELL,
    M::IDC_CONTROL,
    M::IDC_CONTROL_NUM,
    M::IDC_CONTROL_HOUR,
    M::IDC_CONTROL_MIN,
    M::IDC_CONTROL_SEC,
    M::IDC_MODE_MOTION,
    M::IDC_MODE_CONTINUOUS,
    M::IDC_FULL_SCREEN,
    M::IDC_FULL_SCREEN_DELAY,
    M::IDC_NO_FULL_SCREEN,
    M::IDC_COLOUR_MODE,
};

constexpr const char* kDwellTexts[5] = {"1", "3", "5", "10", "30"};
constexpr const char* kDelayTexts[6] = {"1", "3", "5", "10", "30", "60"};
constexpr const char* kControlSeconds[8] = {"1", "3", "5", "10", "20", "30", "40", "50"};

// The text of a combo item of two digits.
std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

} // namespace

uint16_t CDizudeMotionSetup::CamerasInUse() const {
    uint16_t mask = 0;
    if (Site().store)
        for (int n = 0; n < 16; ++n)
            if (Site().store->m_abHwSetup[n])
                mask |= static_cast<uint16_t>(1u << n);
    return mask;
}

CDizudeMotionSetup::CDizudeMotionSetup(const SiteHandle& site) : CSetupPage(kTemplate, site) {
    MapCommandRange(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15,
                    [this](UINT id) { SelectCamera(static_cast<int>(id) - IDC_CAMERA_FIRST + 1); });
    MapCommand(IDC_CURRENT_SCREEN, &CDizudeMotionSetup::OnCurrentScreen);
    MapCommand(IDC_AREA_CLEAR, &CDizudeMotionSetup::OnAreaClear);
    MapCommand(IDC_AREA_DRAW, &CDizudeMotionSetup::OnAreaDraw);
    MapCommand(IDC_AREA_CLEAR_ALL, [this] { OnAreaAll(false); });
    MapCommand(IDC_AREA_DRAW_ALL, [this] { OnAreaAll(true); });
    MapControl(CBN_SELCHANGE, IDC_SIZE, &CDizudeMotionSetup::OnSizeChange);
    MapControl(CBN_SELCHANGE, IDC_REC_QUALITY, &CDizudeMotionSetup::OnRecQuality);
    MapControl(CBN_SELCHANGE, IDC_TRS_QUALITY, &CDizudeMotionSetup::OnTrsQuality);
    MapCommand(IDC_ADVANCED, &CDizudeMotionSetup::OnAdvanced);
    MapCommand(IDC_FRAME_DEFAULT, &CDizudeMotionSetup::OnFrameDefault);
    for (int kind = 0; kind < 5; ++kind) {
        MapCommand(IDC_BRIGHTNESS_DOWN + 2 * kind, [this, kind] { OnAdjustStep(kind, -1); });
        MapCommand(IDC_BRIGHTNESS_DOWN + 2 * kind + 1, [this, kind] { OnAdjustStep(kind, 1); });
    }
    MapCommand(IDC_ADJUST_DEFAULT, &CDizudeMotionSetup::OnAdjustDefault);
    MapCommand(IDC_COLOUR_MODE, &CDizudeMotionSetup::OnColourMode);
    MapCommand(IDC_CANCEL_MOTION_ALL, &CDizudeMotionSetup::OnCancelMotionAll);
    MapCommand(IDC_NO_FULL_SCREEN, [this] { SetDlgItemText(IDC_FULL_SCREEN, ""); });
    MapCommand(IDC_MODE_MOTION, [this] { OnMode(false); });
    MapCommand(IDC_MODE_CONTINUOUS, [this] { OnMode(true); });
    for (int row : {3, 7, 11})
        MapControl(CBN_SELCHANGE, IDC_RANGE_FIRST + row - 1, [this, row] { OnEndHour(row); });
}

CDizudeMotionSetup::~CDizudeMotionSetup() = default;

MotionSiteLink CDizudeMotionSetup::MakeLink() const {
    MotionSiteLink link;
    CServiceManager* session = Site().session;
    link.connected = session && session->IsConnected();
    if (!link.connected)
        return link;
    link.folder = SiteFolder();
    link.fetch = [this](const std::string& name) { return FetchFile(name); };
    link.upload = [this](const std::string& name) { return UploadFile(name); };
    link.hardwareHeld = [this] { return Site().store && Site().store->m_bHwLoaded; };
    link.loadHardware = [this](const std::string& path) {
        return Site().store && Site().store->LoadHwSetup(path);
    };
    link.requestCapabilities = [session] {
        bool ok = false;
        CallPumping([&] { ok = session->RequestSiteCapabilities(); });
        return ok;
    };
    link.extendedSite = IsSiteVersionAtLeast(session->GetSiteVersion(), kVersionExtendedMotion);
    link.unitCode = m_geometry.unit360 ? kUnit360 : SessionCaptureUnitCode(session);
    return link;
}

BOOL CDizudeMotionSetup::OnInitDialog() {
    CSetupPage::OnInitDialog();
    SetControlTexts();
    OpenBusy(63010);
    m_bLoaded = m_data.LoadAll(MakeLink()) == MotionLoad::Loaded;
    // The capability record came with the chain on extended sites; ask for it on the others so
    // the unit code is known.
    if (Site().session && !m_data.IsExtended())
        CallPumping([this] { Site().session->RequestSiteCapabilities(); });
    m_geometry.unit360 = SessionCaptureUnitCode(Site().session) == kUnit360;
    m_geometry.picture = m_geometry.unit360 ? SIZE{340, 240} : SIZE{320, 240};
    m_preview.SetPictureSize(m_geometry.picture);
    FillCombos();
    FillScheduleCombos();
    ShowSizeAndQuality();
    ShowSiteValues();
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_SENSITIVITY)))
        slider->SetRange(1, 10);
    // The recording speed of mdsEtc.dat rides on its hidden slider to the next Send.
    if (auto* speed = static_cast<CSliderCtrl*>(GetDlgItem(IDC_SPEED))) {
        speed->SetRange(1, 10);
        speed->SetLineSize(1);
        speed->SetPageSize(1);
        if (m_bLoaded)
            speed->SetPos(m_data.mdsEtc);
        m_shown.speed = speed->GetPos();
        ShowSpeed();
    }
    CloseBusy();
    EnableEditing(m_bLoaded);
    if (!m_bLoaded)
        GetDlgItem(IDC_SETUP_CLOSE)->EnableWindow(FALSE);
    // The per-camera settings live in CameraSetup.ini, which older sites do not have.
    const int extended = m_data.IsExtended() ? SW_SHOW : SW_HIDE;
    GetDlgItem(IDC_ADVANCED)->ShowWindow(extended);
    GetDlgItem(IDC_FRAME_DEFAULT)->ShowWindow(extended);
    for (int n = 0; n < 16; ++n) {
        GetDlgItem(IDC_FRAME_FIRST + n)->ShowWindow(extended);
        GetDlgItem(IDC_FRAME_VALUE_FIRST + n)->ShowWindow(extended);
    }
    if (m_bLoaded && m_data.IsExtended())
        SetupFrameSliders(false);
    PlaceButtonRow();
    if (m_bLoaded) {
        ShowCameraButtons();
        // The first camera in use that the user may see (camera 1 when there is none).
        int start = 0;
        while (start < 16 && !(CameraInUse(CamerasInUse(), start) &&
                               (!g_pSetupHost || g_pSetupHost->IsCameraAllowed(start))))
            ++start;
        SelectCamera(start < 16 ? start + 1 : 1);
    }
    return TRUE;
}

BOOL CDizudeMotionSetup::OnSetActive() {
    // The first showing follows the loading, which did all this already.
    if (m_bActivated && m_bLoaded && !m_bSending) {
        // What the controls show goes into the records first, so that showing the records again
        // loses none of the operator's edits.
        SaveCamera();
        if (std::memcmp(&m_data.capture, &m_data.captureLoaded, sizeof m_data.capture) == 0)
            m_data.ReloadCapture(MakeLink());
        FillOutputs();
        ShowCamera();
        ShowAdjustment();
    }
    m_bActivated = true;
    EndSettingsWait(m_preview);
    return CSetupPage::OnSetActive();
}

// Each camera in use has its button, enabled when the user may see the camera.
void CDizudeMotionSetup::ShowCameraButtons() {
    const uint16_t inUse = CamerasInUse();
    for (int n = 0; n < 16; ++n) {
        CWnd* button = GetDlgItem(IDC_CAMERA_FIRST + n);
        button->ShowWindow(CameraInUse(inUse, n) ? SW_SHOW : SW_HIDE);
        button->EnableWindow(!g_pSetupHost || g_pSetupHost->IsCameraAllowed(n) ? TRUE : FALSE);
    }
}

// The control output on motion: "---", then each output the site has installed (eight, or
// sixteen on a site with the sixteen-output board).
void CDizudeMotionSetup::FillOutputs() {
    auto* num = static_cast<CComboBox*>(GetDlgItem(IDC_CONTROL_NUM));
    num->ResetContent();
    num->AddString("---");
    num->SetCurSel(0);
    if (const CSiteSetupStore* store = Site().store) {
        const int count = store->m_nCcValue == 1 ? 16 : 8;
        for (int n = 1; n <= count; ++n)
            if (store->m_abAcSetup[n - 1] != 0)
                num->AddString(std::to_string(n).c_str());
    }
}

void CDizudeMotionSetup::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
}

void CDizudeMotionSetup::SelectCamera(int camera) {
    if (camera < 1 || camera > 16)
        return;
    SaveCamera();
    m_nCamera = camera;
    for (int n = 0; n < 16; ++n)
        if (auto* button = static_cast<CButton*>(GetDlgItem(IDC_CAMERA_FIRST + n)))
            button->SetCheck(n + 1 == camera ? BST_CHECKED : BST_UNCHECKED);
    m_preview.SelectCamera(camera - 1);
    TakeStill();
    ShowCamera();
}

void CDizudeMotionSetup::TakeStill() {
    if (CServiceManager* session = Site().session; session && m_nCamera) {
        const int camera = m_nCamera - 1;
        LoadStill(m_preview, session, camera);
    }
    if (m_preview.GetCurrent())
        m_geometry.picture = m_preview.GetPictureSize();
    LoadTrackers();
    Invalidate();
}

void CDizudeMotionSetup::ShowColourMode(int32_t mode) {
    CheckDlgButton(IDC_COLOUR_MODE, mode ? BST_CHECKED : BST_UNCHECKED);
    const std::string caption = LoadResString(mode ? IDS_MOTION_MONOCHROME : IDS_MOTION_COLOUR);
    SetDlgItemText(IDC_COLOUR_MODE, caption.empty() ? (mode ? "Monochrome" : "Color") : caption);
}

// The click turned the button; the site is asked for that mode and the button shows the mode
// the site answers, with a new picture in it.
void CDizudeMotionSetup::OnColourMode() {
    if (!m_nCamera)
        return;
    const int32_t wanted = IsDlgButtonChecked(IDC_COLOUR_MODE) == BST_CHECKED ? 1 : 0;
    ShowColourMode(wanted);
    CWnd* button = GetDlgItem(IDC_COLOUR_MODE);
    button->EnableWindow(FALSE);
    int32_t mode = wanted;
    if (CServiceManager* session = Site().session) {
        const int camera = m_nCamera - 1;
        CallPumping([&] { mode = session->SetCameraMode(camera, wanted); });
    }
    ShowColourMode(mode);
    button->EnableWindow(TRUE);
    TakeStill();
}

// Every camera records continuously; the current one's radios show it at once.
void CDizudeMotionSetup::OnCancelMotionAll() {
    const std::string caption = LoadResString(IDS_MOTION_ADVICE);
    if (MessageBox(LoadResString(IDS_MOTION_CANCEL_ALL), caption.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    MDSetupEx* md = m_data.motion.GetData();
    for (int n = 0; n < 16; ++n) {
        m_data.wtime.abRow[0][n] = 1;
        md->byIsUse[n] = 1;
    }
    // The flag follows the radios, or the current camera's row would go back to motion when it
    // is saved.
    m_bContinuous = true;
    CheckDlgButton(IDC_MODE_CONTINUOUS, BST_CHECKED);
    CheckDlgButton(IDC_MODE_MOTION, BST_UNCHECKED);
    EnableSchedule();
}

void CDizudeMotionSetup::ShowSpeed() {
    if (auto* speed = static_cast<CSliderCtrl*>(GetDlgItem(IDC_SPEED)))
        SetDlgItemText(IDC_SPEED_TEXT, std::to_string(110 - 10 * speed->GetPos()) + "%");
}

void CDizudeMotionSetup::FillScheduleCombos() {
    for (int row = 1; row <= 12; ++row) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_RANGE_FIRST + row - 1));
        combo->ResetContent();
        const int kind = (row - 1) % 4; // start hour, start minute, end hour, end minute
        if (kind == 1 || kind == 3)
            for (int m = 0; m < 60; m += 10)
                combo->AddString(TwoDigits(m).c_str());
        else
            for (int h = 0; h <= (kind == 2 ? 24 : 23); ++h)
                combo->AddString(TwoDigits(h).c_str());
    }
    auto* dwell = static_cast<CComboBox*>(GetDlgItem(IDC_DWELL));
    for (const char* text : kDwellTexts)
        dwell->AddString(text);
    FillOutputs();
    auto* hour = static_cast<CComboBox*>(GetDlgItem(IDC_CONTROL_HOUR));
    for (int h = 0; h < 24; ++h)
        hour->AddString(std::to_string(h).c_str());
    auto* min = static_cast<CComboBox*>(GetDlgItem(IDC_CONTROL_MIN));
    for (int m = 0; m < 60; m += 10)
        min->AddString(std::to_string(m).c_str());
    auto* sec = static_cast<CComboBox*>(GetDlgItem(IDC_CONTROL_SEC));
    for (const char* text : kControlSeconds)
        sec->AddString(text);
}

// The site-wide values: the area colour and the 4-cell rotate time; and which ranges the site
// keeps (newer sites only the alarm range).
void CDizudeMotionSetup::ShowSiteValues() {
    CheckDlgButton(IDC_COLOUR_GREEN, m_data.wtime.nAreaColour == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_COLOUR_RED, m_data.wtime.nAreaColour == 1 ? BST_CHECKED : BST_UNCHECKED);
    // The camera shown full screen on motion: one of the cameras in use, or typed; and its delay.
    auto* full = static_cast<CComboBox*>(GetDlgItem(IDC_FULL_SCREEN));
    full->ResetContent();
    const int cameras = MotionCameraCount(Site().store ? Site().store->m_nSiteModel : 0);
    for (int n = 0; n < cameras; ++n)
        if (CameraInUse(CamerasInUse(), n) && (!g_pSetupHost || g_pSetupHost->IsCameraAllowed(n)))
            full->AddString(std::to_string(n + 1).c_str());
    const tagWTIME_SETUP& w = m_data.wtime;
    SetDlgItemBytes(IDC_FULL_SCREEN,
                    std::string(w.szFullScreen, strnlen(w.szFullScreen, sizeof w.szFullScreen)));
    auto* delay = static_cast<CComboBox*>(GetDlgItem(IDC_FULL_SCREEN_DELAY));
    delay->ResetContent();
    for (const char* text : kDelayTexts)
        delay->AddString(text);
    delay->SetCurSel(delay->FindStringExact(-1, std::to_string(w.nFullScreenDelay).c_str()));
    auto* dwell = static_cast<CComboBox*>(GetDlgItem(IDC_DWELL));
    dwell->SetCurSel(dwell->FindStringExact(-1, std::to_string(m_data.dc.dwRotate).c_str()));
    // Models 1004 and 4000 have no 4-cell division to rotate.
    const int32_t model = Site().store ? Site().store->m_nSiteModel : 0;
    for (int id : {static_cast<int>(IDC_DWELL), IDC_DWELL_LABEL})
        GetDlgItem(id)->ShowWindow(model == 1004 || model == 4000 ? SW_HIDE : SW_SHOW);
    m_bAlarmOnly = Site().session && IsSiteVersionAbove(Site().session->GetSiteVersion(), kVersionOldTabs);
    const int older = m_bAlarmOnly ? SW_HIDE : SW_SHOW;
    for (int id : {static_cast<int>(IDC_MODE_MOTION), static_cast<int>(IDC_MODE_CONTINUOUS),
                   static_cast<int>(IDC_PRE_ALARM)})
        GetDlgItem(id)->ShowWindow(older);
    for (int k = 0; k < 8; ++k)
        GetDlgItem(IDC_RANGE_FIRST + k)->ShowWindow(older);
}

// Motion mode: the alarm switches and the motion and alarm ranges; continuous: its range. An
// end hour of 24 keeps its minute at 00.
void CDizudeMotionSetup::EnableSchedule() {
    if (m_bSending || !m_bLoaded)
        return;
    const bool motion = !m_bContinuous || m_bAlarmOnly;
    GetDlgItem(IDC_ALARM)->EnableWindow(motion);
    GetDlgItem(IDC_PRE_ALARM)->EnableWindow(motion);
    for (int row = 1; row <= 12; ++row)
        GetDlgItem(IDC_RANGE_FIRST + row - 1)->EnableWindow(row <= 4 ? !motion : motion);
    for (int row : {3, 7, 11}) {
        auto* end = static_cast<CComboBox*>(GetDlgItem(IDC_RANGE_FIRST + row - 1));
        if (end->GetCurSel() == 24) {
            static_cast<CComboBox*>(GetDlgItem(IDC_RANGE_FIRST + row))->SetCurSel(0);
            GetDlgItem(IDC_RANGE_FIRST + row)->EnableWindow(FALSE);
        }
    }
}

void CDizudeMotionSetup::OnMode(bool continuous) {
    m_bContinuous = continuous;
    EnableSchedule();
}

void CDizudeMotionSetup::OnEndHour(int row) {
    auto* end = static_cast<CComboBox*>(GetDlgItem(IDC_RANGE_FIRST + row - 1));
    auto* minute = static_cast<CComboBox*>(GetDlgItem(IDC_RANGE_FIRST + row));
    if (end->GetCurSel() == 24)
        minute->SetCurSel(0);
    EnableSchedule();
    if (end->GetCurSel() != 24)
        minute->EnableWindow(GetDlgItem(IDC_RANGE_FIRST + row - 1)->IsWindowEnabled());
}

int8_t* CDizudeMotionSetup::Adjustment(int kind) {
    if (!m_nCamera)
        return nullptr;
    const int c = m_nCamera - 1;
    switch (kind) {
    case 0:
        return &m_data.capture.acBrightness[c];
    case 1:
        return &m_data.capture.acHue[c];
    case 2:
        return &m_data.capture.acContrast[c];
    case 3:
        return &m_data.capture.acVertical[c];
    default:
        return &m_data.capture.acHorizontal[c];
    }
}

void CDizudeMotionSetup::ShowAdjustment() {
    constexpr int kValues[5] = {IDC_BRIGHTNESS, IDC_HUE, IDC_CONTRAST, IDC_VERTICAL, IDC_HORIZONTAL};
    for (int kind = 0; kind < 5; ++kind)
        if (const int8_t* value = Adjustment(kind))
            SetDlgItemText(kValues[kind], std::to_string(static_cast<int>(*value)));
    // The 25-frame standard has no hue.
    const int hue = m_data.capture.bStandard ? SW_HIDE : SW_SHOW;
    for (int id :
         {IDC_HUE_LABEL, M::IDC_BRIGHTNESS_DOWN + 2, static_cast<int>(IDC_HUE), M::IDC_BRIGHTNESS_DOWN + 3})
        GetDlgItem(id)->ShowWindow(hue);
}

void CDizudeMotionSetup::OnAdjustStep(int kind, int step) {
    if (int8_t* value = Adjustment(kind)) {
        *value = StepAdjustment(*value, step);
        ShowAdjustment();
    }
}

// Default: the camera's adjustment and the two values kept for the site back to 0, and the
// reset flag the site reads.
void CDizudeMotionSetup::OnAdjustDefault() {
    if (!m_nCamera)
        return;
    const int c = m_nCamera - 1;
    tagCAPTURE_SETUP& capture = m_data.capture;
    capture.acBrightness[c] = capture.acHue[c] = capture.acContrast[c] = 0;
    capture.acHorizontal[c] = capture.acVertical[c] = 0;
    capture.abSwitch[c] = 1;
    ShowAdjustment();
    // The site's camera goes back to colour too; the button shows what the site answers.
    CWnd* button = GetDlgItem(IDC_COLOUR_MODE);
    button->EnableWindow(FALSE);
    int32_t mode = 0;
    if (CServiceManager* session = Site().session)
        CallPumping([&] { mode = session->SetCameraMode(c, 0); });
    ShowColourMode(mode);
    button->EnableWindow(TRUE);
    TakeStill();
}

void CDizudeMotionSetup::OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) {
    CSetupPage::OnHScroll(code, pos, scrollBar);
    const int id = scrollBar ? reinterpret_cast<CWnd*>(scrollBar)->GetDlgCtrlID() : 0;
    if (id >= IDC_FRAME_FIRST && id < IDC_FRAME_FIRST + 16)
        OnFrameSlider(id - IDC_FRAME_FIRST);
    else if (id == IDC_SPEED)
        ShowSpeed();
}

void CDizudeMotionSetup::OnCurrentScreen() {
    TakeStill();
}

void CDizudeMotionSetup::EnableEditing(bool enable) {
    for (int id : kEditing)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable ? TRUE : FALSE);
    // The alarm end minute stays "00" and locked while the end hour is 24.
    const auto* alarmEnd = static_cast<CComboBox*>(GetDlgItem(IDC_RANGE_FIRST + 10));
    GetDlgItem(IDC_RANGE_FIRST + 11)->EnableWindow(enable && alarmEnd->GetCurSel() != 24);
    if (enable && !m_bSizeReady)
        GetDlgItem(IDC_SIZE)->EnableWindow(FALSE);
}

void CDizudeMotionSetup::OnSend() {
    if (RefuseEmergencySend() || m_bSending || !m_bLoaded)
        return;
    if (CServiceManager* session = Site().session)
        session->OnSendDataFileBegin();
    SendFiles();
    if (CServiceManager* session = Site().session)
        session->OnSendDataFileEnd();
}

void CDizudeMotionSetup::SendFiles() {
    m_bSending = true;
    EnableEditing(false);
    SaveCamera();
    // A speed the slider cannot show (outside 1..10) stays while the slider is not moved.
    if (const int speed = static_cast<CSliderCtrl*>(GetDlgItem(IDC_SPEED))->GetPos(); speed != m_shown.speed)
        m_data.mdsEtc = static_cast<uint8_t>(speed);
    if (GetDlgItemText(IDC_DWELL).size())
        m_data.dc.dwRotate = static_cast<uint32_t>(std::stoi(GetDlgItemText(IDC_DWELL)));
    if (m_data.IsExtended()) {
        if (m_units.budget == 1 && !m_coords.empty()) {
            // Rates not set by hand: the units share them out afresh.
            BalanceCoordinators(m_coords);
            ShowFrameRates();
        }
        ReadFrameRates();
    }
    const MotionSendResult result = m_data.SendChanged(MakeLink(), m_bSizeReady);
    ReportNotSent(result.notSent);
    if (result.sizeChanged) {
        // The site takes the new size when its next pictures come at it; until then Capture.dat
        // and MDSetup.dat wait.
        m_bSizeReady = false;
        SetTimer(kSizeWaitTimer, m_sizeWait.Start());
        if (!m_bBusyOpened)
            OpenBusy(IDS_MOTION_SIZE_SETTING);
        return;
    }
    m_bSending = false;
    EnableEditing(true);
}

void CDizudeMotionSetup::OnTimer(UINT_PTR id) {
    if (id != kSizeWaitTimer) {
        CSetupPage::OnTimer(id);
        return;
    }
    KillTimer(kSizeWaitTimer);
    bool came = false;
    if (CServiceManager* session = Site().session; session && m_nCamera) {
        const int camera = m_nCamera - 1;
        came = LoadStill(m_preview, session, camera);
    }
    const CSizeWait::Step step = m_sizeWait.OnPoll(came);
    if (step == CSizeWait::Step::Again) {
        SetTimer(kSizeWaitTimer, CSizeWait::kPollMs);
        return;
    }
    if (step == CSizeWait::Step::Done) {
        m_data.LoadMotionAreas(MakeLink());
        m_geometry.picture = m_preview.GetPictureSize();
    }
    // Done or given up: the page is editable again; a site that never sent a picture of the new
    // size is named, and the held files go with the next Send.
    m_bSizeReady = step == CSizeWait::Step::Done;
    LoadTrackers();
    CloseBusy();
    m_bSending = false;
    EnableEditing(true);
    Invalidate();
    if (step == CSizeWait::Step::GiveUp) {
        m_bSizeReady = true;
        EnableEditing(true);
        ShowMessage(IDS_MOTION_SIZE_UNCONFIRMED);
    }
}

void CDizudeMotionSetup::OnDestroy() {
    KillTimer(kSizeWaitTimer);
    m_preview.Clear();
    m_trackers = {};
    CSetupPage::OnDestroy();
}
