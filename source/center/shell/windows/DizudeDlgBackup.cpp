// The main window's side of the backups (MainBackup.h): what the backup part reaches of the window,
// and the immediate backup dialog the Save command opens.
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/tools/backup/windows/MainBackup.h"

class CDizudeDlg::BackupWindow : public CDizudeDlg::PartWindow<CMainBackup::Window> {
public:
    using PartWindow::PartWindow;

    CWnd* Owner() override { return &m_dlg; }
    void MapMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) override {
        m_dlg.MapMessage(message, std::move(handler));
    }
    void RunPumping(const std::function<void()>& call) override { CDizudeDlg::CallPumping(call); }
    bool IsCameraAllowed(int camera) override { return m_dlg.IsCameraAllowed(camera); }
    std::string ImageFolder() override { return g_strImageDir; }
};

void CDizudeDlg::MakeBackupPart() {
    auto& window = KeepPartWindow(std::make_unique<BackupWindow>(*this));
    m_pBackup = std::make_unique<CMainBackup>(window, m_Playback, m_Notices);
}

std::unique_ptr<CBackupDialogLink> CDizudeDlg::MakeBackupDialog() {
    return m_pBackup->MakeDialog();
}
