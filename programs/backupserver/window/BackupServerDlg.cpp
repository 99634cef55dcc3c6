#include "programs/backupserver/window/BackupServerDlg.h"

#include "libs/filetransfer/lanmere/FTMessages.h"
#include "platform/base/Thread.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Menu.h"
#include "programs/backupserver/BackupLog.h"
#include "programs/backupserver/ServerStrings.h"
#include "programs/backupserver/window/BackupLogListDlg.h"
#include "programs/backupserver/window/BackupServerAboutDlg.h"
#include "programs/backupserver/window/ChangePasswordDlg.h"

#include <utility>

namespace {

// The list over the log box; the list's columns take 869 pixels.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::ListView, CBackupServerDlg::IDC_CLIENT_LIST, 7, 7, 596, 150, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS},
    {ui::Ctl::Edit, CBackupServerDlg::IDC_LOG, 7, 163, 596, 90, "",
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY},
};
constexpr ui::DlgTemplate kTemplate{CBackupServerDlg::IDD,
                                    0,
                                    0,
                                    610,
                                    260,
                                    kBackupServerTitle,
                                    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                        DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

constexpr ui::MenuTplItem kMenuItems[] = {
    {MF_STRING, CBackupServerDlg::ID_CHANGE_PASSWORD, "Change &Password"},
    {MF_STRING, CBackupServerDlg::ID_BACKUP_LOG, "Backup &log"},
    {MF_STRING, CBackupServerDlg::ID_APP_EXIT, "&Exit"},
};
constexpr ui::MenuTplItem kMenuBar[] = {{MF_POPUP, 0, "&Menu", kMenuItems}};
constexpr ui::MenuTemplate kMenu{CBackupServerDlg::IDR_MAINMENU, kMenuBar};

} // namespace

CBackupServerDlg::CBackupServerDlg(std::optional<uint16_t> port, CWnd* parent)
    : CDialog(kTemplate, parent), m_port(port) {
    MapMessage(WM_SERVER_NOTICE, &CBackupServerDlg::OnServerNotice);
    MapMessage(WM_SYSCOMMAND, &CBackupServerDlg::OnSysCommand);
    MapCommand(ID_CHANGE_PASSWORD, &CBackupServerDlg::OnChangePassword);
    MapCommand(ID_BACKUP_LOG, &CBackupServerDlg::OnBackupLog);
    MapCommand(ID_APP_EXIT, &CBackupServerDlg::OnAppExit);
}

CBackupServerDlg::~CBackupServerDlg() {
    // The window (and with it the server) goes while this object is still whole.
    if (m_hWnd)
        DestroyWindow();
    StopServer();
}

void CBackupServerDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOG, m_log);
    DDX_Control(dx, IDC_CLIENT_LIST, m_clients);
}

BOOL CBackupServerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CMenu* systemMenu = CMenu::FromHandle(::GetSystemMenu(m_hWnd, FALSE))) {
        const std::string about = LoadResString(tandrel::IDS_ABOUTBOX);
        if (!about.empty()) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about.c_str());
        }
    }
    CMenu menu;
    if (menu.LoadMenu(kMenu) && ::SetMenu(m_hWnd, menu))
        menu.Detach();
    m_clients.InitColumns();
    m_log.SetLineLimit(kMaxLogLines);

    m_noticeWindow.store(m_hWnd);
    // The server loads its settings, takes the drive table, listens and tells the client program
    // that no backup runs.
    m_server = std::make_unique<CBackupServerCore>(this);
    if (!m_server->Start(m_port)) {
        const unsigned port = m_port ? *m_port : ft::ReadTransferPort();
        AppendLogLines({"Cannot listen for clients on port " + std::to_string(port)});
    }
    return TRUE;
}

// The window has no OK button: Enter does not end the server.
void CBackupServerDlg::OnOK() {}

// The close box, Esc and Exit all end here: with clients connected, only OK to the question
// closes the window.
void CBackupServerDlg::OnCancel() {
    if (m_server && m_server->GetSessionCount() > 0 &&
        MessageBox(LoadResString(tandrel::IDS_STOP_BACKUP_QUESTION), kBackupServerTitle,
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    CDialog::OnCancel();
}

void CBackupServerDlg::OnDestroy() {
    // Ends the sessions and tells the client program that no backup runs.
    StopServer();
    CDialog::OnDestroy();
}

void CBackupServerDlg::StopServer() {
    DropNotices();
    // The window no longer offers the server while it stops.
    std::unique_ptr<CBackupServerCore> server = std::move(m_server);
    if (server) {
        // Stopping ends every session and joins the server's threads, which takes a while. It runs
        // on a worker while this thread keeps its loop turning, so the window keeps painting and a
        // session that waits for the window is answered.
        plat::Thread stopper;
        if (stopper.Start([&server] { server.reset(); })) {
            ui::WaitPumping(stopper.EndEvent(), plat::kInfinite);
            stopper.Join();
        }
        server.reset();
    }
    // What the sessions reported while they ended is not shown any more.
    DropNotices();
}

void CBackupServerDlg::DropNotices() {
    m_noticeWindow.store(nullptr);
    std::lock_guard guard(m_noticeLock);
    m_notices.clear();
    m_lines.clear();
    m_noticePosted = false;
}

LRESULT CBackupServerDlg::OnSysCommand(WPARAM id, LPARAM lParam) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CBackupServerAboutDlg about(this);
        about.DoModal();
        return 0;
    }
    const LRESULT result = DefWindowProc(WM_SYSCOMMAND, id, lParam);
    // Brought up by the client program: back from the task bar and in front of the windows
    // that covered it, where it was and as big as it was.
    if ((id & 0xFFF0) == SC_RESTORE && m_hWnd)
        SetForegroundWindow();
    return result;
}

