// What a playback thread asks of the main window on its own thread, without a lock: the latched
// play buttons, the search panel's calls, the options it reads, and posted messages. The main
// window implements it; a playback thread is given the window as this interface, so the engine
// stays free of windows. The pictures and the play time do not pass through the window: the
// client's threads hand them to the viewers and to the playback part.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

class CDizudeDlgPlayback {
public:
    virtual ~CDizudeDlgPlayback() = default;

    // which 1: the Play button, 0: the backward play button; state non-zero latches it.
    virtual void SetPlayButtonState(int which, int state) = 0;
    // Posts a message to the window (carried to its user-interface thread). false when the
    // window is gone.
    virtual bool PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

    // The frame-skip selection; Clear sets it to 0 and redraws it (posted).
    virtual int GetFrameSkipSelection() = 0;
    virtual void ClearFrameSkipSelection() = 0;
    // The sound switch of the audio-play settings: non-zero for sound on.
    virtual int GetAudioPlaySwitch() = 0;
    // The switch that keeps remote search data in the search cache.
    virtual int IsSearchRecording() = 0;
    virtual void EnableSearchCameraButtons(int enable) = 0;
    // The search panel's calls, when a panel exists (HasSearchPanel); posted to it.
    virtual bool HasSearchPanel() = 0;
    virtual void CheckPlayButton(int which, int state) = 0;
    // phase 0 begin, 1 end; kind 0 step forward, 1 step backward, 2 first, 3 last, 4 idle.
    virtual void IndexSearchProgress(int phase, int kind) = 0;
};
