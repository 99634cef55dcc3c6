// CCheckRunDlg: runs an on-demand check over the picked sites, one after the other, each over a
// link of its own, and lists each site's outcome. A site that keeps the run waiting longer than
// the answer limit, or closes its link, fails and the run goes on.
#pragma once

#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/DizudeStateManager.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "programs/common/statuslinkwindows/LinkWindowBridge.h"
#include "programs/statusmonitor/CheckRun.h"

#include <string>
#include <vector>

class CCheckRunDlg : public CDialog {
public:
    static constexpr UINT IDD = 211;
    static constexpr int IDC_STATUS_CHECK = 1009;
    static constexpr int IDC_SITE_CODE = 1011;
    static constexpr int IDC_SITE_NAME = 1012;
    static constexpr int IDC_RUN_LIST = 1068;
    static constexpr int IDC_CONNECT = 1080;
    static constexpr int IDC_STOP = 1081;
    static constexpr int IDC_VIEW = 1082;
    static constexpr UINT_PTR kTimerNext = 10010;
    static constexpr UINT_PTR kTimerAnswer = 10013;
    static constexpr int kStatusColumn = 3;

    explicit CCheckRunDlg(CWnd* parent = nullptr);
    ~CCheckRunDlg() override;

    // Set by the opener before the run.
    std::vector<CSiteCheckItem>* m_pSelection = nullptr;
    int m_nConnectionType = 1;
    int m_nClockFormat = 0;

    bool Finished() const { return m_bFinished; }
    CListCtrl& RunList() { return m_runList; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnTimer(UINT_PTR id) override;

private:
    void StartNext();
    void Ask(corvina::CheckAsk ask);
    void Succeed();
    void Fail();
    void EndRun();
    void ShowNone();
    void SetRowStatus(const std::string& text);
    void OnStop();
    void OnView();
    LRESULT OnConnectResult(WPARAM wParam, LPARAM);
    LRESULT OnLinkClosed(WPARAM, LPARAM);
    LRESULT OnCameraStates(WPARAM, LPARAM);
    LRESULT OnControlStates(WPARAM, LPARAM);
    LRESULT OnRecordState(WPARAM, LPARAM);

    CListCtrl m_runList;
    CClientDizudeController m_link;
    CDizudeStateManager m_store;
    osprane::LinkWindowBridge m_notify;
    std::unique_ptr<corvina::CheckRun> m_run;
    bool m_bFinished = false;
    bool m_bAsking = false; // a site's link is up or being made
};