void CBackupServerDlg::OnSystemCommand(uint32_t command) {
    if (const HWND window = m_noticeWindow.load())
        ::PostMessage(window, WM_SYSCOMMAND, command, 0);
}

void CBackupServerDlg::OnChangePassword() {
    if (!m_server)
        return;
    // The dialog stores and saves a change that follows the rules before it ends with OK.
    CChangePasswordDlg dialog(*m_server, this);
    dialog.DoModal();
}

void CBackupServerDlg::OnBackupLog() {
    CBackupLogListDlg dialog(CBackupLog::Folder(), this);
    dialog.DoModal();
}

void CBackupServerDlg::OnAppExit() {
    SendMessage(WM_CLOSE);
}

void CBackupServerDlg::AppendLogLines(const std::deque<std::string>& lines) {
    if (lines.empty())
        return;
    // One append for all the lines the window takes in at once; the box is never read back.
    std::string text;
    for (const std::string& line : lines) {
        if (!m_logEmpty || !text.empty())
            text += "\r\n";
        text += line;
    }
    m_log.AppendText(text.c_str());
    m_logEmpty = false;
    m_log.LineScroll(m_log.GetLineCount());
}

void CBackupServerDlg::AddLogLine(const std::string& text) {
    QueueLine(text);
}

void CBackupServerDlg::AddSession(const SessionRow& row) {
    Queue({Notice::kAddSession, row, {}});
}

int CBackupServerDlg::UpdateUpload(const SessionRow& row) {
    Queue({Notice::kUpdateUpload, row, {}});
    return 0;
}

int CBackupServerDlg::UpdateAviProgress(const SessionRow& row) {
    Queue({Notice::kUpdateAviProgress, row, {}});
    return 0;
}

void CBackupServerDlg::RemoveSession(const std::string& clientText) {
    Queue({Notice::kRemoveSession, {}, clientText});
}

void CBackupServerDlg::QueueLine(const std::string& text) {
    std::lock_guard guard(m_noticeLock);
    const HWND window = m_noticeWindow.load();
    if (!window)
        return;
    // The oldest line waiting would leave the box with the newest anyway.
    if (m_lines.size() >= static_cast<size_t>(kMaxLogLines))
        m_lines.pop_front();
    m_lines.push_back(text);
    PostNotice(window);
}

void CBackupServerDlg::Queue(Notice notice) {
    std::lock_guard guard(m_noticeLock);
    const HWND window = m_noticeWindow.load();
    if (!window)
        return;
    const bool progress = notice.kind == Notice::kUpdateUpload || notice.kind == Notice::kUpdateAviProgress;
    if (progress && m_notices.size() >= kMaxQueuedRowChanges)
        return;
    m_notices.push_back(std::move(notice));
    PostNotice(window);
}

void CBackupServerDlg::PostNotice(HWND window) {
    // One message carries every report queued before the window takes them in.
    if (!m_noticePosted)
        m_noticePosted = ::PostMessage(window, WM_SERVER_NOTICE, 0, 0) != FALSE;
}

LRESULT CBackupServerDlg::OnServerNotice(WPARAM, LPARAM) {
    std::vector<Notice> notices;
    std::deque<std::string> lines;
    {
        std::lock_guard guard(m_noticeLock);
        notices.swap(m_notices);
        // A turn takes a share of the lines, so the window's other work (painting, the user, the
        // system's end request) gets its turn under any flood; the rest come in the next turn.
        if (m_lines.size() <= kLinesPerTurn) {
            lines.swap(m_lines);
        } else {
            const auto share = m_lines.begin() + static_cast<std::ptrdiff_t>(kLinesPerTurn);
            lines.assign(std::make_move_iterator(m_lines.begin()), std::make_move_iterator(share));
            m_lines.erase(m_lines.begin(), share);
        }
        m_noticePosted = false;
        if (!m_lines.empty())
            if (const HWND window = m_noticeWindow.load())
                PostNotice(window);
    }
    AppendLogLines(lines);
    for (const Notice& notice : notices) {
        switch (notice.kind) {
        case Notice::kAddSession:
            m_clients.AddSession(notice.row);
            break;
        case Notice::kUpdateUpload:
            m_clients.UpdateUpload(notice.row);
            break;
        case Notice::kUpdateAviProgress:
            m_clients.UpdateAviProgress(notice.row);
            break;
        case Notice::kRemoveSession:
            m_clients.RemoveSession(notice.text);
            break;
        }
    }
    return 0;
}
