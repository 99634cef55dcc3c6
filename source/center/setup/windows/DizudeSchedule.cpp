/*
 * Runs the page on which a site's recording schedule is edited, one camera at a time. OnInitDialog
 * fetches the two schedule files, loads them into m_schedule, records that state in m_send and
 * only then creates the grid. From there m_schedule is the one place edits go: the handlers change
 * it first and redraw the grid cells and mode boxes from it, so switching cameras loses nothing.
 * m_selection, rebuilt by RefreshModeBoxes, links the grid's selection to the mode boxes. If a
 * fetch fails there is no grid and m_bLoaded stays false, and the handlers return on one or the
 * other.
 */
#include "source/center/setup/windows/DizudeSchedule.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/Menu.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/windows/SetupHost.h"
#include "source/center/tools/windows/HolidaySettingDlg.h"

#include <cstdio>
#include <cstring>

namespace {

// The template's controls that only this file names.
constexpr int IDC_LEGEND_MOTION = 1001;
constexpr int IDC_LEGEND_SENSOR = 1002;
constexpr int IDC_LEGEND_PREALARM = 1003;
constexpr int IDC_LEGEND_OBJECT = 1004;
constexpr int IDC_LEGEND_CONTINUOUS = 1059;

constexpr const char* kScheduleFile = "schedule.dat";
constexpr const char* kHolidayFile = "holiday.dat";
constexpr uint32_t IDS_NO_SCHEDULE_FILE = 27392; // "Can't receive Schedule setting file."
// The whole grid: 24 hours by 3 day columns gives 72 cells.
constexpr int kMaxSelection = 72;

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
// BS_3STATE is not an auto style, so a click leaves the mark as it was. OnModeBox depends on this:
// it reads the state from before the click and sets the new one itself.
constexpr DWORD kBox = WS_VISIBLE | WS_TABSTOP | BS_3STATE;

// Dialog units. Camera 6 is the second radio of the second line, so it stands at x = 12 + 28 = 40,
// y = 20 + 14 = 34.
constexpr ui::ButtonGrid kCameraGrid{
    .x = 12, .y = 20, .cx = 26, .cy = 12, .perLine = 4, .stepX = 28, .lineY = 14};
constexpr auto kCameraRows = ui::CameraButtons(CDizudeSchedule::IDC_CAMERA_FIRST, kCameraGrid, kRadio);

constexpr ui::DlgItem kRowsBeforeCameras[] = {
    {ui::Ctl::Button, CDizudeSchedule::IDC_GROUP_CAMERA, 5, 5, 125, 80, "Camera", WS_VISIBLE | BS_GROUPBOX},
};
// "Restore from" lacks WS_VISIBLE and shares its place with "Custom Configuration", so only the
// latter shows. The placeholder is never shown either; OnInitDialog reads its rectangle to place
// the grid.
constexpr ui::DlgItem kRowsAfterCameras[] = {
    {ui::Ctl::Button, CDizudeSchedule::IDC_DISPLAY_MODE, 5, 92, 125, 16, "Simple mode", kButton},
    {ui::Ctl::Button, CDizudeSchedule::IDC_COPY_TO, 5, 112, 125, 16, "Copy to", kButton},
    {ui::Ctl::Button, CDizudeSchedule::IDC_RESTORE_FROM, 5, 132, 125, 16, "Restore from", WS_TABSTOP},
    {ui::Ctl::Button, CDizudeSchedule::IDC_CUSTOM, 5, 132, 125, 16, "Custom Configuration", kButton},
    {ui::Ctl::Button, CDizudeSchedule::IDC_GROUP_MODE, 5, 155, 125, 95, "Record mode",
     WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, IDC_LEGEND_CONTINUOUS, 12, 170, 110, 12, "C: Continues", kBox},
    {ui::Ctl::Button, IDC_LEGEND_MOTION, 12, 185, 110, 12, "M: Motion", kBox},
    {ui::Ctl::Button, IDC_LEGEND_SENSOR, 12, 200, 110, 12, "S: Sensor", kBox},
    {ui::Ctl::Button, IDC_LEGEND_PREALARM, 12, 215, 110, 12, "P: Prealarm", kBox},
    {ui::Ctl::Button, IDC_LEGEND_OBJECT, 12, 230, 110, 12, "O/S: Object/Sensor", kBox},
    {ui::Ctl::Static, CDizudeSchedule::IDC_PLACEHOLDER, 140, 5, 310, 345, "", 0},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 450, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
};
constexpr auto kItems =
    ui::JoinRows(kRowsBeforeCameras, kCameraRows, kRowsAfterCameras, SetupButtonRows({.sendText = "Setup"}));
constexpr ui::DlgTemplate kTemplate{
    CDizudeSchedule::IDD,  0,       0, kSetupPageCx, kSetupPageCy, "Schedule Setup",
    WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

constexpr ui::Caption kCaptions[] = {
    {CDizudeSchedule::IDC_GROUP_CAMERA, 58001}, // "Camera"
    {CDizudeSchedule::IDC_COPY_TO, 58004},      // "Copy to"
    {CDizudeSchedule::IDC_RESTORE_FROM, 58005}, // "Restore from"
    {CDizudeSchedule::IDC_CUSTOM, 58006},       // "Custom Configuration"
    {CDizudeSchedule::IDC_GROUP_MODE, 58056},   // "Record mode"
    {IDC_LEGEND_CONTINUOUS, 58007},             // "C: Continues"
    {IDC_LEGEND_MOTION, 58008},                 // "M: Motion"
    {IDC_LEGEND_SENSOR, 58009},                 // "S: Sensor"
    {IDC_LEGEND_PREALARM, 58010},               // "P: Prealarm"
    {IDC_LEGEND_OBJECT, 9600},                  // "O/S: Object/Sensor"
    {IDC_SETUP_CLOSE, 64308},                   // "Close"
};

// The last radio of each count, under which the camera group box ends.
int LastRadioOf(int count) {
    switch (count) {
    case 4:
        return 1045;
    case 6:
        return 1047;
    case 8:
        return 1049;
    case 10:
        return 1051;
    default:
        return 1057;
    }
}

// The resource text, or the English fallback when the resource gives an empty one.
std::string Res(uint32_t id, const char* fallback) {
    std::string text = LoadResString(id);
    return text.empty() ? std::string(fallback) : text;
}

// Copies at most 63 characters and writes no terminator after a longer text. The field must
// therefore be zeroed beforehand, as the cs{} in OnInitDialog does.
void CopyText(char (&field)[64], const std::string& text) {
    std::strncpy(field, text.c_str(), sizeof field - 1);
}

} // namespace

// m_send has no folder yet; OnInitDialog replaces it once the files are loaded, and OnSend returns
// before using it until then.
CDizudeSchedule::CDizudeSchedule(const SiteHandle& site)
    : CSetupPage(kTemplate, site), m_send(std::string()) {
    MapCommandRange(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15, [this](UINT id) { OnCameraRadio(id); });
    for (int b = 0; b < kModeBoxCount; ++b)
        MapCommand(kModeBoxIds[b], [this, b] { OnModeBox(static_cast<ScheduleModeBox>(b)); });
    MapCommand(IDC_DISPLAY_MODE, &CDizudeSchedule::OnDisplayModeButton);
    MapCommand(IDC_COPY_TO, &CDizudeSchedule::OnCopyToButton);
    MapCommand(IDC_CUSTOM, &CDizudeSchedule::OnHolidaySetting);
    MapMessage(WM_VGRID_NOTIFY, &CDizudeSchedule::OnGridNotify);
}

CDizudeSchedule::~CDizudeSchedule() = default;

// Decides whether the object/sensor box stands in for the sensor box, and so also how cell texts
// and box states are worked out. Without a host the answer is no.
bool CDizudeSchedule::ObjectOffered() const {
    return g_pSetupHost && g_pSetupHost->GetOemType() != 202 && !g_pSetupHost->IsLiteType();
}

// The camera must be in use at the site and allowed to this user; without a store or a host none
// is usable. The number indexes m_abHwSetup directly, so it must be 0 to 15.
bool CDizudeSchedule::CameraUsable(int camera) const {
    return Site().store && Site().store->m_abHwSetup[camera] != 0 && g_pSetupHost &&
           g_pSetupHost->IsCameraAllowed(camera);
}

// The same model can give different counts: 1006 has 6 radios on a lite type and 8 otherwise.
// Outside the lite type the limits are inclusive, so 1004 gives 4, 1005 to 1008 give 8 and
// anything higher 16. Without a store the initial model is used.
int CDizudeSchedule::CameraRadioCount() const {
    const int32_t model = Site().store ? Site().store->m_nSiteModel : CSiteSetupStore::kInitialSiteModel;
    if (g_pSetupHost && g_pSetupHost->IsLiteType()) {
        if (model == 1010)
            return 10;
        if (model == 1006)
            return 6;
        return 16;
    }
    if (model <= 1004)
        return 4;
    if (model <= 1008)
        return 8;
    return 16;
}

void CDizudeSchedule::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
    SetDlgItemText(IDC_SETUP_SEND, Res(64284, "Setup"));
}

