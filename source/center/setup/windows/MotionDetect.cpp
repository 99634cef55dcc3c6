/*
 * Lets an operator set up the motion analytics of a site's cameras, meaning areas and counting
 * gates drawn over a still, together with the picture adjustment of each camera. Site files are
 * read into m_cameras and m_capture. ShowCamera turns the selected camera's detectors into
 * trackers in page pixels and slots in slider percents, the controls edit those, and SetupRegion
 * turns them back into detectors before OnSend writes and uploads the files. Selecting another
 * camera refills trackers and slots, so edits count only once SetupRegion has run. m_nCamera
 * counts from 1, the arrays from 0.
 */
#include "source/center/setup/windows/MotionDetect.h"
#include "source/center/setup/SetupVersion.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "platform/setupfiles/CfgFile.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/analytics/GuardPercent.h"
#include "source/center/common/AppUtil.h"
#include "source/center/look/windows/HourSelectDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/CameraSetupSchemas.h"
#include "source/center/setup/MotionRules.h"
#include "source/center/setup/MotionSetupData.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/SetupHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The template's controls that only this file names.
constexpr int IDC_NAME_LABEL = 1435;
constexpr int IDC_ADJUST_GROUP = 1481;
constexpr int IDC_BRIGHTNESS_LABEL = 1482;
constexpr int IDC_CONTRAST_LABEL = 1483;
constexpr int IDC_HUE_LABEL = 1484;
constexpr int IDC_CONTROL_OUT_LABEL = 3126;
constexpr int IDC_SOUND_LABEL = 5356;
constexpr int IDC_REFRESH_MIN = 5361;
constexpr int IDC_SIZE_MIN = 5365;
constexpr int IDC_SENSITIVITY_MIN = 5370;
constexpr int IDC_REFRESH_MAX = 5372;
constexpr int IDC_SIZE_MAX = 5374;
constexpr int IDC_SENSITIVITY_MAX = 5375;
constexpr int IDC_WEIGHT_MIN = 5386;
constexpr int IDC_WEIGHT_MAX = 5387;
constexpr int IDC_REFRESH_LABEL = 5389;
constexpr int IDC_SIZE_LABEL = 5390;
constexpr int IDC_SENSITIVITY_LABEL = 5392;
constexpr int IDC_DURATION_LABEL = 5396;
constexpr int IDC_DURATION_MIN = 5398;
constexpr int IDC_SCOPE_MIN = 5400;
constexpr int IDC_SCOPE_MAX = 5402;
constexpr int IDC_DURATION_MAX = 5404;
constexpr int IDC_WEIGHT_LABEL = 6603;
constexpr int IDC_SCOPE_LABEL = 6604;

using D = CMotionDetect;
using analytics::Point;
using analytics::Rect;

// A template row carries its whole style, so a row without WS_VISIBLE starts hidden. The Object
// Speed and Activity Weight rows are such rows and wait for OnInitDialog or SetControls to show
// them.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kSlider = WS_VISIBLE | WS_TABSTOP | TBS_AUTOTICKS;
constexpr DWORD kLabel = WS_VISIBLE;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// The areas' trackers: a solid line with resize handles inside.
constexpr UINT kAreaStyle = CRectTracker::solidLine | CRectTracker::resizeInside;
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
// The least size in pixels for both kinds of tracker. For a gate it also decides what counts as
// drawn: a line of 7 by 7 is empty, while one of 7 by 8 is kept, since both extents must fall
// below the minimum.
constexpr int kDrawMin = 8;

// Camera buttons are placed in pixels at initialisation; the template only creates them.
constexpr ui::ButtonGrid kCameraGrid{
    .x = 280, .y = 18, .cx = 14, .cy = 14, .perLine = 8, .stepX = 16, .lineY = 20};
constexpr auto kCameraRows = ui::CameraButtons(D::IDC_CAMERA_FIRST, kCameraGrid, kButton);

