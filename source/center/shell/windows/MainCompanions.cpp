// The companion programs' buttons: the programs come up or start through the part's launcher.
#include "source/center/shell/windows/MainCompanions.h"

#include "platform/controls/ProcessManager.h"
#include "source/center/shell/Companions.h"

CMainCompanions::CMainCompanions(Window& window)
    : m_window(window), m_pLauncher(std::make_unique<CProcessManager>()) {}

// Defined here, where CProcessManager is a complete type: the header only declares it, and
// unique_ptr cannot delete an incomplete type.
CMainCompanions::~CMainCompanions() = default;

void CMainCompanions::OnCompanionButton(int id) {
    shell::BringUpCompanion(id, *m_pLauncher, m_window.Owner());
}

void CMainCompanions::OnCentralWork() {
    shell::StartCentralWork();
}

void CMainCompanions::OnHelpButton() {
    shell::StartHelp(m_window.Owner());
    m_window.CancelHelpPress();
}

// Reaches only what went through m_pLauncher; OnCentralWork and OnHelpButton do not pass it on.
void CMainCompanions::EndLastStarted() {
    m_pLauncher->KillProcess();
}
