/*
 * Shows and edits a site's cameras, sensors, control outputs and external monitor on one page, in
 * an older and a newer layout. OnInitDialog fetches the site's files into member records, trims
 * them to what the site's model has and keeps reference copies of three of them. ShowRows fills
 * the visible rows from the records and TakeRowsBack puts the operator's changes back, so the
 * second must run before a scroll or a send. OnSend compares the records with their references and
 * uploads those that differ. The flag of each file that loaded decides what may be edited and
 * sent, and the site's store shares the hardware and control records.
 */
#include "source/center/setup/windows/HardwareSetupPage.h"

#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ScrollBar.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/SetupCommandRules.h"
#include "source/center/setup/SetupVersion.h"
#include "source/center/setup/windows/SetupHost.h"
#include "source/center/tools/ptz/PtzReceiverName.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

namespace {

// The template's controls that only this file names.
constexpr int IDC_CAMERA_ENABLE_LABEL = 1045;
constexpr int IDC_CAMERA_NAME_LABEL = 1046;
constexpr int IDC_CAMERA_SENSOR_LABEL = 1047;
constexpr int IDC_CAMERA_PT_LABEL = 1048;
constexpr int IDC_SENSOR_ENABLE_LABEL = 1050;
// The newer page's camera Type heading; the older page's sensor Active Time heading in its place.
constexpr int IDC_TYPE_OR_TIME_LABEL = 1051;
constexpr int IDC_OUTPUT_ENABLE_LABEL = 1053;
constexpr int IDC_OUTPUT_NAME_LABEL = 1054;
constexpr int IDC_OUTPUT_TIME_LABEL = 1055;
constexpr int IDC_OUTPUT_SENSOR_LABEL = 1056;
constexpr int IDC_OUTPUT_DWELL_LABEL = 1057;
constexpr int IDC_CAMERA_MOTION_LABEL = 1060;

constexpr uint32_t IDS_NO_HARDWARE_FILE = 63005;
constexpr uint32_t IDS_NO_CONTROL_FILE = 63007;
constexpr uint32_t IDS_CONTACT_OPEN = 65313;   // "NO"
constexpr uint32_t IDS_CONTACT_CLOSED = 65314; // "NC"
constexpr const char* kContactTip = "Normal Close/Normal Open";

// Each name serves twice: fetch and upload ask for the file by it, and SiteFile turns it into the
// path of the local copy.
constexpr const char* kHwFile = "HWSetup.dat";
constexpr const char* kAcFile = "ACSetup.Dat";
constexpr const char* kMonitorFile = "sMonitor.Dat";
constexpr const char* kTypesFile = "CameraType.Dat";
constexpr const char* kLongTextsFile = "SCDisplay.dat";

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// The auto style flips the check before its click is reported, so OnContactClick already reads the
// new state.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// A drop-down list takes no typed text: its value comes back as the index of the chosen entry, or
// -1 when none is chosen.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kScroll = WS_VISIBLE | SBS_VERT;

using Page = CHardwareSetupPage;

// SetControlTexts applies these to both layouts. The older page then replaces the "Type" heading,
// so its own heading text has no entry here.
constexpr ui::Caption kCaptions[] = {
    {Page::IDC_CAMERA_GROUP, 64053},  // "Camera Setup"
    {IDC_CAMERA_ENABLE_LABEL, 64121}, // "Enable"
    {IDC_CAMERA_NAME_LABEL, 64122},   // "Name"
    {IDC_CAMERA_SENSOR_LABEL, 64123}, // "Sensor"
    {IDC_CAMERA_MOTION_LABEL, 64644}, // "Motion"
    {IDC_CAMERA_PT_LABEL, 64124},     // "P/T"
    {IDC_TYPE_OR_TIME_LABEL, 64134},  // "Type"
    {Page::IDC_SENSOR_GROUP, 64052},  // "Sensor Setup"
    {IDC_SENSOR_ENABLE_LABEL, 64125}, // "Enable NC/NO"
    {Page::IDC_ALARM_ENABLE, 64642},  // "Enable Alarm"
    {Page::IDC_ALARM_DISABLE, 64643}, // "Disable Alarm"
    {Page::IDC_OUTPUT_GROUP, 64062},  // "Control Setup"
    {IDC_OUTPUT_ENABLE_LABEL, 64121}, // "Enable"
    {IDC_OUTPUT_NAME_LABEL, 64128},   // "Name"
    {IDC_OUTPUT_TIME_LABEL, 64129},   // "Active Time"
    {IDC_OUTPUT_SENSOR_LABEL, 64131}, // "Sensor"
    {IDC_OUTPUT_DWELL_LABEL, 64130},  // "Dwell (Sec)"
    {Page::IDC_MONITOR_GROUP, 64088}, // "External Monitor"
    {Page::IDC_MONITOR_LABEL, 64087}, // "Dwell (Sec)"
    {IDC_SETUP_SEND, 64002},          // "Senddata"
    {IDC_SETUP_CLOSE, 64132},         // "Close"
    {IDC_SETUP_HELP, 64133},          // "Help"
};
// The external monitor's checks: strings of cameras 1..8, then 9..16.
constexpr uint32_t MonitorCaptionId(int c) {
    // The ids are not one run: c = 7 gives 64086 and c = 8 gives 64089, because 64087 and 64088
    // between them are the monitor group's own captions.
    return c < 8 ? 64079 + c : 64089 + (c - 8);
}

// Texts that the runtime-built templates point at; they live as long as the program.
const char* Keep(std::string text) {
    // A deque never moves its elements when it grows at the end, so pointers handed out earlier
    // stay valid. In a vector, growth would move the strings and leave those pointers dangling.
    static std::deque<std::string> texts;
    texts.push_back(std::move(text));
    return texts.back().c_str();
}

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// Entry i shows i * step, so an index converts to its value by the same step: with 12 entries of
// step 5, entry 3 reads "15". Old entries are cleared first, so a second call does not double the
// list.
void FillList(CComboBox* list, int count, int step, bool twoDigits) {
    list->ResetContent();
    for (int i = 0; i < count; ++i)
        list->AddString((twoDigits ? TwoDigits(i * step) : std::to_string(i * step)).c_str());
}

} // namespace