// A slider row: the caption above, the end labels either side.
constexpr ui::DlgItem kRowsAfterCameras[] = {
    {ui::Ctl::Button, D::IDC_CURRENT_SCREEN, 250, 62, 60, 14, "Current Screen", kButton},
    {ui::Ctl::Button, D::IDC_RESET_ADD_ALL, 315, 62, 70, 14, "Reset && Add All", kButton},
    {ui::Ctl::Button, D::IDC_RESET, 390, 62, 45, 14, "Reset", kButton},
    {ui::Ctl::Button, D::IDC_SETUP_REGION, 440, 62, 15, 14, "Setup Region", WS_TABSTOP},
    {ui::Ctl::Button, D::IDC_SURVEILLANCE, 250, 80, 60, 10, "Surveillance", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Button, D::IDC_COUNT, 315, 80, 60, 10, "Count", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Button, D::IDC_GROUP, 245, 92, 210, 186, "No Areas Selected", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_REFRESH_LABEL, 250, 102, 120, 8, "Background Refresh Time", kLabel},
    {ui::Ctl::Static, IDC_REFRESH_MIN, 250, 112, 28, 8, "", kLabel},
    {ui::Ctl::Slider, D::IDC_REFRESH, 280, 110, 110, 14, "", kSlider},
    {ui::Ctl::Static, IDC_REFRESH_MAX, 395, 112, 40, 8, "", kLabel},
    {ui::Ctl::Button, D::IDC_NEVER_UPDATE, 250, 125, 120, 10, "Never Update Background", kCheck},
    {ui::Ctl::Static, IDC_SIZE_LABEL, 250, 137, 120, 8, "Detection Size", kLabel},
    {ui::Ctl::Static, IDC_SIZE_MIN, 250, 147, 28, 8, "", kLabel},
    {ui::Ctl::Slider, D::IDC_SIZE, 280, 145, 110, 14, "", kSlider},
    {ui::Ctl::Static, IDC_SIZE_MAX, 395, 147, 40, 8, "", kLabel},
    {ui::Ctl::Static, IDC_SENSITIVITY_LABEL, 250, 160, 120, 8, "Detection Sensitivity", kLabel},
    {ui::Ctl::Static, IDC_SENSITIVITY_MIN, 250, 170, 28, 8, "", kLabel},
    {ui::Ctl::Slider, D::IDC_SENSITIVITY, 280, 168, 110, 14, "", kSlider},
    {ui::Ctl::Static, IDC_SENSITIVITY_MAX, 395, 170, 40, 8, "", kLabel},
    {ui::Ctl::Static, IDC_SCOPE_LABEL, 250, 184, 120, 8, "Object Speed:", 0},
    {ui::Ctl::Static, IDC_SCOPE_MIN, 250, 194, 28, 8, "", 0},
    {ui::Ctl::Slider, D::IDC_SCOPE, 280, 192, 110, 14, "", WS_TABSTOP | TBS_AUTOTICKS},
    {ui::Ctl::Static, IDC_SCOPE_MAX, 395, 194, 40, 8, "", 0},
    {ui::Ctl::Static, IDC_WEIGHT_LABEL, 250, 208, 120, 8, "Activity Weight:", 0},
    {ui::Ctl::Static, IDC_WEIGHT_MIN, 250, 218, 28, 8, "", 0},
    {ui::Ctl::Slider, D::IDC_WEIGHT, 280, 216, 110, 14, "", WS_TABSTOP | TBS_AUTOTICKS},
    {ui::Ctl::Static, IDC_WEIGHT_MAX, 395, 218, 40, 8, "", 0},
    {ui::Ctl::Static, IDC_DURATION_LABEL, 250, 184, 120, 8, "Duration of Sound Wave", kLabel},
    {ui::Ctl::Static, IDC_DURATION_MIN, 250, 194, 28, 8, "0 sec", kLabel},
    {ui::Ctl::Slider, D::IDC_DURATION, 280, 192, 110, 14, "", kSlider},
    {ui::Ctl::Static, IDC_DURATION_MAX, 395, 194, 28, 8, "99 sec", kLabel},
    {ui::Ctl::Static, D::IDC_DURATION_VALUE, 425, 194, 20, 8, "", kLabel},
    {ui::Ctl::Slider, D::IDC_MOTION_LENGTH, 280, 206, 110, 10, "", WS_DISABLED},
    {ui::Ctl::Button, D::IDC_EMAIL, 250, 234, 60, 10, "Send Email", kCheck},
    {ui::Ctl::Button, D::IDC_DIAL_OUT, 315, 234, 60, 10, "Audio Dial Out", kCheck},
    {ui::Ctl::Button, D::IDC_ACTIVE_TIME, 380, 232, 70, 14, "Set Active Time", kButton},
    {ui::Ctl::Button, D::IDC_RESET_COUNT, 250, 232, 60, 14, "Reset Count", WS_TABSTOP},
    {ui::Ctl::Button, D::IDC_VIEW_RECORD, 315, 232, 60, 14, "View Record", WS_TABSTOP},
    {ui::Ctl::Static, IDC_NAME_LABEL, 250, 250, 30, 8, "Name:", kLabel},
    {ui::Ctl::Edit, D::IDC_NAME, 285, 248, 110, 12, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {ui::Ctl::Static, IDC_SOUND_LABEL, 250, 264, 60, 8, "Sound Wave File:", kLabel},
    {ui::Ctl::Edit, D::IDC_SOUND, 310, 262, 115, 12, "",
     WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL},
    {ui::Ctl::Button, D::IDC_BROWSE, 430, 262, 20, 12, "...", kButton},
    {ui::Ctl::Static, IDC_CONTROL_OUT_LABEL, 250, 286, 50, 8, "Control Out", kLabel},
    {ui::Ctl::ComboBox, D::IDC_CONTROL_OUT, 305, 284, 45, 14, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::Button, D::IDC_HIDE_OBJECTS, 370, 283, 70, 14, "Hide Objects", kButton},
    {ui::Ctl::Button, IDC_ADJUST_GROUP, 5, 165, 235, 62, "Individual Camera Adjustment",
     WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_BRIGHTNESS_LABEL, 10, 178, 45, 10, "Brightness", kLabel},
    {ui::Ctl::Button, D::IDC_BRIGHTNESS_DOWN, 60, 176, 14, 12, "<", kButton},
    {ui::Ctl::Static, D::IDC_BRIGHTNESS, 76, 178, 20, 10, "0", kLabel},
    {ui::Ctl::Button, D::IDC_BRIGHTNESS_DOWN + 1, 98, 176, 14, 12, ">", kButton},
    {ui::Ctl::Static, IDC_HUE_LABEL, 10, 192, 45, 10, "Hue", kLabel},
    {ui::Ctl::Button, D::IDC_BRIGHTNESS_DOWN + 2, 60, 190, 14, 12, "<", kButton},
    {ui::Ctl::Static, D::IDC_HUE, 76, 192, 20, 10, "0", kLabel},
    {ui::Ctl::Button, D::IDC_BRIGHTNESS_DOWN + 3, 98, 190, 14, 12, ">", kButton},
    {ui::Ctl::Static, IDC_CONTRAST_LABEL, 10, 206, 45, 10, "Contrast", kLabel},
    {ui::Ctl::Button, D::IDC_BRIGHTNESS_DOWN + 4, 60, 204, 14, 12, "<", kButton},
    {ui::Ctl::Static, D::IDC_CONTRAST, 76, 206, 20, 10, "0", kLabel},
    {ui::Ctl::Button, D::IDC_BRIGHTNESS_DOWN + 5, 98, 204, 14, 12, ">", kButton},
    {ui::Ctl::Button, D::IDC_ADJUST_DEFAULT, 120, 183, 50, 14, "Default", kButton},
    {ui::Ctl::Button, D::IDC_COLOUR, 175, 183, 55, 14, "Color",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 450, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
    {ui::Ctl::Button, D::IDC_SAVE, 300, 386, 60, 20, "save", kButton},
    {ui::Ctl::Button, IDC_SETUP_CLOSE, 370, 370, 60, 20, "Close", kButton},
};
constexpr auto kItems = ui::JoinRows(kCameraRows, kRowsAfterCameras);
constexpr ui::DlgTemplate kTemplate{
    D::IDD, 0, 0, kSetupPageCx, kSetupPageCy, "Astra-Guard", WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

constexpr ui::Caption kCaptions[] = {
    {D::IDC_CURRENT_SCREEN, 63003}, // "Current screen"
    {D::IDC_RESET_ADD_ALL, 65170},  // "Reset && Add All"
    {D::IDC_RESET, 65169},          // "Reset"
    {D::IDC_SETUP_REGION, 65168},   // "Setup Region"
    {D::IDC_SURVEILLANCE, 65259},   // "Surveillance"
    {D::IDC_COUNT, 65260},          // "Count"
    {IDC_REFRESH_LABEL, 65173},     // "Background Refresh Time"
    {D::IDC_NEVER_UPDATE, 65171},   // "Never Update Background"
    {IDC_SIZE_LABEL, 65172},        // "Detection Size"
    {IDC_SENSITIVITY_LABEL, 65258}, // "Detection Sensitivity"
    {IDC_SCOPE_LABEL, 65338},       // "Object Speed:"
    {IDC_WEIGHT_LABEL, 65339},      // "Activity Weight:"
    {IDC_DURATION_LABEL, 65254},    // "Duration of Sound Wave"
    {D::IDC_EMAIL, 65175},          // "Send Email"
    {D::IDC_ACTIVE_TIME, 65340},    // "Set Active Time"
    {IDC_NAME_LABEL, 65174},        // "Name:"
    {IDC_SOUND_LABEL, 65255},       // "Sound Wave File:"
    {IDC_CONTROL_OUT_LABEL, 65257}, // "Control Out"
    {D::IDC_RESET_COUNT, 65336},    // "Reset Count"
    {D::IDC_VIEW_RECORD, 65337},    // "View Record"
    {D::IDC_HIDE_OBJECTS, 65256},   // "Hide Objects"
    {IDC_ADJUST_GROUP, 65178},      // "Individual Camera Adjustment"
    {IDC_BRIGHTNESS_LABEL, 65179},  // "Brightness"
    {IDC_HUE_LABEL, 65181},         // "Hue"
    {IDC_CONTRAST_LABEL, 65180},    // "Contrast"
    {D::IDC_ADJUST_DEFAULT, 65176}, // "Default"
    {D::IDC_COLOUR, 65182},         // "Color"
};
// Captions that change while the page is open. 65256 and 65182 repeat the ids in kCaptions, so a
// button toggled back gets the same text it started with; change both places together.
constexpr uint32_t IDS_AREA_NO = 65261;
constexpr uint32_t IDS_SHOW_OBJECTS = 65262;
constexpr uint32_t IDS_HIDE_OBJECTS = 65256;
constexpr uint32_t IDS_NO_AREAS = 65263;
constexpr uint32_t IDS_COLOR = 65182;
constexpr uint32_t IDS_MONOCHROME = 65183;

// The controls of a counting site only.
constexpr int kCountingControls[] = {D::IDC_SURVEILLANCE, D::IDC_COUNT,  IDC_SCOPE_LABEL,  IDC_SCOPE_MIN,
                                     D::IDC_SCOPE,        IDC_SCOPE_MAX, IDC_WEIGHT_LABEL, IDC_WEIGHT_MIN,
                                     D::IDC_WEIGHT,       IDC_WEIGHT_MAX};
// The duration row lies at the same place in the template as the Object Speed row of kGateControls
// (both labels at 250, 184), so SetControls hides one group when it shows the other.
constexpr int kSoundControls[] = {D::IDC_SOUND,     D::IDC_DURATION_VALUE, IDC_DURATION_MAX, D::IDC_DURATION,
                                  IDC_DURATION_MIN, IDC_DURATION_LABEL,    D::IDC_BROWSE,    IDC_SOUND_LABEL};
// Reset Count and View Record lie over the Send Email and Audio Dial Out boxes, which is why
// SetControls hides those two check boxes when it shows this group.
constexpr int kGateControls[] = {IDC_WEIGHT_MAX,     D::IDC_WEIGHT,     IDC_WEIGHT_MIN, IDC_SCOPE_MAX,
                                 IDC_WEIGHT_LABEL,   D::IDC_SCOPE,      IDC_SCOPE_MIN,  IDC_SCOPE_LABEL,
                                 D::IDC_RESET_COUNT, D::IDC_VIEW_RECORD};
// Controls the template keeps hidden.
constexpr int kHiddenControls[] = {1024, 1216, 1217, 4578, 1828, 5199};

// The English text stands in when the resource string comes back empty, so a missing translation
// still leaves a readable caption.
std::string Text(uint32_t id, const char* english) {
    std::string text = LoadResString(id);
    return text.empty() ? english : text;
}

// The overload is picked by the type of the value, and the format must match it: a floating
// conversion here, %d in the int version. The result is cut at 31 characters, enough for the short
// labels made from it.
std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
std::string Format(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

CRect ToCRect(const Rect& r) {
    return CRect(r.left, r.top, r.right, r.bottom);
}
Rect ToRect(const CRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// A camera is in use when the low four bits of its byte of the hardware record (the first 16
// bytes) are set.
bool CameraShown(const CSiteSetupStore* store, int c) {
    // c counts from 0. Without a store, or before the hardware record is loaded, the camera counts
    // as not in use. A byte of 0x10 masks to 0 and is out of use; 0x12 masks to 2 and is in use.
    return store && store->m_bHwLoaded && (store->m_abHwSetup[c] & 0x0F) != 0;
}

// Without a setup host nobody can refuse a camera, so it is allowed. c counts from 0, unlike
// m_nCamera.
bool CameraAllowed(int c) {
    return !g_pSetupHost || g_pSetupHost->IsCameraAllowed(c);
}

bool Connected(const CServiceManager* session) {
    return session && session->IsConnected();
}

// The outputs the control-output list offers: 1..16 when the site counts 16, else 1..8, each in use.
std::vector<int> OutputsInUse(const CSiteSetupStore* store) {
    std::vector<int> outputs;
    if (!store)
        return outputs;
    const int count = store->m_nCcValue == 1 ? 16 : 8;
    // The in-use bytes open the control-output record.
    for (int n = 1; n <= count; ++n)
        if (store->m_abAcSetup[offsetof(tagAC_SETUP, abUse) + static_cast<size_t>(n - 1)])
            outputs.push_back(n);
    return outputs;
}

} // namespace

// Binds the handlers and prepares the trackers without touching a control, since the child windows
// are first filled in OnInitDialog. The lambdas look at the selection when the message arrives,
// not now.
CMotionDetect::CMotionDetect(const SiteHandle& site) : CSetupPage(kTemplate, site) {
    // The sixteen button ids must stay consecutive, because the camera number is worked out from
    // the id: IDC_CAMERA_FIRST + 4 selects camera 5.
    MapCommandRange(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15,
                    [this](UINT id) { SelectCamera(static_cast<int>(id) - IDC_CAMERA_FIRST + 1); });
    MapCommand(IDC_SAVE, [this] { OnSend(); });
    MapCommand(IDC_CURRENT_SCREEN, [this] { TakeStill(); });
    MapCommand(IDC_RESET_ADD_ALL, &CMotionDetect::OnResetAddAll);
    MapCommand(IDC_RESET, &CMotionDetect::OnReset);
    MapCommand(IDC_SETUP_REGION, &CMotionDetect::SetupRegion);
    MapCommand(IDC_SURVEILLANCE, [this] { SetMode(0); });
    MapCommand(IDC_COUNT, [this] { SetMode(1); });
    MapCommand(IDC_NEVER_UPDATE, &CMotionDetect::OnNeverUpdate);
    // A slider sends this notification when it lets go of the mouse, so a slot is written once at
    // the end of a drag instead of at each position passed.
    for (int id : {IDC_REFRESH, IDC_SIZE, IDC_SENSITIVITY, IDC_SCOPE, IDC_WEIGHT, IDC_MOTION_LENGTH})
        MapNotify(NM_RELEASEDCAPTURE, static_cast<UINT>(id),
                  [this](NMHDR*, LRESULT*) { OnSliderReleased(); });
    // The sound duration has its own handler because it belongs to the cameras as a whole and not
    // to the slot of one area.
    MapNotify(NM_RELEASEDCAPTURE, IDC_DURATION, [this](NMHDR*, LRESULT*) { OnDurationReleased(); });
    // The check boxes write to the selected slot at once, so StoreControls need not read them. The
    // detector itself gets the value in SetupRegion.
    MapCommand(IDC_EMAIL, [this] {
        if (m_nSelArea >= 0)
            m_areaSlots[m_nSelArea].email = IsDlgButtonChecked(IDC_EMAIL) == BST_CHECKED ? 1 : 0;
    });
    MapCommand(IDC_DIAL_OUT, [this] {
        if (m_nSelArea >= 0)
            m_areaSlots[m_nSelArea].dialOut = IsDlgButtonChecked(IDC_DIAL_OUT) == BST_CHECKED ? 1 : 0;
    });
    MapCommand(IDC_ACTIVE_TIME, &CMotionDetect::OnActiveTime);
    MapControl(EN_CHANGE, IDC_NAME, &CMotionDetect::OnNameChanged);
    MapControl(EN_CHANGE, IDC_SOUND, &CMotionDetect::OnSoundChanged);
    MapCommand(IDC_BROWSE, &CMotionDetect::OnBrowse);
    MapCommand(IDC_RESET_COUNT, &CMotionDetect::OnResetCount);
    MapCommand(IDC_VIEW_RECORD, [] {});
    MapCommand(IDC_HIDE_OBJECTS, &CMotionDetect::OnHideObjects);
    // The six step buttons have consecutive ids in pairs, down then up, in the order brightness,
    // hue, contrast. Kind 1 therefore takes IDC_BRIGHTNESS_DOWN + 2 and + 3, the hue arrows.
    // Adjustment and the template rows rely on the same order.
    for (int kind = 0; kind < 3; ++kind) {
        MapCommand(IDC_BRIGHTNESS_DOWN + 2 * kind, [this, kind] { OnAdjustStep(kind, -1); });
        MapCommand(IDC_BRIGHTNESS_DOWN + 2 * kind + 1, [this, kind] { OnAdjustStep(kind, 1); });
    }
    MapCommand(IDC_ADJUST_DEFAULT, &CMotionDetect::OnAdjustDefault);
    MapCommand(IDC_COLOUR, &CMotionDetect::OnColour);
    // An empty rectangle is how a slot says that it has no area, so the trackers must start that
    // way.
    for (auto& area : m_areas) {
        area.m_nStyle = kAreaStyle;
        area.m_sizeMin = CSize(kDrawMin, kDrawMin);
        area.m_rect.SetRectEmpty();
    }
    for (auto& gate : m_gates) {
        gate.SetMinSize(kDrawMin, kDrawMin);
        gate.SetPenColour(kGreen);
        gate.SetHandleColour(kYellow);
    }
    // Gives m_geometry a defined state before a picture size is known; LoadPictureSizes and
    // ShowCamera replace it later.
    ApplyGeometry(0, 0);
}

CMotionDetect::~CMotionDetect() = default;

// The analytics of every camera from the site's AGuardSetup.Dat (sites from 4.120 Patch2 on),
// then the capture record once more.
bool CMotionDetect::LoadAnalytics() {
    // Without a connection, or on an older site, m_cameras and m_capture stay as they were, and
    // the caller gets false.
    if (!Connected(Site().session) ||
        !IsSiteVersionAtLeast(Site().session->GetSiteVersion(), kVersionAnalytics))
        return false;
    if (!FetchFile(kGuardSetupFile))
        return false;
    // m_guardRead keeps what the file held beside the decoded cameras. OnSend hands it back to
    // WriteGuardFile, which needs it to return unchanged cameras as the site gave them.
    analytics::ReadGuardFile(LocalFilePath(SiteFile(kGuardSetupFile)), m_cameras, &m_guardRead);
    // The result is that of the capture record, so false can also mean that the analytics were
    // read but the capture file was not.
    return LoadCapture();
}

// Reads the capture record and keeps a second copy of it as the reference for OnSend. On failure
// to fetch or open the file both copies keep their earlier contents.
bool CMotionDetect::LoadCapture() {
    if (!FetchFile(kCaptureFile))
        return false;
    std::ifstream in(LocalFilePath(SiteFile(kCaptureFile)), std::ios::binary);
    if (!in)
        return false;
    // Zeroed first, so a file shorter than the full record leaves zeros behind the bytes that were
    // read.
    uint8_t bytes[kCaptureSetupSize] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    // gcount passes on how many bytes the file really held. A true result marks the older, shorter
    // record, and WriteCaptureFile then writes that size back so the site gets the form it sent.
    if (ReadCaptureBytes(m_capture, bytes, static_cast<size_t>(in.gcount())))
        m_bOldServer = true;
    // OnSend compares against this copy byte for byte, so it must be taken after the record is
    // decoded and before the operator can change anything.
    m_captureLoaded = m_capture;
    return true;
}

// There are three outcomes. If the file cannot be fetched, the present size stays. If it is
// fetched but cannot be loaded, the cameras get a default size. If it loads, m_adjust is filled
// and the selected camera's size is used.
void CMotionDetect::LoadPictureSizes() {
    if (!FetchFile(kCameraSetupFile)) {
        ApplyGeometry(m_nCaptureW, m_nCaptureH);
        return;
    }
    CfgFile file;
    if (file.Load(SiteFile(kCameraSetupFile), true) != CFG_OK) {
        // The default width follows the capture unit: 360 by 240 for a 360 unit, otherwise 320 by
        // 240. m_adjust gets it for each of the 16 cameras because ShowCamera takes its size from
        // there.
        const int wide = m_bUnit360 ? 360 : 320;
        for (int c = 0; c < 16; ++c) {
            m_adjust.anImageSizeX[c] = wide;
            m_adjust.anImageSizeY[c] = 240;
        }
        m_nCaptureW = wide;
        m_nCaptureH = 240;
    } else {
        file.GetData(&m_adjust, AdjustExtSchema, AdjustExtSchemaCount, true);
        // Before a camera is selected there is no entry to take, so the present size is kept and
        // ShowCamera applies the right one later.
        if (m_nCamera >= 1) {
            m_nCaptureW = m_adjust.anImageSizeX[m_nCamera - 1];
            m_nCaptureH = m_adjust.anImageSizeY[m_nCamera - 1];
        }
    }
    ApplyGeometry(m_nCaptureW, m_nCaptureH);
}

// The geometry and the capture size change together. The geometry maps between page and picture,
// and SetupRegion hands the size to the camera, so setting one without the other would store areas
// against the wrong picture size.
void CMotionDetect::ApplyGeometry(int w, int h) {
    m_geometry = analytics::MakeGuardGeometry(w, h, m_bUnit360);
    m_nCaptureW = w;
    m_nCaptureH = h;
}

BOOL CMotionDetect::OnInitDialog() {
    CSetupPage::OnInitDialog();
    OpenBusy(63010);
    // Has to be known before LoadPictureSizes and ShowCamera, since both the default picture width
    // and the geometry depend on it.
    m_bUnit360 = SessionCaptureUnitCode(Site().session) == kUnit360;
    LoadAnalytics();
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
    for (int id : kHiddenControls)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    // Cameras 1-8 on the first row, 9-16 on the second, in pixels.
    for (int n = 0; n < 16; ++n)
        if (CWnd* button = GetDlgItem(IDC_CAMERA_FIRST + n))
            button->MoveWindow(420 + 46 * (n % 8), n < 8 ? 27 : 57, 23, 27);
    ShowCameraButtons();
    // Fills m_adjust, from which ShowCamera takes the camera's picture size further down, so it
    // has to come first.
    LoadPictureSizes();
    SetMode(0);
    // Starting names for a page without a camera, such as "Area0" and "sound0.wav" for the first
    // slot. ShowCamera replaces them with the camera's own.
    for (int i = 0; i < kAreas; ++i) {
        m_areaSlots[i].soundPath = Format("sound%d.wav", i);
        m_areaSlots[i].name = Format("Area%d", i);
    }
    // Five of the sliders work in percent of their value range, which the analytics functions
    // convert. The duration slider is in seconds, 0 to 99, and the motion length slider runs from
    // 1 to 300.
    const struct {
        int id, low, high, tick;
    } ranges[] = {{IDC_REFRESH, 0, 100, 10},     {IDC_SIZE, 0, 100, 10},   {IDC_SENSITIVITY, 0, 100, 10},
                  {IDC_SCOPE, 0, 100, 10},       {IDC_WEIGHT, 0, 100, 10}, {IDC_DURATION, 0, 99, 10},
                  {IDC_MOTION_LENGTH, 1, 300, 1}};
    for (const auto& r : ranges)
        if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(r.id))) {
            // The ranges must be set before SetControls sets positions, because a trackbar clamps
            // a position to its range. With the default range of 0 to 100 a motion length of 150
            // would come out as 100.
            slider->SetRange(r.low, r.high);
            slider->SetTicFreq(r.tick);
        }
    // The end labels from the value ranges.
    SetDlgItemText(IDC_REFRESH_MIN, Format("%ds", CAreaDetector::kMinRefresh));
    SetDlgItemText(IDC_REFRESH_MAX, Format("%ds", CAreaDetector::kMaxRefresh));
    // The size labels show twice the block limits, so a limit of 4 would read "8p".
    SetDlgItemText(IDC_SIZE_MIN, Format("%dp", 2 * CBlockMotionDetector::kMinBlock));
    SetDlgItemText(IDC_SIZE_MAX, Format("%dp", 2 * CBlockMotionDetector::kMaxBlock));
    SetDlgItemText(IDC_SENSITIVITY_MIN,
                   Format("%4.2f", static_cast<double>(CBlockMotionDetector::kMinSensitivity)));
    SetDlgItemText(IDC_SENSITIVITY_MAX,
                   Format("%4.2f", static_cast<double>(CBlockMotionDetector::kMaxSensitivity)));
    SetDlgItemText(IDC_SCOPE_MIN, Format("%dp", CGateDetector::kMinScope));
    SetDlgItemText(IDC_SCOPE_MAX, Format("%dp", CGateDetector::kMaxScope));
    SetDlgItemText(IDC_WEIGHT_MIN, Format("%d", CGateDetector::kMinWeight));
    SetDlgItemText(IDC_WEIGHT_MAX, Format("%dp", CGateDetector::kMaxWeight));
    // With no camera to show, FirstShownCamera gives -1 and the page stays without a selection.
    // ShowCamera fills the trackers and slots only; the still and the pressed camera button come
    // with SelectCamera when the page becomes active.
    if (const int first = FirstShownCamera(); first > 0) {
        m_nCamera = first;
        ShowCamera();
    }
    // ShowCamera already ends up here through HoldAreas, so this call serves the case where no
    // camera could be shown.
    SetControls();
    // Must follow SetControls, which hides the scope and weight controls while no gate is selected
    // and would undo this loop. The two mode buttons are shown or hidden nowhere else in these
    // methods.
    const bool counting = Site().session && Site().session->HasTextOverlay();
    for (int id : kCountingControls)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(counting ? SW_SHOW : SW_HIDE);
    CloseBusy();
    PlaceButtonRow();
    return TRUE;
}

// Reads the site's records again whenever the page becomes active, so the trackers, slots and
// adjustments start from the site's state where the files can be fetched.
BOOL CMotionDetect::OnSetActive() {
    // LoadAnalytics ends with the same call but returns before it on a site older than
    // kVersionAnalytics or without a connection. This call covers the capture record in those
    // cases.
    LoadCapture();
    LoadAnalytics();
    ShowCameraButtons();
    if (const int first = FirstShownCamera(); first > 0) {
        SelectCamera(first);
        // Needs m_nCamera, so it follows SelectCamera. ShowCamera then runs a second time because
        // the trackers were placed with the sizes known before this load.
        LoadPictureSizes();
        ShowCamera();
        // The list has to be filled before an output can be selected. ShowCamera has already tried
        // to select one, but clearing the list drops that choice, so it is made again on the next
        // line.
        FillControlOutputs();
        SelectControlOutput(m_cameras[m_nCamera - 1].GetControlOutput());
    }
    EndSettingsWait(m_preview);
    return CSetupPage::OnSetActive();
}

// A button for each camera in use, enabled when the user may see it.
void CMotionDetect::ShowCameraButtons() {
    for (int c = 0; c < 16; ++c) {
        CWnd* button = GetDlgItem(IDC_CAMERA_FIRST + c);
        if (!button)
            continue;
        // A camera in use that the user may not see keeps its button, greyed; one not in use has
        // no visible button.
        button->ShowWindow(CameraShown(Site().store, c) ? SW_SHOW : SW_HIDE);
        button->EnableWindow(CameraShown(Site().store, c) && CameraAllowed(c));
    }
}

// Returns a camera number from 1 to 16, or -1 when no camera is both in use and allowed. Callers
// test for greater than 0.
int CMotionDetect::FirstShownCamera() const {
    for (int c = 0; c < 16; ++c)
        if (CameraShown(Site().store, c) && CameraAllowed(c))
            return c + 1;
    return -1;
}

// Item 0 is "---" and item k is the k-th output in use, an order that SelectControlOutput and
// ChosenControlOutput count on. The selection is lost here, so the caller has to set it again.
void CMotionDetect::FillControlOutputs() {
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_CONTROL_OUT));
    if (!list)
        return;
    list->ResetContent();
    list->AddString("---");
    for (int n : OutputsInUse(Site().store))
        list->AddString(Format("%d", n).c_str());
}

