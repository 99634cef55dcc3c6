// The running playback as the viewers' cells drive it: whether a play thread runs, its status, the
// cameras it reads and its sound (a played picture brings its own marks, PlayedMarks). The playback part
// answers it from its thread (none running: stopped, nothing plays); the display window is given it
// once, so a click on a playback cell reaches playback without passing through the main window.
// Called on the user-interface thread.
#pragma once

#include "platform/base/WinTypes.h"

class IPlaybackControl {
public:
    virtual ~IPlaybackControl() = default;

    virtual bool HasPlaybackThread() const = 0;
    // The playback's time may change now (stopped or paused, or no thread).
    virtual bool CanPlaybackChangeTime() const = 0;
    // The play thread's status (the engine's PLAY_ values); stopped without a thread.
    virtual int GetPlayStatus() const = 0;
    virtual void SetPlayStatus(int status) = 0;
    virtual void EnablePlaybackAudio(bool on) = 0;
    // The playback reads only the cameras of the mask; RestorePlaybackCameras goes back to the
    // search cameras.
    virtual void SelectPlaybackCameras(WORD mask) = 0;
    virtual void RestorePlaybackCameras() = 0;
    // The camera's sound plays when on is non-zero; on >= 0 also becomes the audio-play switch,
    // on -1 lets the switch decide.
    virtual void SetAudioPlayback(int on, int camera) = 0;
};
