// CAstraPreset: the template, the page cycle, the lists and values of a camera and its zones, and
// SAVE. The zones' mouse handling and painting are in AstraPresetZones.cpp, the keypad in
// AstraPresetKeypad.cpp.
#include "source/center/setup/windows/AstraPreset.h"
#include "source/center/setup/SetupVersion.h"

#include "platform/base/FileLookup.h"
#include "platform/strings/CodePage.h"
#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "source/center/common/AppUtil.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/windows/SetupHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// The template's controls that only this file names.
constexpr int IDC_ZONE_GROUP = 1865;
constexpr int IDC_LINK_GROUP = 1866;
constexpr int IDC_ADJUST_GROUP = 1868;
constexpr int IDC_AREA_NAME_LABEL = 1871;
constexpr int IDC_GO_TO_PRESET_LABEL = 1872;
constexpr int IDC_CHANGE_LABEL = 1873;
constexpr int IDC_BLOCK_COUNT_LABEL = 1874;
constexpr int IDC_DWELL_LABEL = 1875;
constexpr int IDC_CONTROL_OUTPUT_LABEL = 1876;
constexpr int IDC_CAMERA_ID_LABEL = 1877;
constexpr int IDC_PRESET_NUMBER_LABEL = 1878;
constexpr int IDC_SENSITIVITY_LABEL = 1879;
constexpr int IDC_REFRESH_LABEL = 1880;
constexpr int IDC_REFRESH_UNIT = 1881;
constexpr int IDC_PTZ_GROUP = 3135;
constexpr int IDC_ACTIVE_TIME_LABEL = 3136;
constexpr int IDC_ADJUST_NOTE = 3146;
constexpr int IDC_CAMERA_GROUP = 4886;
constexpr int IDC_START_POSITION_LABEL = 5198;

using A = CAstraPreset;

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// BS_AUTOCHECKBOX makes the box change its own mark before the click is reported, so the handlers
// read the new state with IsDlgButtonChecked and never toggle it themselves.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// The sites that keep AstraZone.DAT.
constexpr size_t kZoneFileSize = sizeof(tagZONE_SETUP) * A::kCameras;
// The records are read, written and uploaded as one raw block, so their layout is the file format.
// With 16 cameras this pins each record at 664 bytes; a field added or resized in tagZONE_SETUP
// stops the build here instead of shifting the later cameras in the file.
static_assert(kZoneFileSize == 10624);

// These places hold only until SkinButtons runs, which moves the camera buttons to pixel places of
// its own.
constexpr ui::ButtonGrid kCameraGrid{
    .x = 255, .y = 10, .cx = 12, .cy = 17, .perLine = 8, .stepY = 19, .lineX = 14};
constexpr auto kCameraRows = ui::CameraButtons(A::IDC_CAMERA_FIRST, kCameraGrid, kButton);
// n counts from 0 while the handlers count presets from 1: Preset(3) sits at x = 320 + 51 = 371
// with id IDC_PRESET_FIRST + 3, and its click reaches OnPresetButton as 4.
constexpr ui::DlgItem Preset(int n) {
    return {ui::Ctl::Button, A::IDC_PRESET_FIRST + n, 320 + 17 * n, 146, 15, 14, ui::kNumberTexts[n],
            kButton};
}

