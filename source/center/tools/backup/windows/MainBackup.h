// The main window's side of the backups: the client's backup thread that runs local jobs of played
// data (made on first use; its failed copies shown while no stop was asked), the immediate backup
// dialog the Save command opens, a connected site's own backup as the operator follows it, and the
// busy animation while a backup runs. It reaches the main window only through CMainBackup::Window
// and works on the playback it is handed.
#pragma once

#include "platform/ui/WinDefs.h"
#include "source/center/common/windows/MainWindowCalls.h"
#include "source/center/common/windows/MainWindowNotices.h"
#include "source/center/tools/backup/BackupDialogLink.h"
#include "source/center/tools/backup/SiteBackupWatch.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CAnimateCtrl;
class CBackupDlg;
class CPlaybackPart;
class CSiteBackupThread;
class CWnd;

class CMainBackup : private CMainWindowNotices::Hearer<CMainWindowNotices::SiteClosing> {
public:
    // The station's backup server, found by its title.
    static constexpr const char* kServerTitle = "V-Dizude Backup Server";
    // The backup server reports its work to the window found under the client's title.
    static constexpr UINT WM_BACKUP_ACTIVITY = 8725;
    // And tells it of a backup in a CD-ROM drive's folder that is not on the disc.
    static constexpr UINT WM_BACKUP_DISC_KEPT = 8731;
    // Posted to the window by the part itself: a site backup's failure waits for its box until
    // the close that caused it has ended.
    static constexpr UINT WM_SITE_BACKUP_BOX = 0x7E31;
    // Where the site backup's two lines are painted in the top bar.
    static constexpr RECT kSiteBackupLineRect = {476, 1, 476 + 266, 1 + 24};
    // Said when the played recording holds nothing to back up.
    static constexpr uint32_t IDS_NOTHING_TO_BACK_UP = 27560;

    // What the backups need of the main window, all on the window's thread.
    class Window : public CMainWindowCalls {
    public:
        // The window the dialog, the animation and the boxes belong to, which the backup thread's
        // notices are posted to.
        virtual CWnd* Owner() = 0;
        // The backup thread's and the backup server's notices go to the part through the window's
        // message map.
        virtual void MapMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) = 0;
        // Runs a call that waits (the backup thread's start and end) off the window's thread while
        // the window keeps its loop turning.
        virtual void RunPumping(const std::function<void()>& call) = 0;
        // The user may see the camera (0-15).
        virtual bool IsCameraAllowed(int camera) = 0;
        // The folder of the skin pictures, which holds the busy animation's clip.
        virtual std::string ImageFolder() = 0;
    };

    // Maps the backup thread's and the backup server's notices through the window, and hears of
    // the sites that close: a lost site's awaited backup fails at once.
    CMainBackup(Window& window, CPlaybackPart& playback, CMainWindowNotices& notices);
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
    // Starts nothing, and says so, when the played store answers no recorded range.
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
    // A lost site whose backup is awaited: its line says so at once, its box once the close ends.
    void Hear(const CMainWindowNotices::SiteClosing& closing) override;

    Window& m_window;
    CPlaybackPart& m_playback;
    std::shared_ptr<Work> m_pWork;
    backup::CSiteBackupWatch m_SiteWatch;
    bool m_abServerRunning[2] = {false, false}; // sources 101 and 102
    std::unique_ptr<CAnimateCtrl> m_pAnimation;
    std::optional<backup::SiteBackupReport> m_pendingBox;
    CMainWindowNotices::Subscription<CMainWindowNotices::SiteClosing> m_closings;
};
