// The main window's windows of the site's users and logs: the log viewer that the View Log
// command opens once the site's log list is in the site folder.
#include "source/center/shell/DizudeDlg.h"
#include "source/center/users/windows/ViewLogDlg.h"

void CDizudeDlg::OpenLogViewer() {
    CViewLogDlg dlg(this);
    dlg.DoModal();
}
