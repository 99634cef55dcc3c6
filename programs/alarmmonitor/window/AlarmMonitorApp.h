// CAlarmMonitorApp, the alarm monitor program: ends at once in the Quilla edition; a second copy
// brings the first one's window to the front and ends; else the main window runs until it ends.
#pragma once

#include "platform/ui/WinApp.h"

class CAlarmMonitorApp : public CWinApp {
public:
    static constexpr const char* kAppName = "Sirenta";

    CAlarmMonitorApp() : CWinApp(kAppName) {}

    // What the start found: another copy activated, the Quilla edition, or the window ran.
    enum class Start { Ran, Quilla, OtherCopy };
    Start LastStart() const { return m_lastStart; }

    // FALSE in every case: the program ends when the window has ended, with no loop of its own.
    BOOL InitInstance() override;
    // The system's end request ends the window as its Exit command does, without a question and
    // without hiding it in the tray.
    void OnEndRequest() override;

    // Finds a running copy by the title in ".\Emergency.pid" and asks it to come to the front.
    static bool ActivateOtherCopy();

private:
    Start m_lastStart = Start::Ran;
};
