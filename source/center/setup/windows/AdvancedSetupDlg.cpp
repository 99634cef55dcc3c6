/*
 * Lets the user set record rate, emergency rate, picture size and two qualities for 16 cameras,
 * with an All row that sets a whole column at once. Init and SetSite must run before the dialog
 * opens, because OnInitDialog fills the controls from the copies they store. Record rates go
 * through the coordinators when there are some, and the sliders then show what these allow;
 * without them each slider stands for itself. A change of size gathers the controls into the
 * copies and sets the coordinators up again for the new widths. The caller's records are written
 * in OnOK alone, so Cancel leaves them as they were.
 */
#include "source/center/setup/windows/AdvancedSetupDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/setup/MotionRules.h"
#include "source/center/setup/windows/SetupHost.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The template's controls that only this file names.
constexpr int IDC_FPS_LABEL = 3154;

using D = CAdvancedSetupDlg;

constexpr DWORD kSlider = WS_VISIBLE | WS_TABSTOP;
// A drop-down list accepts no typed text, so a selection is either an index into the strings or -1
// for none.
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr int IDC_CAMERA_LABEL_FIRST = 3200; // the row numbers
constexpr int IDC_ALL_LABEL = 1971;
constexpr int IDC_TITLE_RECORD = 1931;
constexpr int IDC_TITLE_EMERGENCY = 1932;
constexpr int IDC_TITLE_RESOLUTION = 1933;
constexpr int IDC_TITLE_REC_QUALITY = 1934;
constexpr int IDC_TITLE_TRS_QUALITY = 1935;

// One row per camera and the All row below them: record slider and value, emergency slider and
// value, resolution, recording and transfer quality.
constexpr int kRowCount = 17;
// Both counts have to match what MakeItems writes: a label, two sliders with their values and
// three combos make 8, and five titles, three buttons and the FPS label make 9. One item too many
// fails to compile, since the array is built in a constant expression, but one too few leaves a
// zeroed item in the template.
constexpr int kItemsPerRow = 8;
constexpr int kFixedItems = 9;

// Rows are 13 units apart from 24 on, so the All row, row 16, lies at 232. Row 17 does not exist;
// its place at 245 anchors the buttons and the dialog's height.
constexpr int RowY(int row) {
    return 24 + 13 * row;
}

