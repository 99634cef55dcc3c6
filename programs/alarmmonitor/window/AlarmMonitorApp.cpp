/*
 * Decides at start whether the program runs at all, then holds the main window for its whole life.
 * InitInstance tests the edition first, then looks for a running copy, and only then builds the
 * dialog and blocks in DoModal. While that lasts, m_pMainWnd is the path by which OnEndRequest
 * reaches the dialog.
 */
#include "programs/alarmmonitor/window/AlarmMonitorApp.h"

#include "libs/statuslink/Util.h"
#include "platform/base/LocalMessage.h"
#include "platform/ui/LocalMessageLink.h"
#include "platform/ui/Prompter.h"
#include "programs/alarmmonitor/AlarmSetup.h"
#include "programs/alarmmonitor/AlarmStrings.h"
#include "programs/alarmmonitor/window/AlarmMonitorDlg.h"

#include <optional>
#include <string>

bool CAlarmMonitorApp::ActivateOtherCopy() {
    // The file may outlast the copy that wrote it, so a title alone proves nothing: its window
    // must also be found. When the post fails, the result is false and this copy starts normally.
    const std::optional<std::string> title = sirenta::ReadPidFile("Emergency.pid");
    if (!title || title->empty() || !ui::FindProgramWindow(*title))
        return false;
    return plat::PostLocalMessage(*title, CAlarmMonitorDlg::WM_ACTIVATE_PROGRAM, 0, 0);
}

BOOL CAlarmMonitorApp::InitInstance() {
    // The monitor's own words, also for a notice that the first look at the settings gives.
    sirenta::UseMonitorStringTables();
    if (CUtil::IsQuilla()) {
        m_lastStart = Start::Quilla;
        return FALSE;
    }
    if (ActivateOtherCopy()) {
        m_lastStart = Start::OtherCopy;
        return FALSE;
    }
    m_lastStart = Start::Ran;
    ui::SetApplicationTitle(kAppName);
    // The client and the status monitor are brought up through their windows' titles.
    CUtil::SetProgramActivator([](const std::string& title) {
        return !title.empty() && plat::PostLocalMessage(title, CAlarmMonitorDlg::WM_ACTIVATE_PROGRAM, 0, 0);
    });
    CAlarmMonitorDlg dialog;
    // Points to a local object, so it must be cleared again before this function returns.
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

void CAlarmMonitorApp::OnEndRequest() {
    auto* dialog = dynamic_cast<CDialog*>(m_pMainWnd);
    // EndDialog goes past the dialog's OnCancel, which would only hide the window. The pointer is
    // set before DoModal creates the window, hence the test of the handle.
    if (dialog && dialog->m_hWnd)
        dialog->EndDialog(IDCANCEL);
    else
        CWinApp::OnEndRequest();
}
