/*
 * Lists the databases a site offers for one kind beside the local ones and fetches the chosen one.
 * A one-shot timer set at opening runs RefreshLists, and the download button sets another that
 * runs Download, so the slow work starts outside the handlers that ask for it. Waiting calls go
 * through m_sessionUse.Request with CallPumping; messages are served meanwhile, the session may
 * close, and a false result means stop. RefreshLists sets m_bServerHas, which later decides
 * whether local files come from the kind's folder or the site folder. m_nKind must be set before
 * DoModal.
 */
#include "source/center/tools/windows/DatabaseDownloadDlg.h"

#include "platform/base/Event.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/windows/DownloadProgressDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/tools/windows/SessionDownloadSite.h"

#include <thread>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CDatabaseDownloadDlg::IDC_SERVER_LABEL, 7, 7, 110, 8, "Server Database",
     WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ListBox, CDatabaseDownloadDlg::IDC_SERVER_LIST, 7, 18, 110, 120, "",
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY},
    {ui::Ctl::Button, CDatabaseDownloadDlg::IDC_DOWNLOAD, 123, 70, 30, 14, "===>",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Static, CDatabaseDownloadDlg::IDC_LOCAL_LABEL, 159, 7, 110, 8, "Dizude Database",
     WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ListBox, CDatabaseDownloadDlg::IDC_LOCAL_LIST, 159, 18, 110, 120, "",
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY},
    {ui::Ctl::Button, CDatabaseDownloadDlg::IDC_DELETE_ALL, 7, 144, 110, 14, "Delete All Dizude Database",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 219, 144, 50, 14, "Close", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{CDatabaseDownloadDlg::IDD,
                                    0,
                                    0,
                                    276,
                                    165,
                                    "Database Download",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

constexpr ui::Caption kCaptions[] = {
    {CDatabaseDownloadDlg::IDC_SERVER_LABEL, 9585}, // "Server Database"
    {CDatabaseDownloadDlg::IDC_LOCAL_LABEL, 9586},  // "Dizude Database"
    {CDatabaseDownloadDlg::IDC_DELETE_ALL, 9587},   // "Delete All Dizude Database"
    {IDCANCEL, 65220},                              // "Close"
};
constexpr UINT IDS_TITLE = 9589;

// Runs a call that waits for the site on a worker while the window keeps its loop turning.
void CallPumping(const std::function<void()>& fn) {
    // The worker uses fn and done by reference, so this function must not return before the join.
    // An exception leaving fn would end the program, since nothing catches it on that thread.
    // Handlers of the dialog can run during the wait, so callers must expect its state to change.
    plat::Event done(true, false);
    std::thread worker([&] {
        fn();
        done.Set();
    });
    ui::WaitPumping(done, plat::kInfinite);
    worker.join();
}

} // namespace

CDatabaseDownloadDlg::CDatabaseDownloadDlg(const SiteHandle& site, CWnd* parent)
    : CDialog(kTemplate, parent), m_sessionUse(site.session, [this] {
          // The session can close while the dialog has no window yet, and there is nothing to end
          // then.
          if (m_hWnd)
              EndDialog(IDCANCEL);
      }) {
    MapCommand(IDC_DOWNLOAD, &CDatabaseDownloadDlg::OnDownload);
    MapCommand(IDC_DELETE_ALL, &CDatabaseDownloadDlg::OnDeleteAll);
    MapCommand(IDCANCEL, &CDatabaseDownloadDlg::OnCloseButton);
}

void CDatabaseDownloadDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SERVER_LIST, m_listServer);
    DDX_Control(dx, IDC_LOCAL_LIST, m_listLocal);
}

BOOL CDatabaseDownloadDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_TITLE));
    ui::ApplyCaptions(*this, kCaptions);
    CenterWindow();
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The site is asked from the timer, so this method returns without waiting for it. Without a
    // connection no timer is set and both lists stay empty.
    if (ConnectedSession())
        SetTimer(kListTimer, kListTimerMs, nullptr);
    else
        ::MessageBox(m_hWnd, LoadResString(IDS_CONNECTION_FAILED), nullptr, MB_OK);
    return TRUE;
}

void CDatabaseDownloadDlg::OnTimer(UINT_PTR id) {
    if (id == kListTimer) {
        // Stopped before the work starts: RefreshLists serves messages while it waits, and a timer
        // still running could enter it a second time.
        KillTimer(kListTimer);
        RefreshLists();
    } else if (id == kDownloadTimer) {
        KillTimer(kDownloadTimer);
        Download();
    } else {
        CDialog::OnTimer(id);
    }
}

CServiceManager* CDatabaseDownloadDlg::ConnectedSession() const {
    CServiceManager* session = m_sessionUse.Session();
    return session && session->IsConnected() ? session : nullptr;
}

