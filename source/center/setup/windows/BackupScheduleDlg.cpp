/*
 * Shows a site's backup schedules for the day picked in a calendar and lets the operator add and
 * delete them. Opening the dialog fetches the schedule file into m_schedule and tells m_save
 * whether the site's file may be replaced; without that, adding, deleting and saving are refused.
 * Adding and deleting work on m_schedule and then rebuild the list from it, as does picking
 * another day. The file is handed over for writing and upload only on Ok, as a whole.
 */
#include "source/center/setup/windows/BackupScheduleDlg.h"

#include "platform/base/Clock.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/setup/windows/SetupPage.h"
#include "source/center/tools/backup/windows/AddScheduleDlg.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;

// The two static frames only reserve room: their window rectangles are read when the dialog opens,
// and the calendar and the list are placed there. To move either one, change its frame here.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CBackupScheduleDlg::IDC_CALENDER_FRAME, 7, 7, 180, 150, "", 0},
    {ui::Ctl::Static, CBackupScheduleDlg::IDC_LIST_FRAME, 195, 7, 370, 220, "", 0},
    {ui::Ctl::Button, CBackupScheduleDlg::IDC_GROUP, 7, 165, 180, 40, "Schedule", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, CBackupScheduleDlg::IDC_ADD, 15, 180, 50, 16, "Add", kButton},
    {ui::Ctl::Button, CBackupScheduleDlg::IDC_MODIFY, 70, 180, 50, 16, "Modify", WS_TABSTOP},
    {ui::Ctl::Button, CBackupScheduleDlg::IDC_DELETE, 125, 180, 50, 16, "Delete", kButton},
    {ui::Ctl::Button, CBackupScheduleDlg::IDC_SAVE, 440, 235, 60, 16, "Ok", kButton},
    {ui::Ctl::Button, IDCANCEL, 505, 235, 60, 16, "Cancel", kButton},
};
constexpr ui::DlgTemplate kTemplate{CBackupScheduleDlg::IDD,
                                    0,
                                    0,
                                    572,
                                    258,
                                    "Setup Backup schedule",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

constexpr ui::Caption kCaptions[] = {
    {CBackupScheduleDlg::IDC_ADD, 63264},    // "Add"
    {CBackupScheduleDlg::IDC_MODIFY, 63265}, // "Modify"
    {CBackupScheduleDlg::IDC_DELETE, 63266}, // "Delete"
    {CBackupScheduleDlg::IDC_SAVE, 63268},   // "Ok"
    {IDCANCEL, 64660},                       // "Cancel"
    {CBackupScheduleDlg::IDC_GROUP, 64688},  // "Schedule"
};
constexpr uint32_t IDS_CAPTION = 63267;
constexpr uint32_t IDS_ROTATE_ASK = 64683;
constexpr uint32_t IDS_ZONE_REFUSAL = 64723;
constexpr uint32_t IDS_TRANSFER_FAILED = 27393;
constexpr uint32_t IDS_NO_BACKUP_FILE = 27394;
constexpr uint32_t IDS_UNREADABLE_BACKUP_FILE = 27395;
// The calendar's texts: the ones the holiday dialog's calendar shows.
constexpr uint32_t IDS_FACE = 58052;
constexpr uint32_t IDS_DAY_NAMES = 58053;
constexpr uint32_t IDS_TODAY = 58054;

// The calendar's colour words from the first (offset 412 of its record); the window colour
// follows them as the sixteenth.
constexpr uint32_t kColours[] = {0x1E1E1E, 0x1E1EC8, 0xC81E1E, 0x640064, 0x32C800,
                                 0x000000, 0x0000FA, 0xFA0000, 0x32640A, 0x7F7F7F,
                                 0x646496, 0x8C7878, 0x966496, 0x649664, 0x96AF69};
// Guards the copy in CreateCalender, which puts these fifteen words at indexes 0 to 14 and the
// window colour at 15. A colour added or dropped here alone stops the build instead of overrunning
// the array or leaving a gap.
static_assert(std::size(kColours) + 1 == std::size(tagCALENDERINFO{}.crColors));
constexpr uint32_t kWindowColour = 0xFFFFFF;

struct Column {
    uint32_t stringId; // 0: the text below
    const char* text;
    int width;
};
// Each set needs exactly four entries, since SetColumns reads four through a bare pointer. The
// order here must also match the subitems FillScheduleList writes: title 0, period 1, rotation 2,
// media 3.
constexpr Column kScheduleSet[] = {
    {63281, "Title", 100}, {63282, "Data time", 150}, {63283, "Rotate", 100}, {63284, "Media", 300}};
constexpr Column kMediaSet[] = {
    {63281, "Title", 100}, {0, "Media type", 100}, {0, "Location", 150}, {0, "Status", 200}};
constexpr Column kHistorySet[] = {
    {63281, "Title", 100}, {63282, "Data time", 150}, {0, "Backup start time", 130}, {0, "result", 200}};

// Id 0 skips the lookup and gives the fallback, which also stands in for a string the resources
// lack.
std::string Res(uint32_t id, const char* fallback) {
    std::string text = id ? LoadResString(id) : std::string();
    return text.empty() ? std::string(fallback) : text;
}

// Fills a fixed field that always ends in a zero: 10 characters for a field of 8 bytes are cut to
// 7. The size must be at least 1, as size - 1 would wrap around at 0.
void CopyText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

BOOL CBackupScheduleList::Create(const RECT& rect, CWnd* parent) {
    if (!CListCtrl::Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, rect, parent,
                           0))
        return FALSE;
    // Extended styles can only be set once the window exists. Without a single-selection style the
    // list allows several selected rows, which OnDelete relies on handling one by one.
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    return TRUE;
}

