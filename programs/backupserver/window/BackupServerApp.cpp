#include "programs/backupserver/window/BackupServerApp.h"

#include "platform/ui/Prompter.h"
#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/ServerStrings.h"
#include "programs/backupserver/window/BackupServerDlg.h"

BOOL CBackupServerApp::InitInstance() {
    // A second server ends before it shows anything.
    if (CBackupServerCore::IsAnotherServerRunning())
        return FALSE;
    tandrel::UseServerStringTables();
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
