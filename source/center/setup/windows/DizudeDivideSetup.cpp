/*
 * Edits the camera masks and large cells of six screen divisions held in one record. OnSetActive
 * fetches the record, fills the large-cell lists and shows a division; button clicks and list
 * choices then change the record in memory, and OnSend uploads it. OnDivision is the common path
 * for showing: it sets m_nDivision first, because ShowLargeCells and CurrentMask pick their part
 * of the record by it. Shared rules work out the camera buttons' states from the site's camera
 * bytes and the host's allowed mask, and ShowLatchState copies the answer to the buttons.
 */
#include "source/center/setup/windows/DizudeDivideSetup.h"

#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogKit.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/DivisionRules.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/windows/SetupHost.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int IDC_GROUP_DIVISION = 1503;
constexpr int IDC_GROUP_CAMERA = 1504;
constexpr int IDC_LARGE_LABEL = 1505;
constexpr const char* kFile = "DCSetup.Dat";

// The division buttons in record order (4, 6, 9, 10, 13, 16 cells).
constexpr int kDivisionIds[6] = {CDizudeDivideSetup::IDC_DIV4,  CDizudeDivideSetup::IDC_DIV6,
                                 CDizudeDivideSetup::IDC_DIV9,  CDizudeDivideSetup::IDC_DIV10,
                                 CDizudeDivideSetup::IDC_DIV13, CDizudeDivideSetup::IDC_DIV16};

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;

// Two lines of eight: camera 9 starts the second line at x 15, y 100 + 22 = 122. PlaceButtons
// gives the buttons new positions when a layout table exists.
constexpr ui::ButtonGrid kCameraGrid{
    .x = 15, .y = 100, .cx = 16, .cy = 16, .perLine = 8, .stepX = 20, .lineY = 22};
constexpr auto kCameraRows = ui::CameraButtons(CDizudeDivideSetup::IDC_CAMERA_FIRST, kCameraGrid, kButton);

constexpr ui::DlgItem kRowsBeforeCameras[] = {
    {ui::Ctl::Button, IDC_GROUP_DIVISION, 5, 5, 300, 70, "Screen Division", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, CDizudeDivideSetup::IDC_DIV4, 15, 25, 30, 30, "4Div", kButton},
    {ui::Ctl::Button, CDizudeDivideSetup::IDC_DIV6, 50, 25, 30, 30, "6Div", kButton},
    {ui::Ctl::Button, CDizudeDivideSetup::IDC_DIV9, 85, 25, 30, 30, "9Div", kButton},
    {ui::Ctl::Button, CDizudeDivideSetup::IDC_DIV10, 120, 25, 30, 30, "10Div", kButton},
    {ui::Ctl::Button, CDizudeDivideSetup::IDC_DIV13, 155, 25, 30, 30, "13Div", kButton},
    {ui::Ctl::Button, CDizudeDivideSetup::IDC_DIV16, 190, 25, 30, 30, "16Div", kButton},
    {ui::Ctl::Button, IDC_GROUP_CAMERA, 5, 85, 300, 65, "Camera Selection", WS_VISIBLE | BS_GROUPBOX},
};
constexpr ui::DlgItem kRowsAfterCameras[] = {
    {ui::Ctl::Static, IDC_LARGE_LABEL, 10, 162, 60, 10, "Large screen", WS_VISIBLE},
    {ui::Ctl::ComboBox, CDizudeDivideSetup::IDC_LARGE, 75, 160, 40, 120, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::ComboBox, CDizudeDivideSetup::IDC_LARGE2, 120, 160, 40, 120, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::Button, CDizudeDivideSetup::IDC_DEFAULT, 175, 159, 60, 14, "Default", kButton},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 450, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
};
constexpr auto kItems = ui::JoinRows(kRowsBeforeCameras, kCameraRows, kRowsAfterCameras, SetupButtonRows());
constexpr ui::DlgTemplate kTemplate{
    CDizudeDivideSetup::IDD, 0,       0, kSetupPageCx, kSetupPageCy, "Screen Division",
    WS_CHILD | DS_CONTROL,   nullptr, 0, kItems};