// Lays out the controls of either page. A control that repeats by row gets its base id plus the
// row number, and the other methods find a row's controls by that sum, so the ids from each base
// must stay free for kRows rows.
std::vector<ui::DlgItem> CHardwareSetupPage::BuildItems(bool newer) {
    using ui::Ctl;
    std::vector<ui::DlgItem> v;
    const auto add = [&](Ctl kind, int id, int x, int y, int cx, int cy, const char* text, DWORD style) {
        v.push_back({kind, id, x, y, cx, cy, text, style});
    };
    // Cameras. The older page has no Type column and shorter link edits (up to 7 characters);
    // the newer one's link texts ("Sensor 1 at the gate") and receiver names ("Sensormantic:
    // RAS-716LS") take the page's width, its sensor group narrowed to what it holds.
    const int nameWidth = newer ? 66 : 60;
    const int linkWidth = newer ? 88 : 40;
    const int typeWidth = 98;
    const int sensorX = 45 + nameWidth + 4, motionX = sensorX + linkWidth + 4, ptX = motionX + linkWidth + 4;
    const int camWidth = newer ? ptX + 18 + typeWidth + 10 : 250;
    // The newer page's numbers are sensorX 115, motionX 207 and ptX 299, which makes the group 299
    // + 18 + 98 + 10 = 425 wide. The older page has 109, 153 and 197 in a fixed width of 250.
    add(Ctl::Button, IDC_CAMERA_GROUP, 5, 5, camWidth, 140, "Camera Setup", kVisible | BS_GROUPBOX);
    add(Ctl::Static, IDC_CAMERA_ENABLE_LABEL, 21, 15, 24, 8, "Enable", kVisible);
    add(Ctl::Static, IDC_CAMERA_NAME_LABEL, 46, 15, nameWidth - 1, 8, "Name", kVisible);
    add(Ctl::Static, IDC_CAMERA_SENSOR_LABEL, sensorX, 15, linkWidth, 8, "Sensor", kVisible);
    add(Ctl::Static, IDC_CAMERA_MOTION_LABEL, motionX, 15, linkWidth, 8, "Motion", kVisible);
    add(Ctl::Static, IDC_CAMERA_PT_LABEL, ptX, 15, 15, 8, "P/T", kVisible);
    if (newer)
        add(Ctl::Static, IDC_TYPE_OR_TIME_LABEL, ptX + 18, 15, typeWidth, 8, "Type", kVisible);
    for (int r = 0; r < kRows; ++r) {
        const int y = 25 + 14 * r;
        add(Ctl::Static, IDC_CAMERA_NUMBER + r, 10, y + 2, 12, 8, "", kVisible);
        // This check and the P/T check start disabled and nothing in ShowRows enables them: they
        // show the record's state, while the name and link edits are the ones opened for change.
        add(Ctl::Button, IDC_CAMERA_USE + r, 28, y + 1, 10, 10, "", kCheck | WS_DISABLED);
        add(Ctl::Edit, IDC_CAMERA_NAME + r, 45, y, nameWidth, 12, "", kEdit);
        add(Ctl::Edit, IDC_SENSOR_LINK + r, sensorX, y, linkWidth, 12, "", kEdit);
        add(Ctl::Edit, IDC_MOTION_LINK + r, motionX, y, linkWidth, 12, "", kEdit);
        add(Ctl::Button, IDC_CAMERA_PT + r, ptX + 2, y + 1, 10, 10, "", kCheck | WS_DISABLED);
        if (newer)
            add(Ctl::Edit, IDC_CAMERA_TYPE + r, ptX + 18, y, typeWidth, 12, "", kEdit | ES_READONLY);
    }
    add(Ctl::ScrollBar, IDC_CAMERA_SCROLL, camWidth - 8, 25, 10, 112, "", kScroll);

    // Sensors, beside the cameras; the older page adds the active times of sensors 1..8.
    const int sx = camWidth + 10, sw = (newer ? kSetupPageCx - 5 : 455) - sx;
    // On the older page sx is 250 + 10 = 260 and sw is 455 - 260 = 195, so the group ends level
    // with the ones below. On the newer page sx is 435 and the group runs to 5 short of the page's
    // width.
    add(Ctl::Button, IDC_SENSOR_GROUP, sx, 5, sw, 140, "Sensor Setup", kVisible | BS_GROUPBOX);
    add(Ctl::Static, IDC_SENSOR_ENABLE_LABEL, sx + 5, 15, 60, 8, "Enable    NC/NO", kVisible);
    if (!newer)
        add(Ctl::Static, IDC_TYPE_OR_TIME_LABEL, sx + 70, 15, 60, 8, "Active Time", kVisible);
    for (int r = 0; r < kRows; ++r) {
        const int y = 25 + 14 * r;
        add(Ctl::Button, IDC_SENSOR_USE + r, sx + 5, y + 1, 28, 10, ui::kNumberTexts[r], kCheck);
        add(Ctl::Button, IDC_SENSOR_CONTACT + r, sx + 35, y + 1, 28, 10, "NC", kCheck);
        if (!newer) {
            // From lx = 326 the last list ends at 326 + 89 + 26 = 441, just clear of the scroll
            // bar at 445. Widening any of the four lists would run into the bar.
            const int lx = sx + 66;
            add(Ctl::ComboBox, IDC_SENSOR_FROM_HOUR + r, lx, y, 26, 120, "", kList);
            add(Ctl::ComboBox, IDC_SENSOR_FROM_MINUTE + r, lx + 27, y, 26, 120, "", kList);
            add(Ctl::Static, IDC_SENSOR_TILDE + r, lx + 55, y + 2, 6, 8, "~", kVisible);
            add(Ctl::ComboBox, IDC_SENSOR_TO_HOUR + r, lx + 62, y, 26, 120, "", kList);
            add(Ctl::ComboBox, IDC_SENSOR_TO_MINUTE + r, lx + 89, y, 26, 120, "", kList);
        }
    }
    add(Ctl::ScrollBar, IDC_SENSOR_SCROLL, sx + sw - 10, 25, 8, 112, "", kScroll);

    // WS_GROUP on this button and not on the next makes the two one radio group, so checking
    // either clears the other.
    add(Ctl::Button, IDC_ALARM_ENABLE, 10, 149, 90, 10, "Enable Alarm",
        WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    add(Ctl::Button, IDC_ALARM_DISABLE, 105, 149, 90, 10, "Disable Alarm", WS_VISIBLE | BS_AUTORADIOBUTTON);

    // Control outputs.
    add(Ctl::Button, IDC_OUTPUT_GROUP, 5, 162, 450, 136, "Control Setup", kVisible | BS_GROUPBOX);
    add(Ctl::Static, IDC_OUTPUT_ENABLE_LABEL, 10, 172, 28, 8, "Enable", kVisible);
    add(Ctl::Static, IDC_OUTPUT_NAME_LABEL, 42, 172, 60, 8, "Name", kVisible);
    add(Ctl::Static, IDC_OUTPUT_TIME_LABEL, 110, 172, 120, 8, "Active Time", kVisible);
    add(Ctl::Static, IDC_OUTPUT_SENSOR_LABEL, 300, 172, 35, 8, "Sensor", kVisible);
    add(Ctl::Static, IDC_OUTPUT_DWELL_LABEL, 340, 172, 50, 8, "Dwell (Sec)", kVisible);
    for (int r = 0; r < kRows; ++r) {
        const int y = 182 + 14 * r;
        add(Ctl::Button, IDC_OUTPUT_USE + r, 10, y + 1, 28, 10, ui::kNumberTexts[r], kCheck);
        add(Ctl::Edit, IDC_OUTPUT_NAME + r, 42, y, 62, 12, "", kEdit);
        add(Ctl::ComboBox, IDC_ON_HOUR + r, 110, y, 28, 150, "", kList);
        add(Ctl::ComboBox, IDC_ON_MINUTE + r, 140, y, 28, 150, "", kList);
        add(Ctl::ComboBox, IDC_OFF_HOUR + r, 180, y, 28, 150, "", kList);
        add(Ctl::ComboBox, IDC_OFF_MINUTE + r, 210, y, 28, 150, "", kList);
        add(Ctl::Edit, IDC_OUTPUT_SENSOR + r, 300, y, 30, 12, "", kEdit | ES_NUMBER);
        add(Ctl::Edit, IDC_WORK_TIME + r, 340, y, 40, 12, "", kEdit | ES_NUMBER);
        // Only the older page has this unit text, so code that walks a row's controls has to allow
        // for a missing window.
        if (!newer)
            add(Ctl::Static, IDC_WORK_TIME_UNIT + r, 383, y + 2, 20, 8, "Sec", kVisible);
    }
    add(Ctl::ScrollBar, IDC_OUTPUT_SCROLL, 445, 182, 8, 112, "", kScroll);

    // External monitor.
    add(Ctl::Button, IDC_MONITOR_GROUP, 5, 302, 450, 42, "External Monitor", kVisible | BS_GROUPBOX);
    add(Ctl::Static, IDC_MONITOR_LABEL, 10, 316, 40, 8, "Dwell (Sec)", kVisible);
    add(Ctl::ComboBox, IDC_MONITOR_DWELL, 52, 314, 28, 150, "", kList);
    // Two rows of eight: c = 9 goes to column 1 of row 1, at x = 90 + 45 = 135 and y = 312 + 14 =
    // 326. The captions are built at run time, so they go through Keep to outlive this call.
    for (int c = 0; c < 16; ++c)
        add(Ctl::Button, IDC_MONITOR_CAMERA + c, 90 + 45 * (c % 8), 312 + 14 * (c / 8), 44, 10,
            Keep("Camera " + std::to_string(c + 1)), kCheck);

    add(Ctl::Static, IDC_SETUP_SEPARATOR, 5, 350, 450, 2, "", kVisible | SS_ETCHEDHORZ);
    const auto buttons = SetupButtonRows({.y = 356});
    v.insert(v.end(), buttons.begin(), buttons.end());
    return v;
}

// The flag must match the one BuildItems was given for this template. The methods use controls
// that only one layout has, several of them without testing that the window exists.
CHardwareSetupPage::CHardwareSetupPage(const ui::DlgTemplate& tpl, bool newer, uint32_t& sendStamp,
                                       const SiteHandle& site)
    : CSetupPage(tpl, site), m_bNewer(newer), m_sendStamp(sendStamp) {
    MapCommandRange(IDC_SENSOR_CONTACT, IDC_SENSOR_CONTACT + kRows - 1,
                    [this](UINT id) { OnContactClick(id); });
    // Only the newer page locks the minute beside an off hour of 24. Each handler captures its own
    // row by value, as the loop variable is gone by the time it runs.
    if (newer)
        for (int r = 0; r < kRows; ++r)
            MapControl(CBN_SELCHANGE, IDC_OFF_HOUR + r, [this, r] { OnOffHourChange(r); });
    // Entries are numbered from 1 while the array counts from 0. FetchFiles returns to this same
    // state when the types file cannot be had.
    for (int c = 0; c < 16; ++c) {
        m_types.aEntry[c].nNumber = c + 1;
        m_types.aEntry[c].nReceiver = 0;
    }
}

CHardwareSetupPage::~CHardwareSetupPage() = default;

// A string missing from the resources leaves the template's English text in place, here and in the
// loops below.
void CHardwareSetupPage::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
    for (int c = 0; c < 16; ++c) {
        const std::string text = LoadResString(MonitorCaptionId(c));
        if (!text.empty())
            SetDlgItemText(IDC_MONITOR_CAMERA + c, text);
    }
    // This must follow ApplyCaptions, which has just given the shared heading its newer "Type"
    // text.
    if (!m_bNewer) {
        const std::string active = LoadResString(64126);
        if (!active.empty())
            SetDlgItemText(IDC_TYPE_OR_TIME_LABEL, active);
        for (int r = 0; r < kRows; ++r) {
            const std::string unit = LoadResString(64071 + r);
            if (!unit.empty())
                SetDlgItemText(IDC_WORK_TIME_UNIT + r, unit);
        }
    }
}

