// The main window's one busy dialog.
#include "source/center/shell/windows/MainBusy.h"

#include "source/center/common/windows/BusyDlg.h"

// Keeps one dialog object whose window comes and goes: Show and Dialog make the object when it is
// missing, and Destroy releases it.
CMainBusy::CMainBusy() = default;

CMainBusy::~CMainBusy() = default;

bool CMainBusy::Show(CWnd* parent, const std::string& caption, int animationId,
                     const std::string& animationFile) {
    if (!m_pDlg)
        Dialog();
    // A window already up keeps its caption and animation; the new ones are dropped.
    if (m_pDlg->m_hWnd)
        return false;
    if (!m_pDlg->Create(parent))
        return false;
    m_pDlg->SetCaption(caption);
    if (animationFile.empty())
        m_pDlg->SetAnimationId(animationId);
    else
        m_pDlg->SetAnimationFile(animationFile);
    return true;
}

int CMainBusy::Close() {
    if (!m_pDlg || !m_pDlg->m_hWnd)
        return 0;
    m_pDlg->Close();
    return 1;
}

// An existing dialog is returned as it is, and owner is then ignored.
CBusyDlg* CMainBusy::Dialog(CWnd* owner) {
    if (!m_pDlg)
        m_pDlg = std::make_unique<CBusyDlg>(owner);
    return m_pDlg.get();
}

void CMainBusy::Destroy() {
    if (!m_pDlg)
        return;
    // The window goes first, while its object still exists.
    if (m_pDlg->m_hWnd)
        m_pDlg->DestroyWindow();
    m_pDlg.reset();
}
