// The window's side of the local command port (MainCommandPort.h): what its forms drive of the
// window.
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/shell/windows/MainCommandPort.h"

#include "source/center/connect/windows/MainConnect.h"

// What the command port's forms drive of the window.
class CDizudeDlg::CommandPortWindow : public CDizudeDlg::PartWindow<CMainCommandPort::Window> {
public:
    using PartWindow::PartWindow;

    void MapMessage(UINT message, MessageHandler handler) override {
        m_dlg.MapMessage(message, std::move(handler));
    }
    HWND Handle() override { return m_dlg.m_hWnd; }
    bool IsSearchLayout() override { return m_dlg.m_bSearchLayout != 0; }
    bool IsPtzPanelOpen() override { return m_dlg.m_bPtzPanel != 0; }
    bool IsSetupSheetOpen() override { return g_bSetupSheetOpen != 0; }
    void EndSiteSearchStep() override { m_dlg.m_bSiteSearchStep = 0; }
    void OnCurrentScreen() override { m_dlg.OnCurrentScreen(); }
    void UpdateConnectionView() override { m_dlg.UpdateConnectionView(); }
    bool JumpToTime(const std::string& text, int thousandths) override {
        return m_dlg.JumpToTime(text, thousandths);
    }
    CSkinButton* GetSkinButton(int id) override { return m_dlg.GetSkinButton(id); }
    CWnd* GetDlgItem(int id) override { return m_dlg.GetDlgItem(id); }
    bool IsPlaying() override { return m_dlg.m_Playback.IsPlaying(); }
    void EndLastCompanion() override { m_dlg.Companions().EndLastStarted(); }
    CMainSearch& Search() override { return m_dlg.Search(); }
    CMainConnectCalls& ConnectCalls() override { return m_dlg.ConnectCalls(); }
    CMainSiteList& SiteList() override { return m_dlg.SiteList(); }
    void DisconnectCurrentSite() override { m_dlg.Connect().DisconnectSite(true); }
    void ConnectListedSite(const CSiteItem* item) override { m_dlg.Connect().ConnectListedSite(item); }
};

void CDizudeDlg::MakeCommandPort() {
    m_pCommandPort =
        std::make_unique<CMainCommandPort>(std::make_unique<CommandPortWindow>(*this), m_ConnectRoad);
}
