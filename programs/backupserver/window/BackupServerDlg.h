// CBackupServerDlg, the backup server's main window, "V-Dizude Backup Server": the list of the
// clients and the log box, the menu (password change, backup logs, exit) and the About box on the
// system menu. It owns the server and shows what the sessions report. The sessions report from
// their own threads: each report is queued, and the window takes the queue in on the UI thread.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/SessionRow.h"
#include "programs/backupserver/window/ClientListCtrl.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CBackupServerDlg : public CDialog, public CBackupServerView {
public:
    static constexpr UINT IDD = 102;
    static constexpr UINT IDR_MAINMENU = 130;
    static constexpr int IDC_LOG = 1002;
    static constexpr int IDC_CLIENT_LIST = 1003;
    static constexpr UINT ID_CHANGE_PASSWORD = 32771;
    static constexpr UINT ID_BACKUP_LOG = 32772;
    static constexpr UINT ID_APP_EXIT = 57665;
    static constexpr UINT IDM_ABOUTBOX = 0x0010;
    // The sessions' reports wait in the queue.
    static constexpr UINT WM_SERVER_NOTICE = WM_USER + 100;
    // The lines the log box keeps at least (and at most twice as many), the oldest going first.
    // Lines waiting for the window beyond as many would only push one another out of the box, so
    // the queue keeps no more either: a flood of reports costs the window the same whatever its
    // length.
    static constexpr int kMaxLogLines = 5000;
    // The lines one turn of the window's loop shows at most.
    static constexpr size_t kLinesPerTurn = 500;
    // Changes of the client list waiting for the window. Adds and removals always wait (only
    // clients with the right password make them); progress beyond this is dropped, as the next
    // progress of the row shows it again.
    static constexpr size_t kMaxQueuedRowChanges = 1024;

    // The server listens on the port given, else on the port of the settings.
    explicit CBackupServerDlg(std::optional<uint16_t> port = std::nullopt, CWnd* parent = nullptr);
    ~CBackupServerDlg() override;

    // What the sessions report, from any thread; shown once the UI thread takes the queue in.
    void AddLogLine(const std::string& text) override;
    void AddSession(const SessionRow& row) override;
    // The row is looked for on the UI thread: these answer 0 at once.
    int UpdateUpload(const SessionRow& row) override;
    int UpdateAviProgress(const SessionRow& row) override;
    void RemoveSession(const std::string& clientText) override;
    // Another program's system command (the client program brings the window up with SC_RESTORE)
    // arrives as WM_SYSCOMMAND on the UI thread.
    void OnSystemCommand(uint32_t command) override;

    CBackupServerCore* GetServer() const { return m_server.get(); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    // A change of the client list.
    struct Notice {
        enum Kind { kAddSession, kUpdateUpload, kUpdateAviProgress, kRemoveSession } kind;
        SessionRow row;
        std::string text;
    };
    void Queue(Notice notice);
    void QueueLine(const std::string& text);
    // Asks the window to take the queue in; called with the queue's lock held.
    void PostNotice(HWND window);
    LRESULT OnServerNotice(WPARAM, LPARAM);
    LRESULT OnSysCommand(WPARAM id, LPARAM lParam);
    void OnChangePassword();
    void OnBackupLog();
    void OnAppExit();
    // Appends lines to the log box and scrolls to the last.
    void AppendLogLines(const std::deque<std::string>& lines);
    // Stops the server (its sessions end) and drops the reports still queued.
    void StopServer();
    // Takes no more reports from the sessions and forgets those not yet shown.
    void DropNotices();

    std::optional<uint16_t> m_port;
    CEdit m_log;
    CClientListCtrl m_clients;
    std::unique_ptr<CBackupServerCore> m_server;
    bool m_logEmpty = true; // the log box holds no line yet (UI thread)
    std::mutex m_noticeLock;
    std::vector<Notice> m_notices;
    std::deque<std::string> m_lines; // at most kMaxLogLines
    bool m_noticePosted = false;
    std::atomic<HWND> m_noticeWindow{nullptr}; // null while the window cannot take reports
};