// Rows without WS_VISIBLE, such as All Cameras, 24 Hours and Get Position, are created hidden.
// Percent of Change and Block Count are created disabled, so the user changes them through the
// spin button rather than by typing.
constexpr ui::DlgItem kRowsAfterCameras[] = {
    {ui::Ctl::Button, IDC_CAMERA_GROUP, 250, 2, 35, 165, "Camera", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, A::IDC_ENABLE, 300, 5, 110, 10, "Enable Astra-Zone", kCheck},
    {ui::Ctl::Button, A::IDC_SHOW_NAMES, 300, 18, 110, 10, "Display Area Name", kCheck},
    {ui::Ctl::Static, IDC_START_POSITION_LABEL, 415, 5, 55, 10, "Start Position ", WS_VISIBLE},
    {ui::Ctl::ComboBox, A::IDC_START_POSITION, 470, 3, 55, 120, "", kCombo},
    {ui::Ctl::Static, IDC_ACTIVE_TIME_LABEL, 415, 20, 55, 10, "Set Active Time", WS_VISIBLE},
    {ui::Ctl::ComboBox, A::IDC_START_HOUR, 300, 33, 28, 120, "", kCombo},
    {ui::Ctl::ComboBox, A::IDC_START_MINUTE, 330, 33, 28, 120, "", kCombo},
    {ui::Ctl::ComboBox, A::IDC_END_HOUR, 365, 33, 28, 120, "", kCombo},
    {ui::Ctl::ComboBox, A::IDC_END_MINUTE, 395, 33, 28, 120, "", kCombo},
    {ui::Ctl::Button, A::IDC_ALL_CAMERAS, 430, 33, 50, 10, "All Cameras", BS_AUTOCHECKBOX | WS_DISABLED},
    {ui::Ctl::Button, A::IDC_ALL_DAY, 480, 33, 45, 10, "24 Hours", BS_AUTOCHECKBOX | WS_DISABLED},
    {ui::Ctl::Button, IDC_PTZ_GROUP, 298, 50, 220, 120, "P/T/Z Control", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, A::IDC_UP, 440, 75, 15, 14, "up", kButton},
    {ui::Ctl::Button, A::IDC_DOWN, 440, 105, 15, 14, "down", kButton},
    {ui::Ctl::Button, A::IDC_LEFT, 423, 90, 15, 14, "<==", kButton},
    {ui::Ctl::Button, A::IDC_RIGHT, 457, 90, 15, 14, "==>", kButton},
    {ui::Ctl::Button, A::IDC_ZOOM_IN, 361, 80, 29, 14, "ZoomIn", kButton},
    {ui::Ctl::Button, A::IDC_ZOOM_OUT, 330, 78, 29, 14, "zoom out", kButton},
    {ui::Ctl::Button, A::IDC_FOCUS_IN, 361, 105, 29, 14, "FOCUS IN", kButton},
    {ui::Ctl::Button, A::IDC_FOCUS_OUT, 330, 102, 29, 14, "FOCUS OUT", kButton},
    Preset(0),
    Preset(1),
    Preset(2),
    Preset(3),
    Preset(4),
    Preset(5),
    Preset(6),
    Preset(7),
    Preset(8),
    Preset(9),
    {ui::Ctl::Button, A::IDC_PRESET_SETUP, 378, 128, 62, 16, "SETUP", kButton},
    {ui::Ctl::Button, A::IDC_MOTION_TRACKING, 300, 128, 60, 14, "Motion Tracking", WS_DISABLED},
    {ui::Ctl::Button, A::IDC_GET_POSITION, 300, 160, 60, 14, "Get Position", 0},
    {ui::Ctl::Button, A::IDC_KEYBOARD, 505, 160, 10, 10, "Virtual KeyBoard", BS_OWNERDRAW},
    {ui::Ctl::Button, A::IDC_CURRENT_SCREEN, 10, 160, 70, 14, "Current Screen", kButton},
    {ui::Ctl::Button, A::IDC_RESET_AREAS, 85, 160, 70, 14, "Reset All Areas", kButton},
    {ui::Ctl::Button, IDC_ZONE_GROUP, 5, 180, 260, 110, "Detection Zone", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_AREA_NAME_LABEL, 12, 194, 60, 10, "Area Name", WS_VISIBLE},
    {ui::Ctl::Edit, A::IDC_AREA_NAME, 75, 192, 90, 12, "", kEdit},
    {ui::Ctl::Static, IDC_GO_TO_PRESET_LABEL, 12, 210, 60, 10, "Go to Preset", WS_VISIBLE},
    {ui::Ctl::ComboBox, A::IDC_GOTO_PRESET, 75, 208, 60, 120, "", kCombo},
    {ui::Ctl::Static, IDC_CHANGE_LABEL, 12, 226, 60, 10, "Percent of Change", WS_VISIBLE},
    {ui::Ctl::Edit, A::IDC_PERCENT, 75, 224, 30, 12, "", kEdit | WS_DISABLED},
    {ui::Ctl::Static, IDC_BLOCK_COUNT_LABEL, 112, 226, 45, 10, "Block Count:", WS_VISIBLE},
    {ui::Ctl::Edit, A::IDC_BLOCK_COUNT, 160, 224, 35, 12, "", kEdit | WS_DISABLED},
    {ui::Ctl::Spin, A::IDC_BLOCK_SPIN, 196, 224, 10, 12, "", WS_VISIBLE},
    {ui::Ctl::Static, IDC_DWELL_LABEL, 12, 242, 60, 10, "Dwell(sec)", WS_VISIBLE},
    {ui::Ctl::Edit, A::IDC_DWELL, 75, 240, 30, 12, "", kEdit},
    {ui::Ctl::Static, IDC_CONTROL_OUTPUT_LABEL, 12, 258, 60, 10, "Control Output", WS_VISIBLE},
    {ui::Ctl::ComboBox, A::IDC_OUTPUT, 75, 256, 60, 120, "", kCombo},
    {ui::Ctl::Button, IDC_LINK_GROUP, 150, 240, 110, 45, "Associated with Camera", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_CAMERA_ID_LABEL, 155, 253, 50, 10, "Camera ID", WS_VISIBLE},
    {ui::Ctl::ComboBox, A::IDC_CAMERA_ID, 205, 251, 50, 120, "", kCombo},
    {ui::Ctl::Static, IDC_PRESET_NUMBER_LABEL, 155, 269, 50, 10, "Preset Number", WS_VISIBLE},
    {ui::Ctl::ComboBox, A::IDC_CAMERA_PRESET, 205, 267, 50, 120, "", kCombo},
    {ui::Ctl::Button, IDC_ADJUST_GROUP, 280, 180, 240, 80, "Adjust Value", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_SENSITIVITY_LABEL, 287, 194, 50, 10, "Sensitivity", WS_VISIBLE},
    {ui::Ctl::Slider, A::IDC_SENSITIVITY, 340, 192, 120, 14, "", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Edit, A::IDC_SENSITIVITY_VALUE, 465, 192, 25, 12, "", kEdit},
    {ui::Ctl::Static, IDC_REFRESH_LABEL, 287, 214, 50, 10, "Refresh", WS_VISIBLE},
    {ui::Ctl::Slider, A::IDC_REFRESH, 340, 212, 120, 14, "", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Edit, A::IDC_REFRESH_VALUE, 465, 212, 25, 12, "", kEdit},
    {ui::Ctl::Static, IDC_REFRESH_UNIT, 493, 214, 20, 10, "Sec", WS_VISIBLE},
    {ui::Ctl::Static, IDC_ADJUST_NOTE, 287, 234, 230, 20,
     "* Lower values may cause the detection zones to be activated continuously", WS_VISIBLE},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 525, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
    {ui::Ctl::Button, A::IDC_SAVE, 380, 370, 60, 20, "SAVE", kButton},
    {ui::Ctl::Button, IDC_SETUP_CLOSE, 450, 370, 60, 20, "Close", kButton},
};
constexpr auto kItems = ui::JoinRows(kCameraRows, kRowsAfterCameras);
constexpr ui::DlgTemplate kTemplate{A::IDD,  0, 0,     535, 420, "Astra Zone", WS_CHILD | DS_CONTROL,
                                    nullptr, 0, kItems};

constexpr ui::Caption kCaptions[] = {
    {A::IDC_CURRENT_SCREEN, 64155},    // "Current Screen"
    {A::IDC_RESET_AREAS, 64801},       // "Reset All Areas"
    {A::IDC_ENABLE, 65309},            // "Enable Astra-Zone"
    {A::IDC_SHOW_NAMES, 65310},        // "Display Area Name"
    {IDC_START_POSITION_LABEL, 65099}, // "Start Position"
    {IDC_AREA_NAME_LABEL, 65296},      // "Area Name"
    {IDC_GO_TO_PRESET_LABEL, 65297},   // "Go to Preset"
    {IDC_CHANGE_LABEL, 65298},         // "Percent of Change"
    {IDC_BLOCK_COUNT_LABEL, 65334},    // "Block Count:"
    {IDC_DWELL_LABEL, 65299},          // "Dwell(sec)"
    {IDC_CONTROL_OUTPUT_LABEL, 65300}, // "Control Output"
    {IDC_CAMERA_ID_LABEL, 65302},      // "Camera ID"
    {IDC_PRESET_NUMBER_LABEL, 65303},  // "Preset Number"
    {IDC_ACTIVE_TIME_LABEL, 65307},    // "Set Active Time"
    {IDC_SENSITIVITY_LABEL, 65305},    // "Sensitivity"
    {IDC_REFRESH_LABEL, 65306},        // "Refresh"
    {IDC_REFRESH_UNIT, 65308},         // "Sec"
    {IDC_CAMERA_GROUP, 58001},         // "Camera"
    {IDC_ZONE_GROUP, 65123},           // "Detection Zone"
    {IDC_LINK_GROUP, 65301},           // "Associated with Camera"
    {IDC_ADJUST_GROUP, 65304},         // "Adjust Value"
    {IDC_PTZ_GROUP, 65311},            // "P/T/Z Control"
    {IDC_ADJUST_NOTE, 65335},          // "* Lower values may cause the detection zones to be activa..."
};