// Brings in the site's files one by one; a failure with one does not stop the next. In each test
// the fetch comes first, so a copy left in the site folder by an earlier visit is not read when
// the fetch fails. The resulting flags later gate both the editing and the sending of each record.
void CHardwareSetupPage::FetchFiles() {
    CSiteSetupStore* store = Site().store;
    if (m_bNewer) {
        m_bTypesLoaded =
            FetchFile(kTypesFile) && ReadRecordFile(SiteFile(kTypesFile), &m_types, sizeof m_types);
        // With the flag false ShowRows leaves the Type column blank; the entries are still put
        // back to valid numbers with receiver 0.
        if (!m_bTypesLoaded)
            for (int c = 0; c < 16; ++c)
                m_types.aEntry[c] = {c + 1, 0};
    }
    // The store does the loading, so without one the hardware record counts as not loaded even if
    // the file arrived.
    m_bHwLoaded = FetchFile(kHwFile) && store && store->LoadHwSetup(SiteFile(kHwFile));
    if (m_bHwLoaded) {
        // Copies as many bytes as m_hw has, so the store's raw buffer must be at least that large
        // and laid out the same way.
        std::memcpy(&m_hw, store->m_abHwSetup, sizeof m_hw);
    } else {
        // A zeroed record keeps the later steps, which read it whether or not it loaded, working
        // on defined values.
        std::memset(&m_hw, 0, sizeof m_hw);
        if (store)
            store->ClearHwSetup();
        GetDlgItem(IDC_CAMERA_SCROLL)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_SENSOR_SCROLL)->ShowWindow(SW_HIDE);
        ShowMessage(IDS_NO_HARDWARE_FILE);
    }
    // A failure here shows no message: ShowRows falls back on the shorter link texts in the
    // hardware record, and OnSend leaves this file out.
    if (m_bNewer)
        m_bLongTextsLoaded = FetchFile(kLongTextsFile) &&
                             ReadRecordFile(SiteFile(kLongTextsFile), &m_longTexts, sizeof m_longTexts);
    // The file loads into m_acLoaded and the page edits the copy m_ac, so OnSend can write the
    // fetched version back to the local file after a failed upload.
    m_bAcLoaded = FetchFile(kAcFile) && m_acLoaded.Load(SiteFile(kAcFile));
    if (m_bAcLoaded) {
        if (store) {
            std::memcpy(store->m_abAcSetup, &m_acLoaded.m_Setup, sizeof store->m_abAcSetup);
            store->m_bAcLoaded = 1;
        }
        m_ac = m_acLoaded;
    } else {
        m_ac.Reset();
        GetDlgItem(IDC_OUTPUT_SCROLL)->ShowWindow(SW_HIDE);
        ShowMessage(IDS_NO_CONTROL_FILE);
    }
    // A failure is silent here too. The zeroed record has a dwell of 0, which ShowMonitor shows as
    // no selection.
    m_bMonitorLoaded =
        FetchFile(kMonitorFile) && ReadRecordFile(SiteFile(kMonitorFile), &m_monitor, sizeof m_monitor);
    if (!m_bMonitorLoaded)
        std::memset(&m_monitor, 0, sizeof m_monitor);
}

