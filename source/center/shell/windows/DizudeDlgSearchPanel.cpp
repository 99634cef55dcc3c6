// The main window's side of search (playback/windows/MainSearch.h): what the search reaches of the
// window, the search panel as the window and its other parts reach it, and what the session and
// the command port ask of the search.
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/playback/windows/DizudePlaybackLink.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/Companions.h"
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/shell/windows/DizudeLiveLink.h"
#include "source/center/shell/windows/MainCommandPort.h"

// One object serves both interfaces the search asks for, which is why MakeSearch passes it twice.
// Being nested in CDizudeDlg, it may use the window's private members, so most calls just forward
// to m_dlg.
class CDizudeDlg::SearchWindow : public CDizudeDlg::PartWindow<CMainSearch::Window>,
                                 public CMainSearch::PanelWindow {
public:
    using PartWindow::PartWindow;

    void MapCommands(UINT first, UINT last, std::function<void(UINT)> handler) override {
        m_dlg.MapCommandRange(first, last, std::move(handler));
    }
    CWnd& Frame() override { return m_dlg; }
    CSkinButton* GetSkinButton(int id) override { return m_dlg.GetSkinButton(id); }
    void PlaceControl(int id, int x, int y, int cx, int cy, bool show) override {
        m_dlg.PlaceControl(id, x, y, cx, cy, show);
    }
    void ShowControl(int id, bool show) override { m_dlg.ShowControl(id, show); }
    void SetButtonFace(int id, int cellX, int cellY, int cx, int cy) override {
        m_dlg.SetButtonFace(id, cellX, cellY, cx, cy);
    }
    bool IsSkinned() override { return m_dlg.IsSkinned() != FALSE; }
    bool IsSearchLayout() override { return m_dlg.m_bSearchLayout != 0; }
    // The side panel's state is cleared and the camera buttons are hidden before the search layout
    // is shown. The masks passed along come from the current site: the cameras present and the
    // button mask of its setup store.
    void ShowSearchLayout() override {
        ClosedSidePanel();
        m_dlg.ShowCameraButtons(FALSE, currentsite::PresentCameraMask(),
                                m_dlg.CameraButtonMask(CurrentSiteHandle().store));
        m_dlg.ShowSearchLayout(TRUE);
    }
    // The slide timer is stopped before the panel is hidden and its state zeroed, so it is not
    // left running for a panel that is already closed.
    void HideSidePanel() override {
        m_dlg.KillTimer(mainwnd::kSlideTimer);
        m_dlg.ShowStatusPanel(FALSE);
        ClosedSidePanel();
    }
    void UpdateCameraTree() override { m_dlg.PostCameraTreeUpdate(1); }
    bool IsSearchReady() override { return m_dlg.m_bSearchReady != 0; }
    void StepSite(bool up) override {
        if (up)
            m_dlg.OnSiteUp();
        else
            m_dlg.OnSiteDown();
    }
    // Either sign is enough: the window's own connecting flag, or a connect dialog that has not
    // closed yet.
    bool IsConnecting() override { return m_dlg.m_bConnecting != 0 || !g_bConnectDlgClosed; }
    bool IsCarryingOutRequest() override { return m_dlg.m_pConnect->IsCarryingOutRequest(); }
    bool IsCommandRunning() override { return m_dlg.m_ConnectRoad.IsCommandRunning(); }
    bool HasUserFile() override { return m_dlg.HasUserFile(); }
    int SitePsa1() override { return m_dlg.GetSitePsa1(); }
    // Returns -1 when the site has no automatic link rights; the rights structure is read only
    // after a successful lookup.
    int AutoLinkPsa1(const std::string& siteId) override {
        AUTOLINK_RIGHTS rights;
        return m_dlg.GetAutoLinkRights(siteId, rights) ? rights.psa1 : -1;
    }
    bool IsCameraAllowed(int camera) override { return m_dlg.IsCameraAllowed(camera); }
    int SiteCamState() override { return m_dlg.GetSiteCamState(); }
    void RunPendingFind(const std::string& text, const std::string& time) override {
        m_dlg.m_pCommandPort->RunPendingFind(text, time);
    }
    // The live link is lent as the audio owner; m_pLiveLink goes on holding it, so the search must
    // not delete it.
    liveview::IWaveOutOwner* AudioOwner() override { return m_dlg.m_pLiveLink.get(); }
    void OnPlaybackIdle() override { m_dlg.m_pLiveLink->OnPlaybackIdle(); }
    CViewerCalls& LiveCalls() override { return m_dlg.LiveCalls(); }
    // The enlarged cell is kept in a global that the window's picture placing and zoom reset read
    // too, so a change made by the search reaches them without a further call. The value -1 means
    // that no cell is enlarged.
    int EnlargedPlaybackCell() override { return g_nPlaybackCell; }
    void SetEnlargedPlaybackCell(int cell) override { g_nPlaybackCell = cell; }
    void SetFullScreen(bool on) override { m_dlg.SetFullScreen(on); }
    void StartHelp() override { shell::StartHelp(&m_dlg); }
    void TextDataSearch(int kind) override { m_dlg.LaunchTextDataSearch(kind); }
    void DownloadDatabase(int kind, CWnd* parent) override { m_dlg.RunDatabaseDownload(kind, parent); }

private:
    // The side panel's state as a closed panel's.
    void ClosedSidePanel() {
        // These three change together, so that no caller leaves the panel marked closed but still
        // shown or partly slid out.
        m_dlg.m_bPanelOpen = 0;
        m_dlg.m_bPanelShown = 0;
        m_dlg.m_nPanelSlide = 0;
    }
};