// The controls that EnableZoneControls switches together with the zone selection. Show names is
// stored per camera but is greyed along with them. The linked camera's preset list and the start
// position are not in the list because they also depend on a camera having presets.
constexpr int kZoneControls[] = {A::IDC_AREA_NAME,   A::IDC_DWELL,  A::IDC_CAMERA_ID, A::IDC_SHOW_NAMES,
                                 A::IDC_GOTO_PRESET, A::IDC_OUTPUT, A::IDC_BLOCK_SPIN};

// Set once by the first activation in the life of the program; from the second on, activation
// ticks Enable from the record.
bool g_bAstraActivated = false;

// The time lists are filled with this text and later searched for it, so both sides must format
// through here: hour 5 is entered as "05" and would not be found as "5".
std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// Base 10 is fixed so that a leading zero is not taken for octal: "08" gives 8. Empty text or text
// that does not start with a number gives 0, which the dwell and percent code replaces with a
// default when it loads a zone.
int ReadInt(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

analytics::Rect ToRect(const CRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

// The trailing parentheses zero the records, so the page has defined values to show even when no
// file can be fetched. The handlers are bound here by control id; those bound in a loop capture
// the id by value because they run long after the loop variable is gone.
CAstraPreset::CAstraPreset(const SiteHandle& site)
    : CSetupPage(kTemplate, site), m_pZones(new tagZONE_SETUP[kCameras]()) {
    // Camera numbers on this page run from 1, with -1 for none, while the button ids and the
    // record array count from 0. This is where a button id becomes a camera number.
    MapCommandRange(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15,
                    [this](UINT id) { SelectCamera(static_cast<int>(id) - IDC_CAMERA_FIRST + 1); });
    MapCommand(IDC_SAVE, &CAstraPreset::OnSend);
    MapCommand(IDC_CURRENT_SCREEN, &CAstraPreset::OnCurrentScreen);
    MapCommand(IDC_RESET_AREAS, &CAstraPreset::OnResetAreas);
    MapCommand(IDC_ALL_CAMERAS, &CAstraPreset::OnAllCameras);
    for (int id : {IDC_ENABLE, IDC_SHOW_NAMES})
        MapCommand(id, [this, id] { OnCameraValue(id); });
    for (int id : kKeypadIds)
        MapCommand(id, [this, id] { OnKeypad(id); });
    for (int n = 1; n <= 10; ++n)
        MapCommand(IDC_PRESET_FIRST + n - 1, [this, n] { OnPresetButton(n); });
    for (int id : {IDC_GOTO_PRESET, IDC_CAMERA_PRESET, IDC_OUTPUT, IDC_CAMERA_ID})
        MapControl(CBN_SELCHANGE, id, [this, id] { OnZoneValue(id); });
    // An edit control sends EN_CHANGE also when code sets its text. The fills therefore raise
    // m_bShowing first, and OnZoneValue returns while it is set; without that, loading a zone
    // would write half-loaded values back into the record.
    for (int id : {IDC_AREA_NAME, IDC_DWELL, IDC_PERCENT})
        MapControl(EN_CHANGE, id, [this, id] { OnZoneValue(id); });
    for (int id : {IDC_START_POSITION, IDC_START_HOUR, IDC_START_MINUTE, IDC_END_HOUR, IDC_END_MINUTE})
        MapControl(CBN_SELCHANGE, id, [this, id] { OnCameraValue(id); });
    MapNotify(UDN_DELTAPOS, IDC_BLOCK_SPIN, [this](NMHDR* hdr, LRESULT* result) { OnSpin(hdr, result); });
    // The release of the mouse is handled rather than each movement, so a drag stores one final
    // value.
    for (int id : {IDC_SENSITIVITY, IDC_REFRESH})
        MapNotify(NM_RELEASEDCAPTURE, id, [this, id](NMHDR*, LRESULT*) { OnSliderReleased(id); });
}

CAstraPreset::~CAstraPreset() = default;

bool CAstraPreset::IsUnit360() const {
    return SessionCaptureUnitCode(Site().session) == kUnit360;
}

// The box starts at the page's picture origin, in client coordinates; only its width depends on
// the capture unit.
CRect CAstraPreset::PictureBox() const {
    return CRect(m_ptOrigin, CSize(IsUnit360() ? 340 : 320, 240));
}

// The user's PTZ right: bit 4 of psa1.
bool CAstraPreset::UserRight() const {
    // Without a setup host there is nobody to ask, and the user counts as having no right.
    return g_pSetupHost && (g_pSetupHost->GetSitePsa1() & 4) != 0;
}

// The buttons are subclassed before RefreshPage because SkinButtons works on the subclassed
// windows. It is done here and not in RefreshPage, which runs again at every activation, whereas a
// window is to be subclassed once.
BOOL CAstraPreset::OnInitDialog() {
    CSetupPage::OnInitDialog();
    m_btnSend.SubclassDlgItem(IDC_SAVE, this);
    if (auto* name = static_cast<CEdit*>(GetDlgItem(IDC_AREA_NAME)))
        name->SetLimitText(analytics::kZoneNameChars);
    for (int n = 0; n < kCameras; ++n)
        m_btnCamera[n].SubclassDlgItem(IDC_CAMERA_FIRST + n, this);
    for (int k = 0; k < 8; ++k)
        m_btnKeypad[k].SubclassDlgItem(kKeypadIds[k], this);
    for (int n = 0; n < 10; ++n)
        m_btnPreset[n].SubclassDlgItem(IDC_PRESET_FIRST + n, this);
    m_btnPresetSetup.SubclassDlgItem(IDC_PRESET_SETUP, this);
    RefreshPage();
    SetControlTexts();
    PlaceButtonRow();
    return TRUE;
}

// KeepTemplate leaves a control with its English template text when the string resource is
// missing, so no label goes blank.
void CAstraPreset::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
}

// May run any number of times: each place is worked out from the button's index and not from where
// the button stands, so a repeated refresh does not make the buttons drift.
void CAstraPreset::SkinButtons() {
    const CLayoutTable* layout = g_pLayoutTable;
    for (int n = 0; n < kCameras; ++n) {
        CSkinButton& button = m_btnCamera[n];
        button.SetKind(SKIN_BUTTON_LATCH, 100);
        // Without a layout table the buttons still get their kind and their place, only no skin.
        if (layout)
            SkinFromLayout(button, layout->m_aCameraButton[n], false);
        // Cameras 1..8 in the first column, 9..16 in the second.
        CRect rect;
        // Only the width and height of this rectangle are used further down; it is read after the
        // skin has been applied, so the move keeps whatever size the button has by then.
        button.GetWindowRect(&rect);
        ScreenToClient(&rect);
        // Camera 11 has n = 10, so it goes to the second column at x = 402 and to y = 16 + 31 * 2
        // = 78.
        button.MoveWindow(n < 8 ? 382 : 402, 16 + 31 * (n % 8), rect.Width(), rect.Height());
    }
    for (CSkinButton& button : m_btnKeypad)
        button.SetKind(SKIN_BUTTON_REPEAT, CSkinButton::kRepeatPeriodMs);
    for (CSkinButton& button : m_btnPreset)
        button.SetKind(SKIN_BUTTON_REPEAT, CSkinButton::kRepeatPeriodMs);
    m_btnPresetSetup.SetKind(SKIN_BUTTON_LATCH, 100);
}

// Brings the whole page up to date, both when the dialog is created and at each activation. The
// steps depend on each other: the records come first, then the camera choice, then the lists, and
// only then the values that are selected in those lists.
void CAstraPreset::RefreshPage() {
    OpenBusy(63010);
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_BLOCK_SPIN))) {
        spin->SetRange32(1, 1000);
        spin->SetPos(0);
    }
    // The bitmap object is made once and kept; its picture is read again at each refresh.
    if (!m_pBackground)
        m_pBackground = std::make_unique<CDibEx>();
    if (g_pSetupHost)
        m_pBackground->ReadDib(g_pSetupHost->GetImageFolder() + "\\AstraZone.bmp");
    SkinButtons();
    PlaceKeypad(UserRight());
    FetchZoneFile();
    // The trackers are emptied here because LoadTrackers returns early without a camera, and the
    // zones of an earlier camera would otherwise stay on the page. The minimum size keeps a zone
    // from being resized below 8 by 8.
    for (CRectTracker& tracker : m_trackers) {
        tracker = CRectTracker();
        tracker.m_nStyle = kPlainStyle;
        tracker.m_sizeMin = CSize(8, 8);
    }
    // Must come before the next three calls: it settles m_nCamera, which decides the record they
    // work on.
    ShowCameraButtons();
    FillCombos();
    LoadTrackers();
    ShowCameraZones();
    TakeStill();
    CloseBusy();
}

