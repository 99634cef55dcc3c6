// The receive progress bar's worker, a part of the main window: it follows the sessions' receive
// counters (ReceiveProgress.h) and posts the bar's position in per cent to the bar, a control of
// the window's template. It runs from the start of the window until its end.
#pragma once

#include "platform/base/Thread.h"
#include "platform/ui/WinDefs.h"

#include <atomic>
#include <cstdint>

class CMainProgress {
public:
    // Starts the worker, which posts to the bar (a null bar: nothing is posted).
    void Start(HWND bar);
    // Ends the worker and joins it; on the window's thread the join keeps the window served.
    void Stop();

private:
    // Follows the receive counters while m_bRunning is set.
    void Run();

    std::atomic<uint8_t> m_bRunning{1}; // cleared when the window ends; the worker loops on it
    plat::Thread m_thread;
    HWND m_hBar = nullptr; // the progress bar as the worker posts to it
};

// The progress bar's position for received of expected bytes: (received x 100 + 10) / expected,
// taken in 64 bits; 0 when either is 0 or all has arrived.
int ProgressPercent(int32_t expected, int32_t received);
