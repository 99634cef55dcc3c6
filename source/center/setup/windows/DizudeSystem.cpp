/*
 * Edits the site's system settings, which are spread over several small binary files, and shows a
 * few hardware facts read-only. Opening fills the lists, fetches the files into members and the
 * host's watermark buffers, and then sets the controls; a Send goes the other way and reports the
 * files that did not go. m_bNewer, fixed once at opening, chooses both the way sSystem.dat is
 * transferred and which set of restart controls is used. The fetched flags decide what may be sent
 * back, with the clock file as the exception. Hidden controls take part too: they carry stored
 * values from opening to Send.
 */
#include "source/center/setup/windows/DizudeSystem.h"

#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/SystemTime.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/AcSetupFile.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/SetupVersion.h"
#include "source/center/setup/SystemRules.h"
#include "source/center/setup/windows/BackupScheduleDlg.h"
#include "source/center/setup/windows/SetupHost.h"

#include <QDateTime>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The template's controls that only this file names.
constexpr int IDC_WATERMARK_ENABLE = 1037;
// The other controls are named in the page's class and reached through Page:: inside this
// namespace. Both sets share one dialog, so a new id must be free in both.
constexpr int IDC_RESTART_GROUP = 1130;
constexpr int IDC_OLD_HOUR_LABEL = 1131;
constexpr int IDC_OLD_MINUTE_LABEL = 1132;
constexpr int IDC_WATERMARK_GROUP = 1134;
constexpr int IDC_OFF_GROUP = 1155;
constexpr int IDC_HDD_NOW = 1189;
constexpr int IDC_VGA = 1205;
constexpr int IDC_PTZ_PORT = 1222;
constexpr int IDC_TWX_PORT = 1224;
constexpr int IDC_RESTART_LINE = 1283;
constexpr int IDC_HARDWARE_GROUP = 1583;
constexpr int IDC_CON_PORT_GROUP = 1585;
constexpr int IDC_VIDEO_FORMAT_GROUP = 1586;
constexpr int IDC_CLOCK_GROUP = 1588;
constexpr int IDC_VLOSS_GROUP = 1589;
constexpr int IDC_VLOSS_OUTPUT_LABEL = 1791;
constexpr int IDC_RESTART_TIME_LABEL = 1832;
constexpr int IDC_INTERVAL_LABEL = 1833;
constexpr int IDC_DAY_LABEL = 1834;
constexpr int IDC_OLD_TIME_NOTE = 1836;
constexpr int IDC_PRESET_DWELL = 2127;
constexpr int IDC_DAYS_GROUP = 3117;
constexpr int IDC_DAYS_NOTE = 3118;
constexpr int IDC_DAYS_UNIT = 3119;
constexpr int IDC_VLOSS_TIME_LABEL = 3144;
constexpr int IDC_CLOCK_TIME_LABEL = 3145;

using Page = CDizudeSystem;

constexpr const char* kSystemFile = "sSystem.dat";
constexpr const char* kClockFile = "sSystem1.dat";
// The clock file is fetched and saved as kClockFile but uploaded, and named in the report, under
// this spelling.
constexpr const char* kClockUploadName = "sSystem1.Dat";
constexpr const char* kWatermarkFile = "Watermark.dat";
constexpr const char* kVLossFile = "VLossSetup.Dat";
// HasWideCaptureUnit compares this with the four bytes at offset 12 of the site's capabilities.
constexpr uint32_t kWideCaptureUnit = 0x81002003;
constexpr uint32_t IDS_UNUSED = 65122;
constexpr uint32_t IDS_DISABLE = 27249;
// Indexed by the restart mode: 0 daily, 1 weekly, 2 monthly. OnMode uses the same index for its
// English fallbacks.
constexpr uint32_t kUnitIds[3] = {65047, 65048, 65049};

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

