#include "programs/backupserver/window/BackupServerApp.h"

#include "platform/ui/Prompter.h"
#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/ServerStrings.h"
#include "programs/backupserver/window/BackupServerDlg.h"

BOOL CBackupServerApp::InitInstance() {
    // The server's own words, also for a notice that the look for another server gives.
    tandrel::UseServerStringTables();
    // A second server ends before it shows anything.
    if (CBackupServerCore::IsAnotherServerRunning())
        return FALSE;
    ui::SetApplicationTitle(kAppName);
    CBackupServerDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

void CBackupServerApp::OnEndRequest() {
    auto* dialog = dynamic_cast<CDialog*>(m_pMainWnd);
    if (dialog && dialog->m_hWnd)
        dialog->EndDialog(IDCANCEL);
    else
        CWinApp::OnEndRequest();
}