// Works out how many cameras, sensors and outputs this site has, and clears the records beyond
// them. It has to run after FetchFiles, which fills the records, and before OnInitDialog takes the
// reference copies, or the clearing itself would look like an operator's change and be sent.
void CHardwareSetupPage::ApplyCounts() {
    const CSiteSetupStore* store = Site().store;
    const int32_t model = store ? store->m_nSiteModel : CSiteSetupStore::kInitialSiteModel;
    const int32_t cc = store ? store->m_nCcValue : 0;
    const bool lite = g_pSetupHost && g_pSetupHost->IsLiteType();
    m_counts = HardwareCountsFor(model, lite, cc);
    // ShowRows and TakeRowsBack go by this number for the outputs, not by m_counts.outputs: a cc
    // value of 1 makes it 16 whatever the model gives.
    m_nOutputCount = cc == 1 ? 16 : m_counts.outputs;
    // The bars start visible in the template and this page only ever hides them, so these tests
    // add to what a failed fetch has hidden already.
    if (m_counts.cameras <= 8)
        for (int id : {IDC_CAMERA_SCROLL, IDC_SENSOR_SCROLL, IDC_OUTPUT_SCROLL})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
    if (cc == 0)
        for (int id : {IDC_SENSOR_SCROLL, IDC_OUTPUT_SCROLL})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
    ClearBeyondCounts(m_hw, m_ac.m_Setup, m_counts);
}