// The rows are built at run time because the seven weekdays are made in loops. A row whose style
// lacks WS_VISIBLE starts hidden; the restart and clock controls among these are shown later by
// ShowRestartControls, OnMode and OnInitDialog.
std::vector<ui::DlgItem> BuildItems() {
    using ui::Ctl;
    std::vector<ui::DlgItem> v;
    const auto add = [&](Ctl kind, int id, int x, int y, int cx, int cy, const char* text, DWORD style) {
        v.push_back({kind, id, x, y, cx, cy, text, style});
    };
    static const char* const days[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    add(Ctl::Button, IDC_RESTART_GROUP, 5, 5, 300, 100, "System Restart Time", kVisible | BS_GROUPBOX);
    add(Ctl::Button, Page::IDC_RESTART, 12, 17, 60, 10, "Enable", kCheck);
    add(Ctl::Static, IDC_OLD_HOUR_LABEL, 80, 18, 8, 8, "H", 0);
    add(Ctl::ComboBox, Page::IDC_OLD_HOUR, 90, 16, 30, 150, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    add(Ctl::Static, IDC_OLD_MINUTE_LABEL, 125, 18, 8, 8, "M", 0);
    add(Ctl::ComboBox, Page::IDC_OLD_MINUTE, 135, 16, 30, 150, "",
        WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    add(Ctl::Static, IDC_OLD_TIME_NOTE, 170, 18, 30, 8, "", 0);
    add(Ctl::Button, Page::IDC_DAILY, 12, 32, 55, 10, "Daily", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    add(Ctl::Button, Page::IDC_WEEKLY, 70, 32, 55, 10, "Weekly", BS_AUTORADIOBUTTON);
    add(Ctl::Button, Page::IDC_MONTHLY, 128, 32, 55, 10, "Monthly", BS_AUTORADIOBUTTON);
    add(Ctl::Static, IDC_INTERVAL_LABEL, 12, 48, 25, 8, "every", 0);
    add(Ctl::Edit, Page::IDC_INTERVAL, 40, 46, 20, 12, "", WS_BORDER | WS_TABSTOP | ES_NUMBER);
    add(Ctl::Static, Page::IDC_UNIT, 64, 48, 40, 8, "day(s)", 0);
    add(Ctl::Static, IDC_RESTART_TIME_LABEL, 120, 48, 25, 8, "Time", 0);
    add(Ctl::DateTime, Page::IDC_RESTART_TIME, 148, 46, 60, 14, "", WS_TABSTOP | DTS_TIMEFORMAT);
    // Each day's box is as wide as its name needs, so that the whole name shows.
    static constexpr int dayWidth[7] = {38, 40, 40, 49, 42, 34, 43};
    // Each box starts one unit after the end of the last: x runs 10, 49, 90, 131, 181, 224, 259,
    // and the last box ends at 302, inside the group's right edge at 305. A wider day name has to
    // be paid for within those three units. The ids must be consecutive from IDC_WEEKDAY_FIRST,
    // since the other methods reach a day by adding its index.
    for (int d = 0, x = 10; d < 7; x += dayWidth[d] + 1, ++d)
        add(Ctl::Button, Page::IDC_WEEKDAY_FIRST + d, x, 66, dayWidth[d], 10, days[d],
            WS_TABSTOP | BS_AUTOCHECKBOX);
    add(Ctl::Static, IDC_DAY_LABEL, 12, 84, 25, 8, "Day", 0);
    add(Ctl::Edit, Page::IDC_DAY, 40, 82, 20, 12, "", WS_BORDER | WS_TABSTOP | ES_NUMBER);
    add(Ctl::Static, IDC_RESTART_LINE, 10, 98, 290, 1, "", SS_ETCHEDHORZ);

    add(Ctl::Button, IDC_WATERMARK_GROUP, 310, 5, 145, 60, "Watermark.", kVisible | BS_GROUPBOX);
    // Not visible, and no code here shows it, yet OnInitDialog sets it and OnSend reads it for the
    // older watermark form.
    add(Ctl::Button, IDC_WATERMARK_ENABLE, 315, 17, 130, 10, "Enable Watermark", BS_AUTOCHECKBOX);
    add(Ctl::Button, Page::IDC_PROOF, 315, 29, 135, 10, "Display WATERMARK logo", kCheck);
    add(Ctl::Button, Page::IDC_OVERLAY, 315, 41, 135, 10, "Embed Text Overlay", kCheck);
    add(Ctl::Button, Page::IDC_BACKUP, 315, 72, 100, 14, "Backup Settings", WS_VISIBLE | WS_TABSTOP);

    add(Ctl::Button, IDC_VLOSS_GROUP, 5, 110, 300, 55, "Video Loss Alarm", kVisible | BS_GROUPBOX);
    add(Ctl::Button, Page::IDC_VLOSS, 12, 122, 80, 10, "Enable Alarm", kCheck);
    add(Ctl::Button, Page::IDC_VLOSS_SOUND, 100, 122, 80, 10, "Enable Sound", kCheck);
    add(Ctl::Static, IDC_VLOSS_OUTPUT_LABEL, 12, 138, 75, 8, "Enable Control No.", kVisible);
    add(Ctl::ComboBox, Page::IDC_VLOSS_OUTPUT, 90, 136, 35, 150, "", kList);
    add(Ctl::Static, IDC_VLOSS_TIME_LABEL, 12, 152, 60, 8, "Working Time", kVisible);
    add(Ctl::ComboBox, Page::IDC_VLOSS_HOURS, 75, 150, 30, 150, "", kList);
    add(Ctl::ComboBox, Page::IDC_VLOSS_MINUTES, 115, 150, 30, 150, "", kList);
    add(Ctl::ComboBox, Page::IDC_VLOSS_SECONDS, 155, 150, 30, 150, "", kList);

    // The read-only hardware facts stand in the right column: the left one below the video-loss
    // group is where the clock group is placed at opening.
    add(Ctl::Button, IDC_HARDWARE_GROUP, 310, 92, 145, 160, "Hardware Setup", kVisible | BS_GROUPBOX);
    add(Ctl::Button, IDC_CON_PORT_GROUP, 315, 104, 135, 32, "Watchdog Card Port", kVisible | BS_GROUPBOX);
    // The lists in the hardware group are disabled because they only display what the site
    // reported; OnSend does not read them.
    add(Ctl::ComboBox, Page::IDC_CON_PORT, 320, 116, 80, 100, "", kList | WS_DISABLED);
    add(Ctl::Button, IDC_VIDEO_FORMAT_GROUP, 315, 140, 135, 32, "Video Format", kVisible | BS_GROUPBOX);
    add(Ctl::ComboBox, Page::IDC_VIDEO_FORMAT, 320, 152, 80, 100, "", kList | WS_DISABLED);
    add(Ctl::Button, IDC_DAYS_GROUP, 315, 176, 135, 70, "Select Num of Days to Store Data",
        kVisible | BS_GROUPBOX);
    add(Ctl::ComboBox, Page::IDC_DAYS, 320, 190, 50, 100, "", kList | WS_DISABLED);
    add(Ctl::Static, IDC_DAYS_UNIT, 374, 192, 30, 8, "day(s)", kVisible);
    add(Ctl::Static, IDC_DAYS_NOTE, 320, 210, 125, 30,
        "The number of days you can select depends on your hard drive capacity", kVisible);
    // The clock group is placed in pixels at opening.
    add(Ctl::Button, IDC_CLOCK_GROUP, 310, 170, 145, 60, "Synchronize System Clock with NTP Server",
        BS_GROUPBOX);
    add(Ctl::Button, Page::IDC_CLOCK_SYNC, 315, 182, 100, 10, "Enable", WS_TABSTOP | BS_AUTOCHECKBOX);
    add(Ctl::Static, IDC_CLOCK_TIME_LABEL, 315, 196, 120, 8, "[Daily Synchronize Time]", 0);
    add(Ctl::DateTime, Page::IDC_CLOCK_TIME, 315, 208, 60, 14, "", WS_TABSTOP | DTS_TIMEFORMAT);

    // Kept and written, never shown: the system-off times, the hard-disk change and the lists of
    // hardware the page does not show.
    add(Ctl::Button, IDC_OFF_GROUP, 310, 240, 140, 20, "System off time", BS_GROUPBOX);
    // All seven days share one position, which does no harm as the rows stay hidden. Their ids run
    // on from the three FIRST values, one per day.
    for (int d = 0; d < 7; ++d) {
        add(Ctl::Button, Page::IDC_OFF_DAY_FIRST + d, 310, 260, 40, 10, days[d], BS_AUTOCHECKBOX);
        add(Ctl::ComboBox, Page::IDC_OFF_HOUR_FIRST + d, 355, 260, 30, 150, "",
            WS_VSCROLL | CBS_DROPDOWNLIST);
        add(Ctl::ComboBox, Page::IDC_OFF_MINUTE_FIRST + d, 390, 260, 30, 150, "",
            WS_VSCROLL | CBS_DROPDOWNLIST);
    }
    add(Ctl::Button, Page::IDC_HDD_CHANGE, 310, 275, 60, 10, "Change H.D.D", BS_AUTOCHECKBOX);
    add(Ctl::ComboBox, Page::IDC_HDD_VALUE, 375, 275, 35, 150, "", WS_VSCROLL | CBS_DROPDOWN);
    add(Ctl::Button, IDC_HDD_NOW, 310, 290, 100, 14, "Now, changing the H.D.D.", 0);
    add(Ctl::ComboBox, IDC_VGA, 310, 305, 60, 100, "", WS_VSCROLL | CBS_DROPDOWNLIST);
    add(Ctl::ComboBox, IDC_PTZ_PORT, 375, 305, 40, 100, "", WS_VSCROLL | CBS_DROPDOWNLIST);
    add(Ctl::ComboBox, IDC_TWX_PORT, 420, 305, 35, 100, "", WS_VSCROLL | CBS_DROPDOWNLIST);
    add(Ctl::Edit, IDC_PRESET_DWELL, 310, 320, 30, 12, "", WS_BORDER | ES_READONLY);

    add(Ctl::Static, IDC_SETUP_SEPARATOR, 5, 350, 450, 2, "", kVisible | SS_ETCHEDHORZ);
    // Appended last, with the row placed just below the separator at 350.
    const auto buttons = SetupButtonRows({.y = 356});
    v.insert(v.end(), buttons.begin(), buttons.end());
    return v;
}

// Both objects are function statics, built on the first call and kept until the program ends. The
// rows are declared before the template that refers to them, so they exist when it is built and
// outlive it.
const ui::DlgTemplate& Template() {
    static const std::vector<ui::DlgItem> items = BuildItems();
    static const ui::DlgTemplate tpl{
        Page::IDD, 0, 0,    kSetupPageCx, kSetupPageCy, "System Setup", WS_CHILD | DS_CONTROL,
        nullptr,   0, items};
    return tpl;
}

// Includes the hidden controls as well, so a control that is shown later already has its
// translated text. The quoted English is for the reader only.
constexpr ui::Caption kCaptions[] = {
    {IDC_RESTART_GROUP, 64321},      // "System Restart Time"
    {Page::IDC_RESTART, 64318},      // "Enable"
    {IDC_OLD_HOUR_LABEL, 64319},     // "H"
    {IDC_OLD_MINUTE_LABEL, 64320},   // "M"
    {Page::IDC_DAILY, 65041},        // "Daily"
    {Page::IDC_WEEKLY, 65042},       // "Weekly"
    {Page::IDC_MONTHLY, 65043},      // "Monthly"
    {IDC_INTERVAL_LABEL, 65046},     // "every"
    {IDC_RESTART_TIME_LABEL, 65044}, // "Time"
    {IDC_DAY_LABEL, 65045},          // "Day"
    {IDC_WATERMARK_GROUP, 61128},    // "Watermark."
    {IDC_WATERMARK_ENABLE, 61129},   // "Enable Watermark"
    {Page::IDC_PROOF, 61130},        // "Display WATERMARK logo"
    {Page::IDC_OVERLAY, 27243},      // "Embed Text Overlay"
    {Page::IDC_BACKUP, 64693},       // "Backup Settings"
    {IDC_VLOSS_GROUP, 65092},        // "Video Loss Alarm"
    {Page::IDC_VLOSS, 65093},        // "Enable Alarm"
    {Page::IDC_VLOSS_SOUND, 65094},  // "Enable Sound"
    {IDC_VLOSS_OUTPUT_LABEL, 65095}, // "Enable Control No."
    {IDC_VLOSS_TIME_LABEL, 65333},   // "Working Time"
    {IDC_HARDWARE_GROUP, 65129},     // "Hardware Setup"
    {IDC_CON_PORT_GROUP, 65131},     // "Watchdog Card Port"
    {IDC_VIDEO_FORMAT_GROUP, 65128}, // "Video Format"
    {IDC_DAYS_GROUP, 65230},         // "Select Num of Days to Store Data"
    {IDC_DAYS_NOTE, 65231},          // "The number of days you can select depends on your hard dr..."
    {IDC_CLOCK_GROUP, 65420},        // "Synchronize System Clock with NTP Server"
    {Page::IDC_CLOCK_SYNC, 65419},   // "Enable"
    {IDC_CLOCK_TIME_LABEL, 65421},   // "[Daily Synchronize Time]"
    {IDC_OFF_GROUP, 64322},          // "System off time"
    {Page::IDC_HDD_CHANGE, 64337},   // "Change H.D.D"
    {IDC_HDD_NOW, 64338},            // "Now, changing the H.D.D."
    {IDC_SETUP_SEND, 64310},         // "Senddata"
    {IDC_SETUP_CLOSE, 64342},        // "Close"
};

// The cast is unchecked: the id must belong to a combo box of the template.
CComboBox* Combo(CWnd* page, int id) {
    return static_cast<CComboBox*>(page->GetDlgItem(id));
}

// Empties the list first, so filling it again replaces the entries instead of adding to them.
void Fill(CComboBox* list, std::initializer_list<std::string> texts) {
    list->ResetContent();
    for (const std::string& text : texts)
        list->AddString(text.c_str());
}

// count is the number of entries, not the last value: first 0, count 6, step 10 gives 00 to 50,
// and first 10, count 10, step 10 gives 10 to 100. Because the entries are evenly spaced from
// first, a caller can turn an index back into its number, as OnSend does for the ten-minute lists.
void FillNumbers(CComboBox* list, int first, int count, int step, bool twoDigits) {
    list->ResetContent();
    for (int i = 0; i < count; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, twoDigits ? "%02d" : "%d", first + i * step);
        list->AddString(text);
    }
}

// Selects the entry whose text is the number; false (selection kept) when none is.
bool SelectNumber(CComboBox* list, uint32_t value) {
    // The comparison is on the whole text, so 5 finds "5" but not "05" or "50". Lists searched
    // this way must therefore be filled without leading zeros, as the video-loss lists are.
    const int index = list->FindStringExact(-1, std::to_string(value).c_str());
    if (index < 0)
        return false;
    list->SetCurSel(index);
    return true;
}

// Reads the number from the entry's text, not from its position, which suits lists with gaps such
// as 1, 3, 5, 10. No selection gives 0 as well.
uint32_t NumberShown(CComboBox* list) {
    std::string text;
    const int sel = list->GetCurSel();
    if (sel < 0 || list->GetLBText(sel, text) <= 0)
        return 0;
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10)); // "---" gives 0
}

// A time picker is set with a complete date and time, so today's date fills the part the page does
// not use. The callers bring hour and minute into range first.
SYSTEMTIME TodayAt(int hour, int minute) {
    SYSTEMTIME time = ui::ToSystemTime(QDateTime::currentDateTime());
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = 0;
    time.wMilliseconds = 0;
    return time;
}

} // namespace