constexpr std::array<ui::DlgItem, kRowCount * kItemsPerRow + kFixedItems> MakeItems() {
    std::array<ui::DlgItem, kRowCount * kItemsPerRow + kFixedItems> items{};
    size_t i = 0;
    for (int row = 0; row < kRowCount; ++row) {
        // The last row uses the separate All ids. Elsewhere an id is the column's first id plus
        // the camera index, and OnHScroll and the loops over the cameras rely on these runs being
        // unbroken.
        const bool all = row == 16;
        const int y = RowY(row);
        items[i++] = {ui::Ctl::Static,
                      all ? IDC_ALL_LABEL : IDC_CAMERA_LABEL_FIRST + row,
                      5,
                      y + 2,
                      20,
                      10,
                      all ? "All" : ui::kNumberTexts[row],
                      WS_VISIBLE};
        items[i++] = {ui::Ctl::Slider, all ? D::IDC_RECORD_ALL : D::IDC_RECORD_FIRST + row, 25, y, 80, 12, "",
                      kSlider};
        items[i++] = {ui::Ctl::Static,
                      all ? D::IDC_RECORD_VALUE_ALL : D::IDC_RECORD_VALUE_FIRST + row,
                      107,
                      y + 2,
                      16,
                      10,
                      "0",
                      WS_VISIBLE};
        items[i++] = {
            ui::Ctl::Slider, all ? D::IDC_EMERGENCY_ALL : D::IDC_EMERGENCY_FIRST + row, 125, y, 80, 12, "",
            kSlider};
        items[i++] = {ui::Ctl::Static,
                      all ? D::IDC_EMERGENCY_VALUE_ALL : D::IDC_EMERGENCY_VALUE_FIRST + row,
                      207,
                      y + 2,
                      16,
                      10,
                      "0",
                      WS_VISIBLE};
        // The height of 80 covers the dropped list. The closed box is only as high as its font
        // needs, so it fits rows that are 13 apart.
        items[i++] = {ui::Ctl::ComboBox,
                      all ? D::IDC_RESOLUTION_ALL : D::IDC_RESOLUTION_FIRST + row,
                      225,
                      y,
                      55,
                      80,
                      "",
                      kCombo};
        items[i++] = {ui::Ctl::ComboBox,
                      all ? D::IDC_REC_QUALITY_ALL : D::IDC_REC_QUALITY_FIRST + row,
                      283,
                      y,
                      40,
                      80,
                      "",
                      kCombo};
        items[i++] = {ui::Ctl::ComboBox,
                      all ? D::IDC_TRS_QUALITY_ALL : D::IDC_TRS_QUALITY_FIRST + row,
                      326,
                      y,
                      40,
                      80,
                      "",
                      kCombo};
    }
    items[i++] = {ui::Ctl::Static, IDC_TITLE_RECORD, 25, 8, 80, 10, "Record Frame", WS_VISIBLE};
    items[i++] = {ui::Ctl::Static, IDC_TITLE_EMERGENCY, 125, 8, 80, 10, "Emergency Frame", WS_VISIBLE};
    items[i++] = {ui::Ctl::Static, IDC_TITLE_RESOLUTION, 225, 8, 55, 10, "Resolution", WS_VISIBLE};
    items[i++] = {ui::Ctl::Static, IDC_TITLE_REC_QUALITY, 283, 3, 40, 18, "Record Quality", WS_VISIBLE};
    items[i++] = {ui::Ctl::Static, IDC_TITLE_TRS_QUALITY, 326, 3, 40, 18, "Trans Quality", WS_VISIBLE};
    items[i++] = {
        ui::Ctl::Button, IDOK, 200, RowY(17) + 6, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON};
    items[i++] = {ui::Ctl::Button, IDCANCEL, 255, RowY(17) + 6, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP};
    items[i++] = {ui::Ctl::Button, D::IDC_RESET,           310, RowY(17) + 6, 50, 14,
                  "&Reset",        WS_VISIBLE | WS_TABSTOP};
    items[i++] = {ui::Ctl::Static, IDC_FPS_LABEL, 107, 8, 16, 10, "FPS", WS_VISIBLE};
    return items;
}

constexpr auto kItems = MakeItems();
constexpr ui::DlgTemplate kTemplate{D::IDD,
                                    0,
                                    0,
                                    372,
                                    RowY(17) + 26,
                                    "Advanced Setup",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

constexpr ui::Caption kCaptions[] = {
    {IDC_TITLE_RECORD, 58059},      // "Record Frame"
    {IDC_TITLE_EMERGENCY, 58060},   // "Emergency Frame"
    {IDC_TITLE_RESOLUTION, 58061},  // "Resolution"
    {IDC_TITLE_REC_QUALITY, 58062}, // "Record Quality"
    {IDC_TITLE_TRS_QUALITY, 58063}, // "Trans Quality"
    {IDOK, 64659},                  // "OK"
    {IDCANCEL, 64660},              // "Cancel"
    {D::IDC_RESET, 58066},          // "&Reset"
    {IDC_ALL_LABEL, 58067},         // "All"
};

// The index in this list is itself the stored setting: FillCombos selects abRecQuality and
// abTrsQuality directly as positions. Reordering the entries would change the meaning of saved
// values. The texts below stand in, index by index, for strings that fail to load.
constexpr uint32_t kQualityStrings[5] = {64617, 64618, 64619, 64620, 64621};
constexpr const char* kQualityTexts[5] = {"100%", "90%", "70%", "50%", "30%"};

// Without a host there is nobody to ask, and every camera is allowed.
bool CameraAllowed(int camera) {
    return !g_pSetupHost || g_pSetupHost->IsCameraAllowed(camera);
}

} // namespace

