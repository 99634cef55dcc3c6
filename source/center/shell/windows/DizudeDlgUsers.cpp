// The main window's windows of the site's users and logs: the log viewer that the View Log
// command opens once the site's log list is in the site folder.
#include "source/center/shell/Companions.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/users/windows/ViewLogDlg.h"

namespace {

// The viewer's keyboard is the station's on-screen keyboard.
class CStationKeyboard : public CViewLogDlg::Keyboard {
public:
    void Show(CWnd* owner) override { shell::ShowOnScreenKeyboard(owner); }
    void Hide() override { shell::HideOnScreenKeyboard(); }
};

} // namespace

void CDizudeDlg::OpenLogViewer() {
    CStationKeyboard keyboard;
    CViewLogDlg dlg(CurrentSiteHandle(), keyboard, this);
    dlg.DoModal();
}