CDizudeSystem::CDizudeSystem(const SiteHandle& site) : CSetupPage(Template(), site) {
    MakeSystemHeader(m_header);
    // The defaults are synchronisation off, at 02:00. LoadSiteFiles sets them again when the
    // site's clock file cannot be read.
    m_clock.dwEnable = 0;
    m_clock.bHour = 2;
    m_clock.bMinute = 0;
    MapCommand(IDC_RESTART, &CDizudeSystem::OnRestartCheck);
    MapCommand(IDC_BACKUP, [this] {
        CBackupScheduleDlg dlg(Site(), nullptr);
        dlg.DoModal();
    });
    // The three radio buttons pass their mode as 0, 1 or 2, the order in which their ids follow
    // one another.
    MapCommand(IDC_DAILY, [this] { OnMode(0); });
    MapCommand(IDC_WEEKLY, [this] { OnMode(1); });
    MapCommand(IDC_MONTHLY, [this] { OnMode(2); });
    MapCommand(IDC_PROOF, [this] { OnWatermarkCheck(IDC_PROOF); });
    MapCommand(IDC_OVERLAY, [this] { OnWatermarkCheck(IDC_OVERLAY); });
    // The time can be changed only while synchronisation is ticked; OnInitDialog applies the same
    // rule once at opening.
    MapCommand(IDC_CLOCK_SYNC, [this] {
        GetDlgItem(IDC_CLOCK_TIME)->EnableWindow(IsDlgButtonChecked(IDC_CLOCK_SYNC) == BST_CHECKED);
    });
}