// 0, or an output not in use, selects "---".
void CMotionDetect::SelectControlOutput(int output) {
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_CONTROL_OUT));
    if (!list)
        return;
    const std::vector<int> outputs = OutputsInUse(Site().store);
    const auto at = std::find(outputs.begin(), outputs.end(), output);
    // The position in the vector is one less than the item index because of "---". With outputs 2,
    // 5 and 7 in use, output 5 is at position 1 and selects item 2.
    list->SetCurSel(output != 0 && at != outputs.end() ? static_cast<int>(at - outputs.begin()) + 1 : 0);
}

// The reverse of SelectControlOutput: with outputs 2, 5 and 7 in use, item 2 gives output 5.
// "---", a missing list and the -1 of an empty selection give 0. The store must hold the same
// outputs as when the list was filled, or the index would point to another output.
int CMotionDetect::ChosenControlOutput() const {
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_CONTROL_OUT));
    const int k = list ? list->GetCurSel() : 0;
    const std::vector<int> outputs = OutputsInUse(Site().store);
    return k >= 1 && k <= static_cast<int>(outputs.size()) ? outputs[static_cast<size_t>(k - 1)] : 0;
}

// A number outside 1 to 16 is ignored. The order matters: m_nCamera is set first because
// TakeStill, ShowAdjustment and ShowCamera read it.
void CMotionDetect::SelectCamera(int camera) {
    if (camera < 1 || camera > 16)
        return;
    for (int n = 0; n < 16; ++n)
        if (auto* button = static_cast<CButton*>(GetDlgItem(IDC_CAMERA_FIRST + n)))
            button->SetCheck(n + 1 == camera ? BST_CHECKED : BST_UNCHECKED);
    m_nCamera = camera;
    // The preview counts cameras from 0.
    m_preview.SelectCamera(camera - 1);
    TakeStill();
    ShowAdjustment();
    // ShowCamera does not fill motionLength, so emptying the slots is what sets it back to 1 for
    // the new camera. It must run before ShowCamera, which puts the other values in.
    EmptyAreaSlots();
    ShowCamera();
    SetControls();
}

