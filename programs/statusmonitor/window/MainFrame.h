// CMainFrame, the spine of the site status monitor: the one status link to the current site, the
// site tree and the state panes, the tool bar and status bar, the progress box, the monitor's
// settings, and the hand-overs with the client and the alarm monitor (pid and direct-connect files,
// messages 1724 to 1727 under its title).
#pragma once

#include "libs/statuslink/AutomaticCheckProcessor.h"
#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/EmailReport.h"
#include "libs/statuslink/EmergencyListener.h"
#include "libs/statuslink/SetupRecords.h"
#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/LocalMessageLink.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "programs/common/statuslinkwindows/LinkWindowBridge.h"
#include "programs/common/statuslinkwindows/progress/ProgressWnd.h"
#include "programs/statusmonitor/FrameFiles.h"
#include "programs/statusmonitor/FrameRules.h"

#include <memory>
#include <string>

class CCorvinaPane;
class COperationStateView;
class COpertationErrStateView;
class CMemoPane;
class CSystemLogPane;
class CTestTree;
class TTabWnd;

class CMainFrame : public CFrameWnd {
public:
    static constexpr int kWidth = 920;
    static constexpr int kHeight = 600;
    static constexpr int kTreeWidth = 192;

    // directConnect: the command line asked to connect to the site of the direct-connect file.
    explicit CMainFrame(bool directConnect = false);
    ~CMainFrame() override;

    // Makes the window with its title, bars and panes for the document. FALSE when creation failed
    // or the frame closed itself (sites not converted by the client): the frame is then deleted.
    BOOL CreateMonitor(CDocument* document);
    // The window title: string 10087 and the version.
    static std::string Title();

    CClientDizudeController& Link() { return m_link; }
    const tagSetup& Setup() const { return m_setup; }
    // 1 LAN, 2 dial-up, from the dial-up settings.
    int ConnectionType() const { return m_modem.ConnectionType(); }
    const CSiteItem& CurrentSite() const { return m_currentSite; }
    bool SiteSelected() const { return m_bSiteSelected; }
    std::string DataFolder() const;
    std::string InstallFolder() const;

    // Stored by the panes when they are made.
    void SetCameraPane(CCorvinaPane* pane) { m_pCameraPane = pane; }
    void SetSiteTree(CTestTree* tree) { m_pSiteTree = tree; }
    // Widens the site tree's column, from its layout width up to half the frame, until its rows
    // reach no further than rowsRight of the tree's client area.
    void FitSiteTree(int rowsRight);
    void SetMemoPane(CMemoPane* pane) { m_pMemoPane = pane; }
    CMemoPane* MemoPane() const { return m_pMemoPane; }
    void SetSystemLogPane(CSystemLogPane* pane) { m_pSystemLogPane = pane; }
    CSystemLogPane* SystemLogPane() const { return m_pSystemLogPane; }
    TTabWnd* TabWnd() const;
    CCorvinaPane* CameraPane() const { return m_pCameraPane; }
    CTestTree* SiteTree() const { return m_pSiteTree; }
    CToolBar& ToolBar() { return m_wndToolBar; }
    CStatusBar& StatusBar() { return m_wndStatusBar; }
    CProgressWnd* Progress() const { return m_pProgress.get(); }
    // The tree's selection: copied whole; a site (kind 1) can be connected to.
    void SetCurrentSite(const CSiteItem& item);
    // The view tree's command routing: the command is offered to each pane of the client area (the
    // site tree, the tab window and every view of its tabs, shown or not); TRUE when one took it.
    BOOL RouteThroughViewTree(UINT id, int code);