CDizudeSystem::~CDizudeSystem() = default;

void CDizudeSystem::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
}

// Fetches the system, watermark and clock files and sets the clock controls and the days list. The
// system and watermark controls are set afterwards by OnInitDialog, from m_body and the host's
// buffers. m_bNewer must be known before this runs, because it selects how sSystem.dat is asked
// for.
void CDizudeSystem::LoadSiteFiles() {
    // sSystem.dat: the whole file from newer sites; older ones send 32 bytes that the session
    // wraps into the same layout.
    MakeSystemHeader(m_header);
    std::memset(&m_body, 0, sizeof m_body);
    m_bSystemLoaded =
        FetchFile(kSystemFile, m_bNewer ? kWholeFileKind : kSetupFileKind) &&
        ReadTwoPartRecordFile(SiteFile(kSystemFile), &m_header, sizeof m_header, &m_body, sizeof m_body);
    // Clears the body again so that it is all zero however far the failed read got.
    if (!m_bSystemLoaded)
        std::memset(&m_body, 0, sizeof m_body);

    uint8_t* watermark12 = g_pSetupHost ? g_pSetupHost->GetWatermark12() : nullptr;
    uint8_t* watermark16 = g_pSetupHost ? g_pSetupHost->GetWatermark16() : nullptr;
    tagWATERMARK_SETUP watermark{};
    // Fetched even when there is no host to hold the bytes, since OnSend needs the flag to decide
    // whether the file may go back.
    m_bWatermarkFetched =
        FetchFile(kWatermarkFile) && ReadRecordFile(SiteFile(kWatermarkFile), &watermark, sizeof watermark);
    // The buffers belong to the host and outlast this page. Clearing them first keeps the
    // watermark settings of a site opened earlier from appearing here. Both forms are filled from
    // the start of the same file, the shorter with its first 12 bytes and the longer with 16.
    if (watermark12 && watermark16) {
        std::memset(watermark12, 0, 12);
        std::memset(watermark16, 0, 16);
        if (m_bWatermarkFetched) {
            std::memcpy(watermark12, &watermark, 12);
            std::memcpy(watermark16, &watermark, 16);
        }
    }

    // This computer's present time goes into the record before the read. A file that arrives
    // replaces it; after a failure it is set once more together with the defaults.
    const SYSTEMTIME now = ui::ToSystemTime(QDateTime::currentDateTime());
    std::memcpy(m_clock.awSystemTime, &now, sizeof m_clock.awSystemTime);
    m_bClockFetched = FetchFile(kClockFile) && ReadRecordFile(SiteFile(kClockFile), &m_clock, sizeof m_clock);
    if (!m_bClockFetched) {
        m_clock.dwEnable = 0;
        m_clock.bHour = 2;
        m_clock.bMinute = 0;
        std::memcpy(m_clock.awSystemTime, &now, sizeof m_clock.awSystemTime);
    }
    CheckDlgButton(IDC_CLOCK_SYNC, m_clock.dwEnable ? BST_CHECKED : BST_UNCHECKED);
    // The remainders keep odd file values within a day for the picker: a stored 26:75 is shown as
    // 02:15.
    const SYSTEMTIME clock = TodayAt(m_clock.bHour % 24, m_clock.bMinute % 60);
    m_clockTime.SetTime(&clock);

    // Days of data kept: asked of the sites whose capture unit is the wide one.
    Combo(this, IDC_DAYS)->ResetContent();
    // The list receives a single entry. It stays at the text for "disabled" when there is no
    // session, when the capture unit is another one, or when the site answers 0.
    std::string days = LoadResString(IDS_DISABLE);
    if (CServiceManager* session = Site().session; session && HasWideCaptureUnit()) {
        int32_t value = 0;
        CallPumping([&] { value = session->Query1910(); });
        if (value != 0)
            days = std::to_string(value);
    }
    Combo(this, IDC_DAYS)->AddString(days.empty() ? "Disable" : days.c_str());
    Combo(this, IDC_DAYS)->SetCurSel(0);
}