void CMotionDetect::TakeStill() {
    // Without a session or a selected camera no still is loaded and the page is just repainted.
    if (CServiceManager* session = Site().session; session && m_nCamera >= 1) {
        const int camera = m_nCamera - 1;
        LoadStill(m_preview, session, camera);
    }
    Invalidate();
}

// The selected camera's analytics into the trackers and slots.
void CMotionDetect::ShowCamera() {
    if (m_nCamera < 1)
        return;
    const int c = m_nCamera - 1;
    // The picture size differs between cameras, so the geometry must be renewed before ToPage is
    // used below.
    ApplyGeometry(m_adjust.anImageSizeX[c], m_adjust.anImageSizeY[c]);
    // Nothing may stay selected while the slots are refilled; an index left over from the former
    // camera would point at an area that may not exist in this one.
    m_nSelArea = m_nSelGate = -1;
    CCameraAnalytics& camera = m_cameras[c];
    SelectControlOutput(camera.GetControlOutput());
    for (int i = 0; i < kAreas; ++i) {
        const CAreaDetector& area = camera.Area(i);
        AreaSlot& slot = m_areaSlots[i];
        // Slots hold slider percents while detectors hold real values. SetupRegion goes the other
        // way with the matching FromPercent functions. The settings are copied for unused slots as
        // well, so an area drawn there starts with defined values.
        slot.refresh = analytics::PercentFromRefresh(area.GetRefresh());
        slot.size = analytics::PercentFromBlockSize(area.GetBlockWidth());
        slot.sensitivity = analytics::PercentFromSensitivity(area.GetSensitivity());
        const Rect r = area.GetRect();
        // An area is drawn only if its index lies below the camera's count and its bottom is not
        // 0; otherwise the tracker is left empty. The stored rectangle is in picture coordinates
        // and the tracker's in page pixels.
        m_areas[i].m_rect =
            r.bottom != 0 && i < camera.GetAreaCount() ? ToCRect(m_geometry.ToPage(r)) : CRect();
        slot.email = area.GetEmail();
        slot.dialOut = area.GetDialOut();
        slot.name = area.GetName();
        slot.soundPath = area.GetSoundPath();
        slot.activeHours = area.GetActiveHours();
    }
    for (int i = 0; i < kGates; ++i) {
        const CGateDetector& gate = camera.Gate(i);
        GateSlot& slot = m_gateSlots[i];
        slot.refresh = analytics::PercentFromRefresh(gate.GetRefresh());
        slot.size = analytics::PercentFromBlockSize(gate.GetBlockWidth());
        slot.sensitivity = analytics::PercentFromSensitivity(gate.GetSensitivity());
        slot.scope = analytics::PercentFromScope(gate.GetScope());
        slot.weight = analytics::PercentFromWeight(gate.GetWeight());
        slot.name = gate.GetName();
        // Gates past the camera's count are cleared, so a line of the former camera does not
        // remain on the picture.
        if (i < camera.GetGateCount()) {
            Point a, b;
            gate.GetLine(a, b);
            const Point pa = m_geometry.ToPage(a);
            const Point pb = m_geometry.ToPage(b);
            m_gates[i].SetPoints(CPoint(pa.x, pa.y), CPoint(pb.x, pb.y));
        } else {
            m_gates[i].Clear();
        }
    }
    // Pulls what was just placed into the picture. It also calls SetControls, which shows the page
    // with nothing selected.
    HoldAreas();
    HoldGates();
}