CAdvancedSetupDlg::CAdvancedSetupDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_RESET, &CAdvancedSetupDlg::OnReset);
    // Each handler captures its own copy of n, so it still knows its row after the loop has ended.
    // The quality handlers need no row: they recompute the All combo from the whole column.
    for (int n = 0; n < 16; ++n) {
        MapControl(CBN_SELCHANGE, IDC_RESOLUTION_FIRST + n, [this, n] { OnResolution(n); });
        MapControl(CBN_SELCHANGE, IDC_REC_QUALITY_FIRST + n,
                   [this] { OnQuality(IDC_REC_QUALITY_FIRST, IDC_REC_QUALITY_ALL); });
        MapControl(CBN_SELCHANGE, IDC_TRS_QUALITY_FIRST + n,
                   [this] { OnQuality(IDC_TRS_QUALITY_FIRST, IDC_TRS_QUALITY_ALL); });
    }
    MapControl(CBN_SELCHANGE, IDC_RESOLUTION_ALL, &CAdvancedSetupDlg::OnAllResolution);
    MapControl(CBN_SELCHANGE, IDC_REC_QUALITY_ALL,
               [this] { OnAllQuality(IDC_REC_QUALITY_FIRST, IDC_REC_QUALITY_ALL); });
    MapControl(CBN_SELCHANGE, IDC_TRS_QUALITY_ALL,
               [this] { OnAllQuality(IDC_TRS_QUALITY_FIRST, IDC_TRS_QUALITY_ALL); });
}

CAdvancedSetupDlg::~CAdvancedSetupDlg() = default;

// Keeps the three pointers for OnOK and OnReset, and copies the records for editing. The pointers
// are read here without a test, so none may be null, and the records must live as long as the
// dialog can still be confirmed or reset.
void CAdvancedSetupDlg::Init(tagWTIME_SETUP* schedule, tagCAPTURE_SETUP* capture, tagADJUST_EXT* adjust) {
    m_pSchedule = schedule;
    m_pCapture = capture;
    m_pAdjust = adjust;
    m_schedule = *schedule;
    m_capture = *capture;
    m_adjust = *adjust;
}

// Stores the values without touching a control. Calling it while the dialog is open would change
// nothing on screen until the next Fill.
void CAdvancedSetupDlg::SetSite(uint16_t inUse, const CaptureUnits& units, bool unit360) {
    m_wInUse = inUse;
    m_units = units;
    m_bUnit360 = unit360;
}

// The captions and Fill need existing controls, so they come after the base class. An empty title
// string leaves the title given in the template.
BOOL CAdvancedSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
    const std::string title = LoadResString(58068);
    if (!title.empty())
        SetWindowText(title);
    Fill();
    return TRUE;
}

// The image widths go in along with the units, so the setup depends on the picture sizes and has
// to be repeated when they change. If CreateCoordinators returns false, the setup is skipped.
void CAdvancedSetupDlg::SetupCoords() {
    if (CreateCoordinators(m_coords, m_units))
        SetupCoordinators(m_coords, m_units, m_wInUse, FrameMax(), m_adjust.anImageSizeX);
}

// The coordinators come first because FillSliders sends the stored rates through them. OnReset
// runs this again on a dialog already filled, so each step has to replace what is there and not
// add to it.
void CAdvancedSetupDlg::Fill() {
    SetupCoords();
    FillSliders();
    FillCombos();
}

void CAdvancedSetupDlg::SetSlider(int id, int pos) {
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(id)))
        slider->SetPos(pos);
}

// A missing control reads as 0, the same as a slider at its lower end.
int CAdvancedSetupDlg::SliderPos(int id) const {
    auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(id));
    return slider ? slider->GetPos() : 0;
}

// A missing combo and one without a selection both give -1.
int CAdvancedSetupDlg::Selection(int id) const {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
    return combo ? combo->GetCurSel() : -1;
}

void CAdvancedSetupDlg::Select(int id, int s) {
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(id)))
        combo->SetCurSel(s);
}

