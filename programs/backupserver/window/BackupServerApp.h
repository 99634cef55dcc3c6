// CBackupServerApp, the backup server program: one server per station (the client program finds
// it by its window title), the server's string tables, and the main window run until it closes.
#pragma once

#include "platform/ui/WinDefs.h"

class CBackupServerApp {
public:
    // The caption of the program's message boxes.
    static constexpr const char* kAppName = "Tandrel";

    // Ends at once when another server runs; else runs the main window. FALSE: the program ends
    // when the window has closed.
    BOOL InitInstance();
};
