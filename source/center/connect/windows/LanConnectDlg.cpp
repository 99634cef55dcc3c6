/*
 * Connects to one site over the network and prepares the session while a gauge counts the seconds.
 * The blocking work runs on one worker thread at a time, first the connect and then the setup; the
 * worker posts window messages, and the handlers here move m_phase on. Success, failure, Cancel
 * and the time-out all end the dialog on the window's thread with a code in m_nResultCode. Waits
 * on that thread keep pumping messages, so handlers can run inside one another, and m_phase is
 * what keeps a late or repeated message from acting twice. SetRequest has to be called before the
 * dialog is run, and the request must stay unchanged while a worker uses it.
 */
#include "source/center/connect/windows/LanConnectDlg.h"

#include "platform/base/Clock.h"
#include "platform/base/StartupTrace.h"
#include "platform/strings/ResString.h"
#include "platform/ui/EventLoop.h"
#include "source/center/common/AppUtil.h"
#include "source/center/connect/ConnectFailure.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// IDOK and IDC_SPARE_CANCEL lack WS_VISIBLE, so IDCANCEL is the one button that can be seen, and
// OnInitDialog decides whether it is.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDOK, 7, 122, 50, 14, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ui::Ctl::Button, CLanConnectDlg::IDC_SPARE_CANCEL, 62, 122, 50, 14, "Cancel", WS_DISABLED | WS_TABSTOP},
    {ui::Ctl::Static, CLanConnectDlg::IDC_SITE_TEXT, 11, 14, 238, 55, "", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, IDC_STATIC, 7, 4, 246, 110, "", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, CLanConnectDlg::IDC_GAUGE_PLACE, 11, 82, 238, 15, "", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, IDCANCEL, 105, 122, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{CLanConnectDlg::IDD,
                                    0,
                                    0,
                                    260,
                                    143,
                                    "Connecting Server - LAN",
                                    WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

// The second of the wall clock (the manual clock in tests).
int64_t WallSecond() {
    return std::chrono::duration_cast<std::chrono::seconds>(plat::Now().time_since_epoch()).count();
}

// Writes a text into a record field, cut to leave its terminator.
template <size_t N> void SetField(char (&field)[N], const std::string& text) {
    // Clearing the whole field first also removes the tail of a longer earlier text. For a field
    // of 8 characters, a text of 10 is cut to 7 and the last byte stays zero.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

} // namespace

CLanConnectDlg::CLanConnectDlg(CWnd* parent, CConnectMainWindow* main)
    : CDialog(kTemplate, parent), m_pMain(main) {
    // Both messages are posted by the worker, so these handlers run on the window's thread and may
    // touch the controls.
    MapMessage(WM_CONNECT_STEP, &CLanConnectDlg::OnConnectStep);
    MapMessage(WM_CONNECT_DONE, &CLanConnectDlg::OnConnectDone);
}

CLanConnectDlg::~CLanConnectDlg() {
    // The worker ends before the object it reports to: the session's waits end once it is closed.
    if (m_worker.joinable()) {
        // Both signals are needed before the join: the flag is watched by the setup run, while
        // CancelConnect ends a connect that is waiting. Destroying a std::thread that is still
        // joinable would terminate the program.
        m_cancel.store(true);
        if (m_request.session)
            m_request.session->CancelConnect();
        m_worker.join();
    }
}

void CLanConnectDlg::SetRequest(const CLanConnectRequest& request) {
    m_request = request;
}

bool CLanConnectDlg::WaitForWorker(uint32_t ms) {
    return m_workerDone.Wait(ms) == plat::kWaitObject0;
}

BOOL CLanConnectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    g_bConnectDlgClosed = 0;
    const int oem = m_pMain ? m_pMain->GetOemType() : 0;
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
        // Cancel is shown for one OEM type only. It stays disabled until the start timer fires, so
        // it cannot be pressed before the attempt begins.
        cancel->ShowWindow(oem == kOemNoUserFiles ? SW_SHOW : SW_HIDE);
        cancel->EnableWindow(FALSE);
    }

    // A longer text is cut by snprintf to 1023 characters and its terminator.
    char text[1024];
    std::snprintf(text, sizeof(text), "\n%s%s\n\n%s%s\t%s%d\n\n%s%s",
                  LoadResString(IDS_CONNECT_SERVER_ID).c_str(), m_request.siteId.c_str(),
                  LoadResString(IDS_CONNECT_IP_ADDRESS).c_str(), m_request.address.c_str(),
                  LoadResString(IDS_CONNECT_PORT).c_str(), m_request.port,
                  LoadResString(IDS_CONNECT_LOCATION).c_str(), m_request.siteName.c_str());
    SetDlgItemText(IDC_SITE_TEXT, text);

    CRect place;
    if (CWnd* item = GetDlgItem(IDC_GAUGE_PLACE)) {
        item->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    m_Gauge.Create(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, "Meter", WS_CHILD | WS_VISIBLE, place, this,
                   kGaugeId);
    m_Gauge.SetRange(0, kGaugeMax);
    m_Gauge.SetPos(0);

    // The connect is started from a timer, not from here, so that the dialog's message loop is
    // running before the work begins.
    SetTimer(kStartTimer, kStartMs);

    SetDlgItemText(IDOK, LoadResString(IDS_OK));
    SetDlgItemText(IDCANCEL, LoadResString(IDS_CANCEL));
    SetDlgItemText(IDC_GAUGE_PLACE, "");
    SetWindowText(LoadResString(IDS_CAPTION));
    return TRUE;
}

// The flag cleared in OnInitDialog is set again before the window goes, so other code can tell
// whether the dialog is still open.
BOOL CLanConnectDlg::DestroyWindow() {
    g_bConnectDlgClosed = 1;
    return CDialog::DestroyWindow();
}

void CLanConnectDlg::OnTimer(UINT_PTR id) {
    if (id == kTimeoutTimer) {
        KillTimer(kTimeoutTimer);
        // A connect that failed at once says why; one still waiting when the time ran out (for
        // the connect or for the login's answer) was not answered.
        const CConnectMessage message = FailureMessage();
        // The message has to be built before this call, because OnCancel sets m_phase to Ended and
        // FailureMessage depends on the phase. With automatic connecting enabled no warning is
        // shown.
        OnCancel();
        if (m_pMain && !m_pMain->IsAutoConnectEnabled())
            m_pMain->ShowWarning(message.Text());
        // Set after OnCancel, which leaves -4 in the result; -2 tells a failure or time-out from
        // an operator's Cancel.
        m_nResultCode = -2;
    } else if (id == kStartTimer) {
        KillTimer(kStartTimer);
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->EnableWindow(TRUE);
        // Starting from the present second keeps the first timer tick from counting at once; the
        // count begins when the clock moves on.
        m_nLastSecond = WallSecond();
        m_bCounting = true;
        SetTimer(kCounterTimer, kCounterMs);
        StartConnect();
    } else if (id == kCounterTimer) {
        CountSecond();
    }
    CDialog::OnTimer(id);
}

CConnectMessage CLanConnectDlg::FailureMessage() const {
    // Idle with a negative result is the state OnConnectDone leaves after a refused connect, and
    // only then does the session hold a reason to report. In other cases, a missing session
    // included, the site is reported as not answering.
    if (m_phase == Phase::Idle && m_nConnectResult < 0 && m_request.session) {
        const CServiceManager::ConnectFailure failure = m_request.session->GetConnectFailure();
        return ConnectFailureMessage(failure.netResult, m_request.address, failure.port);
    }
    return NoAnswerMessage(m_request.address, kTimeoutMs);
}

void CLanConnectDlg::CountSecond() {
    if (!m_bCounting || !m_Gauge.m_hWnd) {
        KillTimer(kCounterTimer);
        return;
    }
    // The timer only polls; the clock decides. Ticks that read 100, 100 and 101 after a start at
    // 100 count one second. If the next tick reads 104 it again adds just one, so the figure is
    // the number of changes seen, not the exact time passed.
    const int64_t second = WallSecond();
    if (second == m_nLastSecond)
        return;
    m_nLastSecond = second;
    ++m_nElapsed;
    m_Gauge.SetText(std::to_string(m_nElapsed) + "/" + std::to_string(kGaugeMax));
    m_Gauge.StepIt();
    m_Gauge.Invalidate();
}

void CLanConnectDlg::SetGauge(int pos, const std::string& text) {
    m_Gauge.SetPos(pos);
    m_Gauge.SetText(text);
    m_Gauge.Invalidate();
}

void CLanConnectDlg::StartWorker(std::function<void()> fn) {
    // Assigning to a std::thread that is still joinable would terminate the program, so the
    // previous worker is joined first. The event is reset before the new thread starts, or a wait
    // could end on the earlier worker's signal.
    if (m_worker.joinable())
        m_worker.join();
    m_workerDone.Reset();
    // The handle is copied here so that the worker does not read the window object's member from
    // another thread.
    const HWND window = m_hWnd;
    m_worker = std::thread([this, window, fn = std::move(fn)] {
        fn();
        // The report goes first, so that whoever waits for the worker finds it on its way.
        ::PostMessage(window, WM_CONNECT_DONE, 0, 0);
        m_workerDone.Set();
    });
}

void CLanConnectDlg::JoinWorker() {
    if (!m_worker.joinable())
        return;
    // A plain join would freeze the window until the worker ends. Pumping keeps it painting and
    // lets Cancel through, which means that callers must look at m_phase again afterwards.
    ui::WaitPumping(m_workerDone, plat::kInfinite);
    // A Cancel handled inside the wait has joined the worker already.
    if (m_worker.joinable())
        m_worker.join();
}

void CLanConnectDlg::StartConnect() {
    plat::StartupMark("connect starts");
    m_phase = Phase::Connecting;
    // Every attempt is guarded by the time-out, not only the first of the program's run.
    SetTimer(kTimeoutTimer, kTimeoutMs);
    CServiceManager* session = m_request.session;
    // The main window is asked here, on its own thread; the worker receives only the pointer.
    CFrameQueue* queue = m_pMain ? m_pMain->GetLiveFrameQueue() : nullptr;
    StartWorker([this, session, queue] {
        // Written by the worker and read after JoinWorker, which makes the plain member
        // sufficient. A missing session gives -1 and so takes the same path as a refused connect.
        m_nConnectResult =
            session ? session->Connect(m_request.address.c_str(), m_request.siteId.c_str(), queue) : -1;
    });
}

void CLanConnectDlg::PostConnectSetup() {
    m_phase = Phase::SettingUp;
    // The worker gets its own copy of these settings, captured by value, and does not have to ask
    // the main window for them.
    CPostConnectRequest request;
    request.session = m_request.session;
    request.siteId = m_request.siteId;
    request.password = m_request.password;
    request.address = m_request.address;
    request.oemType = m_pMain ? m_pMain->GetOemType() : 0;
    request.emergency = m_request.emergency;
    request.automaticRetry = m_pMain && m_pMain->IsAutoConnectEnabled() && m_pMain->IsAutoConnectRunning() &&
                             !m_pMain->IsConnecting();
    request.autoLinkPath = GetAppDirectory() + "\\data\\autolink.dat";
    SetGauge(kGaugeMax, LoadResString(IDS_CONNECT_CHECKING));
    const HWND window = m_hWnd;
    StartWorker([this, window, request] {
        // The setup reports its progress from the worker thread, so the string ID is posted and
        // OnConnectStep sets the text. The window handle is captured by value.
        CPostConnectSetup setup(request, [window](uint32_t stringId) {
            ::PostMessage(window, WM_CONNECT_STEP, static_cast<WPARAM>(stringId), 0);
        });
        m_setup = setup.Run(m_cancel);
    });
}

LRESULT CLanConnectDlg::OnConnectStep(WPARAM stringId, LPARAM) {
    // A step posted before a Cancel can arrive after it; it must not overwrite the closing text or
    // touch the timer.
    if (m_phase != Phase::SettingUp)
        return 0;
    // The downloads are bounded one by one: the time-out guards the connect and the login.
    if (stringId == IDS_CONNECT_RECEIVING)
        KillTimer(kTimeoutTimer);
    SetGauge(kGaugeMax, LoadResString(static_cast<uint32_t>(stringId)));
    return 0;
}

LRESULT CLanConnectDlg::OnConnectDone(WPARAM, LPARAM) {
    // Remembered so that a change of phase made by a handler inside the pumping wait can be
    // noticed after it.
    const Phase phase = m_phase;
    if (phase != Phase::Connecting && phase != Phase::SettingUp)
        return 0;
    JoinWorker();
    // A Cancel or time-out handled while the wait pumped has ended the dialog.
    if (m_phase != phase)
        return 0;
    if (phase == Phase::Connecting) {
        m_bCounting = false;
        KillTimer(kCounterTimer);
        plat::StartupMark("connect answered");
        if (m_nConnectResult >= 0) {
            m_phase = Phase::Connected;
            PostConnectSetup();
        } else {
            // The failure handling of the time-out runs at once.
            m_phase = Phase::Idle;
            KillTimer(kTimeoutTimer);
            // A time of zero brings the time-out handler on at the next chance. It builds the
            // message from the refused connect, closes through OnCancel and sets -2, so an
            // immediate failure and an expired wait share one path.
            SetTimer(kTimeoutTimer, 0);
        }
    } else {
        FinishSetup();
    }
    return 0;
}

// Does nothing on a LAN connection, where there is no line to hang up.
void CLanConnectDlg::EndDialUp() {
    if (!m_pMain || m_pMain->IsLanConnection())
        return;
    m_bCounting = false;
    m_pMain->HangUpLine();
    m_pMain->ClearConnecting();
}

void CLanConnectDlg::FinishSetup() {
    // Set before anything else, so that a Cancel arriving during the warning below returns at once
    // and does not close the dialog a second time.
    m_phase = Phase::Ended;
    const CPostConnectResult& result = m_setup;
    const int slot = g_nCurSite;
    // A negative state means that none was obtained, and the slot keeps the one it has.
    if (result.expiryState >= 0)
        g_SiteContexts.SetExpiryState(slot, result.expiryState);
    if (result.resultCode != 0) {
        KillTimer(kTimeoutTimer);
        if (result.showMessage && result.messageId && m_pMain)
            m_pMain->ShowWarning(CConnectMessage{result.messageId, result.messagePlaces}.Text());
        EndDialUp();
        m_nResultCode = result.resultCode;
        // The base class is called directly, because this class's own OnCancel would return at
        // once now that the phase is Ended.
        CDialog::OnCancel();
        return;
    }
    CSiteSetupStore* store = m_request.store;
    if (m_pMain && m_pMain->IsAutoConnectEnabled() && store && store->m_pSiteInfo)
        m_pMain->AddAutoConnectSite(*store->m_pSiteInfo, store->m_wCameraMask1);
    if (result.watermarkRead && m_pMain)
        m_pMain->SetWatermark(result.watermarkSetting, result.watermarkRecord);
    m_bHwLoaded = result.hwLoaded;
    m_bAcLoaded = result.acLoaded;
    // A connect from the command line has its details in the request, so they are written into the
    // session's site record for later readers of it.
    if (m_pMain && m_pMain->IsCommandLineConnect() && store && store->m_pSiteInfo) {
        CSiteInfo& record = *store->m_pSiteInfo;
        SetField(record.szSiteName, m_request.siteName);
        SetField(record.szAddress, m_request.address);
        SetField(record.szSiteID, m_request.siteId);
        // The record keeps the password as a number: "0012" is stored as 12, and a text that does
        // not begin with a number as 0.
        record.wPassword = static_cast<uint16_t>(std::atoi(m_request.password.c_str()));
        record.wPort = static_cast<uint16_t>(m_request.port);
    }
    if (m_pMain)
        m_pMain->SaveQtxSiteId(m_request.siteId, result.qtxId);
    m_nResultCode = 0;
    EndDialog(IDOK);
}

void CLanConnectDlg::OnCancel() {
    if (m_phase == Phase::Ended)
        return;
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(FALSE);
    // Stopped before the first pumping wait below, so that the time-out cannot fire in the middle
    // of the closing.
    KillTimer(kTimeoutTimer);
    const Phase phase = m_phase;
    // The old phase is kept to choose how the session is closed, and Ended is set before any
    // message is pumped. A second Cancel, a late step or the worker's final report then finds the
    // dialog ended and does nothing.
    m_phase = Phase::Ended;
    m_cancel.store(true);
    if (CServiceManager* session = m_request.session) {
        if (phase == Phase::Connecting) {
            // Only a connect still waiting is aborted: an abort left behind would fail the
            // session's next connect.
            session->CancelConnect();
        } else if (phase == Phase::Connected || phase == Phase::SettingUp) {
            // The links this dialog made are closed again; a login or download in progress
            // ends with them.
            plat::Event closed(true, false);
            // CloseConnect may block, so it runs on a thread of its own while the window goes on
            // painting. The event is captured by reference, which holds because the thread is
            // joined before the event leaves its scope.
            std::thread closer([session, &closed] {
                session->CloseConnect();
                closed.Set();
            });
            ui::WaitPumping(closed, plat::kInfinite);
            closer.join();
        }
        JoinWorker();
        // The window settles a moment, painting, before it goes.
        const uint32_t start = plat::GetTickCount();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
        // 0x00000010 it gives 32 ms.
        while (plat::GetTickCount() - start < kCancelPumpMs)
            ui::EventLoopTurn(10);
    }
    // Covers a request without a session, for which the block above is skipped; otherwise the
    // worker is already joined and this returns at once.
    JoinWorker();
    SetGauge(kGaugeMax, LoadResString(IDS_CONNECT_DISCONNECTION));
    m_bCounting = false;
    KillTimer(kCounterTimer);
    if (m_pMain && !m_pMain->IsLanConnection())
        m_pMain->HangUpLine();
    if (m_pMain)
        m_pMain->ClearConnecting();
    // The code for a Cancel; when the time-out handler made the call, it replaces this with -2
    // afterwards.
    m_nResultCode = -4;
    EndDialog(IDCANCEL);
}
