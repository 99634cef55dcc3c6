// The main window's members that a playback thread calls on its own thread, without a lock:
// the play time and its hour and minute fields, the latched play buttons, and posted messages.
// The main window implements them; a playback thread is given the window as this interface, so
// the engine stays free of windows.
#pragma once

#include <cstdint>

class CVTime;

class CDizudeDlgPlayback {
public:
    virtual ~CDizudeDlgPlayback() = default;

    // Makes the time the play time (mode 0: the hour and minute fields from the time; 1: 23:59;
    // 2: 00:00). 1 when taken, 0 when the time lies on another local day (nothing is shown).
    virtual int UpdatePlayTime(CVTime& time, int mode) = 0;
    virtual void SetPlayHour(int hour) = 0;
    virtual void SetPlayMinute(int minute) = 0;
    // which 1: the Play button, 0: the backward play button; state non-zero latches it.
    virtual void SetPlayButtonState(int which, int state) = 0;
    // Posts a message to the window (carried to its user-interface thread). false when the
    // window is gone.
    virtual bool PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
