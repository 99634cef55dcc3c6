// The window's side of its title (MainTitle.h): the title shown and the listener under it.
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/shell/windows/MainTitle.h"

#include "platform/ui/LocalMessageLink.h"

// What the title part reaches of the window.
class CDizudeDlg::TitleWindow : public CDizudeDlg::PartWindow<CMainTitle::Window> {
public:
    using PartWindow::PartWindow;

    void ShowTitle(const std::string& title) override { m_dlg.SetWindowText(title); }
    HWND Handle() override { return m_dlg.m_hWnd; }
    bool IsRunFromCd() override { return m_dlg.m_bRunFromCd != 0; }
    std::unique_ptr<ui::LocalMessageLink> MakeListener(const std::string& title) override {
        // A second copy's request and the backup server's reports; nothing else from outside.
        return std::make_unique<ui::LocalMessageLink>(
            title, std::initializer_list<UINT>{WM_ACTIVATE_PROGRAM, CMainBackup::WM_BACKUP_ACTIVITY,
                                               CMainBackup::WM_BACKUP_DISC_KEPT});
    }
};

void CDizudeDlg::MakeTitle() {
    auto& window = KeepPartWindow(std::make_unique<TitleWindow>(*this));
    m_pTitle = std::make_unique<CMainTitle>(window);
}
