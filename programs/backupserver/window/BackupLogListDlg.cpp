/*
 * Fills a report list with the logs found in a folder and lets the user view or delete the
 * selected one. The rows are read once, when the dialog opens, and are not refreshed afterwards.
 * The file name in the last column leads back from a row to its file: both viewing and deleting
 * take it from there and join it to the folder.
 */
#include "programs/backupserver/window/BackupLogListDlg.h"

#include "libs/filetransfer/lanmere/VFileTransUtil.h"
#include "platform/ui/DataExchange.h"
#include "programs/backupserver/BackupLog.h"
#include "programs/backupserver/window/BackupLogViewDlg.h"

#include <system_error>
#include <utility>

namespace {

// LVS_SINGLESEL matters to SelectedFile, which looks up one selected row and no more.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::ListView, CBackupLogListDlg::IDC_LOG_LIST, 7, 7, 486, 180, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL},
    {ui::Ctl::Button, CBackupLogListDlg::IDC_VIEW_LOG, 7, 193, 60, 14, "View log", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, CBackupLogListDlg::IDC_DELETE_LOG, 73, 193, 60, 14, "Delete log",
     WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, IDOK, 443, 193, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
// The size follows from the items: 7 + 486 + 7 is 500 across, and 193 + 14 + 7 is 214 down.
constexpr ui::DlgTemplate kTemplate{CBackupLogListDlg::IDD,
                                    0,
                                    0,
                                    500,
                                    214,
                                    "Backup log",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

struct ColumnDef {
    const char* heading;
    int format;
    int width; // pixels
};
// The order must match the Column enum, because OnInitDialog numbers the columns by their place
// here while the cells are written and read by the enum.
constexpr ColumnDef kColumns[] = {
    {"Client info", LVCFMT_LEFT, 155},
    {"Backup info", LVCFMT_LEFT, 300},
    {"Backup start time", LVCFMT_CENTER, 145},
    {"File name", LVCFMT_LEFT, 120},
};

} // namespace

CBackupLogListDlg::CBackupLogListDlg(std::filesystem::path folder, CWnd* parent)
    : CDialog(kTemplate, parent), m_folder(std::move(folder)) {
    MapCommand(IDC_VIEW_LOG, &CBackupLogListDlg::OnViewLog);
    MapCommand(IDC_DELETE_LOG, &CBackupLogListDlg::OnDeleteLog);
    MapNotify(NM_DBLCLK, IDC_LOG_LIST, &CBackupLogListDlg::OnDoubleClick);
}

void CBackupLogListDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOG_LIST, m_list);
}

BOOL CBackupLogListDlg::OnInitDialog() {
    // Has to come first: m_list is used right after it and must be tied to its control by then.
    CDialog::OnInitDialog();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    int column = 0;
    for (const ColumnDef& def : kColumns) {
        m_list.InsertColumn(column, def.heading, def.format, def.width);
        ++column;
    }
    for (const BackupLogListItem& log : ListBackupLogs(m_folder)) {
        // Adding at the end keeps the order in which ListBackupLogs gives the logs. A negative
        // index means the row was not added, so there is nowhere to put its other cells.
        const int item = m_list.InsertItem(m_list.GetItemCount(), log.header.clientText.c_str());
        if (item < 0)
            continue;
        m_list.SetItemText(item, kTitleColumn, log.header.title.c_str());
        m_list.SetItemText(item, kTimeColumn, CVFileTransUtil::GetCTimeToCString(log.header.time).c_str());
        m_list.SetItemText(item, kFileColumn, log.fileName.c_str());
    }
    return TRUE;
}

// The search starts before the first row (-1). item is set in every case, to a negative value
// without a selection, and OnDeleteLog needs it to remove the row.
std::string CBackupLogListDlg::SelectedFile(int& item) const {
    item = m_list.GetNextItem(-1, LVNI_SELECTED);
    return item < 0 ? std::string() : m_list.GetItemText(item, kFileColumn);
}

void CBackupLogListDlg::OnViewLog() {
    int item = -1;
    const std::string file = SelectedFile(item);
    // Also reached by a double click on the empty part of the list, where no row is selected.
    if (file.empty())
        return;
    CBackupLogViewDlg view(m_folder / file, this);
    view.DoModal();
}

void CBackupLogListDlg::OnDoubleClick(NMHDR*, LRESULT* result) {
    OnViewLog();
    if (result)
        *result = 0;
}

void CBackupLogListDlg::OnDeleteLog() {
    int item = -1;
    const std::string file = SelectedFile(item);
    if (file.empty())
        return;
    if (MessageBox("Are you sure you want to delete log?", "Confirm Log Delete",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A log whose file is gone already keeps its row.
    std::error_code ec;
    // This form of remove does not throw. It answers true only if it deleted the file, so a row
    // disappears only together with its file.
    if (std::filesystem::remove(m_folder / file, ec))
        m_list.DeleteItem(item);
}