// Returns without touching the records when there is no connected session or the site's version is
// below kVersionAnalytics; the page then goes on with what it already holds, zeros at first. A
// successful fetch replaces the records of all cameras, including changes not yet saved.
void CAstraPreset::FetchZoneFile() {
    CServiceManager* session = Site().session;
    if (!session || !session->IsConnected() ||
        !IsSiteVersionAtLeast(session->GetSiteVersion(), kVersionAnalytics))
        return;
    if (FetchFile(kZoneFile))
        ReadWriteZoneFile(0);
}

// Flag 2 writes the records of all cameras to the local file; every other value reads them.
// Returns false when the file could not be written or read.
bool CAstraPreset::ReadWriteZoneFile(int flag) {
    const std::string path = SiteFile(kZoneFile);
    if (flag == 2)
        return WriteRecordFile(path, m_pZones.get(), kZoneFileSize) != 0;
    // Reads into a separate buffer, so that a failed read leaves the page's records as they were.
    std::unique_ptr<tagZONE_SETUP[]> buffer(new tagZONE_SETUP[kCameras]());
    if (!ReadRecordFile(path, buffer.get(), kZoneFileSize))
        return false;
    // An empty file: the names are shown on every camera.
    std::error_code error;
    const auto size = std::filesystem::file_size(plat::ResolvePath(LocalFilePath(path)), error);
    // A file whose size cannot be found out is treated like an empty one. Only the buffer is
    // changed, and the copy below then carries the flags into the page's records.
    if (error || size == 0)
        for (int c = 0; c < kCameras; ++c)
            buffer[c].showNames = 1;
    std::memcpy(m_pZones.get(), buffer.get(), kZoneFileSize);
    return true;
}

// Two separate conditions are shown: a camera not in use loses its button, while one the user may
// not operate keeps it greyed. Without a store or a host no camera passes, and the page ends up
// with no camera.
void CAstraPreset::ShowCameraButtons() {
    auto inUse = [this](int n) { return Site().store && Site().store->m_abHwSetup[n] != 0; };
    auto allowed = [](int n) { return g_pSetupHost && g_pSetupHost->IsCameraAllowed(n); };
    for (int n = 0; n < kCameras; ++n) {
        m_btnCamera[n].ShowWindow(inUse(n) ? SW_SHOW : SW_HIDE);
        m_btnCamera[n].EnableWindow(allowed(n) ? TRUE : FALSE);
    }
    // Keeps the current camera as long as it is still in use and allowed, otherwise takes the
    // first that is. HasCamera is tested first because m_nCamera - 1 would index outside the
    // arrays when it is -1. If camera 3 is no longer allowed and 1 is not in use, an allowed
    // camera 2 is taken; if none qualifies, -1 stays.
    if (!(HasCamera() && inUse(m_nCamera - 1) && allowed(m_nCamera - 1))) {
        m_nCamera = -1;
        for (int n = 0; n < kCameras && m_nCamera < 0; ++n)
            if (inUse(n) && allowed(n))
                m_nCamera = n + 1;
    }
    for (int n = 0; n < kCameras; ++n)
        m_btnCamera[n].SetLatched(n + 1 == m_nCamera);
}