void CDatabaseDownloadDlg::RefreshLists() {
    if (!ConnectedSession())
        return;
    CDownloadProgressDlg busy;
    busy.Create(this);
    busy.ShowWindow(SW_SHOW);
    std::string answer;
    const char* folder = qtx::KindFolder(m_nKind);
    // The site may close while the window is served: the dialog then ends and goes no further.
    if (!m_sessionUse.Request(CallPumping,
                              [&](CServiceManager& session) { session.QueryDizudeText(answer, folder); })) {
        busy.DestroyWindow();
        return;
    }
    const qtx::ServerList list = qtx::ParseServerList(m_nKind, answer);
    m_bServerHas = list.hasDatabases;
    // The files are fetched only when the site has databases, and for the object count kind
    // TrackingSetup.mdb comes first. The lists are cleared after both requests, so a session that
    // closes midway leaves their old content.
    if (m_bServerHas && !m_sessionUse.Request(CallPumping, [&](CServiceManager& session) {
            if (m_nKind == qtx::kKindObjectCount)
                session.FetchQtxFile("TrackingSetup.mdb", "IOPC");
            session.FetchQtxDatabases("reportingdb.mdb", "", m_nKind);
        })) {
        busy.DestroyWindow();
        return;
    }
    m_listServer.ResetContent();
    for (const std::string& name : list.names)
        m_listServer.AddString(name.c_str());
    FillLocalList();
    busy.DestroyWindow();
}

std::string CDatabaseDownloadDlg::LocalFolder() {
    std::string id;
    // Without a connection id stays empty and the lookup below decides; a session that closes
    // during the request returns an empty folder with no message.
    if (ConnectedSession() &&
        !m_sessionUse.Request(CallPumping, [&](CServiceManager& session) { id = session.RequestQtxId(); }))
        return {};
    const std::string folder = qtx::LocalFolder(qtx::DataFolder(), id, m_nKind);
    if (folder.empty()) {
        ::MessageBox(m_hWnd, LoadResString(IDS_QTX_ID_MISSING), nullptr, MB_OK);
        return {};
    }
    // The id is handed on once per dialog, and only after it has given a non-empty folder.
    if (!m_bIdSaved && m_saveQtxId) {
        m_saveQtxId(id);
        m_bIdSaved = true;
    }
    return folder;
}

// The local list shows the kind's folder when the site has databases, and otherwise the box files
// in the site folder. In the first case the first server row is also selected, so a download can
// start without a click on the list.
void CDatabaseDownloadDlg::FillLocalList() {
    m_listLocal.ResetContent();
    if (m_bServerHas) {
        const std::string folder = LocalFolder();
        if (folder.empty())
            return;
        for (const std::string& name : qtx::ListLocalDatabases(m_nKind, LocalFilePath(folder)))
            m_listLocal.AddString(name.c_str());
        if (m_listServer.GetCount() > 0)
            m_listServer.SetCurSel(0);
    } else if (CServiceManager* session = ConnectedSession()) {
        for (const std::string& name : qtx::ListBoxFiles(LocalFilePath(session->GetSiteFolder())))
            m_listLocal.AddString(name.c_str());
    }
}

void CDatabaseDownloadDlg::OnDownload() {
    // Stays set until Download ends on whichever path, so further clicks are dropped and no second
    // fetch starts.
    if (m_bBusy)
        return;
    m_bBusy = true;
    SetTimer(kDownloadTimer, kDownloadTimerMs, nullptr);
}

void CDatabaseDownloadDlg::Download() {
    if (!ConnectedSession()) {
        ::MessageBox(m_hWnd, LoadResString(IDS_CONNECTION_FAILED), nullptr, MB_OK);
        m_bBusy = false;
        return;
    }
    const int selected = m_listServer.GetCurSel();
    std::string name;
    if (selected >= 0)
        m_listServer.GetText(selected, name);
    // No selection or an empty name ends quietly; the busy flag must be cleared on each early
    // return, or the button would stay dead.
    if (name.empty()) {
        m_bBusy = false;
        return;
    }
    if (!m_bServerHas) {
        ::MessageBox(m_hWnd, LoadResString(IDS_INSTALL_ON_SERVER), nullptr, MB_OK);
        ::MessageBox(m_hWnd, LoadResString(IDS_DOWNLOAD_FAILED), nullptr, MB_OK);
        m_bBusy = false;
        return;
    }
    CDownloadProgressDlg fetch(this, std::make_unique<CSessionDownloadSite>(m_sessionUse.Session()));
    fetch.m_strFileName = name;
    fetch.m_nParameter = m_nKind;
    if (fetch.DoModal() == IDOK) {
        // The search from -1 covers the whole list, so fetching a database again adds no second
        // row.
        if (m_listLocal.FindStringExact(-1, name.c_str()) < 0)
            m_listLocal.AddString(name.c_str());
    } else {
        ::MessageBox(m_hWnd, LoadResString(IDS_DOWNLOAD_FAILED), nullptr, MB_OK);
    }
    m_bBusy = false;
}

void CDatabaseDownloadDlg::NotifyDownloadState(int value) {
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DOWNLOAD_STATE, static_cast<WPARAM>(value), 0);
}

void CDatabaseDownloadDlg::OnDeleteAll() {
    m_listLocal.ResetContent();
    // The same flag as in FillLocalList picks the folder, so the files deleted come from the place
    // that was listed.
    if (m_bServerHas) {
        const std::string folder = LocalFolder();
        if (!folder.empty())
            qtx::DeleteLocalDatabases(LocalFilePath(folder));
    } else if (CServiceManager* session = ConnectedSession()) {
        qtx::DeleteBoxFiles(LocalFilePath(session->GetSiteFolder()));
    }
}

BOOL CDatabaseDownloadDlg::PreTranslateMessage(MSG* msg) {
    // The keys are swallowed before they become commands: Close shares the Esc key's id.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// OnCancel is empty in this class, so the button needs a handler of its own that ends the dialog.
void CDatabaseDownloadDlg::OnCloseButton() {
    EndDialog(IDCANCEL);
}

void CDatabaseDownloadDlg::OnClose() {
    EndDialog(IDCANCEL);
}