void CDizudeSchedule::ChooseSensorBox() {
    CWnd* sensor = GetDlgItem(kModeBoxIds[kBoxSensor]);
    CWnd* object = GetDlgItem(kModeBoxIds[kBoxObjectSensor]);
    if (!ObjectOffered()) {
        object->ShowWindow(SW_HIDE);
        return;
    }
    // The object/sensor box takes the sensor box's place.
    CRect place;
    // GetWindowRect answers in screen coordinates while MoveWindow wants the parent's client
    // coordinates, hence the conversion. The same pair of steps recurs wherever a control is
    // placed by another.
    sensor->GetWindowRect(&place);
    ScreenToClient(&place);
    sensor->ShowWindow(SW_HIDE);
    object->MoveWindow(place.left, place.top, place.Width(), place.Height());
}

BOOL CDizudeSchedule::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    ChooseSensorBox();
    SetControlTexts();
    m_nCamera = 0;
    CRect place;
    GetDlgItem(IDC_PLACEHOLDER)->GetWindowRect(&place);
    ScreenToClient(&place);
    PlaceButtonRow();

    // The holiday file is not asked for when the schedule file fails. Either failure leaves
    // m_pGrid null and m_bLoaded false for the life of the page.
    if (!FetchFile(kScheduleFile) || !FetchFile(kHolidayFile)) {
        // Without the site's files there is nothing to edit and nothing that may be sent.
        ShowCameraRadios();
        DisableAll();
        ShowMessage(IDS_NO_SCHEDULE_FILE);
        return result;
    }
    // A fetched file that cannot be loaded does not stop the page; it starts from the schedule
    // that Create makes without a file.
    if (!m_schedule.Create(SiteFile(kScheduleFile)))
        m_schedule.Create();
    m_schedule.LoadHoliday(SiteFile(kHolidayFile));
    // This must follow both loads: the state taken here is what later sends compare against, so an
    // edit made before it would not count as a change.
    m_send = CScheduleSendState(SiteFolder());
    m_send.TakeLoaded(m_schedule);

    tagVGSCS cs{};
    // One share more than the 3 day columns and the 24 hours, which leaves room for a label column
    // and a title row. Division rounds down: a place 310 wide and 345 high gives cells of 77 by
    // 13.
    cs.cellWidth = place.Width() / 4;
    cs.cellHeight = place.Height() / 25;
    CopyText(cs.columnTitle[0], Res(58012, "Weekday"));
    CopyText(cs.columnTitle[1], Res(58013, "Saturday"));
    CopyText(cs.columnTitle[2], Res(58014, "Sunday/Custom"));
    CopyText(cs.fontFace[0], Res(58015, "MS Sans Serif"));
    CopyText(cs.fontFace[1], Res(58015, "MS Sans Serif"));
    cs.fontSize[0][1] = 12;
    cs.fontSize[1][1] = 12;
    m_pGrid = std::make_unique<CVGridSchedule>();
    m_pGrid->Create(cs, this);
    CRect grid;
    // The grid's own size after Create is kept and only its position comes from the placeholder,
    // since the rounded cells may not fill that place exactly.
    m_pGrid->GetClientRect(&grid);
    m_pGrid->MoveWindow(place.left, place.top, grid.Width(), grid.Height());
    // Must be set before ShowCameraRadios below, which greys every radio while it is false.
    m_bLoaded = true;

    // Starts on the first usable camera: if cameras 1 and 2 are not usable and 3 is, m_nCamera
    // becomes 2. With none usable it stays 0.
    for (int c = 0; c < 16; ++c)
        if (CameraUsable(c)) {
            m_nCamera = c;
            break;
        }
    CheckRadioButton(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15, IDC_CAMERA_FIRST + m_nCamera);
    ShowCamera();
    ShowCameraRadios();
    return result;
}