// Rebuilds each list from the site's current setup and leaves it on its first entry. Selecting the
// stored values is left to ShowCameraZones and LoadZoneControls, which must therefore run
// afterwards.
void CAstraPreset::FillCombos() {
    m_bShowing = true;
    // In these three lists the entry's index is the stored value: 0 is "---" and 3 is "Preset 03".
    // Inserting or sorting entries would change the meaning of saved records.
    for (int id : {IDC_START_POSITION, IDC_GOTO_PRESET, IDC_CAMERA_PRESET}) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
        combo->ResetContent();
        combo->AddString("---");
        for (int n = 1; n <= 10; ++n)
            combo->AddString(("Preset " + TwoDigits(n)).c_str());
        combo->SetCurSel(0);
    }
    // Outputs that are not set up are left out, so index and output number differ and the number
    // is kept as item data. With only outputs 1 and 4 present, the entries carry 0, 1 and 4, and
    // output 4 is at index 2.
    auto* output = static_cast<CComboBox*>(GetDlgItem(IDC_OUTPUT));
    output->ResetContent();
    output->SetItemData(output->AddString("---"), 0);
    const int outputs = Site().store && Site().store->m_nCcValue == 1 ? 16 : 8;
    for (int j = 0; j < outputs; ++j)
        if (Site().store && Site().store->m_abAcSetup[j])
            output->SetItemData(output->AddString(ui::kNumberTexts[j]), static_cast<uintptr_t>(j + 1));
    output->SetCurSel(0);
    auto* camera = static_cast<CComboBox*>(GetDlgItem(IDC_CAMERA_ID));
    camera->ResetContent();
    camera->SetItemData(camera->AddString("---"), 0);
    for (int n = 1; n <= kCameras; ++n)
        if (Site().store && Site().store->m_abHwSetup[n - 1]) {
            // The names follow the 16 in-use bytes in the same block, 14 bytes for each camera:
            // camera 3 starts at byte 16 + 28 = 44.
            const char* field = reinterpret_cast<const char*>(Site().store->m_abHwSetup) + 16 + 14 * (n - 1);
            // A name may fill all 14 bytes without a terminating zero, so strnlen limits the
            // length to the field.
            const std::string name = plat::AnsiToUtf8(std::string(field, strnlen(field, 14)));
            camera->SetItemData(camera->AddString(name.c_str()), static_cast<uintptr_t>(n));
        }
    camera->SetCurSel(0);
    for (int id : {IDC_START_HOUR, IDC_START_MINUTE, IDC_END_HOUR, IDC_END_MINUTE}) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
        combo->ResetContent();
        // Minutes go in steps of five, giving 12 entries from 00 to 55. Only the end hour offers
        // 24, for a period that lasts to the end of the day.
        if (id == IDC_START_MINUTE || id == IDC_END_MINUTE)
            for (int m = 0; m < 60; m += 5)
                combo->AddString(TwoDigits(m).c_str());
        else
            for (int h = 0; h <= (id == IDC_END_HOUR ? 24 : 23); ++h)
                combo->AddString(TwoDigits(h).c_str());
        combo->SetCurSel(0);
    }
    auto* sensitivity = static_cast<CSliderCtrl*>(GetDlgItem(IDC_SENSITIVITY));
    sensitivity->SetRange(1, 10);
    sensitivity->SetPageSize(1);
    auto* refresh = static_cast<CSliderCtrl*>(GetDlgItem(IDC_REFRESH));
    refresh->SetRange(1, 30);
    refresh->SetPageSize(1);
    if (HasCamera()) {
        tagZONE_SETUP& r = Record();
        // Zero lies below both slider ranges, so it is replaced before the sliders are set. The
        // replacement goes into the record itself and is therefore saved with it.
        if (r.sensitivity == 0)
            r.sensitivity = 1;
        if (r.refresh == 0)
            r.refresh = 30;
        sensitivity->SetPos(r.sensitivity);
        refresh->SetPos(r.refresh);
    }
    m_bShowing = false;
}

// For the lists whose index is the stored value; lists that leave out entries need SelectByData
// instead.
void CAstraPreset::SelectIndex(int id, int index) {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
    // A value from the file that names no entry selects none.
    combo->SetCurSel(index >= 0 && index < combo->GetCount() ? index : -1);
}

// Selects the first entry whose item data matches. With no match, as for an output that has since
// been removed from the setup, the list shows no selection.
void CAstraPreset::SelectByData(int id, int data) {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
    int found = -1;
    for (int i = 0; i < combo->GetCount() && found < 0; ++i)
        if (static_cast<int>(combo->GetItemData(i)) == data)
            found = i;
    combo->SetCurSel(found);
}

void CAstraPreset::LoadTrackers() {
    if (!HasCamera())
        return;
    const tagZONE_SETUP& r = Record();
    for (int i = 0; i < analytics::kZones; ++i)
        m_trackers[i].m_rect = CRect(r.rect[i][0], r.rect[i][1], r.rect[i][2], r.rect[i][3]);
}

// The counterpart of LoadTrackers. It writes to the record of the current camera, so it must be
// called before m_nCamera changes.
void CAstraPreset::StoreTrackers() {
    if (!HasCamera())
        return;
    tagZONE_SETUP& r = Record();
    for (int i = 0; i < analytics::kZones; ++i) {
        const CRect& rect = m_trackers[i].m_rect;
        r.rect[i][0] = rect.left;
        r.rect[i][1] = rect.top;
        r.rect[i][2] = rect.right;
        r.rect[i][3] = rect.bottom;
    }
}

// With m_nSelected at -1 no index matches, and all zones get the plain style.
void CAstraPreset::SetStyles() {
    for (int i = 0; i < analytics::kZones; ++i)
        m_trackers[i].m_nStyle = i == m_nSelected ? kSelectedStyle : kPlainStyle;
}

// Needs a current camera and a valid zone index, since it checks neither.
void CAstraPreset::ShowBlockCount(int zone) {
    const tagZONE_SETUP& r = Record();
    const int blocks = analytics::ZoneBlocks(ToRect(m_trackers[zone].m_rect));
    // Widened to 64 bits because the percent comes from a file and the product could overflow an
    // int. The division rounds down: 300 blocks at 25 percent give 75, and 7 blocks at 50 percent
    // give 3.
    const int count = static_cast<int>(static_cast<int64_t>(blocks) * r.percent[zone] / 100);
    SetDlgItemText(IDC_BLOCK_COUNT, std::to_string(count));
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_BLOCK_SPIN)))
        spin->SetPos(count);
}

