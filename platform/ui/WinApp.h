// CWinApp: the program's application object. The program makes one; AfxWinMain runs it:
// InitInstance sets the program up (FALSE ends it at once), Run turns the message loop until the
// quit message comes, and ExitInstance tidies up and gives the program's exit code. The main
// window (m_pMainWnd) ends the loop when it is destroyed.
#pragma once

#include "platform/ui/WinDefs.h"

#include <string>

class CWnd;

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // Turns the message loop until the quit message; answers ExitInstance's code.
    virtual int Run();
    // Answers the program's exit code: by default the quit message's code.
    virtual int ExitInstance();
    // A command that no window took; TRUE when the application handled it.
    virtual BOOL OnCmdMsg(UINT id, int code);
    // The system asks the program to end (SIGTERM or SIGINT while AfxWinMain runs it), on the UI
    // thread: by default the main window is closed as its close box would (WM_CLOSE), or the loop
    // ends when there is none. A program whose close asks questions ends without them here.
    virtual void OnEndRequest();

    CWnd* m_pMainWnd = nullptr;
    std::string m_pszAppName;
    // The command line after the program's name, its words joined by blanks.
    std::string m_lpCmdLine;

protected:
    // The code of the quit message that ended the loop.
    int QuitCode() const;
};

// The application object of the program; null before it is made and after it is gone.
CWinApp* AfxGetApp();
// Runs the application object: makes the Qt application when there is none, then InitInstance,
// and Run when that succeeded; answers the program's exit code.
int AfxWinMain(int argc, char** argv);
// Ends the application's message loop with the code, once the messages posted before it are
// delivered; from any thread.
void PostQuitMessage(int exitCode);
