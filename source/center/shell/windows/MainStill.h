// The Save (1228) and Print (1229) commands on the played pictures: the still command
// (StillCommand.h) answered from the viewer mode in use (the display window's cell pictures or the
// popup frame's zoomed cell), the current session, the playback and the backups. The main window
// maps the two commands to it and hands it the state it shares and the calls tests stand in for.
#pragma once

#include "source/center/shell/StillCommand.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CClientConfig;
class CLiveViewPart;
class CMainBackup;
class CPlaybackPart;
class CWnd;

class CMainStill {
public:
    struct Shared {
        const CClientConfig& config; // the viewer mode
        CLiveViewPart& liveView;     // the display window's cells
        CPlaybackPart& playback;
        CMainBackup& backup;
        CWnd* const& searchPanel; // while it exists
        const uint8_t& runFromCd;
        // The popup frame's selected cell (-1 none), the video window's input, the immediate
        // backup dialog and a site folder's location text, as the window gives them.
        std::function<int()> popupSelectedCell;
        std::function<void(bool)> enableVideoWindow;
        std::function<std::unique_ptr<CBackupDialogLink>()> makeBackupDialog;
        std::function<std::string(const std::string&)> siteLocation;
    };

    explicit CMainStill(Shared shared);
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