// Without a session the answer is false, so callers treat the site as having the ordinary unit.
bool CDizudeSystem::HasWideCaptureUnit() const {
    CServiceManager* session = Site().session;
    if (!session)
        return false;
    uint8_t capabilities[CServiceManager::kCapabilitiesSize] = {};
    session->GetSiteCapabilities(capabilities);
    uint32_t unit = 0;
    // Copied out bytewise because the buffer is a plain byte array with no promise of alignment
    // for a 32-bit read.
    std::memcpy(&unit, capabilities + 12, sizeof unit);
    return unit == kWideCaptureUnit;
}

// GetWindowRect gives screen coordinates while MoveWindow expects those of the parent's client
// area, hence the conversion.
CRect CDizudeSystem::PlaceOf(int id) {
    CRect rect;
    GetDlgItem(id)->GetWindowRect(&rect);
    ScreenToClient(&rect);
    return rect;
}

void CDizudeSystem::PlaceVariant202() {
    // Without the days-of-data group, the video format stands below the watchdog port, in a
    // hardware group grown to hold both.
    for (int id : {IDC_DAYS_GROUP, int(IDC_DAYS), IDC_DAYS_UNIT, IDC_DAYS_NOTE})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    // Positions are taken from the live windows, so the layout follows the size the dialog really
    // got. With the port group's bottom at 200, the video format group starts at 205 and its list
    // at 225, twenty pixels inside it.
    const CRect hardware = PlaceOf(IDC_HARDWARE_GROUP);
    GetDlgItem(IDC_HARDWARE_GROUP)
        ->MoveWindow(hardware.left, hardware.top, hardware.Width(), hardware.Height() + 47);
    const CRect portGroup = PlaceOf(IDC_CON_PORT_GROUP);
    const CRect portList = PlaceOf(IDC_CON_PORT);
    GetDlgItem(IDC_VIDEO_FORMAT_GROUP)
        ->MoveWindow(portGroup.left, portGroup.bottom + 5, portGroup.Width(), portGroup.Height());
    GetDlgItem(IDC_VIDEO_FORMAT)
        ->MoveWindow(portList.left, portGroup.bottom + 25, portList.Width(), portList.Height());
}

// Shows either the newer or the older set of restart controls and enables or greys the set in use.
// It shows every newer control regardless of mode, so OnRestartCheck and OnMode must run after it
// to narrow that down. OnInitDialog passes false when sSystem.dat did not load, which leaves
// nothing to edit.
void CDizudeSystem::ShowRestartControls(bool enable) {
    const int newerIds[] = {
        IDC_DAILY,     IDC_WEEKLY, IDC_MONTHLY, IDC_RESTART_TIME, IDC_RESTART_TIME_LABEL, IDC_INTERVAL_LABEL,
        IDC_DAY_LABEL, IDC_UNIT,   IDC_DAY,     IDC_INTERVAL,     IDC_RESTART_LINE};
    const int olderIds[] = {IDC_OLD_HOUR, IDC_OLD_MINUTE, IDC_OLD_TIME_NOTE, IDC_OLD_HOUR_LABEL,
                            IDC_OLD_MINUTE_LABEL};
    for (int id : newerIds)
        GetDlgItem(id)->ShowWindow(m_bNewer ? SW_SHOW : SW_HIDE);
    for (int d = 0; d < 7; ++d)
        GetDlgItem(IDC_WEEKDAY_FIRST + d)->ShowWindow(m_bNewer ? SW_SHOW : SW_HIDE);
    for (int id : olderIds)
        GetDlgItem(id)->ShowWindow(m_bNewer ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_RESTART)->EnableWindow(enable);
    if (m_bNewer) {
        for (int id : {int(IDC_DAILY), int(IDC_WEEKLY), int(IDC_MONTHLY), int(IDC_RESTART_TIME), int(IDC_DAY),
                       int(IDC_INTERVAL)})
            GetDlgItem(id)->EnableWindow(enable);
        for (int d = 0; d < 7; ++d)
            GetDlgItem(IDC_WEEKDAY_FIRST + d)->EnableWindow(enable);
    } else {
        for (int id : {int(IDC_OLD_HOUR), int(IDC_OLD_MINUTE), IDC_OLD_TIME_NOTE})
            GetDlgItem(id)->EnableWindow(enable);
    }
}

void CDizudeSystem::OnRestartCheck() {
    // On older sites the hour and minute lists stay usable whether or not the restart is ticked.
    if (!m_bNewer)
        return;
    const BOOL on = IsDlgButtonChecked(IDC_RESTART) == BST_CHECKED;
    for (int id : {int(IDC_DAILY), int(IDC_WEEKLY), int(IDC_MONTHLY), int(IDC_INTERVAL),
                   int(IDC_RESTART_TIME), int(IDC_DAY)})
        GetDlgItem(id)->EnableWindow(on);
    for (int d = 0; d < 7; ++d)
        GetDlgItem(IDC_WEEKDAY_FIRST + d)->EnableWindow(on);
}

// mode must be 0 to 2, as it indexes the unit tables and is added to IDC_DAILY; the three radio
// ids therefore have to be consecutive. The day field is shown only for monthly and the weekday
// boxes only for weekly. Daily shows neither.
void CDizudeSystem::OnMode(int mode) {
    m_nMode = mode;
    CheckRadioButton(IDC_DAILY, IDC_MONTHLY, IDC_DAILY + mode);
    const std::string unit = LoadResString(kUnitIds[mode]);
    static const char* const units[3] = {"day(s)", "week(s)", "month(s)"};
    // The English word is used when the string table has no text for the unit.
    SetDlgItemText(IDC_UNIT, unit.empty() ? units[mode] : unit);
    GetDlgItem(IDC_DAY_LABEL)->ShowWindow(mode == 2 ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_DAY)->ShowWindow(mode == 2 ? SW_SHOW : SW_HIDE);
    for (int d = 0; d < 7; ++d)
        GetDlgItem(IDC_WEEKDAY_FIRST + d)->ShowWindow(mode == 1 ? SW_SHOW : SW_HIDE);
}

void CDizudeSystem::OnWatermarkCheck(int id) {
    // The logo and the embedded text overlay exclude each other.
    if (IsDlgButtonChecked(id) == BST_CHECKED)
        CheckDlgButton(id == IDC_PROOF ? IDC_OVERLAY : IDC_PROOF, BST_UNCHECKED);
}