void CAdvancedSetupDlg::FillSliders() {
    // With a budget of 1 the rates cannot be changed by hand: the sliders show their values but
    // stay disabled, the All sliders included.
    const bool fixed = m_units.budget == 1;
    // Ranges are set before positions, since a slider keeps its position within its current range.
    for (int id : {IDC_RECORD_ALL, IDC_EMERGENCY_ALL})
        static_cast<CSliderCtrl*>(GetDlgItem(id))->SetRange(0, FrameMax());
    m_bFilling = true;
    for (int n = 0; n < 16; ++n) {
        static_cast<CSliderCtrl*>(GetDlgItem(IDC_RECORD_FIRST + n))->SetRange(0, FrameMax());
        static_cast<CSliderCtrl*>(GetDlgItem(IDC_EMERGENCY_FIRST + n))->SetRange(0, FrameMax());
        const bool allowed = CameraAllowed(n) && InUse(n) && !fixed;
        // With coordinators the stored rate is just entered here. The slider gets its position
        // from RefreshRecordSliders, after all 16 rates are in.
        if (!m_coords.empty()) {
            CoordinateCamera(m_coords, n, m_schedule.anFrameRate[n]);
        } else {
            SetSlider(IDC_RECORD_FIRST + n, m_schedule.anFrameRate[n]);
            SetDlgItemText(IDC_RECORD_VALUE_FIRST + n, std::to_string(m_schedule.anFrameRate[n]));
        }
        GetDlgItem(IDC_RECORD_FIRST + n)->EnableWindow(allowed);
        GetDlgItem(IDC_EMERGENCY_FIRST + n)->EnableWindow(allowed);
        SetEmergency(n, InUse(n) ? m_adjust.anEmergencyFps[n] : 0);
    }
    m_bFilling = false;
    RefreshRecordSliders();
    // With no camera in use the All sliders would have nothing to act on, so they are disabled as
    // well.
    for (int id : {IDC_RECORD_ALL, IDC_EMERGENCY_ALL})
        GetDlgItem(id)->EnableWindow(!fixed && m_wInUse != 0);
    // The record column's average was already shown by RefreshRecordSliders; the emergency column
    // needs its own call, made once all its sliders are set.
    ShowAverage(IDC_EMERGENCY_FIRST, IDC_EMERGENCY_ALL, IDC_EMERGENCY_VALUE_ALL);
}

// Copies the coordinators' rates to the sliders and then shows their average in the All row.
// Without coordinators the sliders already hold the rates and just the average is renewed.
void CAdvancedSetupDlg::RefreshRecordSliders() {
    if (!m_coords.empty())
        for (int n = 0; n < 16; ++n) {
            // A negative rate from the coordinators is shown as 0.
            const int rate = std::max(CoordinatedRate(m_coords, n), 0);
            SetSlider(IDC_RECORD_FIRST + n, rate);
            SetDlgItemText(IDC_RECORD_VALUE_FIRST + n, std::to_string(rate));
        }
    ShowAverage(IDC_RECORD_FIRST, IDC_RECORD_ALL, IDC_RECORD_VALUE_ALL);
}

// Averages the slider positions of the cameras in use, so these must be up to date before the
// call. With no camera in use the All row keeps what it shows.
void CAdvancedSetupDlg::ShowAverage(int firstSlider, int allSlider, int allValue) {
    int sum = 0, count = 0;
    for (int n = 0; n < 16; ++n)
        if (InUse(n)) {
            sum += SliderPos(firstSlider + n);
            ++count;
        }
    if (!count)
        return;
    // The division rounds down, but a column that is not all zero never shows 0: rates 1, 0 and 0
    // give 1 / 3 = 0, raised to 1.
    const int average = sum > 0 ? std::max(sum / count, 1) : 0;
    SetSlider(allSlider, average);
    SetDlgItemText(allValue, std::to_string(average));
}

