// The main window's members that a playback thread calls on its own thread, without a lock:
// the play time and its hour and minute fields, the latched play buttons, and posted messages.
// The main window implements them; a playback thread is given the window as this interface, so
// the engine stays free of windows.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

class CVFrame2;
class CVTime;

// One decoded played picture as a playback thread hands it on (valid only during the call).
struct CPlaybackPicture {
    const BYTE* pixels = nullptr;
    long size = 0;
    long width = 0;
    long height = 0;
    long outputType = 0;             // 201 or 202: packed YUV 4:2:2, top-down rows
    const CVFrame2* frame = nullptr; // the frame it was decoded from
    SYSTEMTIME localTime{};          // the frame's time on the site's wall clock
};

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

    // Hands a played picture of a camera (0-15) to the viewers: copied into their slot and
    // the repaint posted; never touches a widget on the calling thread.
    virtual void ShowPlaybackFrame(const CPlaybackPicture& picture, int camera) = 0;
    // The pause between played frames in ms (the speed setting), read before every paced frame.
    virtual uint32_t GetPlaybackDelay() = 0;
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
