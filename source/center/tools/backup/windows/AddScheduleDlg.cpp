/*
 * Lets a person describe one scheduled backup job and turns the answers into a schedule record.
 * The tables at the top hold the layout, captions and list entries, OnInitDialog fills the
 * controls from them, and the constructor routes clicks, selection changes and lost picker focus
 * to the handlers. The media live in m_Schedule.Media and the list box only mirrors them: a
 * handler changes the array first, then rebuilds the list and calls UpdateControls. Title, period
 * and options stay in the controls until OnOK has SaveToSchedule read them. m_strSiteFolder must
 * be set before a medium is added and m_pZone before OK.
 */
#include "source/center/tools/backup/windows/AddScheduleDlg.h"

#include "platform/base/Clock.h"
#include "platform/setupfiles/BackupMedia.h"
#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"
#include "source/center/tools/backup/BackupRules.h"
#include "source/center/tools/backup/windows/MediaDlgs.h"

#include <cstdio>
#include <ctime>

namespace {

// The template's controls that only this file names.
constexpr int IDC_TITLE_LABEL = 1149;
constexpr int IDC_TIME_GROUP = 1150;
constexpr int IDC_ROTATION_LABEL = 1154;
constexpr int IDC_DELAY_LABEL = 1155;
constexpr int IDC_MEDIA_GROUP = 1156;
constexpr int IDC_MEDIA_LIST_LABEL = 1157;
constexpr int IDC_OPTION_GROUP = 1163;
constexpr int IDC_PRIORITY_LABEL = 1164;
constexpr int IDC_START_LABEL = 1703;
constexpr int IDC_END_LABEL = 1704;

// Only the styles of controls a person operates carry WS_TABSTOP, so Tab passes over labels and
// frames.
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kPush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

// The four numbers after an ID are x, y, width and height. The right edges line up at 270: the
// title edit is 50 + 220, the frames are 7 + 263 and Cancel is 218 + 52. The template's width of
// 277 then leaves the same margin of 7 on both sides.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, IDC_TITLE_LABEL, 7, 9, 40, 8, "Title", kLabel},
    {ui::Ctl::Edit, CAddScheduleDlg::IDC_TITLE, 50, 7, 220, 13, "",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {ui::Ctl::Button, IDC_TIME_GROUP, 7, 26, 263, 82, "Date/Time", kGroup},
    {ui::Ctl::Static, IDC_START_LABEL, 13, 40, 30, 8, "Start", kLabel},
    {ui::Ctl::DateTime, CAddScheduleDlg::IDC_START_DATE, 50, 38, 110, 13, "",
     WS_VISIBLE | WS_TABSTOP | DTS_LONGDATEFORMAT},
    {ui::Ctl::DateTime, CAddScheduleDlg::IDC_START_TIME, 166, 38, 60, 13, "",
     WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT},
    {ui::Ctl::Static, IDC_END_LABEL, 13, 58, 30, 8, "End", kLabel},
    {ui::Ctl::DateTime, CAddScheduleDlg::IDC_END_DATE, 50, 56, 110, 13, "",
     WS_VISIBLE | WS_TABSTOP | DTS_LONGDATEFORMAT},
    {ui::Ctl::DateTime, CAddScheduleDlg::IDC_END_TIME, 166, 56, 60, 13, "",
     WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT},
    {ui::Ctl::Static, IDC_ROTATION_LABEL, 13, 76, 60, 8, "Rotate option", kLabel},
    {ui::Ctl::ComboBox, CAddScheduleDlg::IDC_ROTATION, 80, 74, 60, 60, "", kList},
    {ui::Ctl::Static, IDC_DELAY_LABEL, 13, 92, 120, 8, "Backup Start Time Interval After", kLabel},
    {ui::Ctl::ComboBox, CAddScheduleDlg::IDC_DELAY, 140, 90, 80, 80, "", kList},
    {ui::Ctl::Button, IDC_MEDIA_GROUP, 7, 112, 263, 70, "Media", kGroup},
    {ui::Ctl::Static, IDC_MEDIA_LIST_LABEL, 13, 124, 60, 8, "Media list", kLabel},
    {ui::Ctl::ListBox, CAddScheduleDlg::IDC_MEDIA, 13, 134, 180, 44, "",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
    {ui::Ctl::Button, CAddScheduleDlg::IDC_UP, 198, 122, 66, 13, "Up", kPush},
    {ui::Ctl::Button, CAddScheduleDlg::IDC_DOWN, 198, 137, 66, 13, "Down", kPush},
    {ui::Ctl::Button, CAddScheduleDlg::IDC_DELETE, 198, 152, 66, 13, "Delete", kPush},
    {ui::Ctl::Button, CAddScheduleDlg::IDC_ADD_MEDIA, 198, 167, 66, 13, "Add media", kPush},
    {ui::Ctl::Button, IDC_OPTION_GROUP, 7, 186, 263, 30, "Setup", kGroup},
    {ui::Ctl::Button, CAddScheduleDlg::IDC_OVERWRITE, 13, 199, 80, 10, "Overwrite mode",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Static, IDC_PRIORITY_LABEL, 120, 199, 40, 8, "Priority", kLabel},
    {ui::Ctl::ComboBox, CAddScheduleDlg::IDC_PRIORITY, 164, 197, 60, 60, "", kList},
    {ui::Ctl::Button, IDOK, 160, 222, 52, 14, "Add", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 218, 222, 52, 14, "Cancel", kPush},
};
constexpr ui::DlgTemplate kTemplate{
    CAddScheduleDlg::IDD, 0, 0,     277, 242, "Add schedule", WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",      8, kItems};

// Pairs a control with the string ID of its caption; the English text in kItems is what it
// replaces.
constexpr ui::Caption kTexts[] = {
    {IDC_TITLE_LABEL, 63248},                // "Title"
    {IDC_TIME_GROUP, 63249},                 // "Date/Time"
    {IDC_START_LABEL, 63250},                // "Start"
    {IDC_END_LABEL, 63251},                  // "End"
    {IDC_ROTATION_LABEL, 63252},             // "Rotate option"
    {IDC_DELAY_LABEL, 63253},                // "Backup Start Time Interval After"
    {IDC_MEDIA_GROUP, 63254},                // "Media"
    {IDC_MEDIA_LIST_LABEL, 63255},           // "Media list"
    {CAddScheduleDlg::IDC_UP, 63256},        // "Up"
    {CAddScheduleDlg::IDC_DOWN, 63257},      // "Down"
    {CAddScheduleDlg::IDC_DELETE, 63258},    // "Delete"
    {CAddScheduleDlg::IDC_ADD_MEDIA, 63259}, // "Add media"
    {IDC_OPTION_GROUP, 63260},               // "Setup"
    {CAddScheduleDlg::IDC_OVERWRITE, 63261}, // "Overwrite mode"
    {IDC_PRIORITY_LABEL, 63262},             // "Priority"
    {IDCANCEL, 64660},                       // "Cancel"
};
// One row of a combo box: the string ID to show and the value kept as the row's item data. The
// value is what gets saved, so it need not match the row number.
struct Entry {
    uint32_t text;
    int value;
};
// The first row is the default: FillList selects it, and SaveToSchedule falls back to it when
// nothing is selected.
constexpr Entry kRotations[] = {{63269, BACKUP_ROTATE_NONE},
                                {63270, BACKUP_ROTATE_YEARLY},
                                {63271, BACKUP_ROTATE_MONTHLY},
                                {63272, BACKUP_ROTATE_WEEKLY}};
// Row and value run opposite ways here: row 0 stands for 1 and row 1 for 0. Saving the row number
// in place of the item data would swap the two priorities.
constexpr Entry kPriorities[] = {{63273, 1}, {63274, 0}};
constexpr uint32_t IDS_CAPTION = 63263;
constexpr uint32_t IDS_IMMEDIATELY = 64690;
constexpr uint32_t IDS_HOURS_LATER = 64691;
constexpr uint32_t IDS_EMBEDDED_TITLE = 64689;
// The delay list has one row more than this, since row 0 means immediately.
constexpr int kMaxDelayHours = 4;
// Holds the ID of every control in kItems. A control added there needs an entry here too, or
// EnableControls passes over it.
constexpr int kAllIds[] = {IDC_TITLE_LABEL,
                           CAddScheduleDlg::IDC_TITLE,
                           IDC_TIME_GROUP,
                           IDC_START_LABEL,
                           CAddScheduleDlg::IDC_START_DATE,
                           CAddScheduleDlg::IDC_START_TIME,
                           IDC_END_LABEL,
                           CAddScheduleDlg::IDC_END_DATE,
                           CAddScheduleDlg::IDC_END_TIME,
                           IDC_ROTATION_LABEL,
                           CAddScheduleDlg::IDC_ROTATION,
                           IDC_DELAY_LABEL,
                           CAddScheduleDlg::IDC_DELAY,
                           IDC_MEDIA_GROUP,
                           IDC_MEDIA_LIST_LABEL,
                           CAddScheduleDlg::IDC_MEDIA,
                           CAddScheduleDlg::IDC_UP,
                           CAddScheduleDlg::IDC_DOWN,
                           CAddScheduleDlg::IDC_DELETE,
                           CAddScheduleDlg::IDC_ADD_MEDIA,
                           IDC_OPTION_GROUP,
                           CAddScheduleDlg::IDC_OVERWRITE,
                           IDC_PRIORITY_LABEL,
                           CAddScheduleDlg::IDC_PRIORITY,
                           IDOK,
                           IDCANCEL};

// Converts to the station's local time. tm counts years from 1900 and months from 0, so tm_year
// 124 and tm_mon 4 become 2024 and 5.
SYSTEMTIME FromCTime(time_t value) {
    std::tm tm{};
    localtime_r(&value, &tm);
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    t.wDay = static_cast<uint16_t>(tm.tm_mday);
    t.wHour = static_cast<uint16_t>(tm.tm_hour);
    t.wMinute = static_cast<uint16_t>(tm.tm_min);
    t.wSecond = static_cast<uint16_t>(tm.tm_sec);
    return t;
}

// AddString returns the new row's number, which SetItemData takes at once, so each value is tied
// to the row its text landed in.
void FillList(CComboBox* list, const Entry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i)
        list->SetItemData(list->AddString(LoadResString(entries[i].text).c_str()),
                          static_cast<uintptr_t>(entries[i].value));
    list->SetCurSel(0);
}

} // namespace

CAddScheduleDlg::CAddScheduleDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_ADD_MEDIA, &CAddScheduleDlg::OnAddMedia);
    MapCommand(IDC_DELETE, &CAddScheduleDlg::OnRemove);
    MapCommand(IDC_DOWN, &CAddScheduleDlg::OnMoveDown);
    MapCommand(IDC_UP, &CAddScheduleDlg::OnMoveUp);
    MapControl(LBN_SELCHANGE, IDC_MEDIA, &CAddScheduleDlg::UpdateControls);
    MapControl(EN_CHANGE, IDC_TITLE, &CAddScheduleDlg::UpdateControls);
    // The pickers report when they lose focus, not on each change, so the period is not corrected
    // while a date is still being typed.
    for (int id : {IDC_START_DATE, IDC_START_TIME, IDC_END_DATE, IDC_END_TIME})
        MapNotify(NM_KILLFOCUS, static_cast<UINT>(id), [this](NMHDR*, LRESULT*) { UpdateControls(); });
}