// Emptied as Reset && Add All empties it: the name and percents stay.
void CMotionDetect::EmptyAreaSlot(int i) {
    m_areas[i].m_rect.SetRectEmpty();
    AreaSlot& slot = m_areaSlots[i];
    slot.dialOut = slot.email = 0;
    // The low end of the motion length slider, whose range starts at 1.
    slot.motionLength = 1;
    slot.soundPath.clear();
    slot.activeHours = 0;
}

void CMotionDetect::EmptyAreaSlots() {
    for (int i = 0; i < kAreas; ++i)
        EmptyAreaSlot(i);
}

// Works on plain copies of the tracker rectangles, lets HoldAreasInside correct them against the
// picture, and writes them back. The callback empties the settings of a slot that the function
// gives up.
void CMotionDetect::HoldAreas() {
    Rect rects[kAreas];
    for (int i = 0; i < kAreas; ++i) {
        // A rectangle dragged past its own opposite side has left greater than right and would
        // test as empty. Normalising turns left 50, right 20 into 20 to 50 first, so the area is
        // kept.
        CRect r = m_areas[i].m_rect;
        r.NormalizeRect();
        rects[i] = r.IsRectEmpty() ? Rect{} : ToRect(r);
    }
    analytics::HoldAreasInside(rects, m_geometry, [this](int slot) { EmptyAreaSlot(slot); });
    // Comes after the callback may have emptied a tracker, so the corrected copies have the last
    // word.
    for (int i = 0; i < kAreas; ++i)
        m_areas[i].m_rect = ToCRect(rects[i]);
    Invalidate();
    SetControls();
}

