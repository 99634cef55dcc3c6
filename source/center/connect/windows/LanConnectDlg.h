// The LAN connect dialog: every connection procedure runs it once it knows the site. It connects
// both links of the site session, logs in, checks the user, leaves Connected.dat at the site and
// fetches the site's setup files, showing each step on a gauge. The connect and the set-up wait on
// the site, so they run on a worker that posts each step back; the window keeps painting, and
// Cancel and the 30-second time-out work while they run. The procedure reads the outcome.
#pragma once

#include "platform/base/Event.h"
#include "platform/ui/Dialog.h"
#include "source/center/common/windows/ProgressGauge.h"
#include "source/center/connect/ConnectFailure.h"
#include "source/center/connect/ConnectHost.h"
#include "source/center/connect/PostConnectSetup.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class CLanConnectDlg : public CDialog {
public:
    enum { IDD = 136 };
    static constexpr int IDC_SITE_TEXT = 1029;
    static constexpr int IDC_GAUGE_PLACE = 1074;
    static constexpr int IDC_SPARE_CANCEL = 3172;
    static constexpr int kGaugeId = 101;
    static constexpr int kGaugeMax = 120;
    // Timers: the start of the connect, the time-out, and the counter that steps the gauge once per
    // second while the connect runs. The connect starts at the first turn of the dialog's loop (the
    // shortest timer), once the dialog is up and its Cancel can be served; the set-up (login, user
    // check, setup files) follows as soon as the connect has answered. Nothing waits a fixed time:
    // a person who starts the client waits for the site, not for a clock.
    static constexpr UINT_PTR kStartTimer = 1;
    static constexpr UINT_PTR kCounterTimer = 3;
    static constexpr UINT_PTR kTimeoutTimer = 1099;
    static constexpr UINT kStartMs = 10;
    static constexpr UINT kCounterMs = 100;
    static constexpr UINT kTimeoutMs = 30000;
    // How long Cancel keeps the window painting after stopping the connect.
    static constexpr uint32_t kCancelPumpMs = 500;
    // The worker's reports: a step reached (wParam its string id), a phase ended.
    static constexpr UINT WM_CONNECT_STEP = 0x7E40;
    static constexpr UINT WM_CONNECT_DONE = 0x7E41;
    static constexpr uint32_t IDS_CAPTION = 64610; // "Connecting Server - LAN"
    static constexpr uint32_t IDS_OK = 64564;
    static constexpr uint32_t IDS_CANCEL = 64565;

    CLanConnectDlg(CWnd* parent, CConnectMainWindow* main);
    ~CLanConnectDlg() override;

    // The site, session and store to connect (before DoModal).
    void SetRequest(const CLanConnectRequest& request);
    void SetSession(CServiceManager* session) { m_request.session = session; }
    void SetSiteStore(CSiteSetupStore* store) { m_request.store = store; }

    int GetResultCode() const { return m_nResultCode; }
    void SetResultCode(int code) { m_nResultCode = code; }
    bool IsHwSetupLoaded() const { return m_bHwLoaded; }
    bool IsAcSetupLoaded() const { return m_bAcLoaded; }
    std::string GetSiteId() const { return m_request.siteId; }
    std::string GetSiteName() const { return m_request.siteName; }
    std::string GetAddress() const { return m_request.address; }
    int GetPort() const { return m_request.port; }
    // True once the dialog has come to its end (its result is known).
    bool IsFinished() const { return m_phase == Phase::Ended; }
    // The count the gauge shows while the connect runs.
    int GetElapsedCount() const { return m_nElapsed; }
    CProgressGauge& GetGauge() { return m_Gauge; }
    // Waits (at most ms, off the user-interface thread) until the worker's current step has ended;
    // its report is then on its way to the window.
    bool WaitForWorker(uint32_t ms);

    BOOL OnInitDialog() override;
    void OnOK() override {} // Enter never closes the dialog
    void OnCancel() override;
    BOOL DestroyWindow() override;

protected:
    void OnTimer(UINT_PTR id) override;

private:
    enum class Phase { Idle, Connecting, Connected, SettingUp, Ended };

    void StartConnect();
    // What the time-out (or a connect that failed at once) tells the person.
    CConnectMessage FailureMessage() const;
    void PostConnectSetup();
    void CountSecond();
    void SetGauge(int pos, const std::string& text);
    LRESULT OnConnectStep(WPARAM stringId, LPARAM);
    LRESULT OnConnectDone(WPARAM, LPARAM);
    void FinishSetup();
    // The dial-up steps of a failure: the line hung up and the connecting flag cleared.
    void EndDialUp();
    // Runs fn on the worker; the worker reports WM_CONNECT_DONE when fn has returned.
    void StartWorker(std::function<void()> fn);
    // Waits for the worker, keeping the window painting, and joins it.
    void JoinWorker();

    CConnectMainWindow* m_pMain;
    CLanConnectRequest m_request;
    CProgressGauge m_Gauge;
    Phase m_phase = Phase::Idle;
    bool m_bCounting = false;
    int64_t m_nLastSecond = 0;
    int m_nElapsed = 0;
    bool m_bHwLoaded = false;
    bool m_bAcLoaded = false;
    int m_nResultCode = 0;

    std::thread m_worker;
    plat::Event m_workerDone{true, true};
    std::atomic<bool> m_cancel{false};
    // Written by the worker before it reports, read by the window after.
    int m_nConnectResult = -1;
    CPostConnectResult m_setup;
};