// Lists only the outputs the site has configured, after a "---" entry that stands for none. With
// outputs 1 and 4 set, the list reads "---", "1", "4", so position and output number differ; that
// is why it is selected and read by text.
void CDizudeSystem::FillOutputList() {
    CComboBox* list = Combo(this, IDC_VLOSS_OUTPUT);
    list->ResetContent();
    list->AddString("---");
    list->SetCurSel(0);
    const CSiteSetupStore* store = Site().store;
    if (!store)
        return;
    // The array is indexed from 0 while the outputs are numbered from 1, hence n - 1 below.
    const int count = store->m_nCcValue == 1 ? 16 : 8;
    for (int n = 1; n <= count; ++n)
        if (store->m_abAcSetup[n - 1] != 0)
            list->AddString(std::to_string(n).c_str());
}

// Runs at opening and again on every activation of the page, so m_vloss holds the site's latest
// answer, or zeros when the file did not arrive.
void CDizudeSystem::LoadVideoLoss() {
    std::memset(&m_vloss, 0, sizeof m_vloss);
    m_bVLossFetched = FetchFile(kVLossFile) && ReadRecordFile(SiteFile(kVLossFile), &m_vloss, sizeof m_vloss);
    if (!m_bVLossFetched)
        std::memset(&m_vloss, 0, sizeof m_vloss);
}

void CDizudeSystem::FillReadOnlyLists() {
    // Gives true only when the word was both fetched and read; the callers test that before they
    // use the value.
    const auto readWord = [this](const char* name, uint32_t& value) {
        return FetchFile(name) && ReadRecordFile(SiteFile(name), &value, sizeof value);
    };
    const std::string unused = LoadResString(IDS_UNUSED);
    uint32_t value = 0;
    Fill(Combo(this, IDC_VGA), {"UNKNOWN", "ATI", "Riva TNT", "Banshee"});
    // A missing file or a number outside the four names selects "UNKNOWN".
    Combo(this, IDC_VGA)->SetCurSel(readWord("sVga.Dat", value) && value < 4 ? static_cast<int>(value) : 0);
    Fill(Combo(this, IDC_CON_PORT), {unused, "COM1", "COM2"});
    value = 0;
    const bool conPort = readWord("sConPort.Dat", value);
    // The list has "unused" at position 0, so the stored value is shifted by one: 0 selects COM1,
    // 1 selects COM2, and anything larger selects unused. A missing file counts as COM1 here,
    // unlike the similar list further down, where it counts as unused.
    Combo(this, IDC_CON_PORT)->SetCurSel(!conPort ? 1 : value <= 1 ? static_cast<int>(value) + 1 : 0);
    Fill(Combo(this, IDC_PTZ_PORT), {"COM1", "COM2"});
    value = 0;
    Combo(this, IDC_PTZ_PORT)
        ->SetCurSel(readWord("PtzPort.Dat", value) && value < 2 ? static_cast<int>(value) : 0);
    Fill(Combo(this, IDC_TWX_PORT), {unused, "COM1", "COM2"});
    value = 0;
    const bool twx = readWord("twx880.Dat", value);
    Combo(this, IDC_TWX_PORT)->SetCurSel(twx && value <= 1 ? static_cast<int>(value) + 1 : 0);
    Fill(Combo(this, IDC_VIDEO_FORMAT), {"NTSC", "PAL"});
    uint8_t format = 0;
    const bool formatRead =
        FetchFile("sVideoFormat.Dat") && ReadRecordFile(SiteFile("sVideoFormat.Dat"), &format, 1);
    // Only the byte 3 selects PAL; any other value, or a missing file, shows NTSC.
    Combo(this, IDC_VIDEO_FORMAT)->SetCurSel(formatRead && format == 3 ? 1 : 0);
}