// Shows the current camera's record and chooses the zone to start with. It also corrects the end
// minute in the record when the end hour is 24. The zone's own values are loaded only if a zone
// was found.
void CAstraPreset::ShowCameraZones() {
    if (!HasCamera())
        return;
    m_bShowing = true;
    tagZONE_SETUP& r = Record();
    const int right = IsUnit360() ? 330 : 350;
    m_nSelected = -1;
    // Takes the first zone that lies within the bounds. A cleared zone is all zeros and fails the
    // lower limit of 10, so after all areas are reset nothing is selected.
    for (int i = 0; i < analytics::kZones && m_nSelected < 0; ++i)
        if (r.rect[i][1] >= 10 && r.rect[i][3] <= 250 && r.rect[i][0] >= 10 && r.rect[i][2] <= right &&
            r.rect[i][2] != 0)
            m_nSelected = i;
    // LoadZoneControls and StoreZoneControls work on m_nPrevious, so it has to follow the
    // selection before the controls are loaded.
    m_nPrevious = m_nSelected;
    SetStyles();
    SelectIndex(IDC_START_POSITION, r.startPosition);
    CheckDlgButton(IDC_ALL_CAMERAS, r.allCameras ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ALL_DAY, r.allDay ? BST_CHECKED : BST_UNCHECKED);
    const struct {
        int id;
        int32_t value;
    } times[] = {{IDC_START_HOUR, r.startHour}, {IDC_START_MINUTE, r.startMinute}, {IDC_END_HOUR, r.endHour}};
    // Times are looked up by their text, as the lists hold formatted numbers. A value that has no
    // entry, such as minute 7 in a list of fives, leaves the list without a selection but stays
    // unchanged in the record.
    for (const auto& t : times) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(t.id));
        combo->SetCurSel(combo->FindStringExact(-1, TwoDigits(t.value).c_str()));
    }
    auto* endMinute = static_cast<CComboBox*>(GetDlgItem(IDC_END_MINUTE));
    // An end of 24:00 can have no minutes after it, so the list is locked at 00 and the record is
    // brought into line. OnCameraValue applies the same rule when the user picks the hour.
    if (r.endHour == 24) {
        endMinute->EnableWindow(FALSE);
        endMinute->SetCurSel(0);
        r.endMinute = 0;
    } else {
        endMinute->EnableWindow(TRUE);
        endMinute->SetCurSel(endMinute->FindStringExact(-1, TwoDigits(r.endMinute).c_str()));
    }
    static_cast<CSliderCtrl*>(GetDlgItem(IDC_SENSITIVITY))->SetPos(r.sensitivity);
    static_cast<CSliderCtrl*>(GetDlgItem(IDC_REFRESH))->SetPos(r.refresh);
    SetDlgItemText(IDC_SENSITIVITY_VALUE, std::to_string(r.sensitivity));
    SetDlgItemText(IDC_REFRESH_VALUE, std::to_string(r.refresh));
    // Puts the zone's lists on "---" first, so that nothing of the previous camera's zone remains
    // when this camera has no zone to load.
    for (int id : {IDC_GOTO_PRESET, IDC_OUTPUT, IDC_CAMERA_PRESET, IDC_CAMERA_ID})
        static_cast<CComboBox*>(GetDlgItem(id))->SetCurSel(0);
    GetDlgItem(IDC_CAMERA_PRESET)->EnableWindow(QueryPtzCap(0, kPresets) ? TRUE : FALSE);
    PlaceKeypad(UserRight());
    CheckDlgButton(IDC_ENABLE, r.enabled ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SHOW_NAMES, r.showNames ? BST_CHECKED : BST_UNCHECKED);
    if (m_nSelected >= 0) {
        const BOOL presetEnabled = GetDlgItem(IDC_CAMERA_PRESET)->IsWindowEnabled();
        EnableZoneControls(true);
        LoadZoneControls();
        GetDlgItem(IDC_CAMERA_PRESET)->EnableWindow(presetEnabled);
    } else {
        EnableZoneControls(false);
    }
    m_bShowing = false;
}

// Enabling a zone control takes more than a selected zone where presets are concerned: the linked
// preset list depends on the camera chosen in the Camera ID list, the other two on the page's own
// camera.
void CAstraPreset::EnableZoneControls(bool enable) {
    for (int id : kZoneControls)
        GetDlgItem(id)->EnableWindow(enable ? TRUE : FALSE);
    auto* camera = static_cast<CComboBox*>(GetDlgItem(IDC_CAMERA_ID));
    const int chosen =
        camera->GetCurSel() >= 0 ? static_cast<int>(camera->GetItemData(camera->GetCurSel())) : 0;
    GetDlgItem(IDC_CAMERA_PRESET)->EnableWindow(enable && QueryPtzCap(chosen, kPresets) ? TRUE : FALSE);
    // Go to Preset was already enabled by the loop above, so this part has to run after it to grey
    // the list again for a camera without presets.
    const bool presets = QueryPtzCap(m_nCamera, kPresets);
    GetDlgItem(IDC_START_POSITION)->EnableWindow(enable && presets ? TRUE : FALSE);
    GetDlgItem(IDC_GOTO_PRESET)->EnableWindow(enable && presets ? TRUE : FALSE);
}

// Fills the controls from zone m_nPrevious. A stored dwell or percent of 0 is replaced by its
// default in the record too, so merely showing a zone can change what is saved.
void CAstraPreset::LoadZoneControls() {
    if (!HasCamera() || m_nPrevious < 0)
        return;
    // ShowCameraZones calls this with the flag already set. The old value is restored at the end,
    // because clearing it would let the caller's remaining steps be taken for user input.
    const bool showing = m_bShowing;
    m_bShowing = true;
    const int p = m_nPrevious;
    tagZONE_SETUP& r = Record();
    SelectIndex(IDC_START_POSITION, r.startPosition);
    SelectIndex(IDC_GOTO_PRESET, r.gotoPreset[p]);
    SelectByData(IDC_CAMERA_ID, r.camera[p]);
    // A link to a camera that is no longer listed is shown as "---"; the record keeps its number.
    if (static_cast<CComboBox*>(GetDlgItem(IDC_CAMERA_ID))->GetCurSel() < 0)
        static_cast<CComboBox*>(GetDlgItem(IDC_CAMERA_ID))->SetCurSel(0);
    SelectByData(IDC_OUTPUT, r.output[p]);
    SelectIndex(IDC_CAMERA_PRESET, r.cameraPreset[p]);
    if (r.dwell[p] == 0)
        r.dwell[p] = analytics::kDefaultDwell;
    SetDlgItemText(IDC_DWELL, std::to_string(r.dwell[p]));
    SetDlgItemBytes(IDC_AREA_NAME, std::string(analytics::ZoneName(r, p)));
    // Remembers what the lists show, for StoreZoneControls to compare with, and so must come after
    // the fallback above. If the zone links to an unlisted camera 9, the list shows entry 0 and 0
    // is remembered; as long as the user leaves it there, the 9 stays in the record.
    m_zoneShown = {SelectedEntry(IDC_START_POSITION), SelectedEntry(IDC_GOTO_PRESET),
                   SelectedEntry(IDC_CAMERA_ID), SelectedEntry(IDC_CAMERA_PRESET)};
    CheckDlgButton(IDC_ALL_CAMERAS, r.allCameras ? BST_CHECKED : BST_UNCHECKED);
    if (r.percent[p] == 0)
        r.percent[p] = analytics::kDefaultPercent;
    SetDlgItemText(IDC_PERCENT, std::to_string(r.percent[p]));
    // Comes after the percent default has been filled in, since the count is worked out from the
    // record and would be 0 otherwise.
    ShowBlockCount(p);
    m_bShowing = showing;
}

