/*
 * Fills a tree of months and days from the local loglist.ini, fetches a day's file through the
 * session when its item is selected, and lists the entries. OnInitDialog has to set the logs
 * folder and zone offset before it builds the tree, and the tree has to stand before the site's
 * day is selected, because that selection runs through OnSelChangedTree into LoadDayLog. m_days
 * leads from a tree item to its file. m_loadedDay, m_strCurrentFile and the clicked row and time
 * carry the last load and click over to OnAddComments. Both transfers go through m_sessionUse with
 * CallPumping, so the event loop turns while they run.
 */
#include "source/center/users/windows/ViewLogDlg.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialog.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/windows/WaitNoticeDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/users/SiteLog.h"
#include "source/center/users/UserExpiryList.h"
#include "source/center/users/windows/PumpingCall.h"

#include <array>
#include <cstdio>
#include <fstream>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::TreeView, CViewLogDlg::IDC_TREE, 7, 7, 110, 250, "",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT},
    {ui::Ctl::ListView, CViewLogDlg::IDC_LIST, 124, 7, 380, 210, "",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS},
    {ui::Ctl::Edit, CViewLogDlg::IDC_COMMENT, 124, 222, 250, 14, "",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {ui::Ctl::Button, CViewLogDlg::IDC_ADD_COMMENTS, 380, 222, 60, 14, "Add Comments",
     WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, CViewLogDlg::IDC_KEYBOARD, 444, 222, 60, 14, "Button1", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, CViewLogDlg::IDC_EXPORT, 380, 243, 60, 14, "Export", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, CViewLogDlg::IDC_CLOSE, 444, 243, 60, 14, "Close", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    CViewLogDlg::IDD, 0, 0,     511, 264, "View Log", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    nullptr,          0, kItems};

struct COLUMN {
    const char* heading;
    int divisor; // a share of the list's width
};
// The shares add up to the whole width: 1/6 + 1/6 + 1/3 + 1/3. A client width of 600 gives columns
// of 100, 100, 200 and 200; integer division can leave a few pixels unused.
constexpr std::array<COLUMN, 4> kColumns{{{"User", 6}, {"Time", 6}, {"Log Entry", 3}, {"Comments", 3}}};

// Indexed by the month less one. The tree's own text may use other capitals, so these names are
// matched with EqualsNoCase.
constexpr std::array<const char*, 12> kMonthNames{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};

// The casts to unsigned char are needed: std::tolower is undefined for negative values other than
// EOF, which a signed char above 0x7F would give.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// The callback ends the dialog when the session closes. The test of m_hWnd keeps EndDialog from
// being called while there is no window.
CViewLogDlg::CViewLogDlg(const SiteHandle& site, Keyboard& keyboard, CWnd* parent)
    : CDialog(kTemplate, parent), m_keyboard(keyboard), m_sessionUse(site.session, [this] {
          if (m_hWnd)
              EndDialog(IDCANCEL);
      }) {
    MapNotify(TVN_SELCHANGED, IDC_TREE, &CViewLogDlg::OnSelChangedTree);
    MapNotify(NM_CLICK, IDC_LIST, &CViewLogDlg::OnClickList);
    MapCommand(IDC_ADD_COMMENTS, &CViewLogDlg::OnAddComments);
    MapCommand(IDC_EXPORT, &CViewLogDlg::OnExport);
    MapCommand(IDC_CLOSE, [this] { EndDialog(IDOK); });
    MapCommand(IDC_KEYBOARD, [this] { m_keyboard.Show(this); });
}

void CViewLogDlg::OnDestroy() {
    CDialog::OnDestroy();
    // The keyboard brought up for a comment leaves the screen with the viewer.
    m_keyboard.Hide();
}

void CViewLogDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TREE, m_tree);
    DDX_Control(dx, IDC_LIST, m_list);
}

BOOL CViewLogDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Export stays off until a day is selected; from then on OnSelChangedTree switches it with the
    // selection.
    GetDlgItem(IDC_EXPORT)->EnableWindow(FALSE);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.DeleteAllItems();
    CRect client;
    m_list.GetClientRect(&client);
    for (size_t i = 0; i < kColumns.size(); ++i)
        m_list.InsertColumn(static_cast<int>(i), kColumns[i].heading, LVCFMT_LEFT,
                            client.Width() / kColumns[i].divisor);
    // Without a session the folder stays empty, and BuildLogTree then shows the root alone.
    if (CServiceManager* session = m_sessionUse.Session()) {
        m_strLogsFolder = session->GetSiteFolder() + "logs";
        uint8_t block[16] = {};
        // When the site gives no clock, or none that yields an offset, the offset is 0 and the
        // times appear in UTC.
        if (session->GetSiteTimeZone(block))
            m_nZoneOffset = users::SiteZoneOffset(block).value_or(0);
    }
    BuildLogTree();
    SelectSiteToday();
    return TRUE;
}