// The mode flag has to be set before Create, because OnInitDialog runs inside it and picks the
// window style, the media limit and the title by that flag.
BOOL CAddScheduleDlg::CreateEmbedded(CBackupMedia* media, CBackupSchedule* schedules, CWnd* parent) {
    m_pMediaList = media;
    m_pScheduleList = schedules;
    m_nEmbedded = 1;
    return Create(parent);
}

BOOL CAddScheduleDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_CAPTION));
    ui::ApplyCaptions(*this, kTexts);
    // A child window can have neither popup style nor a caption and frame of its own, so these are
    // stripped as WS_CHILD is set.
    if (m_nEmbedded)
        ModifyStyle(WS_POPUP | WS_BORDER | WS_DLGFRAME | WS_SYSMENU | WS_CAPTION, WS_CHILD);
    // This limit bounds adding, removing, moving and listing from here on: one slot when embedded,
    // otherwise the whole array.
    m_nMediaLimit = m_nEmbedded ? 1 : BACKUP_MEDIA_COUNT;
    static_cast<CEdit*>(GetDlgItem(IDC_TITLE))->LimitText(kMaxTitle);
    FillList(static_cast<CComboBox*>(GetDlgItem(IDC_ROTATION)), kRotations, std::size(kRotations));
    FillList(static_cast<CComboBox*>(GetDlgItem(IDC_PRIORITY)), kPriorities, std::size(kPriorities));
    auto* delay = static_cast<CComboBox*>(GetDlgItem(IDC_DELAY));
    delay->AddString(LoadResString(IDS_IMMEDIATELY).c_str());
    // Row h means h hours, because row 0 was added just before. SaveToSchedule relies on this and
    // stores the row number as the delay.
    for (int h = 1; h <= kMaxDelayHours; ++h) {
        char text[64];
        std::snprintf(text, sizeof text, LoadResString(IDS_HOURS_LATER).c_str(), h);
        delay->AddString(text);
    }
    delay->SetCurSel(0);
    // The latest end lies 0x100000 seconds, about 12 days, after the latest start, so a period
    // starting on the last allowed day still has room for its end.
    const SYSTEMTIME low = FromCTime(1);
    const SYSTEMTIME startHigh = FromCTime(0x7F000000);
    const SYSTEMTIME endHigh = FromCTime(0x7F100000);
    static_cast<CDateTimeCtrl*>(GetDlgItem(IDC_START_DATE))->SetRange(&low, &startHigh);
    static_cast<CDateTimeCtrl*>(GetDlgItem(IDC_END_DATE))->SetRange(&low, &endHigh);
    // All four pickers get the same moment, so the period starts out empty; the UpdateControls
    // call below passes it through AdjustPeriod.
    const SYSTEMTIME now = FromCTime(std::chrono::system_clock::to_time_t(plat::Now()));
    for (int id : {IDC_START_DATE, IDC_START_TIME, IDC_END_DATE, IDC_END_TIME})
        static_cast<CDateTimeCtrl*>(GetDlgItem(id))->SetTime(&now);
    // The disabled delay and rotation lists keep row 0, so an embedded job is saved with no delay
    // and no rotation. The title is generated from the date and time and cannot be edited.
    if (m_nEmbedded) {
        for (int id : {IDC_DELAY_LABEL, IDC_DELAY, IDC_ROTATION_LABEL, IDC_ROTATION})
            GetDlgItem(id)->EnableWindow(FALSE);
        static_cast<CEdit*>(GetDlgItem(IDC_TITLE))->SetReadOnly(TRUE);
        char title[96];
        std::snprintf(title, sizeof title, LoadResString(IDS_EMBEDDED_TITLE).c_str(), now.wYear, now.wMonth,
                      now.wDay, now.wHour, now.wMinute, now.wSecond);
        SetDlgItemText(IDC_TITLE, title);
        GetDlgItem(IDC_START_DATE)->SetFocus();
    }
    UpdateControls();
    return TRUE;
}