void CBackupScheduleList::SetColumns(ColumnSet set) {
    // The remaining columns move down after each deletion, so index 0 is deleted until the call
    // fails because none is left.
    while (DeleteColumn(0)) {
    }
    const Column* columns = set == kMediaColumns     ? kMediaSet
                            : set == kHistoryColumns ? kHistorySet
                                                     : kScheduleSet;
    for (int i = 0; i < 4; ++i)
        InsertColumn(i, Res(columns[i].stringId, columns[i].text).c_str(), LVCFMT_LEFT, columns[i].width);
}

CBackupScheduleDlg::CBackupScheduleDlg(const SiteHandle& site, CWnd* parent)
    : CDialog(kTemplate, parent), m_site(site) {
    MapCommand(IDC_ADD, &CBackupScheduleDlg::OnAdd);
    MapCommand(IDC_DELETE, &CBackupScheduleDlg::OnDelete);
    MapCommand(IDC_SAVE, &CBackupScheduleDlg::OnSave);
}

CBackupScheduleDlg::~CBackupScheduleDlg() = default;

// Null when the site has no session; the callers pass the result on without testing it. Nothing
// here frees the zone.
const TIME_ZONE_INFORMATION* CBackupScheduleDlg::SiteZone() const {
    CServiceManager* session = m_site.Site().session;
    return session ? session->GetVIFManager()->GetTimeZoneInfo() : nullptr;
}

void CBackupScheduleDlg::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
    const std::string caption = LoadResString(IDS_CAPTION);
    if (!caption.empty())
        SetWindowText(caption);
}