constexpr ui::Caption kCaptions[] = {
    {IDC_GROUP_DIVISION, 60802},              // "Screen Division"
    {IDC_GROUP_CAMERA, 60803},                // "Camera Selection"
    {IDC_LARGE_LABEL, 60804},                 // "Large screen"
    {CDizudeDivideSetup::IDC_DEFAULT, 60805}, // "Default"
    {IDC_SETUP_SEND, 64284},                  // "Senddata"
    {IDC_SETUP_CLOSE, 64308},                 // "Close"
};

// Without a store the pointer leads to sixteen zeros, so the page treats every camera as not in
// use. The array is static because the pointer outlives the call.
const uint8_t* CameraBytes(const CSiteSetupStore* store) {
    static const uint8_t none[16] = {};
    return store ? store->m_abHwSetup : none;
}

uint16_t AllowedCameras() {
    return AllowedMaskOf(g_pSetupHost ? g_pSetupHost->GetSiteCamState() : -1);
}

// The division buttons a station shows, by edition and site model; a short row moves right.
struct DivisionRow {
    int shown; // buttons from the first
    bool shifted;
};
// The buttons shown are the first ones of kDivisionIds, so a count is enough. At model 1008, for
// example, the full edition shows 4, 6 and 9 in a shifted row, while the lite edition shows 4, 6,
// 9 and 10 unshifted.
DivisionRow DivisionButtonsFor(bool lite, int32_t model) {
    if (!lite)
        return model <= 1008 ? DivisionRow{3, true} : DivisionRow{6, false};
    if (model <= 1006)
        return {2, true};
    if (model <= 1010)
        return {4, false};
    return {6, false};
}

} // namespace

CDizudeDivideSetup::CDizudeDivideSetup(const SiteHandle& site) : CSetupPage(kTemplate, site) {
    // k is captured by value, since the loop has ended long before a button is clicked.
    for (int k = 0; k < 6; ++k)
        MapCommand(kDivisionIds[k], [this, k] { OnDivision(kDivisionCells[k]); });
    MapCommandRange(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15, [this](UINT id) { OnCameraButton(id); });
    MapControl(CBN_CLOSEUP, IDC_LARGE, &CDizudeDivideSetup::OnLargeCellCloseUp);
    MapControl(CBN_CLOSEUP, IDC_LARGE2, &CDizudeDivideSetup::OnSecondLargeCellCloseUp);
    MapCommand(IDC_DEFAULT, &CDizudeDivideSetup::OnDefault);
}

CDizudeDivideSetup::~CDizudeDivideSetup() = default;

void CDizudeDivideSetup::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
}

void CDizudeDivideSetup::PlaceButtons() {
    const CLayoutTable* layout = g_pLayoutTable;
    const bool lite = g_pSetupHost && g_pSetupHost->IsLiteType();
    const int32_t model = Site().store ? Site().store->m_nSiteModel : CSiteSetupStore::kInitialSiteModel;
    const DivisionRow row = DivisionButtonsFor(lite, model);
    for (int k = 0; k < 6; ++k) {
        CSkinButton& button = m_btnDivision[k];
        button.SubclassDlgItem(kDivisionIds[k], this);
        button.SetKind(SKIN_BUTTON_LATCH, 100);
        if (layout) {
            // A copy, so that the shift of 54 does not alter the layout table, which other code
            // can read too.
            LAYOUT_GROUP group = layout->m_aDivisionButton[k];
            if (row.shifted)
                group.x += 54;
            SkinFromLayout(button, group, true);
        }
        button.ShowWindow(k < row.shown ? SW_SHOW : SW_HIDE);
    }
    for (int n = 0; n < 16; ++n) {
        CSkinButton& button = m_btnCamera[n];
        button.SubclassDlgItem(IDC_CAMERA_FIRST + n, this);
        button.SetKind(SKIN_BUTTON_LATCH, 100);
        if (layout) {
            // The skin is that of the general camera button; only the position is this page's own.
            LAYOUT_GROUP group = layout->m_aCameraButton[n];
            group.x = layout->m_aDivisionCamera[n].x;
            group.y = layout->m_aDivisionCamera[n].y;
            SkinFromLayout(button, group, true);
        }
    }
}

BOOL CDizudeDivideSetup::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    SetControlTexts();
    PlaceButtons();
    // Follows PlaceButtons, because SetDivision latches only buttons that already have a window.
    // The record is not read yet, so cameras and large cells wait for OnSetActive.
    SetDivision(4);
    PlaceButtonRow();
    return result;
}