// Close is not among these controls, so the user can still leave the page.
void CDizudeSchedule::DisableAll() {
    for (int id = IDC_CAMERA_FIRST; id <= IDC_CAMERA_FIRST + 15; ++id)
        GetDlgItem(id)->EnableWindow(FALSE);
    for (int id : kModeBoxIds)
        GetDlgItem(id)->EnableWindow(FALSE);
    for (int id : {int(IDC_DISPLAY_MODE), int(IDC_COPY_TO), int(IDC_CUSTOM), IDC_SETUP_SEND})
        GetDlgItem(id)->EnableWindow(FALSE);
}

// The store and the host are asked again each time the page appears, so a change in the cameras in
// use or allowed shows without reopening the sheet.
void CDizudeSchedule::OnShowWindow(BOOL show, UINT status) {
    CSetupPage::OnShowWindow(show, status);
    if (show)
        ShowCameraRadios();
}

void CDizudeSchedule::ShowCameraRadios() {
    const int count = CameraRadioCount();
    for (int c = 0; c < 16; ++c) {
        CWnd* radio = GetDlgItem(IDC_CAMERA_FIRST + c);
        const bool inUse = Site().store && Site().store->m_abHwSetup[c] != 0;
        // A radio is hidden when the model does not offer the camera or the site does not use it,
        // but only greyed when the user may not see it.
        radio->ShowWindow(c < count && inUse ? SW_SHOW : SW_HIDE);
        radio->EnableWindow(m_bLoaded && g_pSetupHost && g_pSetupHost->IsCameraAllowed(c));
    }
    // The group box ends below the last radio by the margin it keeps right of it.
    CRect group, last;
    GetDlgItem(IDC_GROUP_CAMERA)->GetWindowRect(&group);
    GetDlgItem(LastRadioOf(count))->GetWindowRect(&last);
    ScreenToClient(&group);
    ScreenToClient(&last);
    // With the group's right edge at 260 and the last radio's at 244 the margin is 16, so a radio
    // ending at 150 puts the group's bottom at 166. Top and width stay as they are, so repeated
    // calls do not make the box drift.
    const int bottom = last.bottom + (group.right - last.right);
    GetDlgItem(IDC_GROUP_CAMERA)->MoveWindow(group.left, group.top, group.Width(), bottom - group.top);
}