// Writes the controls back to zone m_nPrevious, which may differ from the zone now selected.
// Output and percent are not gathered here, because OnZoneValue and OnSpin put them into the
// record as they change.
void CAstraPreset::StoreZoneControls() {
    if (!HasCamera() || m_nPrevious < 0)
        return;
    const int p = m_nPrevious;
    tagZONE_SETUP& r = Record();
    // A list still showing what the zone gave keeps the zone's value, also one that names no
    // entry; a name still shown keeps its field's bytes.
    TakeListEntry(IDC_START_POSITION, m_zoneShown.startPosition, r.startPosition);
    TakeListEntry(IDC_GOTO_PRESET, m_zoneShown.gotoPreset, r.gotoPreset[p]);
    r.dwell[p] = ReadInt(GetDlgItemText(IDC_DWELL));
    // The list carries camera numbers as item data, so the number is stored and not the index; no
    // selection is stored as 0, the same as "---".
    if (auto* camera = static_cast<CComboBox*>(GetDlgItem(IDC_CAMERA_ID));
        camera->GetCurSel() != m_zoneShown.camera)
        r.camera[p] =
            static_cast<uint8_t>(camera->GetCurSel() >= 0 ? camera->GetItemData(camera->GetCurSel()) : 0);
    TakeListEntry(IDC_CAMERA_PRESET, m_zoneShown.cameraPreset, r.cameraPreset[p]);
    TakeFixedText(IDC_AREA_NAME, r.name[p], sizeof r.name[p], analytics::kZoneNameChars);
}

// Moves the page to another camera; numbers outside 1 to kCameras are ignored. Everything that
// belongs to the old camera, its rectangles and any movement, is finished before m_nCamera
// changes, because the helpers act on whichever camera is current.
void CAstraPreset::SelectCamera(int camera) {
    if (camera < 1 || camera > kCameras)
        return;
    m_nSelected = -1;
    // Saves the rectangles into the old camera's record; after the change of m_nCamera they would
    // overwrite the new camera's zones.
    StoreTrackers();
    // A movement started on the old camera is stopped there.
    StopMoving();
    m_nCamera = camera;
    TakeStill();
    LoadTrackers();
    for (int n = 0; n < kCameras; ++n)
        m_btnCamera[n].SetLatched(n + 1 == camera);
    ShowCameraZones();
    UpdatePtzCaps();
    Invalidate();
}

// The preview and the still count cameras from 0, hence the subtraction. Without a session no new
// picture is asked for.
void CAstraPreset::TakeStill() {
    if (!HasCamera())
        return;
    m_preview.SelectCamera(m_nCamera - 1);
    if (CServiceManager* session = Site().session) {
        const int camera = m_nCamera - 1;
        LoadStill(m_preview, session, camera);
    }
    // The capture size is taken over only when there is a picture, so the last known size stays in
    // use until then.
    if (m_preview.GetCurrent())
        m_capture = m_preview.GetPictureSize();
    Invalidate();
}

void CAstraPreset::OnCurrentScreen() {
    TakeStill();
    Invalidate();
}

BOOL CAstraPreset::OnSetActive() {
    // A camera left moving when the page was last left is stopped before the flags go.
    StopMoving();
    UpdatePtzCaps();
    // The page is reloaded at every activation, so changes that were not saved before leaving it
    // are replaced if the file can be fetched again.
    RefreshPage();
    PlaceKeypad(UserRight());
    if (g_bAstraActivated && HasCamera())
        CheckDlgButton(IDC_ENABLE, Record().enabled ? BST_CHECKED : BST_UNCHECKED);
    g_bAstraActivated = true;
    EndSettingsWait(m_preview);
    return CSetupPage::OnSetActive();
}

// Leaving the page must not leave the camera turning, as its keypad is then out of reach.
BOOL CAstraPreset::OnKillActive() {
    StopMoving();
    return CSetupPage::OnKillActive();
}

// The movement is stopped here as well, for a page destroyed while it is still active, and before
// the base class takes its turn.
void CAstraPreset::OnDestroy() {
    StopMoving();
    m_preview.Clear();
    CSetupPage::OnDestroy();
}

// Sends the records of all cameras as one file, not just the one on the page. Nothing reaches the
// site before this; the other handlers change only the records in memory.
void CAstraPreset::OnSend() {
    if (RefuseEmergencySend() || !HasCamera())
        return;
    tagZONE_SETUP& current = Record();
    // All Cameras spreads only the active time. Zones, enable flags and the other values stay each
    // camera's own, and copying the current record onto itself does no harm.
    if (IsDlgButtonChecked(IDC_ALL_CAMERAS) == BST_CHECKED)
        for (int c = 0; c < kCameras; ++c) {
            tagZONE_SETUP& other = m_pZones[c];
            other.startHour = current.startHour;
            other.startMinute = current.startMinute;
            other.endHour = current.endHour;
            other.endMinute = current.endMinute;
        }
    // A local file that cannot be written is not uploaded: the site would get a stale copy.
    if (!ReadWriteZoneFile(2))
        return;
    UploadFile("AstraZone.dat");
}

// Clears only the current camera's rectangles, in the trackers and in its record. The zones'
// names, dwell times and links remain in the record.
void CAstraPreset::OnResetAreas() {
    if (!HasCamera())
        return;
    for (CRectTracker& tracker : m_trackers)
        tracker.m_rect = CRect();
    StoreTrackers();
    // With no zone selected, OnZoneValue and OnSpin return before writing, so later input cannot
    // land in a cleared zone.
    m_nSelected = m_nPrevious = -1;
    EnableZoneControls(false);
    const CRect box(m_ptOrigin, IsUnit360() ? CSize(360, 240) : CSize(320, 240));
    InvalidateRect(&box);
}

// The flag is kept alike in all records, so the box shows the same state whichever camera is
// selected.
void CAstraPreset::OnAllCameras() {
    const uint8_t all = IsDlgButtonChecked(IDC_ALL_CAMERAS) == BST_CHECKED ? 1 : 0;
    for (int c = 0; c < kCameras; ++c)
        m_pZones[c].allCameras = all;
}