BOOL CDizudeSystem::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    m_restartTime.SubclassDlgItem(IDC_RESTART_TIME, this);
    m_clockTime.SubclassDlgItem(IDC_CLOCK_TIME, this);
    SetControlTexts();
    // Must be settled before LoadSiteFiles and ShowRestartControls, which both depend on it.
    // Without a session the site counts as an older one.
    m_bNewer = Site().session && IsSiteVersionAtLeast(Site().session->GetSiteVersion(), kVersionHardware2);
    // The lists are filled before any file is read, because a selection can only be made among
    // entries that are already there.
    FillNumbers(Combo(this, IDC_OLD_HOUR), 0, 24, 1, true);
    FillNumbers(Combo(this, IDC_OLD_MINUTE), 0, 6, 10, true);
    for (int d = 0; d < 7; ++d) {
        FillNumbers(Combo(this, IDC_OFF_HOUR_FIRST + d), 0, 24, 1, true);
        FillNumbers(Combo(this, IDC_OFF_MINUTE_FIRST + d), 0, 6, 10, true);
    }
    FillNumbers(Combo(this, IDC_HDD_VALUE), 10, 10, 10, false);
    // Without leading zeros, so that SelectNumber can find the stored values by their text.
    FillNumbers(Combo(this, IDC_VLOSS_HOURS), 0, 24, 1, false);
    FillNumbers(Combo(this, IDC_VLOSS_MINUTES), 0, 6, 10, false);
    Fill(Combo(this, IDC_VLOSS_SECONDS), {"1", "3", "5", "10", "20", "30", "40", "50"});
    LoadSiteFiles();

    CheckDlgButton(IDC_HDD_CHANGE, m_body.bHddChange ? BST_CHECKED : BST_UNCHECKED);
    // Set as text rather than by selection: this box can be typed in, so a stored value that is
    // not one of its entries is kept as well.
    SetDlgItemText(IDC_HDD_VALUE, std::to_string(m_body.dwHddValue));
    if (g_pSetupHost) {
        const uint8_t* watermark16 = g_pSetupHost->GetWatermark16();
        // Of the four words, the first, second and fourth feed the three boxes; the third has no
        // control on this page.
        uint32_t words[4];
        std::memcpy(words, watermark16, sizeof words);
        CheckDlgButton(IDC_WATERMARK_ENABLE, words[0] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_PROOF, words[1] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_OVERLAY, words[3] ? BST_CHECKED : BST_UNCHECKED);
    }
    if (m_bSystemLoaded) {
        for (int d = 0; d < 7; ++d) {
            CheckDlgButton(IDC_OFF_DAY_FIRST + d, m_body.abOffDay[d] ? BST_CHECKED : BST_UNCHECKED);
            // An hour above 23 leaves the list without a selection. OnSend recognises that and
            // keeps the byte as the site stored it.
            Combo(this, IDC_OFF_HOUR_FIRST + d)
                ->SetCurSel(m_body.abOffHour[d] <= 23 ? m_body.abOffHour[d] : -1);
            Combo(this, IDC_OFF_MINUTE_FIRST + d)->SetCurSel(TenMinuteEntry(m_body.abOffMinute[d]));
        }
        ShowRestartControls(true);
        CheckDlgButton(IDC_RESTART, m_body.bRestart ? BST_CHECKED : BST_UNCHECKED);
        if (!m_bNewer) {
            Combo(this, IDC_OLD_HOUR)->SetCurSel(m_body.bRestartHour <= 23 ? m_body.bRestartHour : -1);
            Combo(this, IDC_OLD_MINUTE)->SetCurSel(TenMinuteEntry(m_body.bRestartMinute));
        } else {
            m_nMode = RestartModeOf(m_body.dwMode);
            SetDlgItemInt(IDC_INTERVAL, m_body.dwInterval, FALSE);
            SetDlgItemInt(IDC_DAY, m_body.dwDay, FALSE);
            const SYSTEMTIME time = TodayAt(m_body.bRestartHour % 24, m_body.bRestartMinute % 60);
            m_restartTime.SetTime(&time);
            for (int d = 0; d < 7; ++d)
                CheckDlgButton(IDC_WEEKDAY_FIRST + d, m_body.abWeekDays[d] ? BST_CHECKED : BST_UNCHECKED);
            // ShowRestartControls has just enabled and shown the whole set. This call greys it
            // again if the restart is not ticked, and OnMode then hides the fields that the mode
            // does not use.
            OnRestartCheck();
            OnMode(m_nMode);
            SendDlgItemMessage(IDC_INTERVAL, EM_LIMITTEXT, 2, 0);
            SendDlgItemMessage(IDC_DAY, EM_LIMITTEXT, 2, 0);
        }
    } else {
        ShowRestartControls(false);
    }

    // The outputs must be in the store before FillOutputList reads them. If the file does not
    // arrive, the store keeps what it held before.
    CAcSetupFile ac;
    if (FetchFile("ACSetup.Dat") && ac.Load(SiteFile("ACSetup.Dat")) && Site().store)
        std::memcpy(Site().store->m_abAcSetup, &ac.m_Setup, sizeof Site().store->m_abAcSetup);
    FillOutputList();
    LoadVideoLoss();
    CheckDlgButton(IDC_VLOSS, m_vloss.bEnable ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_VLOSS_SOUND, m_vloss.bSound ? BST_CHECKED : BST_UNCHECKED);
    // When the stored output is not among the entries, the selection stays on the "---" that
    // FillOutputList made.
    SelectNumber(Combo(this, IDC_VLOSS_OUTPUT), m_vloss.dwOutput);
    SelectNumber(Combo(this, IDC_VLOSS_HOURS), m_vloss.dwHours);
    SelectNumber(Combo(this, IDC_VLOSS_MINUTES), m_vloss.dwMinutes);
    SelectNumber(Combo(this, IDC_VLOSS_SECONDS), m_vloss.dwSeconds);
    FillReadOnlyLists();
    if (g_pSetupHost)
        SetDlgItemInt(IDC_PRESET_DWELL, static_cast<UINT>(g_pSetupHost->GetPresetDwellTime()), TRUE);

    // Sites older than the backup schedule file have no schedule of their own to edit.
    GetDlgItem(IDC_BACKUP)
        ->EnableWindow(Site().session &&
                       !IsSiteVersionBelow(Site().session->GetSiteVersion(), kVersionBackupSettings));

    if (g_pSetupHost && g_pSetupHost->GetOemType() == 202)
        PlaceVariant202();
    // The four controls are placed in pixels, inside one another: the group spans 280 to 380
    // downwards and the picker ends at 375.
    GetDlgItem(IDC_CLOCK_GROUP)->MoveWindow(11, 280, 283, 100);
    GetDlgItem(IDC_CLOCK_SYNC)->MoveWindow(22, 305, 180, 15);
    GetDlgItem(IDC_CLOCK_TIME_LABEL)->MoveWindow(22, 330, 200, 15);
    GetDlgItem(IDC_CLOCK_TIME)->MoveWindow(22, 350, 100, 25);
    // Hiding these controls does not take them out of a Send: OnSend still reads them and writes
    // the clock file.
    const bool clockShown = Site().session && Site().session->HasTextOverlay();
    for (int id : {IDC_CLOCK_GROUP, int(IDC_CLOCK_SYNC), IDC_CLOCK_TIME_LABEL, int(IDC_CLOCK_TIME)})
        GetDlgItem(id)->ShowWindow(clockShown ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_CLOCK_TIME)->EnableWindow(IsDlgButtonChecked(IDC_CLOCK_SYNC) == BST_CHECKED);
    // The wide capture unit's site has no watchdog card port to show.
    if (HasWideCaptureUnit())
        for (int id : {int(IDC_CON_PORT), IDC_CON_PORT_GROUP, IDC_HARDWARE_GROUP})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
    PlaceButtonRow();
    return result;
}

// The list of outputs and the video-loss file are taken afresh because the outputs in the store
// may have changed since the page was last in front. The window is tested first, as there are no
// controls to fill before it exists.
BOOL CDizudeSystem::OnSetActive() {
    if (m_hWnd) {
        FillOutputList();
        LoadVideoLoss();
        CComboBox* list = Combo(this, IDC_VLOSS_OUTPUT);
        // An output that is no longer offered leaves the list blank instead of on "---";
        // NumberShown reads 0 in both cases.
        if (!SelectNumber(list, m_vloss.dwOutput))
            list->SetCurSel(-1);
    }
    return CSetupPage::OnSetActive();
}