void CMotionDetect::HoldGates() {
    for (CLineTracker& gate : m_gates) {
        // A cleared gate is skipped, so that holding its ends inside the picture cannot turn it
        // into a line.
        if (gate.IsEmpty())
            continue;
        // The ends are passed by reference and come back moved, in page coordinates.
        Point a{gate.GetStart().x, gate.GetStart().y};
        Point b{gate.GetEnd().x, gate.GetEnd().y};
        analytics::HoldGateInside(a, b, m_geometry);
        gate.SetPoints(CPoint(a.x, a.y), CPoint(b.x, b.y));
    }
    Invalidate();
}

// The controls of the selected area, else of the selected gate, else none.
void CMotionDetect::SetControls() {
    auto slider = [this](int id) { return static_cast<CSliderCtrl*>(GetDlgItem(id)); };
    auto show = [this](std::span<const int> ids, bool on) {
        for (int id : ids)
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(on ? TRUE : FALSE);
    };
    // A refresh of -1 stands for never updating: the box is checked, the slider is disabled, and
    // its position is left alone because -1 is no percent.
    auto showRefresh = [&](int refresh) {
        const bool never = refresh == -1;
        CheckDlgButton(IDC_NEVER_UPDATE, never ? BST_CHECKED : BST_UNCHECKED);
        GetDlgItem(IDC_REFRESH)->EnableWindow(never ? FALSE : TRUE);
        if (!never)
            slider(IDC_REFRESH)->SetPos(refresh);
    };
    // The area is tested first and wins when both indices are set, which can happen because
    // OnResetAddAll selects area 0 without dropping a selected gate. StoreControls uses the same
    // order, so what is shown is also what is stored.
    if (m_nSelArea >= 0) {
        const AreaSlot& slot = m_areaSlots[m_nSelArea];
        SetDlgItemText(IDC_GROUP, Text(IDS_AREA_NO, "Area No.") + Format(" %d", m_nSelArea + 1));
        showRefresh(slot.refresh);
        slider(IDC_SIZE)->SetPos(slot.size);
        slider(IDC_SENSITIVITY)->SetPos(slot.sensitivity);
        slider(IDC_MOTION_LENGTH)->SetPos(slot.motionLength);
        CheckDlgButton(IDC_EMAIL, slot.email ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_DIAL_OUT, slot.dialOut ? BST_CHECKED : BST_UNCHECKED);
        // Setting the text raises EN_CHANGE, so OnNameChanged stores it straight back into the
        // selected slot. The selection must therefore already be the new one when SetControls
        // runs. The sound edit below works in the same way.
        SetDlgItemBytes(IDC_NAME, slot.name);
        SetDlgItemBytes(IDC_SOUND, slot.soundPath);
        show(kGateControls, false);
        show(kSoundControls, true);
        show(std::initializer_list<int>{IDC_DIAL_OUT, IDC_EMAIL}, true);
        // IDC_REFRESH is left out on purpose: showRefresh has already enabled or disabled it
        // according to the slot.
        enable({IDC_NEVER_UPDATE, IDC_SIZE, IDC_SENSITIVITY, IDC_EMAIL, IDC_DIAL_OUT, IDC_ACTIVE_TIME,
                IDC_BROWSE, IDC_DURATION},
               true);
        enable({IDC_SCOPE, IDC_WEIGHT}, false);
        // Camera 0 can speak for the others because OnDurationReleased sets the duration of each
        // camera to the same value.
        const int duration = m_cameras[0].GetSoundDuration();
        slider(IDC_DURATION)->SetPos(duration);
        SetDlgItemText(IDC_DURATION_VALUE, Format("%d", duration));
    } else if (m_nSelGate >= 0) {
        const GateSlot& slot = m_gateSlots[m_nSelGate];
        SetDlgItemText(IDC_GROUP, Format("Gate No. %d", m_nSelGate + 1));
        showRefresh(slot.refresh);
        slider(IDC_SIZE)->SetPos(slot.size);
        slider(IDC_SENSITIVITY)->SetPos(slot.sensitivity);
        slider(IDC_SCOPE)->SetPos(slot.scope);
        slider(IDC_WEIGHT)->SetPos(slot.weight);
        SetDlgItemBytes(IDC_NAME, slot.name);
        show(kSoundControls, false);
        show(std::initializer_list<int>{IDC_DIAL_OUT, IDC_EMAIL}, false);
        show(kGateControls, true);
        enable({IDC_NEVER_UPDATE, IDC_SIZE, IDC_SENSITIVITY, IDC_SCOPE, IDC_WEIGHT}, true);
    } else {
        SetDlgItemText(IDC_GROUP, Text(IDS_NO_AREAS, "No Areas Selected"));
        enable({IDC_NEVER_UPDATE, IDC_REFRESH, IDC_SIZE, IDC_SENSITIVITY, IDC_SCOPE, IDC_WEIGHT, IDC_DURATION,
                IDC_EMAIL, IDC_DIAL_OUT, IDC_ACTIVE_TIME, IDC_BROWSE},
               false);
        CheckDlgButton(IDC_EMAIL, BST_UNCHECKED);
        CheckDlgButton(IDC_DIAL_OUT, BST_UNCHECKED);
        // Clearing the two edits raises EN_CHANGE as well, but the handlers write nothing while
        // both indices are negative, so no slot loses its name or sound path.
        SetDlgItemText(IDC_NAME, "");
        SetDlgItemText(IDC_SOUND, "");
        show(kSoundControls, true);
        show(std::initializer_list<int>{IDC_NAME, IDC_NAME_LABEL}, true);
        show(kGateControls, false);
    }
}