void CDizudeDivideSetup::FillLargeCellLists() {
    const bool lite = g_pSetupHost && g_pSetupHost->IsLiteType();
    const int32_t model = Site().store ? Site().store->m_nSiteModel : CSiteSetupStore::kInitialSiteModel;
    // The lists run up to camera 6 for lite model 1006, 10 for lite model 1010 and 16 otherwise,
    // before unused and disallowed cameras are dropped. Camera 5, for example, needs bytes[4]
    // non-zero and bit 0x10 of the allowed mask.
    int count = 16;
    if (lite && model == 1006)
        count = 6;
    else if (lite && model == 1010)
        count = 10;
    const uint8_t* bytes = CameraBytes(Site().store);
    const uint16_t allowed = AllowedCameras();
    for (int id : {IDC_LARGE, IDC_LARGE2}) {
        auto* list = static_cast<CComboBox*>(GetDlgItem(id));
        list->ResetContent();
        for (int n = 1; n <= count; ++n)
            if (bytes[n - 1] != 0 && (allowed & (1u << (n - 1))))
                list->AddString(std::to_string(n).c_str());
    }
}

BOOL CDizudeDivideSetup::OnSetActive() {
    // Fetched anew at every activation: edits not sent are dropped with the old record. A file
    // shorter than the record overwrites only its own bytes; the rest keeps what the record held.
    m_bFetched = FetchFile(kFile) && ReadRecordFile(SiteFile(kFile), &m_record, sizeof m_record);
    if (!m_bFetched)
        std::memset(&m_record, 0, sizeof m_record);
    // The lists come before OnDivision, which looks for the record's large cameras among their
    // items.
    FillLargeCellLists();
    NormaliseRecord(m_record);
    // The division last looked at stays on show across activations; only a count that is not one
    // of the six falls back to 4.
    OnDivision(DivisionIndex(m_nDivision) >= 0 ? m_nDivision : 4);
    return CSetupPage::OnSetActive();
}

// Returns a pointer into m_record, so callers can write through it. An unknown division falls back
// to the first mask.
uint16_t* CDizudeDivideSetup::CurrentMask() {
    const int index = DivisionIndex(m_nDivision);
    return &m_record.awMask[index >= 0 ? index : 0];
}

void CDizudeDivideSetup::SetDivision(int cells) {
    if (cells == 0)
        cells = 4;
    m_nDivision = cells;
    for (int k = 0; k < 6; ++k)
        if (m_btnDivision[k].m_hWnd)
            m_btnDivision[k].SetLatched(kDivisionCells[k] == cells);
}

void CDizudeDivideSetup::ShowLargeCells(bool first, bool second) {
    const auto select = [this](int id, int camera) {
        auto* list = static_cast<CComboBox*>(GetDlgItem(id));
        // The match must be exact: a prefix search for "1" could stop at "10". A camera the list
        // lacks gives -1, which clears the selection and leaves the record's number as it is.
        list->SetCurSel(list->FindStringExact(-1, std::to_string(camera).c_str()));
    };
    GetDlgItem(IDC_LARGE)->EnableWindow(first ? TRUE : FALSE);
    GetDlgItem(IDC_LARGE2)->EnableWindow(second ? TRUE : FALSE);
    // Divisions 4, 9 and 16 have no large cell to choose here; both lists are then disabled and
    // keep the selection they had.
    if (m_nDivision == 6)
        select(IDC_LARGE, m_record.bLarge6);
    else if (m_nDivision == 13)
        select(IDC_LARGE, m_record.bLarge13);
    else if (m_nDivision == 10) {
        select(IDC_LARGE, m_record.bLarge10a);
        select(IDC_LARGE2, m_record.bLarge10b);
    }
}

void CDizudeDivideSetup::OnDivision(int cells) {
    SetDivision(cells);
    ShowLargeCells(cells == 6 || cells == 10 || cells == 13, cells == 10);
    LatchCameras(*CurrentMask(), m_nDivision);
}

void CDizudeDivideSetup::ShowLatchState(uint16_t latched, uint16_t shown, uint16_t enabled) {
    for (int c = 0; c < 16; ++c) {
        CSkinButton& button = m_btnCamera[c];
        if (!button.m_hWnd)
            continue;
        button.SetLatched((latched >> c) & 1);
        button.ShowWindow((shown >> c) & 1 ? SW_SHOW : SW_HIDE);
        button.EnableWindow((enabled >> c) & 1 ? TRUE : FALSE);
    }
}