void CAdvancedSetupDlg::FillCombos() {
    const char* sizes[2] = {"320x240", "640x480"};
    // bStandard wins over the 360 unit, which matters only when it is off. The small size has to
    // stay at index 0 and the large one at index 1, because m_resolution and OnResolution work
    // with these numbers.
    if (m_capture.bStandard) {
        sizes[0] = "384x288";
        sizes[1] = "768x576";
    } else if (m_bUnit360) {
        sizes[0] = "360x240";
        sizes[1] = "720x480";
    }
    for (int row = 0; row < kRowCount; ++row) {
        const int resolution = row == 16 ? IDC_RESOLUTION_ALL : IDC_RESOLUTION_FIRST + row;
        const int rec = row == 16 ? IDC_REC_QUALITY_ALL : IDC_REC_QUALITY_FIRST + row;
        const int trs = row == 16 ? IDC_TRS_QUALITY_ALL : IDC_TRS_QUALITY_FIRST + row;
        auto* combo = static_cast<CComboBox*>(GetDlgItem(resolution));
        // Reset fills the combos a second time, so the old strings have to go first or each would
        // appear twice.
        combo->ResetContent();
        combo->AddString(sizes[0]);
        combo->AddString(sizes[1]);
        for (int id : {rec, trs}) {
            auto* quality = static_cast<CComboBox*>(GetDlgItem(id));
            quality->ResetContent();
            for (int k = 0; k < 5; ++k) {
                const std::string text = LoadResString(kQualityStrings[k]);
                quality->AddString(text.empty() ? kQualityTexts[k] : text.c_str());
            }
        }
        if (row == 16)
            continue;
        const bool used = InUse(row);
        const int width = m_adjust.anImageSizeX[row];
        // A stored width from 577 to 1152 counts as the large size: 640, 720 and 768 select index
        // 1, while 320, 360 and 384 select 0. Anything outside the range falls to the small size.
        // A camera not in use is remembered as 0 but shows no selection.
        m_resolution[row] = used && width >= 577 && width <= 1152 ? 1 : 0;
        Select(resolution, used ? m_resolution[row] : -1);
        Select(rec, used ? m_adjust.abRecQuality[row] : -1);
        Select(trs, used ? m_adjust.abTrsQuality[row] : -1);
        for (int id : {resolution, rec, trs})
            GetDlgItem(id)->EnableWindow(used && CameraAllowed(row));
    }
    // These read the selections of the camera rows, so they have to follow the loop.
    ShowCommon(IDC_RESOLUTION_FIRST, IDC_RESOLUTION_ALL);
    ShowCommon(IDC_REC_QUALITY_FIRST, IDC_REC_QUALITY_ALL);
    ShowCommon(IDC_TRS_QUALITY_FIRST, IDC_TRS_QUALITY_ALL);
    m_allResolution = std::max(Selection(IDC_RESOLUTION_ALL), 0);
}

// The All combo of a column shows the selection every camera in use agrees on, else nothing.
void CAdvancedSetupDlg::ShowCommon(int first, int all) {
    // Here -2 means that no camera in use has been seen yet and -1 that two disagree, which also
    // ends the loop. Selections 1, 1, 0 go from -2 to 1, stay at 1 and end at -1. Both negative
    // values leave the All combo blank.
    int common = -2;
    for (int n = 0; n < 16 && common != -1; ++n) {
        if (!InUse(n))
            continue;
        const int s = Selection(first + n);
        common = common == -2 || common == s ? s : -1;
    }
    Select(all, common < 0 ? -1 : common);
}

// A camera in use gets at least 1, then the cap for tracked cameras, which has the last word
// because it comes second. For a camera not in use the position is taken as given; the calls that
// fill the column pass 0.
void CAdvancedSetupDlg::SetEmergency(int camera, int pos) {
    if (InUse(camera)) {
        pos = std::max(pos, 1);
        pos = CapTracked(pos, m_wTracked, camera);
    }
    SetSlider(IDC_EMERGENCY_FIRST + camera, pos);
    SetDlgItemText(IDC_EMERGENCY_VALUE_FIRST + camera, std::to_string(pos));
}

void CAdvancedSetupDlg::OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) {
    CDialog::OnHScroll(code, pos, scrollBar);
    // For a slider the scroll message carries the slider's own window in place of a scroll bar,
    // hence the cast. The window's own scroll bar comes as null, and id 0 then matches none of the
    // branches.
    const int id = scrollBar ? reinterpret_cast<CWnd*>(scrollBar)->GetDlgCtrlID() : 0;
    if (id >= IDC_RECORD_FIRST && id < IDC_RECORD_FIRST + 16)
        OnRecordSlider(id - IDC_RECORD_FIRST);
    else if (id >= IDC_EMERGENCY_FIRST && id < IDC_EMERGENCY_FIRST + 16)
        OnEmergencySlider(id - IDC_EMERGENCY_FIRST);
    else if (id == IDC_RECORD_ALL)
        OnAllRecord();
    else if (id == IDC_EMERGENCY_ALL)
        OnAllEmergency();
}

