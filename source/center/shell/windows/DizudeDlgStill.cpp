// The main window's side of the Save and Print commands (MainStill.h): what the part reaches of the
// window, and the two commands mapped to it.
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/tools/windows/MainStill.h"

class CDizudeDlg::StillWindow : public CDizudeDlg::PartWindow<CMainStill::Window> {
public:
    using PartWindow::PartWindow;

    bool IsPopupMode() override { return m_dlg.m_ClientConfig.GetRenderMode() != 0; }
    // The cell the search layout's sliders work on.
    int SelectedPlaybackCell() override { return m_dlg.Sliders().PlaybackCell(); }
    void EnablePanels(bool enable) override {
        if (m_dlg.m_pSearchPanel)
            m_dlg.m_pSearchPanel->EnableWindow(enable ? TRUE : FALSE);
        m_dlg.LiveCalls().EnableVideoWindow(enable);
    }
    std::unique_ptr<CBackupDialogLink> MakeBackupDialog() override { return m_dlg.MakeBackupDialog(); }
    std::string SiteLocation(const std::string& folder) override { return m_dlg.GetSiteLocation(folder); }
    bool IsRunFromCd() override { return m_dlg.m_bRunFromCd != 0; }
    void RunPumping(const std::function<void()>& call) override { CDizudeDlg::CallPumping(call); }
    bool CheckFreeSpace(char drive, const std::filesystem::path& file) override {
        return m_dlg.Search().CheckFreeSpace(drive, file);
    }
};

void CDizudeDlg::MakeStillPart() {
    auto& window = KeepPartWindow(std::make_unique<StillWindow>(*this));
    m_pStill = std::make_unique<CMainStill>(window, m_LiveView, m_Playback, *m_pBackup);
    MapCommand(IDC_SAVE_STILL, [this] { m_pStill->OnSave(); });
    MapCommand(IDC_PRINT_STILL, [this] { m_pStill->OnPrint(); });
}