// Fills the monitor group from its record. It needs m_hw loaded and trimmed first, because a
// camera's check is enabled only if the hardware record has that camera.
void CHardwareSetupPage::ShowMonitor() {
    const CSiteSetupStore* store = Site().store;
    const int32_t model = store ? store->m_nSiteModel : CSiteSetupStore::kInitialSiteModel;
    const int shown = MonitorChecksFor(model, g_pSetupHost && g_pSetupHost->IsLiteType());
    auto* dwell = static_cast<CComboBox*>(GetDlgItem(IDC_MONITOR_DWELL));
    dwell->ResetContent();
    for (int n = 1; n <= 10; ++n)
        dwell->AddString(std::to_string(n).c_str());
    // Entry 0 reads "1", so a stored dwell of 3 selects entry 2. A value outside 1 to 10 selects
    // nothing, and OnSend then leaves the stored value as it is.
    dwell->SetCurSel(m_monitor.nDwell >= 1 && m_monitor.nDwell <= 10 ? m_monitor.nDwell - 1 : -1);
    // The same condition as in OnSend, so the group is open for change only when its changes can
    // be sent.
    const bool usable = m_bMonitorLoaded && m_bHwLoaded;
    dwell->EnableWindow(usable ? TRUE : FALSE);
    for (int c = 0; c < 16; ++c) {
        CWnd* check = GetDlgItem(IDC_MONITOR_CAMERA + c);
        check->ShowWindow(c < shown ? SW_SHOW : SW_HIDE);
        // Without a host there is nobody to refuse a camera, so it counts as allowed.
        const bool allowed = !g_pSetupHost || g_pSetupHost->IsCameraAllowed(c);
        check->EnableWindow(usable && m_hw.abCamera[c] != 0 && allowed ? TRUE : FALSE);
        // The state is set for hidden and disabled checks as well, since OnSend rebuilds the mask
        // from all sixteen. Bit c stands for camera c + 1: a mask of 5 ticks cameras 1 and 3.
        CheckDlgButton(IDC_MONITOR_CAMERA + c,
                       (m_monitor.dwCameraMask >> c) & 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    // A site with the overlay shows no external monitor group; its hidden checks still carry the
    // record, so a Send gives the site back its own monitor sequence.
    if (store && store->m_bOverlay) {
        for (int id : {IDC_MONITOR_GROUP, IDC_MONITOR_LABEL, IDC_MONITOR_DWELL})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
        for (int c = 0; c < 16; ++c)
            GetDlgItem(IDC_MONITOR_CAMERA + c)->ShowWindow(SW_HIDE);
    }
}

// Fills the rows of the three groups from the records at their current offsets. It overwrites what
// the controls hold, so once the operator can have typed something TakeRowsBack must run first.
void CHardwareSetupPage::ShowRows() {
    const CSiteSetupStore* store = Site().store;
    const int skinVariant = 100;
    for (int r = 0; r < kRows; ++r) {
        // With an offset of 8, row 2 is index 10 in the record and shows the number 11.
        const int c = m_nCameraOffset + r;
        const bool shown = c < m_counts.cameras;
        // The older layout has no Type edit, hence the test for a missing window.
        for (int id : {IDC_CAMERA_NUMBER, IDC_CAMERA_USE, IDC_CAMERA_NAME, IDC_SENSOR_LINK, IDC_MOTION_LINK,
                       IDC_CAMERA_PT, IDC_CAMERA_TYPE})
            if (CWnd* w = GetDlgItem(id + r))
                w->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        if (!shown)
            continue;
        const bool inUse = IsCameraInUse(m_hw, c);
        SetDlgItemText(IDC_CAMERA_NUMBER + r, std::to_string(c + 1));
        CheckDlgButton(IDC_CAMERA_USE + r, inUse ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemBytes(IDC_CAMERA_NAME + r, GetFixedText(m_hw.aszCameraName[c], 14));
        // TakeRowsBack picks its source for comparison by this same condition. If the two
        // differed, a text nobody touched would look changed.
        if (m_bNewer && m_bLongTextsLoaded) {
            SetDlgItemBytes(IDC_SENSOR_LINK + r, GetFixedText(m_longTexts.aszSensor[c], 40));
            SetDlgItemBytes(IDC_MOTION_LINK + r, GetFixedText(m_longTexts.aszMotion[c], 40));
        } else {
            SetDlgItemBytes(IDC_SENSOR_LINK + r, GetFixedText(m_hw.aszSensorLink[c], 31));
            SetDlgItemBytes(IDC_MOTION_LINK + r, GetFixedText(m_hw.aszMotionLink[c], 31));
        }
        // Bit 0x10 of the camera byte is pan/tilt, and it counts only for a camera in use.
        // TakeRowsBack derives the pair in the same way before it compares.
        CheckDlgButton(IDC_CAMERA_PT + r, inUse && (m_hw.abCamera[c] & 0x10) ? BST_CHECKED : BST_UNCHECKED);
        if (m_bNewer) {
            // Stays empty when the types file did not load. When it did, a receiver without a name
            // of its own is shown under the name of receiver 0.
            std::string receiver;
            if (m_bTypesLoaded) {
                GetPtzReceiverName(m_types.aEntry[c].nReceiver, receiver, skinVariant);
                if (receiver.empty())
                    GetPtzReceiverName(0, receiver, skinVariant);
            }
            SetDlgItemText(IDC_CAMERA_TYPE + r, receiver);
        }
        // Tests the low four bits in the store's record, not in the page's own, so a camera opens
        // for editing by what was last loaded or sent. A byte of 0x10 alone counts as not in use,
        // and without a store nothing is editable.
        const bool storeInUse = store && (store->m_abHwSetup[c] & 0x0F) != 0;
        const bool allowed = !g_pSetupHost || g_pSetupHost->IsCameraAllowed(c);
        const BOOL editable = m_bHwLoaded && storeInUse && allowed ? TRUE : FALSE;
        for (int id : {IDC_CAMERA_NAME, IDC_SENSOR_LINK, IDC_MOTION_LINK})
            GetDlgItem(id + r)->EnableWindow(editable);
    }
    const std::string open = LoadResString(IDS_CONTACT_OPEN), closed = LoadResString(IDS_CONTACT_CLOSED);
    for (int r = 0; r < kRows; ++r) {
        const int s = m_nSensorOffset + r;
        const bool shown = s < m_counts.sensors;
        for (int id : {IDC_SENSOR_USE, IDC_SENSOR_CONTACT}) {
            GetDlgItem(id + r)->ShowWindow(shown ? SW_SHOW : SW_HIDE);
            GetDlgItem(id + r)->EnableWindow(m_bHwLoaded ? TRUE : FALSE);
        }
        if (!shown)
            continue;
        SetDlgItemText(IDC_SENSOR_USE + r, std::to_string(s + 1));
        CheckDlgButton(IDC_SENSOR_USE + r, m_hw.abSensorUse[s] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_SENSOR_CONTACT + r, m_hw.abSensorContact[s] ? BST_CHECKED : BST_UNCHECKED);
        // A nonzero contact byte is a ticked check and reads "NO", zero reads "NC"; OnContactClick
        // keeps the same pairing.
        SetDlgItemText(IDC_SENSOR_CONTACT + r, m_hw.abSensorContact[s] ? (open.empty() ? "NO" : open)
                                                                       : (closed.empty() ? "NC" : closed));
    }
    const tagAC_SETUP& ac = m_ac.m_Setup;
    for (int r = 0; r < kRows; ++r) {
        const int o = m_nOutputOffset + r;
        const bool shown = o < m_nOutputCount;
        for (int id : {IDC_OUTPUT_USE, IDC_OUTPUT_NAME, IDC_ON_HOUR, IDC_ON_MINUTE, IDC_OFF_HOUR,
                       IDC_OFF_MINUTE, IDC_OUTPUT_SENSOR, IDC_WORK_TIME, IDC_WORK_TIME_UNIT})
            if (CWnd* w = GetDlgItem(id + r)) {
                w->ShowWindow(shown ? SW_SHOW : SW_HIDE);
                w->EnableWindow(m_bAcLoaded ? TRUE : FALSE);
            }
        if (!shown)
            continue;
        SetDlgItemText(IDC_OUTPUT_USE + r, std::to_string(o + 1));
        CheckDlgButton(IDC_OUTPUT_USE + r, ac.abUse[o] ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemBytes(IDC_OUTPUT_NAME + r, GetFixedText(ac.aszName[o], 20));
        // The second argument matches the last entry of each list: on hours run from 0 to 23, off
        // hours to 24 for the end of the day.
        static_cast<CComboBox*>(GetDlgItem(IDC_ON_HOUR + r))->SetCurSel(HourListEntry(ac.abOnHour[o], 23));
        static_cast<CComboBox*>(GetDlgItem(IDC_ON_MINUTE + r))->SetCurSel(MinuteListEntry(ac.abOnMinute[o]));
        static_cast<CComboBox*>(GetDlgItem(IDC_OFF_HOUR + r))->SetCurSel(HourListEntry(ac.abOffHour[o], 24));
        static_cast<CComboBox*>(GetDlgItem(IDC_OFF_MINUTE + r))
            ->SetCurSel(MinuteListEntry(ac.abOffMinute[o]));
        // Comes after the loop that enables the row's controls, which would otherwise unlock the
        // minute again.
        if (m_bNewer && m_bAcLoaded && OffHourForcesMinute(ac.abOffHour[o])) {
            static_cast<CComboBox*>(GetDlgItem(IDC_OFF_MINUTE + r))->SetCurSel(0);
            GetDlgItem(IDC_OFF_MINUTE + r)->EnableWindow(FALSE);
        }
        SetDlgItemInt(IDC_OUTPUT_SENSOR + r, ac.abSensor[o], FALSE);
        // Shown as signed, so a stored -1 reads "-1". That is also what std::to_string gives in
        // TakeRowsBack, which relies on the two texts being equal for an untouched value.
        SetDlgItemInt(IDC_WORK_TIME + r, static_cast<UINT>(ac.anWorkTime[o]), TRUE);
    }
    GetDlgItem(IDC_ALARM_ENABLE)->EnableWindow(m_bHwLoaded ? TRUE : FALSE);
    GetDlgItem(IDC_ALARM_DISABLE)->EnableWindow(m_bHwLoaded ? TRUE : FALSE);
}

// The reverse of ShowRows, for the rows now on screen. It uses the same offsets and counts to find
// each record, so it must run before an offset changes; rows beyond the counts are hidden and are
// skipped.
void CHardwareSetupPage::TakeRowsBack() {
    // What a row still shows as it was shown stays in the records as the site wrote it, bytes
    // after a text's NUL included: only what the operator changed is written.
    for (int r = 0; r < kRows; ++r) {
        const int c = m_nCameraOffset + r;
        if (c >= m_counts.cameras)
            continue;
        const bool inUse = IsCameraInUse(m_hw, c);
        const bool panTilt = inUse && (m_hw.abCamera[c] & 0x10);
        const bool useNow = IsDlgButtonChecked(IDC_CAMERA_USE + r) == BST_CHECKED;
        const bool panTiltNow = IsDlgButtonChecked(IDC_CAMERA_PT + r) == BST_CHECKED;
        // CameraByte knows only the two checks, so building the byte anew for an unchanged camera
        // would lose whatever other bits the site keeps in it.
        if (useNow != inUse || panTiltNow != panTilt)
            m_hw.abCamera[c] = CameraByte(useNow, panTiltNow);
        // The short field has 31 bytes, which leaves one for the closing NUL after 30 characters.
        // The older page holds a link to 7.
        const size_t linkLimit = m_bNewer ? 30 : 7;
        // A link text goes into both forms, the short one its first characters; a form that
        // holds it already stays as it is.
        const auto takeLink = [&](int id, char* shortField, char* longField) {
            const bool longShown = m_bNewer && m_bLongTextsLoaded;
            const std::string text =
                TextShowing(id, longShown ? GetFixedText(longField, 40) : GetFixedText(shortField, 31));
            UpdateFixedText(shortField, 31, text, linkLimit);
            // On the newer page the long form follows even if its file did not load, but OnSend
            // uploads it only if it did.
            if (m_bNewer)
                UpdateFixedText(longField, 40, text, 39);
        };
        takeLink(IDC_SENSOR_LINK + r, m_hw.aszSensorLink[c], m_longTexts.aszSensor[c]);
        takeLink(IDC_MOTION_LINK + r, m_hw.aszMotionLink[c], m_longTexts.aszMotion[c]);
        TakeFixedText(IDC_CAMERA_NAME + r, m_hw.aszCameraName[c], 14, 13);
    }
    for (int r = 0; r < kRows; ++r) {
        const int s = m_nSensorOffset + r;
        if (s >= m_counts.sensors)
            continue;
        // The last argument is the state ShowRows gave the check: a stored byte of 2 was shown
        // ticked, so a check that is still ticked is no change.
        TakeCheck(IDC_SENSOR_USE + r, m_hw.abSensorUse[s], m_hw.abSensorUse[s] != 0);
        TakeCheck(IDC_SENSOR_CONTACT + r, m_hw.abSensorContact[s], m_hw.abSensorContact[s] != 0);
    }
    tagAC_SETUP& ac = m_ac.m_Setup;
    for (int r = 0; r < kRows; ++r) {
        const int o = m_nOutputOffset + r;
        if (o >= m_nOutputCount)
            continue;
        TakeCheck(IDC_OUTPUT_USE + r, ac.abUse[o], ac.abUse[o] != 0);
        TakeFixedText(IDC_OUTPUT_NAME + r, ac.aszName[o], 20, 15);
        // The minute shown beside an off hour of 24 is the forced "00", whatever is stored.
        const int offMinuteShown = m_bNewer && m_bAcLoaded && OffHourForcesMinute(ac.abOffHour[o])
                                       ? 0
                                       : MinuteListEntry(ac.abOffMinute[o]);
        TakeListEntry(IDC_ON_HOUR + r, HourListEntry(ac.abOnHour[o], 23), ac.abOnHour[o]);
        // The closing 5 is the step of the minute lists: entry 3 stands for minute 15. The hour
        // lists need none, as their index is the hour.
        TakeListEntry(IDC_ON_MINUTE + r, MinuteListEntry(ac.abOnMinute[o]), ac.abOnMinute[o], 5);
        // offMinuteShown had to be worked out before this line, which may change the off hour: it
        // must describe what ShowRows put on screen, not the operator's new choice. If 10:30
        // becomes 24, the shown entry was 6 and the forced one is 0, so minute 0 is stored.
        TakeListEntry(IDC_OFF_HOUR + r, HourListEntry(ac.abOffHour[o], 24), ac.abOffHour[o]);
        TakeListEntry(IDC_OFF_MINUTE + r, offMinuteShown, ac.abOffMinute[o], 5);
        ac.abSensor[o] = static_cast<uint8_t>(GetDlgItemInt(IDC_OUTPUT_SENSOR + r, nullptr, FALSE));
        std::string typed;
        GetDlgItemText(IDC_WORK_TIME + r, typed);
        // Skipping an untouched text keeps a stored value that HoldWorkTime would change: only a
        // number the operator typed is held to the limits.
        if (typed == std::to_string(ac.anWorkTime[o]))
            continue;
        long long value = 0;
        // stoll throws when the text does not start with a number and when the number is too
        // large. A digits-only edit can still receive other text by pasting, so both cases are
        // caught and count as 0, like an empty edit.
        try {
            value = typed.empty() ? 0 : std::stoll(typed);
        } catch (const std::exception&) {
            value = 0;
        }
        if (m_bNewer) {
            // Held to what the byte the site reads can carry, and shown as stored.
            ac.anWorkTime[o] = HoldWorkTime(value);
            SetDlgItemInt(IDC_WORK_TIME + r, static_cast<UINT>(ac.anWorkTime[o]), TRUE);
        } else {
            ac.anWorkTime[o] = static_cast<int32_t>(value);
        }
    }
}

// Uses no offset: these lists belong to the first kRows sensors and do not follow the sensor
// scroll bar. Only the older layout has them, so the newer page must not call this.
void CHardwareSetupPage::ShowOlderSensorTimes() {
    for (int s = 0; s < kRows; ++s) {
        static_cast<CComboBox*>(GetDlgItem(IDC_SENSOR_FROM_HOUR + s))
            ->SetCurSel(HourListEntry(m_hw.abSensorFromHour[s], 23));
        static_cast<CComboBox*>(GetDlgItem(IDC_SENSOR_FROM_MINUTE + s))
            ->SetCurSel(MinuteListEntry(m_hw.abSensorFromMinute[s]));
        static_cast<CComboBox*>(GetDlgItem(IDC_SENSOR_TO_HOUR + s))
            ->SetCurSel(HourListEntry(m_hw.abSensorToHour[s], 23));
        static_cast<CComboBox*>(GetDlgItem(IDC_SENSOR_TO_MINUTE + s))
            ->SetCurSel(MinuteListEntry(m_hw.abSensorToMinute[s]));
    }
}

// Uses the same list entries as ShowOlderSensorTimes for comparison, so a time that the lists
// cannot show exactly is not rewritten unless the operator picks another. OnSend calls it only for
// sites that keep these times.
void CHardwareSetupPage::TakeOlderSensorTimesBack() {
    for (int s = 0; s < kRows && s < m_counts.sensors; ++s) {
        TakeListEntry(IDC_SENSOR_FROM_HOUR + s, HourListEntry(m_hw.abSensorFromHour[s], 23),
                      m_hw.abSensorFromHour[s]);
        TakeListEntry(IDC_SENSOR_FROM_MINUTE + s, MinuteListEntry(m_hw.abSensorFromMinute[s]),
                      m_hw.abSensorFromMinute[s], 5);
        TakeListEntry(IDC_SENSOR_TO_HOUR + s, HourListEntry(m_hw.abSensorToHour[s], 23),
                      m_hw.abSensorToHour[s]);
        TakeListEntry(IDC_SENSOR_TO_MINUTE + s, MinuteListEntry(m_hw.abSensorToMinute[s]),
                      m_hw.abSensorToMinute[s], 5);
    }
}

// The order matters throughout: the lists are filled before ShowRows selects in them, the records
// are fetched before ApplyCounts trims them, and the reference copies come last, when the records
// are as the operator first sees them.
BOOL CHardwareSetupPage::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    SetControlTexts();
    // The older page's line stands just above the button row, which keeps the layout table's
    // place, and spans the page.
    if (!m_bNewer)
        if (CWnd* separator = GetDlgItem(IDC_SETUP_SEPARATOR)) {
            CRect client;
            GetClientRect(&client);
            // Without a layout table the line falls back to a fixed height of 545.
            const int top = g_pLayoutTable ? g_pLayoutTable->m_SendButton.y - 7 : 545;
            separator->MoveWindow(10, top, client.Width() - 20, 5);
        }
    // Covers the fetches below and is paired with CloseBusy, so a new early return between the two
    // would have to close it as well.
    OpenBusy();
    for (int r = 0; r < kRows; ++r) {
        FillList(static_cast<CComboBox*>(GetDlgItem(IDC_ON_HOUR + r)), 24, 1, true);
        FillList(static_cast<CComboBox*>(GetDlgItem(IDC_ON_MINUTE + r)), 12, 5, true);
        // One entry more than the on hours, so that 24 can be chosen as the end of the day.
        FillList(static_cast<CComboBox*>(GetDlgItem(IDC_OFF_HOUR + r)), 25, 1, true);
        FillList(static_cast<CComboBox*>(GetDlgItem(IDC_OFF_MINUTE + r)), 12, 5, true);
        if (!m_bNewer) {
            FillList(static_cast<CComboBox*>(GetDlgItem(IDC_SENSOR_FROM_HOUR + r)), 24, 1, true);
            FillList(static_cast<CComboBox*>(GetDlgItem(IDC_SENSOR_FROM_MINUTE + r)), 12, 5, true);
            FillList(static_cast<CComboBox*>(GetDlgItem(IDC_SENSOR_TO_HOUR + r)), 24, 1, true);
            FillList(static_cast<CComboBox*>(GetDlgItem(IDC_SENSOR_TO_MINUTE + r)), 12, 5, true);
        }
    }
    FetchFiles();
    ApplyCounts();
    ShowMonitor();
    m_nCameraOffset = m_nSensorOffset = m_nOutputOffset = 0;
    ShowRows();
    // The field works the other way round from its name: a nonzero nAlarmUse selects Disable
    // Alarm. OnSend follows the same sense.
    CheckRadioButton(IDC_ALARM_ENABLE, IDC_ALARM_DISABLE,
                     m_hw.nAlarmUse ? IDC_ALARM_DISABLE : IDC_ALARM_ENABLE);
    // The contact checks say what their two captions mean.
    if (m_contactTips.Create(this))
        for (int r = 0; r < kRows && r < m_counts.sensors; ++r)
            m_contactTips.AddTool(GetDlgItem(IDC_SENSOR_CONTACT + r), kContactTip);
    if (!m_bNewer) {
        // Sites up to "4.010 Patch 1" keep active times per sensor; newer ones an alarm switch.
        const std::string version = Site().session ? Site().session->GetSiteVersion() : std::string();
        // Settles for the whole life of the page which controls the operator gets, the sensor
        // times or the alarm switch, and whether OnSend takes the times back.
        m_bOlderSensorTimes = !IsSiteVersionAbove(version, kVersionOldTabs);
        for (int r = 0; r < kRows; ++r)
            for (int id : {IDC_SENSOR_FROM_HOUR, IDC_SENSOR_FROM_MINUTE, IDC_SENSOR_TILDE, IDC_SENSOR_TO_HOUR,
                           IDC_SENSOR_TO_MINUTE})
                GetDlgItem(id + r)->ShowWindow(m_bOlderSensorTimes && r < m_counts.sensors ? SW_SHOW
                                                                                           : SW_HIDE);
        GetDlgItem(IDC_TYPE_OR_TIME_LABEL)->ShowWindow(m_bOlderSensorTimes ? SW_SHOW : SW_HIDE);
        GetDlgItem(IDC_ALARM_ENABLE)->ShowWindow(m_bOlderSensorTimes ? SW_HIDE : SW_SHOW);
        GetDlgItem(IDC_ALARM_DISABLE)->ShowWindow(m_bOlderSensorTimes ? SW_HIDE : SW_SHOW);
        ShowOlderSensorTimes();
    }
    for (int id : {IDC_CAMERA_SCROLL, IDC_SENSOR_SCROLL, IDC_OUTPUT_SCROLL}) {
        auto* bar = static_cast<CScrollBar*>(GetDlgItem(id));
        // Only the two ends of this range are used, as SetScrollPosition explains.
        bar->SetScrollRange(0, 16);
        bar->SetScrollPos(0);
    }
    CloseBusy();
    if (m_bNewer)
        for (int r = 0; r < kRows; ++r) {
            // These limits only bound what can be typed. The sizes given in TakeRowsBack decide
            // what is stored, for example 13 characters of a camera name in its 14-byte field.
            SendDlgItemMessage(IDC_CAMERA_NAME + r, EM_LIMITTEXT, 40, 0);
            SendDlgItemMessage(IDC_SENSOR_LINK + r, EM_LIMITTEXT, 38, 0);
            SendDlgItemMessage(IDC_MOTION_LINK + r, EM_LIMITTEXT, 38, 0);
            SendDlgItemMessage(IDC_OUTPUT_NAME + r, EM_LIMITTEXT, 40, 0);
        }
    // Copied byte for byte, padding included, since OnSend compares whole records with memcmp and
    // a difference in padding would count as a change.
    std::memcpy(&m_hwRef, &m_hw, sizeof m_hw);
    std::memcpy(&m_acRef, &m_ac.m_Setup, sizeof m_acRef);
    std::memcpy(&m_monitorRef, &m_monitor, sizeof m_monitor);
    if (m_bNewer) {
        PlaceButtonRow();
    } else if (const CLayoutTable* layout = g_pLayoutTable) {
        // The older page keeps its buttons where the layout's groups put them.
        SkinFromLayout(m_btnSend, layout->m_SendButton, true);
        SkinFromLayout(m_btnClose, layout->m_CloseButton, true);
        SkinFromLayout(m_btnHelp, layout->m_HelpButton, true);
        m_btnHelp.ShowWindow(SW_HIDE);
    }
    return result;
}

// Takes over the hardware record when the store's differs from this page's, dropping unsent edits
// in m_hw. The reference moves with it, so what came from the store is not sent back as a change.
// No control is touched: the rows go on showing the old values until ShowRows runs.
void CHardwareSetupPage::RefreshFromStore() {
    const CSiteSetupStore* store = Site().store;
    if (!store || std::memcmp(&m_hw, store->m_abHwSetup, sizeof m_hw) == 0)
        return;
    std::memcpy(&m_hw, store->m_abHwSetup, sizeof m_hw);
    std::memcpy(&m_hwRef, &m_hw, sizeof m_hw);
}

// A group has two positions only, so offset 0 puts the thumb at the top and offset 8 at 16, the
// end of the range.
void CHardwareSetupPage::SetScrollPosition(int id, int offset) {
    static_cast<CScrollBar*>(GetDlgItem(id))->SetScrollPos(offset == 0 ? 0 : 16);
}

// Flips a group between its first eight items and the next eight. A null bar means the message
// came from the window's own scroll bar, which is not one of the three.
void CHardwareSetupPage::OnVScroll(UINT code, UINT, CScrollBar* scrollBar) {
    if (!scrollBar)
        return;
    const int id = scrollBar->GetDlgCtrlID();
    int* offset = id == IDC_CAMERA_SCROLL   ? &m_nCameraOffset
                  : id == IDC_SENSOR_SCROLL ? &m_nSensorOffset
                  : id == IDC_OUTPUT_SCROLL ? &m_nOutputOffset
                                            : nullptr;
    if (!offset)
        return;
    int next = *offset;
    // A line, a page and a jump to the end all move by the full eight. Thumb drags match neither
    // branch, so they leave the offset as it was.
    if ((code == SB_LINEUP || code == SB_PAGEUP || code == SB_TOP) && *offset == 8)
        next = 0;
    else if ((code == SB_LINEDOWN || code == SB_PAGEDOWN || code == SB_BOTTOM) && *offset == 0)
        next = 8;
    if (next == *offset)
        return;
    // Must come before the offset changes, or the edits on screen would be written to the wrong
    // items. It takes back all three groups because ShowRows refills all three, not only the
    // scrolled one.
    TakeRowsBack();
    *offset = next;
    SetScrollPosition(id, next);
    ShowRows();
}

// Changes only the caption. The new state reaches the record later, when TakeRowsBack reads the
// check.
void CHardwareSetupPage::OnContactClick(UINT id) {
    const bool open = IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
    const std::string text = LoadResString(open ? IDS_CONTACT_OPEN : IDS_CONTACT_CLOSED);
    SetDlgItemText(static_cast<int>(id), text.empty() ? (open ? "NO" : "NC") : text);
}

void CHardwareSetupPage::OnOffHourChange(int row) {
    auto* minute = static_cast<CComboBox*>(GetDlgItem(IDC_OFF_MINUTE + row));
    // The index can be passed as the hour because entry i of this list is hour i.
    if (OffHourForcesMinute(static_cast<CComboBox*>(GetDlgItem(IDC_OFF_HOUR + row))->GetCurSel())) {
        minute->SetCurSel(0);
        minute->EnableWindow(FALSE);
    } else {
        minute->EnableWindow(TRUE);
    }
}

// The record is written as raw bytes and must already have the file's layout. Nothing is uploaded
// if the local write fails. A false result can still leave the new contents in the local file.
bool CHardwareSetupPage::UploadIfWritten(const std::string& name, const void* record, size_t size) {
    return WriteRecordFile(SiteFile(name), record, size) && UploadFile(name);
}

// Copies all sixteen camera names into the session's site information and rewrites its local file,
// so the names shown from there match the record just sent. OnSend calls it only after the
// hardware upload succeeded.
void CHardwareSetupPage::UpdateSiteInformation() {
    CServiceManager* session = Site().session;
    if (!session)
        return;
    CVIFManager* vif = session->GetVIFManager();
    tagVDBSITEINFORMATION_2_1* info = vif->GetVIFInfo();
    for (int c = 0; c < 16; ++c) {
        const std::string name = GetFixedText(m_hw.aszCameraName[c], 14);
        SetFixedText(info->szCameraText[c], sizeof info->szCameraText[c], name.c_str(), name.size());
    }
    vif->WriteVIF(LocalFilePath(SiteFile("vsinfo.vif")).string().c_str(), info);
}

// Takes the controls back into the records, then sends each file on its own terms: one that fails
// is noted and the rest still go. A reference copy moves on only after a successful upload, so a
// record that failed still differs and is tried again at the next Send.
void CHardwareSetupPage::OnSend() {
    // Both tests come before anything is read from the controls, so a refused send leaves the
    // records as they were.
    if (RefuseEmergencySend() || !PassSendGuard(m_sendStamp))
        return;
    // Keeps a second click from starting another send. No path below returns before the button is
    // enabled again.
    m_btnSend.EnableWindow(FALSE);
    const bool alarmOff = GetCheckedRadioButton(IDC_ALARM_ENABLE, IDC_ALARM_DISABLE) == IDC_ALARM_DISABLE;
    // Written only when the choice changed, so a nonzero value other than 1 stays as the site
    // wrote it. Where the switch is hidden it still holds what OnInitDialog set and changes
    // nothing.
    if (alarmOff != (m_hw.nAlarmUse != 0))
        m_hw.nAlarmUse = alarmOff ? 1 : 0;
    TakeRowsBack();
    if (m_bOlderSensorTimes)
        TakeOlderSensorTimesBack();
    CSiteSetupStore* store = Site().store;
    std::vector<std::string> notSent;

    if (m_bHwLoaded && m_bMonitorLoaded) {
        // Bits beyond the sixteen cameras have no check and stay as the site wrote them.
        uint32_t mask = m_monitor.dwCameraMask & ~0xFFFFu;
        // Hidden and disabled checks count too, as ShowMonitor set them from the record. With a
        // stored mask of 0x10003 and camera 2 unticked, the kept part is 0x10000 and the result
        // 0x10001.
        for (int c = 0; c < 16; ++c)
            if (IsDlgButtonChecked(IDC_MONITOR_CAMERA + c) == BST_CHECKED)
                mask |= 1u << c;
        m_monitor.dwCameraMask = mask;
        const int dwell = static_cast<CComboBox*>(GetDlgItem(IDC_MONITOR_DWELL))->GetCurSel();
        // No selection is -1 and means the stored dwell was outside the list, so it stays.
        if (dwell >= 0)
            m_monitor.nDwell = dwell + 1;
        if (std::memcmp(&m_monitor, &m_monitorRef, sizeof m_monitor) != 0) {
            if (UploadIfWritten(kMonitorFile, &m_monitor, sizeof m_monitor))
                m_monitorRef = m_monitor;
            else
                notSent.push_back(kMonitorFile);
        }
    }
    if (m_bHwLoaded && std::memcmp(&m_hw, &m_hwRef, sizeof m_hw) != 0) {
        if (UploadIfWritten(kHwFile, &m_hw, sizeof m_hw)) {
            // The store follows only a successful upload, so it always holds what the site has;
            // the failure branch below depends on that to restore the local file.
            if (store)
                std::memcpy(store->m_abHwSetup, &m_hw, sizeof m_hw);
            m_hwRef = m_hw;
            UpdateSiteInformation();
        } else {
            // The local copy goes back to what the site still holds.
            if (store)
                WriteRecordFile(SiteFile(kHwFile), store->m_abHwSetup, sizeof store->m_abHwSetup);
            notSent.push_back(kHwFile);
        }
    }
    // This record has no reference copy to compare with, so it goes up at every Send once it has
    // loaded.
    if (m_bNewer && m_bLongTextsLoaded && !UploadIfWritten(kLongTextsFile, &m_longTexts, sizeof m_longTexts))
        notSent.push_back(kLongTextsFile);
    if (m_bAcLoaded && std::memcmp(&m_ac.m_Setup, &m_acRef, sizeof m_acRef) != 0) {
        // Save goes through the m_ac object, not through UploadIfWritten, but the rule is the
        // same: no upload unless the local file was written.
        if (m_ac.Save(SiteFile(kAcFile)) && UploadFile(kAcFile)) {
            if (store)
                std::memcpy(store->m_abAcSetup, &m_ac.m_Setup, sizeof store->m_abAcSetup);
            m_acRef = m_ac.m_Setup;
        } else {
            m_acLoaded.Save(SiteFile(kAcFile));
            notSent.push_back(kAcFile);
        }
    }
    // Uses the store's record, which by now includes a successful hardware send, so cameras from a
    // failed one do not appear. The last mask spans sixteen cameras for a cc value of 1 and eight
    // otherwise.
    if (m_bNewer && g_pSetupHost && g_pSetupHost->GetOemType() == 202 && store) {
        g_pSetupHost->ShowCameraButtons(true, PresentCameraMask(store->m_abHwSetup),
                                        store->m_nCcValue == 1 ? 0xFFFF : 0x00FF);
    }
    m_btnSend.EnableWindow(TRUE);
    ReportNotSent(notSent);
}
