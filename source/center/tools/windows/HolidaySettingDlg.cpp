/*
 * Edits the holidays of a manager on a copy and gives them back at OK; until then the manager is
 * untouched. OnInitDialog loads the items into m_rows, Add and Delete change that vector, and
 * FillList then rebuilds the list control from it. Row i of the control shows m_rows[i], and
 * OnDelete relies on that. The calendar supplies the date to add and the combo box its rotation.
 * With a null manager the list starts empty and OK stores nothing.
 */
#include "source/center/tools/windows/HolidaySettingDlg.h"

#include "platform/base/Clock.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CHolidaySettingDlg::IDC_CALENDER_LABEL, 7, 7, 150, 8, "Calender", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, CHolidaySettingDlg::IDC_CALENDER_FRAME, 7, 18, 150, 110, "", 0},
    {ui::Ctl::Static, CHolidaySettingDlg::IDC_LIST_LABEL, 165, 7, 150, 8, "Holiday list",
     WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ListView, CHolidaySettingDlg::IDC_LIST, 165, 18, 170, 110, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS},
    {ui::Ctl::Static, CHolidaySettingDlg::IDC_ROTATE_LABEL, 7, 136, 40, 8, "Rotate", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ComboBox, CHolidaySettingDlg::IDC_ROTATE, 50, 134, 60, 60, "",
     WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {ui::Ctl::Button, CHolidaySettingDlg::IDC_ADD, 117, 133, 40, 14, "Add",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, CHolidaySettingDlg::IDC_DELETE, 165, 133, 40, 14, "Delete",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, IDOK, 231, 133, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 285, 133, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{CHolidaySettingDlg::IDD,
                                    0,
                                    0,
                                    342,
                                    154,
                                    "Custom Configuration",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

constexpr ui::Caption kCaptions[] = {
    {CHolidaySettingDlg::IDC_CALENDER_LABEL, 58041}, // "Calender"
    {CHolidaySettingDlg::IDC_LIST_LABEL, 58042},     // "Holiday list"
    {CHolidaySettingDlg::IDC_ROTATE_LABEL, 58043},   // "Rotate"
    {CHolidaySettingDlg::IDC_ADD, 58044},            // "Add"
    {CHolidaySettingDlg::IDC_DELETE, 58045},         // "Delete"
    {IDOK, 64135},                                   // "OK"
    {IDCANCEL, 64136},                               // "Cancel"
};
constexpr UINT IDS_CAPTION = 58040;
constexpr UINT IDS_HOLIDAY_COLUMN = 58046;
constexpr UINT IDS_ROTATE_COLUMN = 58047;
constexpr UINT IDS_FACE = 58052;
constexpr UINT IDS_DAY_NAMES = 58053;
constexpr UINT IDS_TODAY = 58054;
// A rotation that holds as many holidays as the holiday file keeps of one.
constexpr UINT IDS_ROTATION_FULL = 27761;
// The rotation texts by kind: 0 "None" (empty in the list), 1 "Year", 2 "Month", 3 "Week".
constexpr UINT kKindTexts[] = {58048, 58049, 58050, 58051};
// The combo box offers kinds 0 to 2; FillList still has a text for a row of kind 3.
constexpr int kOfferedKinds = 3;

// Fifteen values for slots 0 to 14 of crColors; OnInitDialog puts kWindowColour in slot 15.
constexpr uint32_t kColours[] = {0x1E1E1E, 0x1E1EC8, 0xC81E1E, 0x640064, 0x32C800,
                                 0,        0x0000FA, 0xFA0000, 0x32640A, 0x7F7F7F,
                                 0x646496, 0x8C7878, 0x966496, 0x649664, 0x96AF69};
constexpr uint32_t kWindowColour = 0xFFFFFF;

// Clears the field, then copies at most size - 1 bytes, so the text ends in a zero even when cut:
// "Today" in a field of 4 becomes "Tod". size must be at least 1, because 0 - 1 would wrap and
// lift the limit.
void CopyText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

CHolidaySettingDlg::CHolidaySettingDlg(CHolidayManager* manager, CWnd* parent)
    : CDialog(kTemplate, parent), m_pManager(manager), m_pCalender(std::make_unique<CCalender>()) {
    MapCommand(IDC_ADD, &CHolidaySettingDlg::OnAdd);
    MapCommand(IDC_DELETE, &CHolidaySettingDlg::OnDelete);
    MapNotify(LVN_COLUMNCLICK, IDC_LIST, &CHolidaySettingDlg::OnColumnClick);
}

CHolidaySettingDlg::~CHolidaySettingDlg() = default;

void CHolidaySettingDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_list);
    DDX_Control(dx, IDC_ROTATE, m_comboRotate);
}

BOOL CHolidaySettingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_CAPTION));
    ui::ApplyCaptions(*this, kCaptions);
    // Added in kind order, so the position in the box is the kind number that OnAdd reads back.
    for (int kind = 0; kind < kOfferedKinds; ++kind)
        m_comboRotate.AddString(LoadResString(kKindTexts[kind]).c_str());
    m_comboRotate.SetCurSel(0);

    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, LoadResString(IDS_HOLIDAY_COLUMN).c_str(), LVCFMT_LEFT, 150);
    m_list.InsertColumn(1, LoadResString(IDS_ROTATE_COLUMN).c_str(), LVCFMT_LEFT, 100);
    if (m_pManager)
        for (int kind = 0; kind < HOLIDAY_KIND_COUNT; ++kind)
            for (int i = 0; i < m_pManager->GetItemCount(kind); ++i) {
                tagHOLIDAY h{};
                // The kind comes from the loop, and an item the manager fails to give is left out.
                if (m_pManager->GetItem(kind, i, h))
                    m_rows.push_back(Row{h.wYear, h.byMonth, h.byDay, static_cast<uint16_t>(kind)});
            }
    SortRows();
    FillList();

    // The calendar takes the hidden frame's place; its cells fill the frame.
    CRect frame;
    if (CWnd* w = GetDlgItem(IDC_CALENDER_FRAME)) {
        // Screen coordinates become the dialog's own, which a child window's position needs.
        w->GetWindowRect(&frame);
        ScreenToClient(&frame);
    }
    tagCALENDERINFO& info = m_calenderInfo;
    info = {};
    info.dwSize = sizeof info;
    CopyText(info.szDayNames, sizeof info.szDayNames, LoadResString(IDS_DAY_NAMES));
    CopyText(info.szToday, sizeof info.szToday, LoadResString(IDS_TODAY));
    info.wMarginX = 1;
    info.wMarginY = 1;
    // Seven columns and eight rows share the frame inside the margins, so the margins must be set
    // first. A frame 230 wide gives (230 - 2) / 7 = 32, with 4 pixels left over. A negative size
    // is raised to 0 before the cast, where it would wrap to a large width.
    info.wCellWidth = static_cast<uint16_t>(std::max(0, (frame.Width() - 2 * info.wMarginX) / 7));
    info.wCellHeight = static_cast<uint16_t>(std::max(0, (frame.Height() - 2 * info.wMarginY) / 8));
    info.wTitleHeight = 25;
    info.wHeaderHeight = info.wCellHeight;
    info.wFontWidth = 14;
    info.wFontHeight = 14;
    info.wTitleFont = 18;
    CopyText(info.szFaceName, sizeof info.szFaceName, LoadResString(IDS_FACE));
    std::copy(std::begin(kColours), std::end(kColours), info.crColors);
    info.crColors[15] = kWindowColour;
    // SWP_NOSIZE keeps the size Create gave; only the position comes from the frame.
    if (m_pCalender->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, 0, &info, nullptr, this, this))
        m_pCalender->SetWindowPos(nullptr, frame.left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const time_t now = std::chrono::system_clock::to_time_t(plat::Now());
    std::tm today{};
    localtime_r(&now, &today);
    // tm counts years from 1900 and months from 0: March 2024 is 124 and 2, passed on as 2024 and
    // 3.
    m_pCalender->SetDate(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 1);
    return TRUE;
}