void CViewLogDlg::BuildLogTree() {
    m_hRoot = m_tree.InsertItem(kRootText, TVI_ROOT, TVI_LAST);
    if (m_strLogsFolder.empty())
        return;
    for (const users::LOG_MONTH& month :
         users::ReadLogList(LocalFilePath(m_strLogsFolder + "\\loglist.ini"))) {
        HTREEITEM monthItem = m_tree.InsertItem(month.text.c_str(), m_hRoot, TVI_LAST);
        for (const users::LOG_DAY& day : month.days) {
            HTREEITEM dayItem = m_tree.InsertItem(day.text.c_str(), monthItem, TVI_LAST);
            // Only day items are entered here. The root and the months have no entry, which is how
            // OnSelChangedTree tells them from a day.
            m_days[dayItem] = {month.section, day.file};
        }
    }
    m_tree.Expand(m_hRoot, TVE_EXPAND);
    m_tree.EnsureVisible(m_hRoot);
}

void CViewLogDlg::SelectSiteToday() {
    uint8_t block[16] = {};
    // Without the site's clock there is no day of the site to choose.
    CServiceManager* session = m_sessionUse.Session();
    if (!session || !session->GetSiteTimeZone(block))
        return;
    const SITE_CLOCK today = SiteClockFromLoginBlock(block);
    if (!today.bKnown)
        return;
    // Month 1 takes index 0, so the year 2004 and month 1 give "2004-January", which matches the
    // item "2004-january".
    const std::string monthText =
        std::to_string(today.year) + "-" + kMonthNames[static_cast<size_t>(today.month - 1)];
    char dayText[16];
    // The zeros matter for the match: 2004, 1 and 15 give "2004-01-15", ten characters and the
    // terminator.
    std::snprintf(dayText, sizeof dayText, "%04d-%02d-%02d", today.year, today.month, today.day);
    for (HTREEITEM month = m_tree.GetChildItem(m_hRoot); month; month = m_tree.GetNextSiblingItem(month)) {
        if (!EqualsNoCase(m_tree.GetItemText(month), monthText))
            continue;
        for (HTREEITEM day = m_tree.GetChildItem(month); day; day = m_tree.GetNextSiblingItem(day))
            if (EqualsNoCase(m_tree.GetItemText(day), dayText)) {
                m_tree.Expand(month, TVE_EXPAND);
                // Selecting the item also loads the day, through the tree's change notification.
                m_tree.SelectItem(day);
                return;
            }
        // The site's month is listed but this day is not: nothing is selected, and no other month
        // is searched.
        return;
    }
}

void CViewLogDlg::OnSelChangedTree(NMHDR* header, LRESULT* result) {
    *result = 0;
    // Cleared for every kind of item, but the clicked row and time are left alone, as
    // OnAddComments still needs them.
    m_list.DeleteAllItems();
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(header);
    const auto day = m_days.find(change->itemNew.hItem);
    GetDlgItem(IDC_EXPORT)->EnableWindow(day != m_days.end() ? TRUE : FALSE);
    if (day != m_days.end())
        LoadDayLog(day->second);
}

void CViewLogDlg::LoadDayLog(const DAY_ITEM& day) {
    m_list.DeleteAllItems();
    // A month or day name that DayLogPath turns down gives no path, and then nothing is requested
    // from the site.
    const auto local = users::DayLogPath(LocalFilePath(m_strLogsFolder), day.section, day.file);
    if (!local || !m_sessionUse.Session())
        return;
    const std::string folder = m_strLogsFolder + "\\" + day.section;
    CWaitNoticeDlg notice(this);
    notice.Create(this);
    notice.SetText(kWaitText);
    // The notice has to be up before the request, which returns only when the transfer has ended.
    notice.ShowWindow(SW_SHOW);
    // A failed download shows the copy an earlier one left; a site that closed meanwhile has
    // ended the viewer.
    const bool open = m_sessionUse.Request(
        users_ui::CallPumping, [&](CServiceManager& session) { session.FetchLogFile(day.file, folder); });
    notice.ShowWindow(SW_HIDE);
    // Leaving here keeps the members of the day loaded before, as no new day was read.
    if (!open) {
        notice.DestroyWindow();
        return;
    }
    // The row index belongs to the former list. Without the reset, Add Comments could store a
    // comment in the new day's file under a time clicked in the old one.
    m_nSelectedRow = -1;
    // The site folder's own spelling of the month folder is found whatever it is.
    for (const users::LOG_ENTRY& entry : users::ReadDayLog(LocalFilePath(folder + "\\" + day.file)))
        AddEntryRow(entry.user, entry.time, entry.text, entry.comment);
    m_strCurrentFile = folder + "\\" + day.file;
    m_loadedDay = day;
    notice.DestroyWindow();
}

