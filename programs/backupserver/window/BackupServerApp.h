// CBackupServerApp, the backup server program: one server per station (the client program finds
// it by its window title), the server's string tables, and the main window run until it closes.
#pragma once

#include "platform/ui/WinApp.h"

class CBackupServerApp : public CWinApp {
public:
    // The caption of the program's message boxes.
    static constexpr const char* kAppName = "Tandrel";

    CBackupServerApp() : CWinApp(kAppName) {}
    // Ends at once when another server runs; else runs the main window as a modal dialog. FALSE:
    // the program ends when the window has closed, without a message loop of its own.
    BOOL InitInstance() override;
    // The system's end request ends the window as its Exit command does, without a question and
    // without hiding it in the tray.
    void OnEndRequest() override;
};