void CHolidaySettingDlg::FillList() {
    m_list.DeleteAllItems();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", r.year, r.month, r.day);
        const int item = m_list.InsertItem(static_cast<int>(i), date);
        const uint8_t kind = static_cast<uint8_t>(r.kind);
        // Kind 0 and kinds above 3 show an empty cell. The loaded string is a temporary that lives
        // until the call ends, so its pointer is good for SetItemText.
        m_list.SetItemText(item, 1, kind >= 1 && kind <= 3 ? LoadResString(kKindTexts[kind]).c_str() : "");
    }
}

void CHolidaySettingDlg::SortRows() {
    // By date, then by kind, in the direction of the flag.
    const auto key = [](const Row& r) {
        // Tuples compare field by field: 2024-05-01 of kind 1 comes before the same day of kind 2,
        // and both before 2024-05-02.
        return std::make_tuple(r.year, r.month, r.day, static_cast<uint8_t>(r.kind));
    };
    const bool ascending = m_nAscending != 0;
    // Descending swaps the arguments and does not negate the result: two equal rows must give
    // false both ways, as the sort requires.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
}

void CHolidaySettingDlg::OnAdd() {
    UINT year = 0, month = 0, day = 0;
    if (!m_pCalender->GetDate(year, month, day))
        return;
    // With nothing selected the box returns -1, which becomes kind 0.
    const int kind = std::max(0, m_comboRotate.GetCurSel());
    size_t sameKind = 0;
    // One pass finds a duplicate and counts the kind. The same date under another rotation is a
    // separate row and is accepted; the same date and rotation ends quietly.
    for (const Row& r : m_rows) {
        if (static_cast<uint8_t>(r.kind) != kind)
            continue;
        if (r.year == year && r.month == month && r.day == day)
            return;
        ++sameKind;
    }
    // The manager keeps no more of one rotation: a row past them would be shown and then lost at
    // OK, so it is refused here, where the person still sees it.
    if (sameKind >= CHolidayManager::kMaxPerKind) {
        ::MessageBox(m_hWnd,
                     LoadResStringWith(IDS_ROTATION_FULL, {std::to_string(CHolidayManager::kMaxPerKind)}),
                     nullptr, MB_OK | MB_ICONWARNING);
        return;
    }
    m_rows.push_back(Row{static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                         static_cast<uint16_t>(kind)});
    SortRows();
    FillList();
}

void CHolidaySettingDlg::OnDelete() {
    // The states are read against the unchanged m_rows and before FillList clears the control;
    // erasing in the loop would shift the later rows away from their indexes. Several selected
    // rows go at once.
    std::vector<Row> kept;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        if (!(m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED))
            kept.push_back(m_rows[static_cast<size_t>(i)]);
    m_rows = std::move(kept);
    FillList();
}

void CHolidaySettingDlg::OnColumnClick(NMHDR*, LRESULT* result) {
    // The current direction first, then the flag turns: the first click after opening keeps the
    // ascending order, the next one makes it descending.
    SortRows();
    FillList();
    m_nAscending = m_nAscending ? 0 : 1;
    *result = 0;
}

void CHolidaySettingDlg::OnOK() {
    if (m_pManager) {
        // The manager is emptied first, or rows deleted here would stay in it. The kind travels
        // beside the record, and the rows are inserted in their current sort order.
        m_pManager->Clear();
        for (const Row& r : m_rows) {
            tagHOLIDAY h{};
            h.wYear = r.year;
            h.byMonth = r.month;
            h.byDay = r.day;
            m_pManager->Insert(h, static_cast<uint8_t>(r.kind));
        }
    }
    CDialog::OnOK();
}