void CDizudeDivideSetup::LatchCameras(uint16_t mask, int cells) {
    // The :: is needed: without it the name finds this two-argument member and the call does not
    // compile.
    const CameraLatchState state = ::LatchCameras(mask, cells, CameraBytes(Site().store), AllowedCameras());
    ShowLatchState(state.latched, state.shown, state.enabled);
}

bool CDizudeDivideSetup::IsCameraLatched(int camera) const {
    return camera >= 1 && camera <= 16 && m_btnCamera[camera - 1].IsLatched();
}

void CDizudeDivideSetup::UpdateCameraMask() {
    // Bit 0 stands for camera 1, so cameras 1 and 3 latched give 0x0005.
    uint16_t latched = 0;
    for (int c = 0; c < 16; ++c)
        if (m_btnCamera[c].IsLatched())
            latched |= static_cast<uint16_t>(1u << c);
    uint16_t* mask = CurrentMask();
    const uint16_t allowed = AllowedCameras();
    // Cameras the user may not see keep the bits the site sent.
    *mask = MaskFromLatched(latched, *mask, allowed);
    // All sixteen buttons are set again from the rules, not just the one clicked.
    const CameraLatchState state =
        ButtonsForLatched(latched, *mask, m_nDivision, CameraBytes(Site().store), allowed);
    ShowLatchState(state.latched, state.shown, state.enabled);
}

// The id is not used, since UpdateCameraMask reads all sixteen latches again.
void CDizudeDivideSetup::OnCameraButton(UINT) {
    UpdateCameraMask();
}

void CDizudeDivideSetup::OnLargeCellCloseUp() {
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_LARGE));
    std::string text;
    // Leaving early on no selection or an empty text also keeps std::stoi from throwing.
    if (list->GetCurSel() < 0 || list->GetLBText(list->GetCurSel(), text) <= 0)
        return;
    const auto camera = static_cast<uint8_t>(std::stoi(text));
    // Each of the three divisions keeps its own large camera, so a choice made in division 6
    // leaves those of 10 and 13 untouched.
    if (m_nDivision == 6)
        m_record.bLarge6 = camera;
    else if (m_nDivision == 10)
        m_record.bLarge10a = camera;
    else if (m_nDivision == 13)
        m_record.bLarge13 = camera;
}

void CDizudeDivideSetup::OnSecondLargeCellCloseUp() {
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_LARGE2));
    std::string text;
    if (m_nDivision != 10 || list->GetCurSel() < 0 || list->GetLBText(list->GetCurSel(), text) <= 0)
        return;
    m_record.bLarge10b = static_cast<uint8_t>(std::stoi(text));
}

int CDizudeDivideSetup::GetLatchedDivision() const {
    for (int k = 5; k >= 0; --k)
        if (m_btnDivision[k].IsLatched())
            return kDivisionCells[k];
    return 0;
}

void CDizudeDivideSetup::OnDefault() {
    const int cells = GetLatchedDivision();
    // Only the record in memory changes here; the site sees nothing of the defaults before Send.
    ApplyDefault(m_record, cells, CameraBytes(Site().store), AllowedCameras());
    if (DivisionIndex(cells) >= 0)
        LatchCameras(*CurrentMask(), cells);
    if (cells == 6 || cells == 10 || cells == 13)
        ShowLargeCells(true, cells == 10);
}

void CDizudeDivideSetup::OnSend() {
    if (RefuseEmergencySend())
        return;
    // The latches are taken into the record first, then it is normalised, and the extra cameras
    // are counted last, so that the count fits the record that is sent.
    UpdateCameraMask();
    NormaliseRecord(m_record);
    m_record.bExtraCount = CountExtraCameras(m_record);
    // Only a record the last activation fetched goes back.
    if (m_bFetched) {
        std::vector<std::string> notSent;
        // The || keeps UploadFile from running on a file that could not be written.
        if (!WriteRecordFile(SiteFile(kFile), &m_record, sizeof m_record) || !UploadFile(kFile))
            notSent.push_back(kFile);
        ReportNotSent(notSent);
    }
    // Shown again, because normalising may have changed the mask or large cells on show.
    OnDivision(DivisionIndex(m_nDivision) >= 0 ? m_nDivision : 4);
}