// Switching on enables everything first, then UpdateControls turns off again the buttons that the
// title, the media count or the selection rule out.
void CAddScheduleDlg::EnableControls(bool enable) {
    for (int id : kAllIds)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(enable ? TRUE : FALSE);
    if (enable)
        UpdateControls();
}

// Joins the day of one picker with the hour and minute of the other. Seconds are dropped, so
// 14:27:45 is read as 14:27:00 and periods fall on whole minutes.
SYSTEMTIME CAddScheduleDlg::ReadPicker(int dateId, int timeId) const {
    SYSTEMTIME date{}, time{};
    static_cast<CDateTimeCtrl*>(GetDlgItem(dateId))->GetTime(&date);
    static_cast<CDateTimeCtrl*>(GetDlgItem(timeId))->GetTime(&time);
    date.wHour = time.wHour;
    date.wMinute = time.wMinute;
    date.wSecond = 0;
    date.wMilliseconds = 0;
    return date;
}

void CAddScheduleDlg::UpdateControls() {
    std::string title = GetDlgItemText(IDC_TITLE);
    if (title.size() > 62)
        SetDlgItemText(IDC_TITLE, title.substr(0, 63));
    SYSTEMTIME start = ReadPicker(IDC_START_DATE, IDC_START_TIME);
    SYSTEMTIME end = ReadPicker(IDC_END_DATE, IDC_END_TIME);
    // The corrected period goes back into the pickers, so the person sees the times that OK will
    // save. The limit passed is 86400 seconds, one day.
    backup::AdjustPeriod(start, end, kMaxPeriodSeconds);
    for (auto [id, t] : {std::pair{IDC_START_DATE, &start}, std::pair{IDC_START_TIME, &start},
                         std::pair{IDC_END_DATE, &end}, std::pair{IDC_END_TIME, &end}})
        static_cast<CDateTimeCtrl*>(GetDlgItem(id))->SetTime(t);

    auto* media = static_cast<CListBox*>(GetDlgItem(IDC_MEDIA));
    const int count = media->GetCount();
    const int selected = media->GetCurSel();
    // OK needs a title and at least one medium.
    GetDlgItem(IDOK)->EnableWindow(!GetDlgItemText(IDC_TITLE).empty() && count > 0 ? TRUE : FALSE);
    GetDlgItem(IDC_DELETE)->EnableWindow(selected >= 0 ? TRUE : FALSE);
    // With three media, row 0 can only go down, row 1 both ways and row 2 only up. Without a
    // selection (-1) Delete, Up and Down are all off.
    GetDlgItem(IDC_UP)->EnableWindow(selected > 0 && count > 1 ? TRUE : FALSE);
    GetDlgItem(IDC_DOWN)->EnableWindow(selected >= 0 && count > 1 && selected + 1 < count ? TRUE : FALSE);
    GetDlgItem(IDC_ADD_MEDIA)->EnableWindow(count < m_nMediaLimit ? TRUE : FALSE);
}

