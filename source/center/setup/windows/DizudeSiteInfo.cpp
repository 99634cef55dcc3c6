/*
 * Builds the page from compile-time tables and moves one fixed-size site record between its file
 * and the controls. Opening fetches that record and up to two small switch files, falling back to
 * a default for a switch that does not arrive, then asks for the site's clock and lets the event
 * loop turn while the answer is awaited. m_record is the baseline: the controls are filled from
 * it, and a Send lays the operator's changes over a copy, which becomes the new baseline only once
 * it has been uploaded. The session can close during a wait, so ShowSiteTime looks it up again and
 * does nothing without one.
 */
#include "source/center/setup/windows/DizudeSiteInfo.h"

#include "platform/base/Clock.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/EventLoop.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/SetupSchemas.h"
#include "source/center/setup/SetupVersion.h"
#include "source/center/setup/SiteInfoRules.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/SetupHost.h"

#include <cstddef>
#include <cstring>

namespace {

// The template's controls that only this file names.
constexpr int IDC_SITE_ID_LABEL = 64296;
// These label ids have the same numbers as the captions kCaptions gives them, 64297 being both the
// Location label and its string. They are still separate numbers: the first finds a window on the
// page, the second a text in the string table, so one can change without the other.
constexpr int IDC_LOCATION_LABEL = 64297;
constexpr int IDC_MODEL_LABEL = 64298;
constexpr int IDC_DISTRIBUTOR_LABEL = 64299;
constexpr int IDC_SALE_DATE_LABEL = 64300;
constexpr int IDC_OTHER_LABEL = 64301;
constexpr int IDC_NOTE_LABEL = 64302;
constexpr int IDC_SITE_NAME_LABEL = 65030;

// The template, the caption table and the field tables all refer to a control by these ids, so
// each must stay unique on the page; a duplicate would make GetDlgItem return the wrong window.
enum : int {
    IDC_ID = 2059,
    IDC_NAME = 1242,
    IDC_LOCATION = 1025,
    IDC_MODEL = 2068,
    IDC_DISTRIBUTOR = 2063,
    IDC_SALE_DATE = 2065,
    IDC_OTHER = 2067,
    IDC_NOTE = 2060,
    IDC_CAMERA_BAR = 1001,
    IDC_SENSOR_BAR = 1002,
    IDC_CONTROL_BAR = 1003,
    IDC_MOTION_GRID = 1006,
    IDC_JPEG = 1085,
    IDC_SEARCH_TIP = 1666,
    IDC_AUX = 3179,
    IDC_LIVE = 3106,
    IDC_CLOCK_GROUP = 1273,
    IDC_DATE = 1274,
    IDC_TIME = 1275,
    IDC_GET_TIME = 1276,
    IDC_SET_TIME = 1277,
    IDC_INFO_GROUP = 1107,
};

constexpr uint32_t IDS_BUSY_SITE_INFO = 63017;
constexpr uint32_t IDS_TIME_SET = 64794;
constexpr uint32_t kClockWaitMs = 2000;

// Visibility is part of the style here, so a row that leaves out WS_VISIBLE starts hidden.
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kLabel = WS_VISIBLE;

// IDC_LIVE is the one row written without WS_VISIBLE, and OnInitDialog hides it again. The English
// texts are what the page shows until SetControlTexts has run.
constexpr ui::DlgItem kPageItems[] = {
    {ui::Ctl::Button, IDC_INFO_GROUP, 5, 5, 390, 190, "Server Information", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_SITE_ID_LABEL, 12, 18, 60, 10, "Server ID", kLabel},
    {ui::Ctl::Edit, IDC_ID, 75, 16, 60, 12, "", kEdit},
    {ui::Ctl::Static, IDC_SITE_NAME_LABEL, 145, 18, 60, 10, "Server name", kLabel},
    {ui::Ctl::Edit, IDC_NAME, 205, 16, 180, 12, "", kEdit},
    {ui::Ctl::Static, IDC_LOCATION_LABEL, 12, 34, 60, 10, "Location", kLabel},
    {ui::Ctl::Edit, IDC_LOCATION, 75, 32, 310, 12, "", kEdit},
    {ui::Ctl::Static, IDC_MODEL_LABEL, 12, 50, 60, 10, "Model", kLabel},
    {ui::Ctl::Edit, IDC_MODEL, 75, 48, 310, 12, "", kEdit},
    {ui::Ctl::Static, IDC_DISTRIBUTOR_LABEL, 12, 66, 60, 10, "Distributor", kLabel},
    {ui::Ctl::Edit, IDC_DISTRIBUTOR, 75, 64, 120, 12, "", kEdit},
    {ui::Ctl::Static, IDC_SALE_DATE_LABEL, 205, 66, 50, 10, "Sale Date", kLabel},
    {ui::Ctl::Edit, IDC_SALE_DATE, 265, 64, 120, 12, "", kEdit},
    {ui::Ctl::Static, IDC_OTHER_LABEL, 12, 82, 60, 10, "Other", kLabel},
    {ui::Ctl::Edit, IDC_OTHER, 75, 80, 310, 12, "", kEdit},
    {ui::Ctl::Static, IDC_NOTE_LABEL, 12, 98, 60, 10, "Note", kLabel},
    {ui::Ctl::Edit, IDC_NOTE, 75, 96, 310, 50, "", kEdit | ES_MULTILINE | ES_WANTRETURN},
    {ui::Ctl::Button, IDC_CAMERA_BAR, 12, 150, 180, 10, "Display Camera Status Bar. ", kCheck},
    {ui::Ctl::Button, IDC_SENSOR_BAR, 12, 162, 180, 10, "Display Sensor Status Bar. ", kCheck},
    {ui::Ctl::Button, IDC_CONTROL_BAR, 12, 174, 180, 10, "Display Control Status Bar. ", kCheck},
    {ui::Ctl::Button, IDC_MOTION_GRID, 200, 150, 185, 10, "Display Motion Detection Grid", kCheck},
    {ui::Ctl::Button, IDC_JPEG, 200, 162, 185, 10, "Check/uncheck to save image as JPEG/BMP", kCheck},
    {ui::Ctl::Button, IDC_SEARCH_TIP, 200, 174, 185, 10, "Enable Astra Search Tooltip.", kCheck},
    {ui::Ctl::Button, IDC_AUX, 12, 200, 370, 10, "Check/uncheck to display AUX/OSD button for Pentrix:SD",
     kCheck},
    {ui::Ctl::Button, IDC_LIVE, 12, 212, 370, 10, "Disable Video on Main Screen",
     WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, IDC_CLOCK_GROUP, 5, 226, 390, 40, "Setting the System Clock", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::DateTime, IDC_DATE, 12, 242, 80, 14, "", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::DateTime, IDC_TIME, 100, 242, 70, 14, "", WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT},
    {ui::Ctl::Button, IDC_GET_TIME, 200, 242, 80, 14, "Get Time", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, IDC_SET_TIME, 290, 242, 80, 14, "Set Time", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 272, 390, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
};
// The Send and Close buttons come from the shared helper, placed at y 280 just below the separator
// at 272, and are joined to the page's own rows at compile time.
constexpr auto kItems = ui::JoinRows(kPageItems, SetupButtonRows({.x = 150, .y = 280, .cx = 70, .cy = 16}));
constexpr ui::DlgTemplate kTemplate{
    CDizudeSiteInfo::IDD,  0,       0, kSetupPageCx, kSetupPageCy, "Server Information",
    WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

// Pairs each control with its string id. The quoted English text repeats the template's and is
// there for the reader only; a control missing from this table keeps its template text.
constexpr ui::Caption kCaptions[] = {
    {IDC_INFO_GROUP, 64295},        // "Server Information"
    {IDC_SITE_ID_LABEL, 64296},     // "Server ID"
    {IDC_SITE_NAME_LABEL, 65030},   // "Server name"
    {IDC_LOCATION_LABEL, 64297},    // "Location"
    {IDC_MODEL_LABEL, 64298},       // "Model"
    {IDC_DISTRIBUTOR_LABEL, 64299}, // "Distributor"
    {IDC_SALE_DATE_LABEL, 64300},   // "Sale Date"
    {IDC_OTHER_LABEL, 64301},       // "Other"
    {IDC_NOTE_LABEL, 64302},        // "Note"
    {IDC_CAMERA_BAR, 64304},        // "Display Camera Status Bar."
    {IDC_SENSOR_BAR, 64305},        // "Display Sensor Status Bar."
    {IDC_CONTROL_BAR, 64306},       // "Display Control Status Bar."
    {IDC_MOTION_GRID, 65075},       // "Display Motion Detection Grid"
    {IDC_JPEG, 65076},              // "Check/uncheck to save image as JPEG/BMP"
    {IDC_SEARCH_TIP, 63237},        // "Enable Astra Search Tooltip."
    {IDC_AUX, 65018},               // "Check/uncheck to display AUX/OSD button for Pentrix:SD"
    {IDC_LIVE, 65097},              // "Disable Video on Main Screen"
    {IDC_CLOCK_GROUP, 65077},       // "Setting the System Clock"
    {IDC_GET_TIME, 65078},          // "Get Time"
    {IDC_SET_TIME, 65079},          // "Set Time"
    {IDC_SETUP_SEND, 64284},        // "Senddata"
    {IDC_SETUP_CLOSE, 64308},       // "Close"
};

// The record's texts and switches with the controls that show them.
struct TextField {
    int id;
    // Byte position of the field inside tagSYS_INFO. ShowRecord and ReadControls add it to the
    // record's address, so it is valid for that struct alone.
    size_t offset;
    // Whole size of the field in bytes, which bounds the reading and writing of its text.
    size_t size;
    // Most characters the edit accepts; OnInitDialog sets it on the control and ReadControls
    // passes the same number on when the text is taken back.
    size_t limit;
};
// Takes offset and size from the same member, so a row cannot pair the place of one field with the
// length of another, and a changed array length in the record is picked up here by itself.
#define SYS_INFO_TEXT(id, field, limit)                                                                      \
    { id, offsetof(tagSYS_INFO, field), sizeof(tagSYS_INFO::field), limit }
// OnInitDialog, ShowRecord and ReadControls all loop over this table. A new text of the record
// needs a row here and an edit in the template, and no further code in those methods.
constexpr TextField kTexts[] = {SYS_INFO_TEXT(IDC_ID, szId, kSiteIdLimit),
                                SYS_INFO_TEXT(IDC_NAME, szServerName, kServerNameLimit),
                                SYS_INFO_TEXT(IDC_LOCATION, szLocation, kLongFieldLimit),
                                SYS_INFO_TEXT(IDC_MODEL, szModel, kLongFieldLimit),
                                SYS_INFO_TEXT(IDC_DISTRIBUTOR, szDistributor, kShortFieldLimit),
                                SYS_INFO_TEXT(IDC_SALE_DATE, szSaleDate, kShortFieldLimit),
                                SYS_INFO_TEXT(IDC_OTHER, szOther, kLongFieldLimit),
                                SYS_INFO_TEXT(IDC_NOTE, szNote, kNoteLimit)};
#undef SYS_INFO_TEXT
// A switch takes a single byte of the record, so it needs no size.
struct SwitchField {
    int id;
    size_t offset;
};
// Holds only the switches stored in SysInfo.dat. The AUX and live-video boxes are absent because
// they live in files of their own, which OnInitDialog and OnSend handle separately.
constexpr SwitchField kSwitches[] = {{IDC_CAMERA_BAR, offsetof(tagSYS_INFO, bCameraBar)},
                                     {IDC_SENSOR_BAR, offsetof(tagSYS_INFO, bSensorBar)},
                                     {IDC_CONTROL_BAR, offsetof(tagSYS_INFO, bControlBar)},
                                     {IDC_MOTION_GRID, offsetof(tagSYS_INFO, bMotionGrid)},
                                     {IDC_JPEG, offsetof(tagSYS_INFO, bJpeg)},
                                     {IDC_SEARCH_TIP, offsetof(tagSYS_INFO, bSearchTip)}};

} // namespace

// Only the two clock buttons are mapped here; Send reaches the page through the OnSend override.
CDizudeSiteInfo::CDizudeSiteInfo(const SiteHandle& site) : CSetupPage(kTemplate, site) {
    MapCommand(IDC_GET_TIME, &CDizudeSiteInfo::OnGetTime);
    MapCommand(IDC_SET_TIME, &CDizudeSiteInfo::OnSetTime);
}

CDizudeSiteInfo::~CDizudeSiteInfo() = default;

void CDizudeSiteInfo::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
}

void CDizudeSiteInfo::ShowRecord() {
    const auto* bytes = reinterpret_cast<const char*>(&m_record);
    for (const TextField& f : kTexts)
        SetDlgItemBytes(f.id, GetFixedText(bytes + f.offset, f.size));
    // A switch is on when its byte is 1.
    for (const SwitchField& f : kSwitches)
        CheckDlgButton(f.id, bytes[f.offset] == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// Works on a copy and leaves m_record alone, so that a Send that fails can be repeated against the
// same baseline.
tagSYS_INFO CDizudeSiteInfo::ReadControls() {
    // The record as the site gave it, with what the operator changed: a text the edit still shows
    // keeps its field as it came (the bytes after its NUL, a note's CR LF), a switch its byte.
    tagSYS_INFO record = m_record;
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (const TextField& f : kTexts)
        TakeFixedText(f.id, reinterpret_cast<char*>(bytes + f.offset), f.size, f.limit);
    // The last argument is the state ShowRecord gave the box and must follow the same "is 1" rule.
    // With a byte of 2 the box was shown unchecked; if it is still unchecked the operator changed
    // nothing and the 2 stays.
    for (const SwitchField& f : kSwitches)
        TakeCheck(f.id, bytes[f.offset], bytes[f.offset] == 1);
    return record;
}

void CDizudeSiteInfo::ShowSiteTime() {
    if (!Site().session)
        return;
    // Zeroed first, because a year of 0 is how the test below recognises that the session had no
    // time to give.
    SYSTEMTIME time{};
    Site().session->GetSiteDateTime(reinterpret_cast<uint8_t*>(&time));
    if (time.wYear == 0)
        return; // nothing received: the pickers keep their own value
    m_date.SetTime(&time);
    m_time.SetTime(&time);
}

// Runs in a fixed order: bind the pickers, fetch and show the files under the busy notice, then
// wait for the clock. The notice is closed before the clock wait, so the page can already be seen
// filled while the time is outstanding.
BOOL CDizudeSiteInfo::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    // The base class must have created the controls before the pickers can be bound to them, and
    // the pickers must be bound before ShowSiteTime sets them.
    m_date.SubclassDlgItem(IDC_DATE, this);
    m_time.SubclassDlgItem(IDC_TIME, this);
    for (const TextField& f : kTexts)
        SendDlgItemMessage(f.id, EM_LIMITTEXT, f.limit, 0);
    SetControlTexts();
    OpenBusy(IDS_BUSY_SITE_INFO);

    // Cleared before the fetch so that a failure leaves empty fields on the page.
    std::memset(&m_record, 0, sizeof m_record);
    // The local file is read only after a successful fetch, so a copy left in the site folder by
    // an earlier session is not taken for the site's present record. OnSend relies on this flag.
    m_bSysInfoFetched =
        FetchFile("SysInfo.dat") && ReadRecordFile(SiteFile("SysInfo.dat"), &m_record, sizeof m_record);
    ShowRecord();

    // Without a session the version is unknown and the site counts as an older one, which leaves
    // DisplaySetup.ini unread here and unsent in OnSend.
    m_bNewer = Site().session && IsSiteVersionAtLeast(Site().session->GetSiteVersion(), kVersionDisplaySetup);
    if (m_bNewer) {
        m_bLiveSwitch = 0;
        // The value is read into a local and taken over only when both the load and the schema
        // read succeed; otherwise the switch stays at 0.
        if (FetchFile("DisplaySetup.ini")) {
            CfgFile file;
            uint8_t value = 0;
            if (file.Load(SiteFile("DisplaySetup.ini"), false) == CFG_OK &&
                file.GetData(&value, SetupEtcSchema, SetupEtcSchemaCount, false) == CFG_OK)
                m_bLiveSwitch = value;
        }
        CheckDlgButton(IDC_LIVE, m_bLiveSwitch ? BST_CHECKED : BST_UNCHECKED);
    }
    // The box stays hidden for newer sites too, but it still carries the check state that OnSend
    // reads.
    GetDlgItem(IDC_LIVE)->ShowWindow(SW_HIDE);

    // The AUX switch starts as on, so a site that does not deliver ShowAUX.dat is shown with the
    // box checked.
    m_nAuxSwitch = 1;
    if (FetchFile("ShowAUX.dat")) {
        int32_t aux = 1;
        if (ReadRecordFile(SiteFile("ShowAUX.dat"), &aux, sizeof aux))
            m_nAuxSwitch = aux;
    }
    CheckDlgButton(IDC_AUX, m_nAuxSwitch ? BST_CHECKED : BST_UNCHECKED);
    CloseBusy();
    PlaceButtonRow();

    // Ask the site's clock and give its answer two seconds, turning the loop meanwhile; input
    // waits, as it would behind a blocking call.
    if (Site().session) {
        CServiceManager* session = Site().session;
        CallPumping([&] { session->RequestSiteTime(); });
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 0x200, or 512 ms.
        const uint32_t start = plat::GetTickCount();
        // Holds the input until the end of this block, so it is released before ShowSiteTime fills
        // the pickers.
        ui::UserInputHeld held;
        while (plat::GetTickCount() - start < kClockWaitMs)
            ui::EventLoopTurn(10);
    }
    ShowSiteTime();
    return result;
}

// Handles the three files one after the other; a failure with one does not stop the next, and the
// names are collected for a single report at the end.
void CDizudeSiteInfo::OnSend() {
    if (RefuseEmergencySend())
        return;
    std::vector<std::string> notSent, neverReceived;
    // Only a record the site gave goes back, and the operator is told so: empty fields would
    // replace what the site holds.
    if (m_bSysInfoFetched) {
        const tagSYS_INFO record = ReadControls();
        // The upload is tried only when the local copy was written. Only if both succeed does the
        // record become the baseline for the next Send.
        if (WriteRecordFile(SiteFile("SysInfo.dat"), &record, sizeof record) && UploadFile("SysInfo.dat"))
            m_record = record;
        else
            notSent.push_back("SysInfo.dat");
    } else {
        neverReceived.push_back("SysInfo.dat");
    }
    if (m_bNewer) {
        // The file is written only when the box differs from the value held. SetData takes the
        // value from the member, which is why the member is set first.
        const uint8_t live = IsDlgButtonChecked(IDC_LIVE) == BST_CHECKED ? 1 : 0;
        if (live != m_bLiveSwitch) {
            m_bLiveSwitch = live;
            CfgFile file;
            if (file.SetData(&m_bLiveSwitch, SetupEtcSchema, SetupEtcSchemaCount) != CFG_OK ||
                file.Save(SiteFile("DisplaySetup.ini"), true) != CFG_OK || !UploadFile("DisplaySetup.ini"))
                notSent.push_back("DisplaySetup.ini");
        }
    }
    const int32_t aux = IsDlgButtonChecked(IDC_AUX) == BST_CHECKED ? 1 : 0;
    if (Site().session && Site().session->IsConnected() && aux != m_nAuxSwitch) {
        if (!WriteRecordFile(SiteFile("ShowAUX.dat"), &aux, sizeof aux) || !UploadFile("ShowAUX.dat"))
            notSent.push_back("ShowAUX.dat");
        CServiceManager* session = Site().session;
        CallPumping([&] { session->DownloadPtzSpec(); });
    }
    ReportNotSent(notSent, neverReceived);
}

// The button is disabled for the length of the request because messages are still handled during
// the call and a second click could start another one. There is no two-second wait as at opening;
// the page shows what the session holds when the request returns.
void CDizudeSiteInfo::OnGetTime() {
    GetDlgItem(IDC_GET_TIME)->EnableWindow(FALSE);
    if (CServiceManager* session = Site().session)
        CallPumping([&] { session->RequestSiteTime(); });
    ShowSiteTime();
    GetDlgItem(IDC_GET_TIME)->EnableWindow(TRUE);
}

void CDizudeSiteInfo::OnSetTime() {
    SYSTEMTIME date{}, time{};
    m_date.GetTime(&date);
    m_time.GetTime(&time);
    // Date and weekday come from the first picker, the time of day from the second. With 5 March
    // in one and 14:30:00 in the other, the site is sent 5 March 14:30:00, whatever date the time
    // picker carries.
    SYSTEMTIME set = date;
    set.wHour = time.wHour;
    set.wMinute = time.wMinute;
    set.wSecond = time.wSecond;
    set.wMilliseconds = time.wMilliseconds;
    // Stays 0 when there is no session, so the operator then gets the failure message as well.
    int ok = 0;
    if (CServiceManager* session = Site().session)
        CallPumping([&] { ok = session->SetSiteTime(reinterpret_cast<const uint8_t*>(&set)); });
    if (ok)
        MessageBox(LoadResString(IDS_TIME_SET), nullptr, MB_OK | MB_ICONWARNING);
    else
        ShowMessage(SetTimeFailureStringId(g_pSetupHost ? g_pSetupHost->GetOemType() : 0),
                    MB_OK | MB_ICONWARNING);
}