void CViewLogDlg::AddEntryRow(const std::string& user, int32_t time, const std::string& text,
                              const std::string& comment) {
    // Every row goes in at the top: the list shows the file's entries newest first.
    const int row = m_list.InsertItem(0, user.c_str());
    // The time is the key by which a comment finds its entry. Going through uint32_t avoids sign
    // extension in a wider uintptr_t: -1 is kept as 0xFFFFFFFF, and OnClickList turns it back into
    // -1.
    m_list.SetItemData(row, static_cast<uintptr_t>(static_cast<uint32_t>(time)));
    m_list.SetItemText(row, 1, users::FormatLogTime(time, m_nZoneOffset).c_str());
    m_list.SetItemText(row, 2, text.c_str());
    m_list.SetItemText(row, 3, comment.c_str());
}

void CViewLogDlg::OnClickList(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    // A click beside the rows reports the item -1; the entry clicked before then stays the chosen
    // one.
    if (click->iItem < 0 || click->iItem >= m_list.GetItemCount())
        return;
    m_nSelectedRow = click->iItem;
    m_nSelectedTime = static_cast<int32_t>(static_cast<uint32_t>(m_list.GetItemData(click->iItem)));
    SetDlgItemText(IDC_COMMENT, m_list.GetItemText(click->iItem, 3));
    m_list.Invalidate();
}

void CViewLogDlg::OnAddComments() {
    // The entry clicked last goes with the comment into the day file loaded last, also when the
    // root or a month has been chosen since and the list is empty.
    if (m_nSelectedRow < 0 || m_strCurrentFile.empty() || !m_sessionUse.Session())
        return;
    const std::string comment = GetDlgItemText(IDC_COMMENT);
    const std::string folder = m_strLogsFolder + "\\" + m_loadedDay.section;
    // The local file is written first, because it is the file that is then uploaded. If that
    // fails, neither the list nor the site gets the comment.
    if (!users::StoreLogComment(LocalFilePath(m_strCurrentFile), m_nSelectedTime, comment))
        return;
    // With the root or a month chosen the count is 0, so no row passes this test and only the file
    // takes the comment.
    if (m_nSelectedRow < m_list.GetItemCount())
        m_list.SetItemText(m_nSelectedRow, 3, comment.c_str());
    // Copied before the wait, like folder, so the upload does not depend on m_loadedDay while the
    // event loop turns.
    const std::string file = m_loadedDay.file;
    m_sessionUse.Request(users_ui::CallPumping, [&](CServiceManager& session) {
        session.UploadSetupFile(folder + "\\", file, kSetupFileKind);
    });
}

void CViewLogDlg::OnExport() {
    CFileDialog dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY, "txt file(*.txt)|*.txt||", this);
    if (dialog.DoModal() == IDOK)
        ExportToFile(dialog.GetPathName());
}

bool CViewLogDlg::ExportToFile(const std::string& path) {
    const int rows = m_list.GetItemCount();
    // An empty list counts as success and leaves path untouched: no file is made and an existing
    // one is not truncated.
    if (rows == 0)
        return true;
    // Binary mode writes the line ends as FormatLogExportLine gives them; text mode on Windows
    // would turn "\r\n" into "\r\r\n".
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        MessageBox(kExportFailedText, nullptr, MB_OK);
        return false;
    }
    for (int row = 0; row < rows; ++row)
        out << users::FormatLogExportLine(m_list.GetItemText(row, 0), m_list.GetItemText(row, 1),
                                          m_list.GetItemText(row, 2), m_list.GetItemText(row, 3));
    return static_cast<bool>(out);
}