// Gathers the controls into the records first and then writes and uploads file by file. A file
// that fails does not hold back the ones after it.
void CDizudeSystem::OnSend() {
    if (RefuseEmergencySend())
        return;
    // Greyed so that a second click cannot start another Send while the files below go out.
    m_btnSend.EnableWindow(FALSE);
    std::vector<std::string> notSent, neverReceived;

    for (int d = 0; d < 7; ++d) {
        m_body.abOffDay[d] = IsDlgButtonChecked(IDC_OFF_DAY_FIRST + d) == BST_CHECKED ? 1 : 0;
        // A list without a selection (a file that never arrived) keeps the body's value.
        const int hour = Combo(this, IDC_OFF_HOUR_FIRST + d)->GetCurSel();
        const int minute = Combo(this, IDC_OFF_MINUTE_FIRST + d)->GetCurSel();
        if (hour >= 0)
            m_body.abOffHour[d] = static_cast<uint8_t>(hour);
        // The entries are ten minutes apart, so position 3 is written as 30.
        if (minute >= 0)
            m_body.abOffMinute[d] = static_cast<uint8_t>(10 * minute);
    }
    // Carries the control values as plain numbers to ApplyRestart, which works them into m_body;
    // only the fields for the site's generation are filled in.
    RestartControls controls;
    controls.newer = m_bNewer;
    controls.enabled = IsDlgButtonChecked(IDC_RESTART) == BST_CHECKED;
    if (m_bNewer) {
        SYSTEMTIME time{};
        m_restartTime.GetTime(&time);
        controls.hour = time.wHour;
        controls.minute = time.wMinute;
        controls.mode = m_nMode;
        controls.interval = static_cast<int>(GetDlgItemInt(IDC_INTERVAL, nullptr, FALSE));
        controls.day = static_cast<int>(GetDlgItemInt(IDC_DAY, nullptr, FALSE));
        for (int d = 0; d < 7; ++d)
            controls.weekDays[d] = IsDlgButtonChecked(IDC_WEEKDAY_FIRST + d) == BST_CHECKED;
    } else {
        const int hour = Combo(this, IDC_OLD_HOUR)->GetCurSel();
        const int minute = Combo(this, IDC_OLD_MINUTE)->GetCurSel();
        // A list without a selection falls back to the stored hour or minute, so an out-of-range
        // value is not turned into 0 by a Send.
        controls.hour = hour >= 0 ? hour : m_body.bRestartHour;
        controls.minute = minute >= 0 ? 10 * minute : m_body.bRestartMinute;
    }
    ApplyRestart(m_body, controls);
    std::string hdd;
    GetDlgItemText(IDC_HDD_VALUE, hdd);
    // Text that does not start with a number is read as 0.
    ApplyHddChange(m_body, IsDlgButtonChecked(IDC_HDD_CHANGE) == BST_CHECKED,
                   std::strtoll(hdd.c_str(), nullptr, 10));

    const bool proof = IsDlgButtonChecked(IDC_PROOF) == BST_CHECKED;
    const bool overlay = IsDlgButtonChecked(IDC_OVERLAY) == BST_CHECKED;
    const bool inUse = IsDlgButtonChecked(IDC_WATERMARK_ENABLE) == BST_CHECKED;
    // Zeroed, so that without a host the new settings start from an empty record instead of from
    // the host's current bytes.
    tagWATERMARK_SETUP watermark{};
    if (g_pSetupHost) {
        uint8_t* watermark12 = g_pSetupHost->GetWatermark12();
        uint8_t* watermark16 = g_pSetupHost->GetWatermark16();
        // Only the first two words of the 12-byte form are replaced; its last four bytes keep what
        // they had.
        const uint32_t older[2] = {inUse ? 1u : 0u, proof ? 1u : 0u};
        std::memcpy(watermark12, older, sizeof older);
        std::memcpy(&watermark, watermark16, sizeof watermark);
        watermark = MakeWatermark(watermark, proof, overlay);
        // The host's copy is updated here, before the upload and whatever its outcome.
        std::memcpy(watermark16, &watermark, sizeof watermark);
    } else {
        watermark = MakeWatermark(watermark, proof, overlay);
    }

    // Each file goes back only when the site gave it and its local copy was written: the page's
    // defaults would replace the site's settings. The Send names the files that did not go.
    if (!m_bSystemLoaded)
        neverReceived.push_back(kSystemFile);
    else if (!WriteTwoPartRecordFile(SiteFile(kSystemFile), &m_header, sizeof m_header, &m_body,
                                     sizeof m_body) ||
             !UploadFile(kSystemFile, m_bNewer ? kWholeFileKind : kSetupFileKind))
        notSent.push_back(kSystemFile);
    // Tells two cases apart for the report: a file the site did not give is left alone, while one
    // that could not be written or uploaded counts as not sent.
    if (!m_bWatermarkFetched)
        neverReceived.push_back(kWatermarkFile);
    else if (!WriteRecordFile(SiteFile(kWatermarkFile), &watermark, sizeof watermark) ||
             !UploadFile(kWatermarkFile))
        notSent.push_back(kWatermarkFile);

    // Built anew from the controls rather than from m_vloss. With "---" as the output, dwOutput
    // becomes 0.
    tagVLOSS_SETUP vloss{};
    vloss.bEnable = IsDlgButtonChecked(IDC_VLOSS) == BST_CHECKED ? 1 : 0;
    vloss.bSound = IsDlgButtonChecked(IDC_VLOSS_SOUND) == BST_CHECKED ? 1 : 0;
    vloss.dwOutput = NumberShown(Combo(this, IDC_VLOSS_OUTPUT));
    vloss.dwHours = NumberShown(Combo(this, IDC_VLOSS_HOURS));
    vloss.dwMinutes = NumberShown(Combo(this, IDC_VLOSS_MINUTES));
    vloss.dwSeconds = NumberShown(Combo(this, IDC_VLOSS_SECONDS));
    if (!m_bVLossFetched)
        neverReceived.push_back(kVLossFile);
    else if (!WriteRecordFile(SiteFile(kVLossFile), &vloss, sizeof vloss) || !UploadFile(kVLossFile))
        notSent.push_back(kVLossFile);
    m_btnSend.EnableWindow(TRUE);

    // Only the switch, hour and minute are taken from the controls; the system time in the record
    // stays as LoadSiteFiles left it.
    m_clock.dwEnable = IsDlgButtonChecked(IDC_CLOCK_SYNC) == BST_CHECKED ? 1 : 0;
    SYSTEMTIME clock{};
    m_clockTime.GetTime(&clock);
    m_clock.bHour = static_cast<uint8_t>(clock.wHour);
    m_clock.bMinute = static_cast<uint8_t>(clock.wMinute);
    // The clock synchronisation goes back whether or not the site gave its file: a site without
    // one gets the page's settings, which started from the defaults.
    if (!WriteRecordFile(SiteFile(kClockFile), &m_clock, sizeof m_clock) || !UploadFile(kClockUploadName))
        notSent.push_back(kClockUploadName);
    ReportNotSent(notSent, neverReceived);
}
