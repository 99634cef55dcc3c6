// The window's side of the companion programs (MainCompanions.h): their buttons and the help
// button's press.
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/shell/windows/MainCompanions.h"

#include "source/center/shell/Companions.h"

// What the companion programs' part reaches of the window.
class CDizudeDlg::CompanionsWindow : public CDizudeDlg::PartWindow<CMainCompanions::Window> {
public:
    using PartWindow::PartWindow;

    CWnd* Owner() override { return &m_dlg; }
    void CancelHelpPress() override {
        // The help program has its own window: the button does not stay pressed behind it.
        if (CSkinButton* button = m_dlg.GetSkinButton(IDC_HELP))
            button->CancelPress();
    }
};

void CDizudeDlg::MakeCompanions() {
    auto& window = KeepPartWindow(std::make_unique<CompanionsWindow>(*this));
    m_pCompanions = std::make_unique<CMainCompanions>(window);
    MapCommandRange(shell::IDC_ALARM_MONITOR, shell::IDC_BACKUP_SERVER,
                    [this](UINT id) { m_pCompanions->OnCompanionButton(static_cast<int>(id)); });
    MapCommand(shell::IDC_CENTRAL_WORK, [this] { m_pCompanions->OnCentralWork(); });
    MapCommand(shell::IDC_HELP_BUTTON, [this] { m_pCompanions->OnHelpButton(); });
}