// Takes a changed camera-wide value into the current record at once. Changes made while the page
// fills its own controls are ignored through m_bShowing.
void CAstraPreset::OnCameraValue(int id) {
    if (m_bShowing || !HasCamera())
        return;
    tagZONE_SETUP& r = Record();
    auto selected = [this](int combo) { return static_cast<CComboBox*>(GetDlgItem(combo))->GetCurSel(); };
    // Reads the number from the entry's text because the index is not the value: the fourth minute
    // entry has index 3 but means 15. No selection leaves the text empty and gives 0.
    auto number = [this](int combo) {
        auto* c = static_cast<CComboBox*>(GetDlgItem(combo));
        const int sel = c->GetCurSel();
        std::string text;
        if (sel >= 0)
            c->GetLBText(sel, text);
        return ReadInt(text);
    };
    switch (id) {
    case IDC_ENABLE:
        r.enabled = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED ? 1 : 0;
        break;
    case IDC_SHOW_NAMES:
        r.showNames = IsDlgButtonChecked(IDC_SHOW_NAMES) == BST_CHECKED ? 1 : 0;
        break;
    case IDC_START_POSITION:
        r.startPosition = selected(IDC_START_POSITION);
        break;
    case IDC_START_HOUR:
        r.startHour = number(IDC_START_HOUR);
        break;
    case IDC_START_MINUTE:
        r.startMinute = number(IDC_START_MINUTE);
        break;
    case IDC_END_MINUTE:
        r.endMinute = number(IDC_END_MINUTE);
        break;
    case IDC_END_HOUR: {
        r.endHour = number(IDC_END_HOUR);
        auto* endMinute = static_cast<CComboBox*>(GetDlgItem(IDC_END_MINUTE));
        // When the hour is later changed from 24 to 23, the list becomes usable again still
        // showing 00, which agrees with the 0 stored here.
        if (r.endHour == 24) {
            endMinute->EnableWindow(FALSE);
            endMinute->SetCurSel(0);
            r.endMinute = 0;
        } else {
            endMinute->EnableWindow(TRUE);
        }
        break;
    }
    default:
        break;
    }
}

void CAstraPreset::OnZoneValue(int id) {
    if (m_bShowing || !HasCamera())
        return;
    auto* camera = static_cast<CComboBox*>(GetDlgItem(IDC_CAMERA_ID));
    // Handled before the test for a selected zone, so the preset list follows the chosen camera
    // even when there is no zone to store it in.
    if (id == IDC_CAMERA_ID) {
        const int chosen =
            camera->GetCurSel() >= 0 ? static_cast<int>(camera->GetItemData(camera->GetCurSel())) : 0;
        GetDlgItem(IDC_CAMERA_PRESET)->EnableWindow(QueryPtzCap(chosen, kPresets) ? TRUE : FALSE);
    }
    const int i = m_nSelected;
    if (i < 0)
        return;
    tagZONE_SETUP& r = Record();
    auto combo = [this](int c) { return static_cast<CComboBox*>(GetDlgItem(c)); };
    switch (id) {
    case IDC_GOTO_PRESET:
        r.gotoPreset[i] = combo(IDC_GOTO_PRESET)->GetCurSel();
        break;
    case IDC_CAMERA_PRESET:
        r.cameraPreset[i] = combo(IDC_CAMERA_PRESET)->GetCurSel();
        break;
    case IDC_OUTPUT: {
        const int sel = combo(IDC_OUTPUT)->GetCurSel();
        // The item data is the output number, as unused outputs are missing from the list; no
        // selection is stored as 0.
        r.output[i] = sel >= 0 ? static_cast<int32_t>(combo(IDC_OUTPUT)->GetItemData(sel)) : 0;
        break;
    }
    case IDC_CAMERA_ID:
        r.camera[i] =
            static_cast<uint8_t>(camera->GetCurSel() >= 0 ? camera->GetItemData(camera->GetCurSel()) : 0);
        break;
    case IDC_DWELL:
        r.dwell[i] = ReadInt(GetDlgItemText(IDC_DWELL));
        break;
    case IDC_AREA_NAME:
        analytics::SetZoneName(r, i, GetDlgItemBytes(IDC_AREA_NAME));
        break;
    case IDC_PERCENT: {
        int percent = ReadInt(GetDlgItemText(IDC_PERCENT));
        // An empty or zero entry counts as the default. The edit keeps what was typed and only the
        // record and the block count use the replaced value.
        if (percent == 0)
            percent = analytics::kDefaultPercent;
        r.percent[i] = percent;
        const int blocks = analytics::ZoneBlocks(ToRect(m_trackers[i].m_rect));
        const int count = analytics::BlockCountFromPercent(blocks, percent);
        m_bShowing = true;
        SetDlgItemText(IDC_BLOCK_COUNT, std::to_string(count));
        static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_BLOCK_SPIN))->SetPos(count);
        m_bShowing = false;
        break;
    }
    default:
        break;
    }
}

// Reached while the spin button is still about to move: iPos is the position before the step and
// iDelta the step asked for. A result of 0 lets the control carry out the move, and it is set
// first so that the early return has an answer as well.
void CAstraPreset::OnSpin(NMHDR* hdr, LRESULT* result) {
    *result = 0;
    const int i = m_nSelected;
    if (!HasCamera() || i < 0)
        return;
    const auto* updown = reinterpret_cast<const NMUPDOWN*>(hdr);
    tagZONE_SETUP& r = Record();
    const int blocks = analytics::ZoneBlocks(ToRect(m_trackers[i].m_rect));
    // The count is taken from the edit, which holds what the user sees, and passed on together
    // with the control's own position.
    const int count = ReadInt(GetDlgItemText(IDC_BLOCK_COUNT));
    const analytics::ZoneCount next =
        analytics::SpinZoneCount(count, updown->iPos, updown->iDelta, blocks, r.percent[i]);
    r.percent[i] = next.percent;
    // Setting the percent text sends EN_CHANGE. Without the flag OnZoneValue would work the block
    // count out again from the whole percent and could replace the count just chosen: with 300
    // blocks one percent is 3 blocks, so the counts in between have no percent of their own.
    m_bShowing = true;
    SetDlgItemText(IDC_BLOCK_COUNT, std::to_string(next.blocks));
    SetDlgItemText(IDC_PERCENT, std::to_string(next.percent));
    m_bShowing = false;
}

// Bound to the two sliders only, so an id other than the sensitivity is the refresh. The value
// edits are rewritten here to match; typing in them is not handled by this page's bindings above.
void CAstraPreset::OnSliderReleased(int id) {
    if (!HasCamera())
        return;
    tagZONE_SETUP& r = Record();
    const int pos = static_cast<CSliderCtrl*>(GetDlgItem(id))->GetPos();
    if (id == IDC_SENSITIVITY) {
        r.sensitivity = pos;
        SetDlgItemText(IDC_SENSITIVITY_VALUE, std::to_string(pos));
    } else {
        r.refresh = pos;
        SetDlgItemText(IDC_REFRESH_VALUE, std::to_string(pos));
    }
}
