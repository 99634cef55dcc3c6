// The audio output window of recorded playback as the playback audio object reaches it: the
// window queues the sound of the frames it is given, runs its device once enough waits, and
// tells which frame's sound is being heard. The client's window implements it; the engine and
// the playback threads see only this, so they stay free of windows.
#pragma once

#include "platform/storerecords/SIBoxFrameID.h"

#include <atomic>
#include <cstdint>

class CVFrame2;

class IAudioOutputWindow {
public:
    virtual ~IAudioOutputWindow() = default;

    // The audio object's play state word (1 playing, 2 opened, 3 stopped, 4 paused); the window
    // writes every later change through it.
    virtual void SetStatePtr(std::atomic<int32_t>* state) = 0;
    // Queues a copy of the frame's sound: 1, or 0 when the frame carries nothing playable.
    virtual int PutFrame(CVFrame2* frame) = 0;
    // The device's results: 0 success, anything else failure (the state then stays).
    virtual uint32_t Pause() = 0;
    virtual uint32_t Restart() = 0;
    virtual uint32_t CloseWave() = 0;
    // Non-zero while the window collects its first sound before it starts its device.
    virtual int IsBufferCreated() const = 0;
    virtual long GetBufferedCount() const = 0;
    // The id of the frame whose sound is heard now: false (id untouched) when none is.
    virtual bool GetCurrentFrameID(CSIBoxFrameID* id) const = 0;
    // The kept copy of that id (zero after a reset).
    virtual CSIBoxFrameID GetCurrentFrameIDCopy() const = 0;
};