// The cap is applied before the coordinators see the rate. If the camera is not allowed its rate
// is not entered, and the refresh puts the slider back to the rate they hold.
void CAdvancedSetupDlg::OnRecordSlider(int camera) {
    const int p = CapTracked(SliderPos(IDC_RECORD_FIRST + camera), m_wTracked, camera);
    if (m_coords.empty()) {
        SetSlider(IDC_RECORD_FIRST + camera, p);
        SetDlgItemText(IDC_RECORD_VALUE_FIRST + camera, std::to_string(p));
    } else if (CameraAllowed(camera)) {
        CoordinateCamera(m_coords, camera, p);
    }
    RefreshRecordSliders();
}

void CAdvancedSetupDlg::OnEmergencySlider(int camera) {
    // The position is written straight back because SetEmergency may raise or cap it, and the
    // average must count the corrected value.
    SetEmergency(camera, SliderPos(IDC_EMERGENCY_FIRST + camera));
    ShowAverage(IDC_EMERGENCY_FIRST, IDC_EMERGENCY_ALL, IDC_EMERGENCY_VALUE_ALL);
}

// Gives each camera the same wish, at least 1 and capped where tracked. RefreshRecordSliders is
// not used at the end because it would replace the All slider's position with the average; this
// way it keeps the value the user chose even where the coordinators grant less.
void CAdvancedSetupDlg::OnAllRecord() {
    const int p = std::max(SliderPos(IDC_RECORD_ALL), 1);
    SetSlider(IDC_RECORD_ALL, p);
    SetDlgItemText(IDC_RECORD_VALUE_ALL, std::to_string(p));
    for (int n = 0; n < 16; ++n) {
        const int rate = CapTracked(p, m_wTracked, n);
        if (m_coords.empty()) {
            SetSlider(IDC_RECORD_FIRST + n, InUse(n) ? rate : 0);
            SetDlgItemText(IDC_RECORD_VALUE_FIRST + n, std::to_string(InUse(n) ? rate : 0));
        } else {
            CoordinateCamera(m_coords, n, rate);
        }
    }
    // The rates are read back in a second loop, after all 16 have been entered, so that the
    // sliders show the final state.
    if (!m_coords.empty())
        for (int n = 0; n < 16; ++n) {
            const int rate = std::max(CoordinatedRate(m_coords, n), 0);
            SetSlider(IDC_RECORD_FIRST + n, rate);
            SetDlgItemText(IDC_RECORD_VALUE_FIRST + n, std::to_string(rate));
        }
}

// Tracked cameras may end below p through the cap in SetEmergency, yet the All slider stays at p,
// as no average is computed here.
void CAdvancedSetupDlg::OnAllEmergency() {
    const int p = std::max(SliderPos(IDC_EMERGENCY_ALL), 1);
    SetSlider(IDC_EMERGENCY_ALL, p);
    SetDlgItemText(IDC_EMERGENCY_VALUE_ALL, std::to_string(p));
    for (int n = 0; n < 16; ++n)
        SetEmergency(n, InUse(n) ? p : 0);
}