// The counterpart of SetControls for the sliders and the never-update box. Name, sound, email and
// dial-out are absent because their own handlers store them at once. With nothing selected no slot
// is written.
void CMotionDetect::StoreControls() {
    auto pos = [this](int id) { return static_cast<CSliderCtrl*>(GetDlgItem(id))->GetPos(); };
    // Takes the check box before the slider: checked gives -1 whatever the slider shows, unchecked
    // with the slider at 40 gives 40.
    const int refresh = IsDlgButtonChecked(IDC_NEVER_UPDATE) == BST_CHECKED ? -1 : pos(IDC_REFRESH);
    if (m_nSelArea >= 0) {
        AreaSlot& slot = m_areaSlots[m_nSelArea];
        slot.refresh = refresh;
        slot.size = pos(IDC_SIZE);
        slot.sensitivity = pos(IDC_SENSITIVITY);
        slot.motionLength = pos(IDC_MOTION_LENGTH);
    } else if (m_nSelGate >= 0) {
        GateSlot& slot = m_gateSlots[m_nSelGate];
        slot.refresh = refresh;
        slot.size = pos(IDC_SIZE);
        slot.sensitivity = pos(IDC_SENSITIVITY);
        slot.scope = pos(IDC_SCOPE);
        slot.weight = pos(IDC_WEIGHT);
    }
}

void CMotionDetect::OnSliderReleased() {
    if (m_nSelArea >= 0 || m_nSelGate >= 0)
        StoreControls();
}

// Checking sets the refresh slider to 100 and disables it; unchecking enables it at 100 too.
void CMotionDetect::OnNeverUpdate() {
    if (m_nSelArea < 0 && m_nSelGate < 0)
        return;
    const bool never = IsDlgButtonChecked(IDC_NEVER_UPDATE) == BST_CHECKED;
    static_cast<CSliderCtrl*>(GetDlgItem(IDC_REFRESH))->SetPos(100);
    GetDlgItem(IDC_REFRESH)->EnableWindow(never ? FALSE : TRUE);
    // Reads back what was just set, so the slot ends with -1 when the box is checked and 100 when
    // it is not.
    StoreControls();
}

// Writes to the cameras directly, without passing through a slot or SetupRegion, and gives them
// the same duration so that SetControls can read it from the first one.
void CMotionDetect::OnDurationReleased() {
    const int seconds = static_cast<CSliderCtrl*>(GetDlgItem(IDC_DURATION))->GetPos();
    SetDlgItemText(IDC_DURATION_VALUE, Format("%d", seconds));
    for (CCameraAnalytics& camera : m_cameras)
        camera.SetSoundDuration(seconds);
}

// Mode 0 is surveillance with areas, mode 1 is counting with gates. Reset && Add All makes an
// area, so it is available in mode 0 only.
void CMotionDetect::SetMode(int mode) {
    m_nMode = mode;
    CheckDlgButton(IDC_SURVEILLANCE, mode == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_COUNT, mode == 1 ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* all = GetDlgItem(IDC_RESET_ADD_ALL))
        all->EnableWindow(mode == 0 ? TRUE : FALSE);
    if ((mode == 0 && m_nAreaUnder >= 0) || (mode == 1 && m_nGateUnder >= 0))
        SetControls();
}

// The name edit holds at most 28 characters for its slot.
void CMotionDetect::OnNameChanged() {
    const std::string name = GetDlgItemBytes(IDC_NAME).substr(0, 28);
    if (m_nSelArea >= 0)
        m_areaSlots[m_nSelArea].name = name;
    else if (m_nSelGate >= 0)
        m_gateSlots[m_nSelGate].name = name;
}

void CMotionDetect::StoreName() {
    const std::string name = GetDlgItemBytes(IDC_NAME).substr(0, 29);
    if (m_nSelArea >= 0)
        m_areaSlots[m_nSelArea].name = name;
    else if (m_nSelGate >= 0)
        m_gateSlots[m_nSelGate].name = name;
}

// The edit is created disabled, so its text changes through SetControls and OnBrowse rather than
// by typing. This handler is how a browsed path reaches the slot.
void CMotionDetect::OnSoundChanged() {
    if (m_nSelArea >= 0)
        m_areaSlots[m_nSelArea].soundPath = GetDlgItemBytes(IDC_SOUND).substr(0, 259);
}

void CMotionDetect::OnBrowse() {
    if (m_nSelArea < 0)
        return;
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                       "WAV file(*.wav)|*.wav||", this);
    if (dialog.DoModal() == IDOK)
        SetDlgItemBytes(IDC_SOUND, dialog.GetPathName());
}

// The dialog works on its own copy of the hour mask, so cancelling leaves the slot as it was. The
// casts between signed and unsigned keep the bits.
void CMotionDetect::OnActiveTime() {
    if (m_nSelArea < 0)
        return;
    CHourSelectDlg dialog(this);
    dialog.m_dwHourMask = static_cast<uint32_t>(m_areaSlots[m_nSelArea].activeHours);
    if (dialog.DoModal() == IDOK)
        m_areaSlots[m_nSelArea].activeHours = static_cast<int>(dialog.m_dwHourMask);
}

void CMotionDetect::OnResetCount() {
    // Acts on the detector at once; the count is not part of the gate's slot.
    if (m_nSelGate >= 0 && m_nCamera >= 1)
        m_cameras[m_nCamera - 1].Gate(m_nSelGate).SetCount(0);
    Invalidate();
}

void CMotionDetect::OnHideObjects() {
    m_bHideObjects = !m_bHideObjects;
    // The caption names what the next press will do, so it reads "Show Objects" while they are
    // hidden.
    SetDlgItemText(IDC_HIDE_OBJECTS, m_bHideObjects ? Text(IDS_SHOW_OBJECTS, "Show Objects")
                                                    : Text(IDS_HIDE_OBJECTS, "Hide Objects"));
    Invalidate();
}

// Replaces the areas with a single one over nearly the whole picture and selects it. The gates
// stay, unlike in OnReset, and slot 0 keeps its name and percents.
void CMotionDetect::OnResetAddAll() {
    EmptyAreaSlots();
    const Rect box = m_geometry.PictureBox();
    // Leaves 4 pixels free on each side: a box from 0, 0 to 320, 240 gives an area from 4, 4 to
    // 316, 236. Must follow EmptyAreaSlots, which would empty it again.
    m_areas[0].m_rect = CRect(box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
    m_nSelArea = 0;
    SetControls();
    Invalidate();
}

void CMotionDetect::OnReset() {
    EmptyAreaSlots();
    for (CLineTracker& gate : m_gates)
        gate.Clear();
    // Dropped before SetControls so that the controls show no selection instead of a slot just
    // emptied.
    m_nSelArea = m_nSelGate = -1;
    if (auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_CONTROL_OUT)))
        list->SetCurSel(0);
    SetControls();
    Invalidate();
}

