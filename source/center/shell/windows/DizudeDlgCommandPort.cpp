// The window's side of the local command port (MainCommandPort.h): what its forms drive of the
// window.
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/shell/windows/MainCommandPort.h"

#include "source/center/common/windows/SkinButton.h"
#include "source/center/connect/windows/MainConnect.h"
#include "source/center/connect/windows/MainConnectCalls.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/shell/windows/MainSiteList.h"
#include "source/center/shell/windows/MainWindowIds.h"

// What the command port's forms drive of the window.
class CDizudeDlg::CommandPortWindow : public CDizudeDlg::PartWindow<CMainCommandPort::Window> {
public:
    using PartWindow::PartWindow;

    // The handler is moved into the window's own message map, so a message the port registers is
    // dispatched like the window's others.
    void MapMessage(UINT message, MessageHandler handler) override {
        m_dlg.MapMessage(message, std::move(handler));
    }
    HWND Handle() override { return m_dlg.m_hWnd; }
    Views OpenViews() override {
        return {m_dlg.m_bSearchLayout != 0, m_dlg.m_bPtzPanel != 0, g_bSetupSheetOpen != 0};
    }
    // Clears the flag before the button is enabled again; when the layout has no such button,
    // clearing the flag is all that happens.
    void EndSiteSearchStep() override {
        m_dlg.m_bSiteSearchStep = 0;
        if (CWnd* up = m_dlg.GetDlgItem(IDC_SEARCH_SITE_UP))
            up->EnableWindow(TRUE);
    }
    void OnCurrentScreen() override { m_dlg.OnCurrentScreen(); }
    bool JumpToTime(const std::string& text, int thousandths) override {
        return m_dlg.JumpToTime(text, thousandths);
    }
    // True only when this call turned the latch on: a missing button and one already latched both
    // give false. The button's command is not run here.
    bool LatchCameraButton(int id) override {
        CSkinButton* button = m_dlg.GetSkinButton(id);
        if (!button || button->IsLatched())
            return false;
        button->SetLatched(true);
        return true;
    }
    // Goes through the stop button's command, and only during playback, so an idle window gets no
    // stop command.
    void StopPlaying() override {
        if (m_dlg.m_Playback.IsPlaying())
            m_dlg.RunCommand(IDC_PLAY_STOP);
    }
    // The slot becomes current first, because UpdateConnectionView without arguments reads the
    // current site and would otherwise draw the buttons of the one being left.
    void SwitchToOpenSite(int slot) override {
        m_dlg.MakeSiteCurrent(slot);
        m_dlg.UpdateConnectionView();
        m_dlg.Companions().EndLastStarted();
    }
    // The jump is left in the search's two pending fields before openSearch runs, so it is there
    // when the search opens. Success is read from the text field: empty afterwards means the jump
    // was taken up, so timeJump has to be non-empty for the answer to mean anything.
    bool PlayWhenSearchOpens(const std::string& timeJump, int thousandths,
                             const std::function<void()>& openSearch) override {
        CMainSearch& search = m_dlg.Search();
        search.m_strPendingFindTime = std::to_string(thousandths);
        search.m_strPendingFindText = timeJump;
        openSearch();
        // A Search that stopped early left them: they are no one's to play later.
        const bool played = search.m_strPendingFindText.empty();
        search.m_strPendingFindTime.clear();
        search.m_strPendingFindText.clear();
        return played;
    }
    std::vector<const CSiteItem*> ListedSites() override { return m_dlg.Connect().ListedSites(); }
    int ConnectionLimit() override { return m_dlg.SiteList().QtxSiteIds().GetConnectionLimit(); }
    std::string QtxSiteId(const std::string& qtxId) override {
        return m_dlg.SiteList().QtxSiteIds().FindSiteId(qtxId);
    }
    void DisconnectCurrentSite() override { m_dlg.Connect().DisconnectSite(true); }
    void ConnectListedSite(const CSiteItem* item) override { m_dlg.Connect().ConnectListedSite(item); }
};

// The port owns its window object, unlike the connections, whose object is kept by KeepPartWindow.
// Both are given the same m_ConnectRoad.
void CDizudeDlg::MakeCommandPort() {
    m_pCommandPort =
        std::make_unique<CMainCommandPort>(std::make_unique<CommandPortWindow>(*this), m_ConnectRoad);
}
