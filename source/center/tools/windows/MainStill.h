// The Save (1228) and Print (1229) commands on the played pictures: the still command
// (StillCommand.h) answered from the viewer mode in use (the display window's cell pictures or the
// popup frame's zoomed cell), the current site, the playback and the backups. The part works on the
// live view, the playback and the backup part it is handed and reaches the main window only through
// CMainStill::Window; the window maps the two commands to it.
#pragma once

#include "source/center/common/windows/MainWindowCalls.h"
#include "source/center/tools/windows/StillCommand.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CLiveViewPart;
class CMainBackup;
class CPlaybackPart;

class CMainStill {
public:
    // What Save and Print need of the main window, all on the window's thread.
    class Window : public CMainWindowCalls {
    public:
        // The popup frame shows the pictures (the options' render mode), not the display window.
        virtual bool IsPopupMode() = 0;
        // The selected playback cell: the popup frame's or the enlarged one; -1 for none.
        virtual int SelectedPlaybackCell() = 0;
        // The search panel and the video window take no input while the backup dialog runs.
        virtual void EnablePanels(bool enable) = 0;
        // The immediate backup dialog (the backup part's; tests stand in for it).
        virtual std::unique_ptr<CBackupDialogLink> MakeBackupDialog() = 0;
        // The location text of a site's folder.
        virtual std::string SiteLocation(const std::string& folder) = 0;
        virtual bool IsRunFromCd() = 0;
        // Runs a session call, which waits for the site, off the window's thread while the window
        // keeps its loop turning.
        virtual void RunPumping(const std::function<void()>& call) = 0;
        // The window's free-space check of a drive for a file (a local path), which shows why it
        // fails in its own boxes.
        virtual bool CheckFreeSpace(char drive, const std::filesystem::path& file) = 0;
    };

    CMainStill(Window& window, CLiveViewPart& liveView, CPlaybackPart& playback, CMainBackup& backup);
    ~CMainStill();
    CMainStill(const CMainStill&) = delete;
    CMainStill& operator=(const CMainStill&) = delete;

    void OnSave();
    void OnPrint();

private:
    class Host;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<CStillCommand> m_command;
};