// Rebuilds the list from the array, skipping empty slots. The handlers use a row number as a slot
// number, which holds only while no empty slot lies between used ones. The rebuild also loses the
// selection, so callers that want one call Select afterwards.
void CAddScheduleDlg::RefreshMediaList() {
    auto* media = static_cast<CListBox*>(GetDlgItem(IDC_MEDIA));
    media->ResetContent();
    for (int i = 0; i < m_nMediaLimit; ++i)
        if (m_Schedule.Media[i].dwType != BACKUP_MEDIA_NONE)
            media->AddString(CBackupMedia::DisplayText(m_Schedule.Media[i]).c_str());
}

// Clamps to the last row: after deleting row 2 of three, min(2, 1) selects row 1. In an empty list
// the result is -1, no selection.
void CAddScheduleDlg::Select(int index) {
    auto* media = static_cast<CListBox*>(GetDlgItem(IDC_MEDIA));
    media->SetCurSel(std::min(index, media->GetCount() - 1));
}

// The medium is copied out only on IDOK; any other answer leaves the caller's record as it was.
INT_PTR CAddScheduleDlg::RunAddMedia(tagBACKUP_MEDIA& media) {
    CAddMediaDlg add(this);
    add.SetSiteFolder(m_strSiteFolder);
    const INT_PTR answer = add.DoModal(0);
    if (answer == IDOK)
        media = add.m_Media;
    return answer;
}