void CAdvancedSetupDlg::OnResolution(int camera) {
    const int s = Selection(IDC_RESOLUTION_FIRST + camera);
    // The first change to the large size asks for confirmation when there is more than one unit.
    // Once some camera is large, further ones pass without a question.
    if (s == 1 && m_units.count > 1) {
        bool anyLarge = false;
        // m_resolution still holds the sizes from before this change, so the choice just made does
        // not count as an existing large one.
        for (int n = 0; n < 16; ++n)
            anyLarge = anyLarge || m_resolution[n] == 1;
        if (!anyLarge) {
            const std::string title = g_pSetupHost ? g_pSetupHost->GetProductTitle() : std::string();
            if (MessageBox(LoadResString(IDS_ADVANCED_RATE_QUESTION), title.c_str(),
                           MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) {
                // Any answer but Yes puts the combo back to the remembered size and returns before
                // anything is gathered or coordinated.
                Select(IDC_RESOLUTION_FIRST + camera, m_resolution[camera]);
                return;
            }
        }
    }
    AfterResolution();
}

// Sets the column without the question of OnResolution. A blank All combo counts as the small
// size, and cameras not in use are left without a selection.
void CAdvancedSetupDlg::OnAllResolution() {
    const int s = std::max(Selection(IDC_RESOLUTION_ALL), 0);
    m_allResolution = s;
    for (int n = 0; n < 16; ++n)
        Select(IDC_RESOLUTION_FIRST + n, InUse(n) ? s : -1);
    AfterResolution();
}

// After a size changed: the copies take the controls, the coordinators are set up again for the
// new widths and balanced, and the tracked cameras are held at their cap.
void CAdvancedSetupDlg::AfterResolution() {
    // Gather has to come first: it passes the new combo selections on together with m_adjust,
    // whose widths the coordinators are set up from next.
    Gather();
    if (!m_coords.empty()) {
        SetupCoordinators(m_coords, m_units, m_wInUse, FrameMax(), m_adjust.anImageSizeX);
        BalanceCoordinators(m_coords);
        // The sliders have not been refreshed yet, so they still show the rates from before the
        // change. Tracked cameras are entered again with that rate, capped, after the balancing.
        for (int n = 0; n < 16; ++n)
            if (m_wTracked >> n & 1u)
                CoordinateCamera(m_coords, n, CapTracked(SliderPos(IDC_RECORD_FIRST + n), m_wTracked, n));
    }
    RefreshRecordSliders();
    ShowAverage(IDC_EMERGENCY_FIRST, IDC_EMERGENCY_ALL, IDC_EMERGENCY_VALUE_ALL);
    // From here on the new sizes are the accepted ones, which OnResolution falls back to and
    // checks at the next change.
    for (int n = 0; n < 16; ++n)
        m_resolution[n] = std::max(Selection(IDC_RESOLUTION_FIRST + n), 0);
    ShowCommon(IDC_RESOLUTION_FIRST, IDC_RESOLUTION_ALL);
}

void CAdvancedSetupDlg::OnQuality(int first, int all) {
    ShowCommon(first, all);
}

// Changes the combos alone; the copies receive the selections when Gather next runs. Cameras not
// in use stay blank.
void CAdvancedSetupDlg::OnAllQuality(int first, int all) {
    const int s = Selection(all);
    for (int n = 0; n < 16; ++n)
        Select(first + n, InUse(n) ? s : -1);
}

// Takes m_adjust afresh from the caller's record and fills the controls again, which also sets the
// coordinators up for the restored widths. m_schedule and m_capture stay as they are.
void CAdvancedSetupDlg::OnReset() {
    if (m_pAdjust)
        m_adjust = *m_pAdjust;
    Fill();
}

// Moves the state of the controls into the dialog's copies, never into the caller's records, so
// AfterResolution can call it in the middle of editing. Rates are taken from the slider positions,
// which is why corrected rates must be written back to the sliders. Combos without a selection
// arrive as -1, and the in-use mask goes along with them.
void CAdvancedSetupDlg::Gather() {
    int resolution[16], rec[16], trs[16];
    for (int n = 0; n < 16; ++n) {
        m_schedule.anFrameRate[n] = SliderPos(IDC_RECORD_FIRST + n);
        m_adjust.anEmergencyFps[n] = SliderPos(IDC_EMERGENCY_FIRST + n);
        resolution[n] = Selection(IDC_RESOLUTION_FIRST + n);
        rec[n] = Selection(IDC_REC_QUALITY_FIRST + n);
        trs[n] = Selection(IDC_TRS_QUALITY_FIRST + n);
    }
    GatherAdvancedSelections(m_capture, m_adjust, resolution, rec, trs, m_wInUse, m_bUnit360);
}

// Gathers first, since quality and slider changes may so far exist in the controls alone, then
// hands all three copies back. The base class comes last because it closes the dialog.
void CAdvancedSetupDlg::OnOK() {
    Gather();
    if (m_pSchedule)
        *m_pSchedule = m_schedule;
    if (m_pCapture)
        *m_pCapture = m_capture;
    if (m_pAdjust)
        *m_pAdjust = m_adjust;
    CDialog::OnOK();
}