BOOL CBackupScheduleDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetControlTexts();
    // Each run takes the site's files anew; the disk list is fetched for the site's other tools.
    const SiteHandle& site = m_site.Site();
    // Only this result decides whether the schedule may be edited; the disk list's is ignored.
    // When the fetch fails, a local copy is still read below if there is one, so its schedules can
    // be shown though not changed.
    const bool fetched = CSetupPage::FetchFile(site, kBackupScheduleFile);
    CSetupPage::FetchFile(site, kBackupDiskListFile);
    if (!m_media.Create(CSetupPage::SiteFile(site, kBackupMediaFile)))
        m_media.Create();
    const TIME_ZONE_INFORMATION* zone = SiteZone();
    const std::string path = CSetupPage::SiteFile(site, kBackupScheduleFile);
    const bool read = m_schedule.Create(path, zone);
    if (!read)
        m_schedule.Create(zone);
    // A file the site gave that is no schedule (an empty one is a schedule of none) stays the
    // site's: Ok does not send an empty list over it.
    std::error_code error;
    // If the size cannot be read, file_size returns its largest value rather than 0, so the file
    // counts as unreadable and editing stays off. A fetched file of 0 bytes leaves editing on,
    // starting from no schedules.
    const bool unreadable = fetched && !read && std::filesystem::file_size(LocalFilePath(path), error) != 0;
    m_save.SetFetched(fetched && !unreadable);
    // An old schedule keeps its times in the site's zone without saying which: it cannot be
    // edited from a station in another zone.
    if (m_schedule.GetHeader().dwVersion < kBackupScheduleVersion && m_site.Site().session &&
        m_site.Site().session->GetVIFManager()->IsTimeZoneDiff()) {
        MessageBox(LoadResString(IDS_ZONE_REFUSAL), "", MB_OK);
        // This comes before the list and the calendar are created, so neither window exists on
        // this way out. EndDialog only marks the dialog for closing, so the function must still
        // return by itself.
        EndDialog(IDCANCEL);
        return TRUE;
    }

    CRect frame;
    GetDlgItem(IDC_LIST_FRAME)->GetWindowRect(&frame);
    ScreenToClient(&frame);
    m_list.Create(frame, this);
    m_list.SetColumns(CBackupScheduleList::kScheduleColumns);
    CreateCalender();
    // FillScheduleList gives up without a list window and leaves the list empty without a calendar
    // date, so it runs after both have been created.
    FillScheduleList();
    if (!m_save.IsFetched()) {
        // Cancel stays enabled as the way out. OnAdd and OnDelete test the same state again, so
        // they do not depend on the buttons being disabled.
        for (int id : {int(IDC_ADD), int(IDC_DELETE), int(IDC_SAVE)})
            GetDlgItem(id)->EnableWindow(FALSE);
        MessageBox(unreadable
                       ? Res(IDS_UNREADABLE_BACKUP_FILE, "The site's backup schedule file cannot be read.")
                       : Res(IDS_NO_BACKUP_FILE, "Can't receive Backup schedule file."),
                   "", MB_OK | MB_ICONEXCLAMATION);
    }
    return TRUE;
}

void CBackupScheduleDlg::CreateCalender() {
    CRect frame;
    GetDlgItem(IDC_CALENDER_FRAME)->GetWindowRect(&frame);
    ScreenToClient(&frame);
    tagCALENDERINFO info{};
    info.dwSize = sizeof info;
    CopyText(info.szDayNames, sizeof info.szDayNames, LoadResString(IDS_DAY_NAMES));
    CopyText(info.szToday, sizeof info.szToday, LoadResString(IDS_TODAY));
    // The 2 taken off is the margin of 1 on each side: a frame 352 wide gives 350 / 7 = 50 for
    // each weekday. The lower bound of 0 keeps a tiny frame from turning negative and wrapping to
    // a huge unsigned width.
    info.wCellWidth = static_cast<uint16_t>(std::max(0, (frame.Width() - 2) / 7));
    // A seventh of the frame: the title and day-name rows have heights of their own.
    info.wCellHeight = static_cast<uint16_t>(std::max(0, (frame.Height() - 2) / 7));
    info.wTitleHeight = 20;
    info.wHeaderHeight = 20;
    info.wMarginX = 1;
    info.wMarginY = 1;
    info.wFontWidth = 12;
    info.wFontHeight = 12;
    info.wTitleFont = 18;
    CopyText(info.szFaceName, sizeof info.szFaceName, LoadResString(IDS_FACE));
    std::copy(std::begin(kColours), std::end(kColours), info.crColors);
    info.crColors[15] = kWindowColour;
    // The calendar is created without WS_VISIBLE and shown only at the end, when its place and
    // date are set. SetWindowPos moves it to the frame's corner and leaves its size alone.
    if (m_calender.Create(WS_CHILD | WS_BORDER, 0, &info, nullptr, this, this))
        m_calender.SetWindowPos(nullptr, frame.left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Today by the station's clock.
    const time_t now = std::chrono::system_clock::to_time_t(plat::Now());
    std::tm today{};
    localtime_r(&now, &today);
    // tm counts years from 1900 and months from 0, so January, a tm_mon of 0, is passed as 1.
    m_calender.SetDate(static_cast<UINT>(today.tm_year + 1900), static_cast<UINT>(today.tm_mon + 1),
                       static_cast<UINT>(today.tm_mday), 1);
    m_calender.ShowWindow(SW_SHOW);
}

BOOL CBackupScheduleDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The handle is tested first so that a notification with no sender cannot match a calendar
    // that does not exist yet. The base class gets every notification, including the ones handled
    // here.
    if (header && m_calender.m_hWnd && header->hwndFrom == m_calender.m_hWnd &&
        (header->code == MCN_SELCHANGE || header->code == MCN_SELECT))
        FillScheduleList();
    return CDialog::OnNotify(wParam, lParam, result);
}