void CAddScheduleDlg::OnAddMedia() {
    tagBACKUP_MEDIA media{};
    if (RunAddMedia(media) != IDOK)
        return;
    // The duplicate search covers the whole array, whereas AddSlot below may use only the slots
    // within the limit.
    if (CBackupMedia::FindSame(m_Schedule.Media, BACKUP_MEDIA_COUNT, media) >= 0) {
        ::MessageBox(m_hWnd, LoadResString(IDS_REGISTERED), "", MB_OK);
        return;
    }
    // A negative result means that no slot was taken, so the list needs no rebuild.
    if (CBackupMedia::AddSlot(m_Schedule.Media, m_nMediaLimit, media) < 0)
        return;
    RefreshMediaList();
    UpdateControls();
}

void CAddScheduleDlg::OnRemove() {
    const int selected = static_cast<CListBox*>(GetDlgItem(IDC_MEDIA))->GetCurSel();
    if (!CBackupMedia::RemoveSlot(m_Schedule.Media, m_nMediaLimit, selected))
        return;
    RefreshMediaList();
    // The same row is selected again, so Delete can be pressed repeatedly to remove the media that
    // follow.
    Select(selected);
    UpdateControls();
}

void CAddScheduleDlg::OnMoveUp() {
    const int selected = static_cast<CListBox*>(GetDlgItem(IDC_MEDIA))->GetCurSel();
    if (selected <= 0 || !CBackupMedia::SwapSlots(m_Schedule.Media, m_nMediaLimit, selected - 1, selected))
        return;
    RefreshMediaList();
    // The selection follows the moved medium, so further clicks keep moving the same one.
    Select(selected - 1);
    UpdateControls();
}

