// CCorvinaApp, the site status monitor program: reads the command line, makes the main frame with
// its document, and runs the loop until the frame closes.
#pragma once

#include "platform/ui/WinApp.h"

#include <string_view>

class CCorvinaDoc;

class CCorvinaApp : public CWinApp {
public:
    static constexpr const char* kAppName = "Corvina check/monitoring program";

    CCorvinaApp();
    ~CCorvinaApp() override;
    BOOL InitInstance() override;

    // Set when the command line holds "/d" in any case.
    int m_nDirectConnect = 0;
};