// Reads the flags back from m_schedule, so a change must be stored there before this is called.
void CDizudeSchedule::ShowCellText(int column, int row) {
    const uint32_t flags = m_schedule.GetRecordFlag(m_nCamera, column, row);
    m_pGrid->SetItemText(column, row, ScheduleCellText(flags, ObjectOffered(), Res(58033, "None")));
}

// The button names the mode the camera is in, not the one a click would bring.
void CDizudeSchedule::SetDisplayCaption(int mode) {
    SetDlgItemText(IDC_DISPLAY_MODE, mode ? Res(58003, "Advanced mode") : Res(58002, "Simple mode"));
}

void CDizudeSchedule::ShowCamera() {
    if (!m_pGrid)
        return;
    // Cleared before the new camera's data is shown; otherwise the cells selected for the previous
    // camera would stay the target of the mode boxes. RefreshModeBoxes at the end then finds no
    // selection and greys the boxes.
    m_pGrid->ClearSelect();
    for (int b : {kBoxContinuous, kBoxMotion, kBoxSensor, kBoxPrealarm})
        CheckDlgButton(kModeBoxIds[b], BST_UNCHECKED);
    const int mode = m_schedule.GetDisplayMode(m_nCamera);
    m_pGrid->Expand(mode);
    SetDisplayCaption(mode);
    for (int row = 0; row < CVGridSchedule::kRows; ++row)
        for (int column = 0; column < CVGridSchedule::kColumns; ++column) {
            ShowCellText(column, row);
            m_pGrid->SetTime(column, row, m_schedule.GetTimeZone(m_nCamera, column, row));
        }
    char title[96];
    std::snprintf(title, sizeof title, "%s %d", Res(58038, "Camera").c_str(), m_nCamera + 1);
    m_pGrid->SetTitle(title);
    RefreshModeBoxes();
}