void CAddScheduleDlg::OnMoveDown() {
    auto* media = static_cast<CListBox*>(GetDlgItem(IDC_MEDIA));
    const int selected = media->GetCurSel();
    // The last row has nothing below it to swap with; the test also covers an empty list and a
    // missing selection.
    if (selected < 0 || selected + 1 >= media->GetCount() ||
        !CBackupMedia::SwapSlots(m_Schedule.Media, m_nMediaLimit, selected, selected + 1))
        return;
    RefreshMediaList();
    Select(selected + 1);
    UpdateControls();
}

// Gathers the controls into one input record and passes it to the function of the same name in
// namespace backup. The qualifier there is needed, as the plain name would find this method.
void CAddScheduleDlg::SaveToSchedule() {
    backup::SCHEDULED_BACKUP in;
    in.title = GetDlgItemText(IDC_TITLE);
    in.start = ReadPicker(IDC_START_DATE, IDC_START_TIME);
    in.end = ReadPicker(IDC_END_DATE, IDC_END_TIME);
    in.zone = m_pZone;
    // The row number is the delay in hours; a missing selection (-1) becomes 0, immediately.
    in.delayHours = std::max(static_cast<CComboBox*>(GetDlgItem(IDC_DELAY))->GetCurSel(), 0);
    auto* rotation = static_cast<CComboBox*>(GetDlgItem(IDC_ROTATION));
    in.rotation = static_cast<int32_t>(rotation->GetItemData(std::max(rotation->GetCurSel(), 0)));
    in.overwrite = IsDlgButtonChecked(IDC_OVERWRITE) == BST_CHECKED;
    auto* priority = static_cast<CComboBox*>(GetDlgItem(IDC_PRIORITY));
    in.priority = static_cast<uint16_t>(priority->GetItemData(std::max(priority->GetCurSel(), 0)));
    backup::SaveToSchedule(m_Schedule, in);
}

// A title over the limit keeps the dialog open. The size counts bytes, so a character of several
// bytes uses up more than one of the 60. The record is filled before EndDialog, so the caller
// finds it complete on IDOK.
void CAddScheduleDlg::OnOK() {
    if (GetDlgItemText(IDC_TITLE).size() > static_cast<size_t>(kMaxTitle))
        return;
    SaveToSchedule();
    EndDialog(IDOK);
}