    // The unattended edition: the automatic check of the check list, the error history, the mail
    // to the person in charge and the emergency listener.
    CAutomaticCheckProcessor& CheckProcessor() { return m_checkProcessor; }
    CEmailReport& EmailReport() { return m_emailReport; }
    CEmergencyListener& EmergencyListener() { return m_emergencyListener; }
    CSiteAutoCheckInfoList& CheckList() { return m_checkList; }
    CSiteAutoCheckInfoList& ErrorHistory() { return m_errHistory; }
    tagSetupForQuilla* QuillaSetup() const { return m_pQuillaSetup.get(); }
    tagSetupForQuillaComm* QuillaComm() const { return m_pQuillaComm.get(); }
    // When the next automatic check run starts (seconds since 1970; 0 none).
    int64_t NextCheckTime() const { return m_tNextCheck; }
    void SetOperationStateView(COperationStateView* view) { m_pOperationStateView = view; }
    COperationStateView* OperationStateView() const { return m_pOperationStateView; }
    void SetErrStateView(COpertationErrStateView* view) { m_pErrStateView = view; }
    COpertationErrStateView* ErrStateView() const { return m_pErrStateView; }
    // An error mail is being sent: Exit is refused meanwhile, and a close asked for meanwhile waits
    // for its end.
    bool IsNotifying() const { return m_nNotifying > 0; }
    void BeginNotifying() { ++m_nNotifying; }
    void EndNotifying();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void OnClose() override;

private:
    void OnConnect();
    void OnDisconnect();
    void OnZuzera();
    void OnEmergency();
    void OnExit();
    void OnSetup();
    void OnAutoCheck();
    LRESULT OnConnectResult(WPARAM wParam, LPARAM);
    LRESULT OnLinkClosed(WPARAM, LPARAM);
    LRESULT OnProgressClosed(WPARAM, LPARAM);
    LRESULT OnActivateProgram(WPARAM, LPARAM);
    LRESULT OnDirectConnect(WPARAM, LPARAM);
    LRESULT OnSiteListChanged(WPARAM, LPARAM);
    LRESULT OnModemSiteListChanged(WPARAM, LPARAM);
    LRESULT OnLinkMemo(WPARAM, LPARAM);
    LRESULT OnLinkMemoEnd(WPARAM, LPARAM);
    LRESULT OnLinkSysLog(WPARAM, LPARAM);
    LRESULT OnLinkSysLogEnd(WPARAM, LPARAM);
    LRESULT Ignore(WPARAM, LPARAM) { return 0; }
    LRESULT OnCheckRunDone(WPARAM, LPARAM);
    LRESULT OnErrStateUpdate(WPARAM wParam, LPARAM);
    // The unattended edition's start: its settings, check list and history, and the check timer.
    bool CreateQuilla();
    void OnCheckTimer();
    void ScheduleNextCheck();

    bool CreateBars();
    void LoadDialUpSettings();
    // Connects to the site of the direct-connect file when it holds a whole record; false when
    // the file is missing or short.
    bool ConnectFromDirectConnectFile();
    void ApplyPendingReloads();
    // Tells the panes that the link is down.
    void NotifyLinkDown();
    void BeginProgress(const std::string& title);
    void CloseProgress(const std::string& title);

    bool m_bDirectConnect;
    bool m_bConnectionLost = false;
    int m_nNotifying = 0; // the error mail being sent
    bool m_bCheckDialogsRunning = false;
    // A pane's handler that sends the same command again is not offered it a second time.
    bool m_bRoutingCommand = false;
    corvina::PendingReloads m_reloads;
    CCorvinaPane* m_pCameraPane = nullptr;
    CTestTree* m_pSiteTree = nullptr;
    CMemoPane* m_pMemoPane = nullptr;
    CSystemLogPane* m_pSystemLogPane = nullptr;
    tagSetup m_setup{};
    CClientDizudeController m_link;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CSplitterWnd m_wndSplitter;
    std::unique_ptr<CProgressWnd> m_pProgress;
    CSiteItem m_currentSite{};
    corvina::ModemConfig m_modem = corvina::ModemConfig::Defaults();
    bool m_bSiteSelected = false;
    // The link's notices reach the frame through this.
    osprane::LinkWindowBridge m_notify;
    std::unique_ptr<ui::LocalMessageLink> m_localLink;

    bool m_bQuilla = false;
    bool m_bCloseAfterMail = false;
    CAutomaticCheckProcessor m_checkProcessor;
    CEmailReport m_emailReport;
    CEmergencyListener m_emergencyListener;
    std::unique_ptr<tagSetupForQuilla> m_pQuillaSetup;
    std::unique_ptr<tagSetupForQuillaComm> m_pQuillaComm;
    CSiteAutoCheckInfoList m_checkList;
    CSiteAutoCheckInfoList m_errHistory;
    int64_t m_tNextCheck = 0;
    TTabWnd* m_pQuillaTabs = nullptr;
    COperationStateView* m_pOperationStateView = nullptr;
    COpertationErrStateView* m_pErrStateView = nullptr;
};