// Rebuilds the selected camera's detectors from the trackers and slots. The page's edits take
// effect here, both for the Setup Region command and before a send; the other cameras are not
// touched.
void CMotionDetect::SetupRegion() {
    if (m_nCamera < 1)
        return;
    CCameraAnalytics& camera = m_cameras[m_nCamera - 1];
    // The detectors are added anew below, so the former ones must go first or they would remain
    // beside the new ones.
    camera.Reset();
    camera.SetPictureSize(m_nCaptureW, m_nCaptureH);
    // The output has no slot of its own, so it is read from the list at this moment.
    camera.SetControlOutput(ChosenControlOutput());
    const Point origin = m_geometry.origin;
    for (int i = 0; i < kAreas; ++i) {
        const CRect& r = m_areas[i].m_rect;
        // Skips trackers that reach above or left of the picture. An empty one lies at 0, 0, 0, 0,
        // so with an origin of 10, 20 its left edge of 0 is below 10 and it is passed over.
        if (r.left < origin.x || r.top < origin.y || r.right < origin.x || r.bottom < origin.y)
            continue;
        // k is the detector's index and i the slot's. They can differ once a slot has been
        // skipped, so the settings must go to Area(k). A negative k means the area was not
        // accepted.
        const int k = camera.AddArea(m_geometry.ToPicture(ToRect(r)));
        if (k < 0)
            continue;
        const AreaSlot& slot = m_areaSlots[i];
        CAreaDetector& area = camera.Area(k);
        area.SetRefresh(analytics::RefreshFromPercent(slot.refresh));
        // Blocks are square here: one percent sets both width and height, and ShowCamera reads
        // back the width alone.
        const int block = analytics::BlockSizeFromPercent(slot.size);
        area.SetBlockSize(block, block);
        area.SetSensitivity(analytics::SensitivityFromPercent(slot.sensitivity));
        area.SetEmail(slot.email);
        area.SetName(slot.name);
        area.SetSoundPath(slot.soundPath);
        area.SetActiveHours(slot.activeHours);
        area.SetDialOut(slot.dialOut);
        area.SetMotionLength(slot.motionLength);
    }
    for (int i = 0; i < kGates; ++i) {
        if (m_gates[i].IsEmpty())
            continue;
        const CPoint a = m_gates[i].GetStart();
        const CPoint b = m_gates[i].GetEnd();
        // Both ends are turned from page into picture coordinates, in the same order, because a
        // gate runs from its start to its end.
        const int k =
            camera.AddGate(m_geometry.ToPicture(Point{a.x, a.y}), m_geometry.ToPicture(Point{b.x, b.y}));
        if (k < 0)
            continue;
        const GateSlot& slot = m_gateSlots[i];
        CGateDetector& gate = camera.Gate(k);
        gate.SetRefresh(analytics::RefreshFromPercent(slot.refresh));
        const int block = analytics::BlockSizeFromPercent(slot.size);
        gate.SetBlockSize(block, block);
        gate.SetSensitivity(analytics::SensitivityFromPercent(slot.sensitivity));
        gate.SetScope(analytics::ScopeFromPercent(slot.scope));
        gate.SetWeight(analytics::WeightFromPercent(slot.weight));
        gate.SetName(slot.name);
    }
    // Comes last, when the detectors have their final rectangles, lines and settings.
    camera.StartLearningAll();
}

bool CMotionDetect::WriteCaptureFile() {
    // The older record is the front part of m_capture, so the same structure serves both forms and
    // the number of bytes alone differs.
    const size_t size = m_bOldServer ? kOldCaptureSetupSize : kCaptureSetupSize;
    return WriteRecordFile(SiteFile(kCaptureFile), &m_capture, size) != 0;
}

// Nothing is stored or written when the send is refused, because that test comes before
// SetupRegion. The analytics file is written on each send, the capture record only when it has
// changed.
void CMotionDetect::OnSend() {
    if (RefuseEmergencySend())
        return;
    // Brings the selected camera's trackers and slots into m_cameras, which is what WriteGuardFile
    // reads; without it the file would miss the edits on the page.
    SetupRegion();
    // Cameras nobody changed go back as the site gave them; a local file that could not be
    // written is not uploaded.
    if (analytics::WriteGuardFile(LocalFilePath(SiteFile(kGuardSetupFile)), m_cameras, &m_guardRead))
        UploadFile(kGuardSetupFile);
    // Compares the records byte for byte with the state last loaded or sent, so an adjustment put
    // back to its former value causes no upload.
    if (std::memcmp(&m_capture, &m_captureLoaded, sizeof m_capture) != 0) {
        if (WriteCaptureFile())
            UploadFile(kCaptureFile);
        m_captureLoaded = m_capture;
    }
}

// Points into m_capture at the selected camera's value, so a write through the pointer changes the
// record to be sent. Returns null without a camera, which the callers test. Kind 0 is brightness,
// 1 is hue, and the rest fall to contrast.
int8_t* CMotionDetect::Adjustment(int kind) {
    if (m_nCamera < 1)
        return nullptr;
    const int c = m_nCamera - 1;
    switch (kind) {
    case 0:
        return &m_capture.acBrightness[c];
    case 1:
        return &m_capture.acHue[c];
    default:
        return &m_capture.acContrast[c];
    }
}

void CMotionDetect::ShowAdjustment() {
    // In the order of the kinds in Adjustment; the two must be changed together.
    constexpr int kValues[3] = {IDC_BRIGHTNESS, IDC_HUE, IDC_CONTRAST};
    for (int kind = 0; kind < 3; ++kind)
        if (const int8_t* value = Adjustment(kind))
            SetDlgItemText(kValues[kind], std::to_string(static_cast<int>(*value)));
    if (m_nCamera < 1)
        return;
    // The button is a check box drawn as a push button: pressed stands for monochrome, and its
    // caption names the present state.
    const bool mono = m_capture.abMono[m_nCamera - 1] == 1;
    CheckDlgButton(IDC_COLOUR, mono ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_COLOUR, mono ? Text(IDS_MONOCHROME, "Monochrome") : Text(IDS_COLOR, "Color"));
}

// Changes the record in memory and refreshes the numbers; the site gets the new value with the
// next send.
void CMotionDetect::OnAdjustStep(int kind, int step) {
    if (int8_t* value = Adjustment(kind)) {
        *value = StepAdjustment(*value, step);
        ShowAdjustment();
    }
}

void CMotionDetect::OnAdjustDefault() {
    if (m_nCamera < 1)
        return;
    const int c = m_nCamera - 1;
    // Clears the horizontal and vertical values too, although this page has no controls for them,
    // and returns the camera to colour.
    m_capture.acBrightness[c] = m_capture.acContrast[c] = m_capture.acHue[c] = 0;
    m_capture.acHorizontal[c] = m_capture.acVertical[c] = 0;
    m_capture.abSwitch[c] = 1;
    m_capture.abMono[c] = 0;
    ShowAdjustment();
}

void CMotionDetect::OnColour() {
    if (m_nCamera < 1)
        return;
    // The automatic check box has already changed its state when the command arrives, so the new
    // state is read, not toggled. ShowAdjustment then renews the caption.
    m_capture.abMono[m_nCamera - 1] = IsDlgButtonChecked(IDC_COLOUR) == BST_CHECKED ? 1 : 0;
    ShowAdjustment();
}

void CMotionDetect::OnDestroy() {
    // The preview is cleared first, before the base class handles the end of the window.
    m_preview.Clear();
    CSetupPage::OnDestroy();
}
