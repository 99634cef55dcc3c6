// The station's companion programs as the main window's buttons start them, a part of the window:
// buttons 3001-3004 bring the companion program up (started through the part's launcher when it
// does not run), 3005 starts the central-work program and HELP the user guide (Companions.h). The
// program the launcher started last ends with the window, and when a connection or the mosaic
// takes the screen (EndLastStarted). It reaches the window only through CMainCompanions::Window.
#pragma once

#include "source/center/common/windows/MainWindowCalls.h"

#include <memory>

class CProcessManager;
class CWnd;

class CMainCompanions {
public:
    class Window : public CMainWindowCalls {
    public:
        // The window the programs' messages are shown over.
        virtual CWnd* Owner() = 0;
        // The HELP button does not stay pressed behind the help program's own window.
        virtual void CancelHelpPress() = 0;
    };

    explicit CMainCompanions(Window& window);
    ~CMainCompanions();
    CMainCompanions(const CMainCompanions&) = delete;
    CMainCompanions& operator=(const CMainCompanions&) = delete;

    // Buttons 3001-3004, 3005 and HELP.
    void OnCompanionButton(int id);
    void OnCentralWork();
    void OnHelpButton();
    // Ends the program the launcher started last, if it still runs.
    void EndLastStarted();
    CProcessManager& Launcher() { return *m_pLauncher; }

private:
    Window& m_window;
    std::unique_ptr<CProcessManager> m_pLauncher;
};
