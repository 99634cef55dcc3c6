/*
 * Shows one backup log, read-only: its header in three fields and its entries as lines of a large
 * one. The file is read once while the dialog opens, and nothing is written back.
 */
#include "programs/backupserver/window/BackupLogViewDlg.h"

#include "libs/filetransfer/lanmere/VFileTransUtil.h"
#include "programs/backupserver/BackupLog.h"

#include <string>
#include <utility>

namespace {

constexpr DWORD kFieldStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, IDC_STATIC, 7, 9, 70, 8, "Client information", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CBackupLogViewDlg::IDC_CLIENT_INFO, 80, 7, 217, 12, "", kFieldStyle},
    {ui::Ctl::Static, IDC_STATIC, 7, 25, 70, 8, "Backup information", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CBackupLogViewDlg::IDC_BACKUP_INFO, 80, 23, 217, 12, "", kFieldStyle},
    {ui::Ctl::Static, IDC_STATIC, 7, 41, 70, 8, "Backup start time", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CBackupLogViewDlg::IDC_START_TIME, 80, 39, 217, 12, "", kFieldStyle},
    {ui::Ctl::Edit, CBackupLogViewDlg::IDC_LOG_CONTENT, 7, 57, 290, 150, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
         ES_AUTOHSCROLL | ES_READONLY},
    {ui::Ctl::Button, IDOK, 247, 213, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
// The items reach 297 across and 227 down; a margin of 7 makes 304 by 234.
constexpr ui::DlgTemplate kTemplate{CBackupLogViewDlg::IDD,
                                    0,
                                    0,
                                    304,
                                    234,
                                    "Log content",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

CBackupLogViewDlg::CBackupLogViewDlg(std::filesystem::path path, CWnd* parent)
    : CDialog(kTemplate, parent), m_path(std::move(path)) {}

BOOL CBackupLogViewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const auto header = ReadBackupLogHeader(m_path);
    // The entries are read only if the header could be, so a file that is not a log is given up
    // after the first step.
    const auto entries = header ? ReadBackupLogEntries(m_path) : std::nullopt;
    // If either part is missing, the dialog still opens but with every field empty, never half
    // filled. A log with a header and no entries yet passes this check and shows its header.
    if (!header || !entries)
        return TRUE;
    SetDlgItemText(IDC_CLIENT_INFO, header->clientText);
    SetDlgItemText(IDC_BACKUP_INFO, header->title);
    SetDlgItemText(IDC_START_TIME, CVFileTransUtil::GetCTimeToCString(header->time));
    std::string content;
    for (size_t i = 0; i < entries->size(); ++i) {
        // The break goes before each entry but the first, so no empty line follows the last. A
        // multi-line edit control needs both characters to start a new line.
        if (i > 0)
            content += "\r\n";
        content += (*entries)[i];
    }
    SetDlgItemText(IDC_LOG_CONTENT, content);
    return TRUE;
}
