/*
 * Shows a topmost window while a worker thread fetches a file through the site object, and ends
 * the dialog when the fetch does. The worker only stores its result; a timer on the window's
 * thread looks at it, joins the worker, tells the owner and closes with IDOK or IDCANCEL. The file
 * name and the number must be set before the window is created, because the fetch starts while it
 * is being initialised. The user cannot close the window during a fetch.
 */
#include "source/center/common/windows/DownloadProgressDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Keys.h"
#include "platform/ui/UiThread.h"

namespace {

constexpr UINT IDS_DOWNLOADING_LIST = 9588;  // "Downloading database list. Please wait..."
constexpr UINT IDS_DOWNLOADING_DB = 9598;    // "Downloading database. Please wait"
constexpr UINT IDS_DOWNLOAD_CAPTION = 58070; // "Download Database"

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDOK, 130, 18, 50, 14, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Static, CDownloadProgressDlg::kTextId, 7, 12, 173, 10, "Downloading database list. Please wait",
     WS_VISIBLE | SS_LEFT},
};
constexpr ui::DlgTemplate kTemplate{CDownloadProgressDlg::IDD,
                                    0,
                                    0,
                                    187,
                                    35,
                                    "Downloading...",
                                    WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                    "System",
                                    10,
                                    kItems};

// How long each look at the worker's end lasts while the window keeps being served.
constexpr uint32_t kJoinStepMs = 100;

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

int CDownloadProgressDlg::s_nDots = 0;

CDownloadProgressDlg::CDownloadProgressDlg(CDownloadNotifyOwner* owner, std::unique_ptr<CDownloadSite> site)
    : CDialog(kTemplate, nullptr), m_pOwner(owner), m_pSite(std::move(site)) {
    MapMessage(WM_DOWNLOAD_NOTIFY, &CDownloadProgressDlg::OnDownloadNotify);
}

CDownloadProgressDlg::~CDownloadProgressDlg() {
    // The worker uses this object's members, so it must have ended before they are destroyed.
    JoinWorker();
}

BOOL CDownloadProgressDlg::Create(CWnd* parent) {
    return CDialog::Create(kTemplate, parent);
}

BOOL CDownloadProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(kTextId, LoadResString(IDS_DOWNLOADING_LIST));
    SetWindowText(LoadResString(IDS_DOWNLOAD_CAPTION));
    CenterWindow();
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Without a number and a file name the window is only shown: no worker and no timer are
    // started.
    if (m_nParameter == -1 || m_strFileName.empty())
        return TRUE;

    if (m_pSite)
        m_pSite->Begin([this] {
            // The site closed: the fetch has failed; the worker is joined when the window goes.
            KillTimer(kDotTimer);
            NotifyOwner(1);
            EndDialog(IDCANCEL);
        });
    // -1 means still running. It is set before the start, because the worker may store its 0 or 1
    // at any moment afterwards.
    m_nResult = -1;
    m_bFetching = true;
    if (!m_worker.Start([this] { DownloadThreadProc(); })) {
        if (m_pSite)
            m_pSite->Done();
        // A worker that could not start counts as a failed fetch, which the first timer tick turns
        // into IDCANCEL.
        m_nResult = 0;
    }
    m_strProgress = LoadResString(IDS_DOWNLOADING_DB);
    SetTimer(kDotTimer, kDotPeriodMs);
    return TRUE;
}

void CDownloadProgressDlg::DownloadThreadProc() {
    // Sent, not posted: the owner hears of the start before the fetch goes out.
    ::SendMessage(m_hWnd, WM_DOWNLOAD_NOTIFY, 0, 0);
    const std::string& name = m_strFileName;
    bool fetched = false;
    if (!m_pSite) {
        // No site to fetch from.
    } else if (Contains(name, ".mdb")) {
        // The ending is looked for anywhere in the name and with its case, ".mdb" before ".dat". A
        // name with neither fetches nothing and counts as failed.
        fetched = m_pSite->FetchDatabase(name, m_nParameter);
    } else if (Contains(name, ".dat")) {
        fetched = m_pSite->FetchPackage(name);
    }
    m_nResult = fetched ? 1 : 0;
    if (m_pSite)
        m_pSite->Done();
}

void CDownloadProgressDlg::OnTimer(UINT_PTR id) {
    if (id == kDotTimer) {
        const int result = m_nResult.load();
        const bool connected = m_pSite && m_pSite->IsConnected();
        // Tested before the connection, so a fetch that has finished succeeds even if the
        // connection is gone by now.
        if (result == 1) {
            // Stopped before the join, which serves messages while it waits and could otherwise
            // let another tick in here.
            KillTimer(kDotTimer);
            JoinWorker();
            NotifyOwner(1);
            EndDialog(IDOK);
        } else if (result == 0 || !connected) {
            KillTimer(kDotTimer);
            // A lost connection has closed the site, which ends the fetch the worker waits in.
            JoinWorker();
            NotifyOwner(1);
            EndDialog(IDCANCEL);
        }
        m_strProgress += ".";
        SetDlgItemText(kTextId, m_strProgress);
        // The tick that passes the limit still shows its dot; the next one starts again from the
        // bare text.
        if (++s_nDots > kMaxDots) {
            s_nDots = 0;
            m_strProgress = LoadResString(IDS_DOWNLOADING_DB);
        }
    }
    CDialog::OnTimer(id);
}

void CDownloadProgressDlg::JoinWorker() {
    while (m_worker.IsRunning()) {
        if (ui::IsUiThread())
            ui::WaitPumping(m_worker.EndEvent(), kJoinStepMs);
        else
            m_worker.EndEvent().Wait(kJoinStepMs);
    }
    m_worker.Join();
    m_bFetching = false;
}

BOOL CDownloadProgressDlg::PreTranslateMessage(MSG* msg) {
    // Swallowed before the dialog sees them, since Enter would press the default button and Escape
    // would cancel.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CDownloadProgressDlg::OnOK() {
    // Ignored during a fetch; the timer and the site's callback end the dialog by EndDialog, which
    // does not pass through here.
    if (!m_bFetching)
        CDialog::OnOK();
}

void CDownloadProgressDlg::OnCancel() {
    if (!m_bFetching)
        CDialog::OnCancel();
}

LRESULT CDownloadProgressDlg::OnDownloadNotify(WPARAM value, LPARAM) {
    // Runs on the window's thread although the worker sent the message, so the owner is not called
    // from the worker.
    NotifyOwner(static_cast<int>(value));
    return 0;
}

// 0 tells the owner that the fetch is starting and 1 that it is over, whether it succeeded or
// failed; the dialog's result tells which. The owner may be null.
void CDownloadProgressDlg::NotifyOwner(int value) {
    if (m_pOwner)
        m_pOwner->NotifyDownloadState(value);
}