// Rebuilds the rows for the calendar's day from m_schedule. The old rows go first, so a missing
// date leaves an empty list rather than another day's schedules.
void CBackupScheduleDlg::FillScheduleList() {
    if (!m_list.m_hWnd)
        return;
    m_list.DeleteAllItems();
    UINT year = 0, month = 0, day = 0;
    if (!m_calender.m_hWnd || !m_calender.GetDate(year, month, day))
        return;
    const auto rows = BackupScheduleRowsOfDay(m_schedule, static_cast<int>(year), static_cast<int>(month),
                                              static_cast<int>(day), SiteZone(),
                                              [](uint32_t id) { return LoadResString(id); });
    int item = 0;
    for (const BackupScheduleRow& row : rows) {
        const int at = m_list.InsertItem(item++, row.title.c_str());
        m_list.SetItemText(at, 1, row.period.c_str());
        m_list.SetItemText(at, 2, row.rotation.c_str());
        m_list.SetItemText(at, 3, row.media.c_str());
        // The schedule's id travels with the row, since a row's index says nothing about its place
        // in m_schedule; OnDelete finds the schedule by it.
        m_list.SetItemData(at, row.id);
    }
}

// Runs the add dialog with the site's zone and folder, which must be set before DoModal. The
// caller's schedule is written only on IDOK and is left as it was otherwise.
INT_PTR CBackupScheduleDlg::RunAddSchedule(BACKUP_SCHEDULE3& schedule) {
    CAddScheduleDlg dlg(this);
    dlg.m_pZone = SiteZone();
    dlg.m_strSiteFolder = CSetupPage::SiteFolder(m_site.Site());
    const INT_PTR result = dlg.DoModal();
    if (result == IDOK)
        schedule = dlg.m_Schedule;
    return result;
}

void CBackupScheduleDlg::OnAdd() {
    if (!m_save.IsFetched())
        return;
    BACKUP_SCHEDULE3 schedule{};
    if (RunAddSchedule(schedule) != IDOK)
        return;
    // Without a session the id stays all zero and the schedule is still added.
    GUID site{};
    if (CServiceManager* session = m_site.Site().session)
        session->GetSiteSuid(site);
    CompleteAddedSchedule(schedule, site);
    m_schedule.AddSchedule(&schedule);
    FillScheduleList();
}

void CBackupScheduleDlg::OnDelete() {
    if (!m_save.IsFetched() || m_list.GetSelectedCount() == 0)
        return;
    // The search restarts from the top each time because deleting shifts the rows: with rows 1 and
    // 2 selected, deleting 1 makes the other one row 1, and a search after 1 would miss it. Each
    // pass must delete or deselect its row, or the loop would never end.
    for (int item = m_list.GetNextItem(-1, LVNI_SELECTED); item >= 0;
         item = m_list.GetNextItem(-1, LVNI_SELECTED)) {
        const auto id = static_cast<uint32_t>(m_list.GetItemData(item));
        BACKUP_SCHEDULE3 schedule{};
        // Only a rotating schedule is asked about. A row whose id is no longer found just leaves
        // the list.
        if (m_schedule.GetItem(id, &schedule)) {
            if (schedule.lRotation != BACKUP_ROTATE_NONE &&
                MessageBox(LoadResString(IDS_ROTATE_ASK), "", MB_YESNO | MB_ICONQUESTION) == IDNO) {
                // Kept: the row leaves the selection and the next one is asked about.
                m_list.SetItemState(item, 0, LVIS_SELECTED);
                continue;
            }
            m_schedule.RemoveSchedule(id);
        }
        m_list.DeleteItem(item);
    }
    FillScheduleList();
}

// Without a fetched file nothing happens and the dialog stays open. Any other result closes it
// with IDOK, after a message if the file was not sent, so IDOK tells the caller that saving was
// tried, not that the site has the file.
void CBackupScheduleDlg::OnSave() {
    const CBackupScheduleSave::Result result =
        m_save.Save(m_schedule, CSetupPage::SiteFile(m_site.Site(), kBackupScheduleFile),
                    [this](const std::string& name) { return CSetupPage::UploadFile(m_site.Site(), name); });
    if (result == CBackupScheduleSave::kNotFetched)
        return;
    if (result != CBackupScheduleSave::kSent)
        MessageBox(Res(IDS_TRANSFER_FAILED, "File transfer failed"), "", MB_OK);
    EndDialog(IDOK);
}