// Builds the window adapter first, because CMainSearch is constructed on it. KeepPartWindow takes
// over the adapter and returns the reference used here. Run this before anything that goes through
// m_pSearch, such as JumpToTime or the closing of a searched session.
void CDizudeDlg::MakeSearch() {
    auto& window = KeepPartWindow(std::make_unique<SearchWindow>(*this));
    m_pSearch = std::make_unique<CMainSearch>(
        window, window,
        CMainSearch::Parts{m_Playback, m_LiveView, Sliders(), m_ClientConfig, m_nAudioPlaySwitch, m_pAudioOut,
                           m_pSearchPanel, m_strRecordCameras, m_pPlaybackLink, m_bMosaicBeforeSearch,
                           m_bSiteSearchStep});
    // The handler looks up m_pSearch when a message arrives, so the message is mapped only once
    // the search exists.
    MapMessage(CMainSearch::WM_PLAYBACK_STATE,
               [this](WPARAM w, LPARAM l) { return m_pSearch->OnPlaybackState(w, l); });
}

// Gives null both when there is no panel and when the stored window is of another type, so callers
// test the result before using it.
CSearchPanelDlg* CDizudeDlg::GetSearchPanelDlg() const {
    return dynamic_cast<CSearchPanelDlg*>(m_pSearchPanel);
}

// The slot is checked before it indexes g_apSiteSession. Alarm rights end for every valid slot,
// even when the search runs on another site, so that step stands before the playback test.
void CDizudeDlg::SiteSessionClosing(int slot) {
    if (slot < 0 || slot >= kMaxSiteContexts)
        return;
    // The every-right entry of an alarm's slot lives as long as the slot.
    m_AutoLink.EndAlarmRights(slot);
    // Only the session being searched ends the playback; if slot 2 closes while the search uses
    // the session in slot 0, the search goes on.
    if (!m_Playback.Searches(g_apSiteSession[slot]))
        return;
    // The remote thread and the panel ask the site through this session's index client.
    m_pSearch->EndSearchPlayback();
}

// The result is the search's own answer to the jump.
bool CDizudeDlg::JumpToTime(const std::string& text, int thousandths) {
    return m_pSearch->JumpTo(text, thousandths);
}