// Makes the boxes follow the grid: it collects the selected cells with their flags and lets
// ModeBoxStates reduce them to one state per box. With nothing selected the boxes are greyed. It
// must run after anything that changes the selection or the selected cells' flags.
void CDizudeSchedule::RefreshModeBoxes() {
    if (!m_pGrid)
        return;
    m_selection.clear();
    std::vector<uint32_t> flags;
    int column = 0, row = 0;
    for (bool more = m_pGrid->GetFirstSelectedItem(column, row);
         more && static_cast<int>(m_selection.size()) < kMaxSelection;
         more = m_pGrid->GetNextSelectedItem(column, row)) {
        m_selection.emplace_back(column, row);
        flags.push_back(m_schedule.GetRecordFlag(m_nCamera, column, row));
    }
    const auto states = ModeBoxStates(flags, ObjectOffered());
    for (int b = 0; b < kModeBoxCount; ++b) {
        // The state goes to the control as a plain number, so its values have to match
        // BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE (0, 1, 2).
        CheckDlgButton(kModeBoxIds[b], static_cast<UINT>(states[b]));
        GetDlgItem(kModeBoxIds[b])->EnableWindow(!m_selection.empty());
    }
    // The shared box reads "S: Sensor" as soon as motion is set in at least part of the selection,
    // and "O/S: Object/Sensor" otherwise.
    SetDlgItemText(kModeBoxIds[kBoxObjectSensor], states[kBoxMotion] != kBoxClear
                                                      ? Res(58009, "S: Sensor")
                                                      : Res(9600, "O/S: Object/Sensor"));
}

void CDizudeSchedule::OnModeBox(ScheduleModeBox box) {
    if (!m_pGrid)
        return;
    // A box clicked while clear becomes checked; checked or mixed, it becomes clear.
    const bool checked = IsDlgButtonChecked(kModeBoxIds[box]) == BST_UNCHECKED;
    CheckDlgButton(kModeBoxIds[box], checked ? BST_CHECKED : BST_UNCHECKED);
    // RefreshModeBoxes clears and refills m_selection, so it must not be called inside this loop.
    for (const auto& [column, row] : m_selection) {
        const uint32_t flags = m_schedule.GetRecordFlag(m_nCamera, column, row);
        const uint32_t next = ApplyModeBox(box, checked, flags);
        // Passes the bits the cell loses, then the bits it gains. For flags 0b011 and next 0b110
        // these are 0b001 and 0b100; the shared bit 0b010 is in neither.
        m_schedule.ModifyRecordFlag(m_nCamera, column, row, flags & ~next, next & ~flags);
        ShowCellText(column, row);
    }
    // The click can also set or clear other boxes; a negative entry leaves its box alone.
    const auto effects = ModeBoxSideEffects(box, checked);
    for (int b = 0; b < kModeBoxCount; ++b)
        if (effects[b] >= 0)
            CheckDlgButton(kModeBoxIds[b], static_cast<UINT>(effects[b]));
    if (box != kBoxContinuous)
        RefreshModeBoxes();
}

void CDizudeSchedule::OnCameraRadio(UINT id) {
    // Id 1045 is index 3, camera 4. Choosing the current camera again returns below, which keeps
    // the grid's selection.
    const int camera = static_cast<int>(id) - IDC_CAMERA_FIRST;
    if (!m_pGrid || camera == m_nCamera)
        return;
    m_nCamera = camera;
    CheckRadioButton(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15, static_cast<int>(id));
    ShowCamera();
}

LRESULT CDizudeSchedule::OnGridNotify(WPARAM code, LPARAM lparam) {
    if (!m_pGrid)
        return 0;
    // Treats every code from click to drag as a change of selection, so those codes must stay next
    // to each other.
    if (code >= kVGridClick && code <= kVGridDrag) {
        RefreshModeBoxes();
    } else if (code == kVGridTime) {
        // The cell is packed with the column in the low word and the row in the high one:
        // 0x00050002 is column 2, row 5.
        const int column = static_cast<int>(lparam & 0xFFFF);
        const int row = static_cast<int>((lparam >> 16) & 0xFFFF);
        // A negative time is not stored, so the schedule keeps its earlier value.
        const int32_t value = m_pGrid->GetTime(column, row);
        if (value >= 0)
            m_schedule.SetTimeZone(m_nCamera, column, row, value);
    }
    return 0;
}

