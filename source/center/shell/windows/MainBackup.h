// The main window's side of the backups: the client's backup thread that runs local jobs of played
// data (made on first use; its failed copies shown while no stop was asked), the immediate backup
// dialog the Save command opens, a connected site's own backup as the operator follows it, and the
// busy animation while a backup runs.
#pragma once

#include "platform/ui/WinDefs.h"
#include "source/center/shell/StillCommand.h"
#include "source/center/tools/backup/SiteBackupWatch.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CDizudeDlg;
class CAnimateCtrl;
class CBackupDlg;
class CSiteBackupThread;

class CMainBackup {
public:
    // The station's backup server, found by its title.
    static constexpr const char* kServerTitle = "V-Dizude Backup Server";
    // The backup server reports its work to the window found under the client's title.
    static constexpr UINT WM_BACKUP_ACTIVITY = 8725;
    // And tells it of a backup in a CD-ROM drive's folder that is not on the disc.
    static constexpr UINT WM_BACKUP_DISC_KEPT = 8731;
    // Where the site backup's two lines are painted in the top bar.
    static constexpr RECT kSiteBackupLineRect = {476, 1, 476 + 266, 1 + 24};

    // Maps the backup thread's and the backup server's notices to the window through mapMessage
    // (the window's message map); of the window it calls only what the window offers everyone.
    using MessageMapper = std::function<void(UINT, std::function<LRESULT(WPARAM, LPARAM)>)>;
    CMainBackup(CDizudeDlg& dlg, const MessageMapper& mapMessage);
    ~CMainBackup();
    CMainBackup(const CMainBackup&) = delete;
    CMainBackup& operator=(const CMainBackup&) = delete;

    // The client's backup thread (made on first use), and its end (joined, the window served).
    CSiteBackupThread& Thread();
    void End();
    bool IsLocalRunning() const;
    void StopLocal();
    // The camera names of the played recording (or, for a connected site without them, those of
    // the setup it sent at login).
    std::array<std::string, 16> PlayedCameraNames();
    // The immediate backup dialog of the Save command, and the local backup of played data it
    // hands on to the backup thread.
    std::unique_ptr<CBackupDialogLink> MakeDialog();
    void StartLocal(const BACKUP_SCHEDULE3& schedule, int type);
    // Asks the station's backup server to report its running backups; false when none listens.
    static bool IsServerRunning();

    // A connected site's own backup: two lines painted in the top bar beside the backup
    // animation, and a box when it ends or fails. The Save command starts it; the backup server's
    // activity, the site's announcement of the set and the clock's timer move it on (all on the
    // window's thread).
    backup::CSiteBackupWatch& SiteWatch() { return m_SiteWatch; }
    const backup::CSiteBackupWatch& SiteWatch() const { return m_SiteWatch; }
    void ShowSiteBackup(const std::optional<backup::SiteBackupReport>& report, bool box);
    // A site announced a backup set on this station (its drive "X:" and set folder).
    void OnSetAnnounced(const std::string& drive, const std::string& setFolder);
    // The busy animation beside the title runs while this client's backup (source 101) or the
    // backup server's (102) runs.
    bool IsAnimationShown() const;

private:
    struct Work;
    class SaveDialog;
    Work& GetWork();
    LRESULT OnCopyFail(WPARAM wParam, LPARAM lParam);
    void KeepCaption(const CBackupDlg& dlg, const std::array<std::string, 16>& names);
    // The backup server's report of a source's start (1011) or end (1012).
    void OnServerActivity(int source, int event);

    CDizudeDlg& m_dlg;
    std::shared_ptr<Work> m_pWork;
    backup::CSiteBackupWatch m_SiteWatch;
    bool m_abServerRunning[2] = {false, false}; // sources 101 and 102
    std::unique_ptr<CAnimateCtrl> m_pAnimation;
};