void CDizudeSchedule::OnDisplayModeButton() {
    if (!m_pGrid)
        return;
    const int mode = m_schedule.GetDisplayMode(m_nCamera);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING | (mode == 0 ? MF_CHECKED : 0), ID_SIMPLE_MODE,
                    Res(58002, "Simple mode").c_str());
    menu.AppendMenu(MF_STRING | (mode == 1 ? MF_CHECKED : 0), ID_ADVANCED_MODE,
                    Res(58003, "Advanced mode").c_str());
    CRect at;
    GetDlgItem(IDC_DISPLAY_MODE)->GetWindowRect(&at);
    // TPM_RETURNCMD hands the choice back as the result, 0 when the menu is dismissed, and
    // TPM_NONOTIFY keeps it from arriving as a command message too. That is why the menu ids are
    // not mapped in the constructor.
    const UINT command = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.left, at.bottom, this));
    if (command != ID_SIMPLE_MODE && command != ID_ADVANCED_MODE)
        return;
    const int chosen = command == ID_ADVANCED_MODE ? 1 : 0;
    m_schedule.SetDisplayMode(m_nCamera, chosen);
    m_pGrid->Expand(chosen);
    SetDisplayCaption(chosen);
    // The selection is read again once the grid has taken its new layout, so the boxes match what
    // is selected now.
    RefreshModeBoxes();
}

void CDizudeSchedule::OnCopyToButton() {
    if (!m_pGrid)
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_COPY_ALL, Res(58039, "All cameras").c_str());
    menu.AppendMenu(MF_SEPARATOR);
    const std::string camera = Res(58038, "Camera");
    for (int c = 0; c < 16; ++c) {
        // Tests the radio's own WS_VISIBLE style, so cameras that ShowCameraRadios hid are not
        // listed as targets.
        if (c == m_nCamera || !CameraUsable(c) ||
            !(GetDlgItem(IDC_CAMERA_FIRST + c)->GetStyle() & WS_VISIBLE))
            continue;
        char text[96];
        std::snprintf(text, sizeof text, "%s %d", camera.c_str(), c + 1);
        // The id carries the camera index: camera 5 (index 4) gets 21029, and the subtraction
        // below turns it back into 4.
        menu.AppendMenu(MF_STRING, ID_COPY_FIRST + static_cast<UINT>(c), text);
    }
    CRect at;
    GetDlgItem(IDC_COPY_TO)->GetWindowRect(&at);
    const UINT command = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.left, at.bottom, this));
    // The current camera is never a target, so the grid needs no redraw. A dismissed menu returns
    // 0 and matches neither branch.
    if (command == ID_COPY_ALL) {
        for (int c = 0; c < 16; ++c)
            if (c != m_nCamera && CameraUsable(c))
                m_schedule.CopyCamera(m_nCamera, c);
    } else if (command >= ID_COPY_FIRST && command < ID_COPY_FIRST + 16) {
        m_schedule.CopyCamera(m_nCamera, static_cast<int>(command - ID_COPY_FIRST));
    }
}

void CDizudeSchedule::OnHolidaySetting() {
    if (!m_bLoaded)
        return;
    // The dialog works on the schedule's own holiday manager, so what it changes there is part of
    // m_schedule at the next Send.
    CHolidaySettingDlg dlg(m_schedule.GetHolidayManager(), nullptr);
    dlg.DoModal();
}

void CDizudeSchedule::OnSend() {
    if (RefuseEmergencySend() || !m_bLoaded)
        return;
    // m_send decides what to upload and gets the means as two callbacks: one uploads a file by
    // name and reports success, the other tells the site. The session is looked up only when the
    // second one runs, since it may be gone by then.
    m_send.Send(
        m_schedule, [this](const std::string& name) { return UploadFile(name); },
        [this] {
            if (Site().session)
                Site().session->NotifyScheduleChange();
        });
}
