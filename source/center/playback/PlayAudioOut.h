// The audio object of a local playback thread: the engine's playback audio (its queue of frames
// waiting for their sound and its pacing clock) bound to the client's audio output window. It
// owns the play state word that the window writes through a pointer and the playback thread
// reads; the word is atomic, since both threads write it.
#pragma once

#include "libs/engine/PlayAudio2.h"

#include <atomic>
#include <cstdint>

class CPlayAudioOut : public CPlayAudio2 {
public:
    static constexpr int32_t kStateOpened = 2;

    CPlayAudioOut() = default;
    ~CPlayAudioOut() override = default;

    // Remembers the window and hands it the state word. 0.
    long AttachOutput(IAudioOutputWindow* window) override;
    // Stops unless stopped, then empties the queue and forgets the shown frame. 0.
    long Reset() override;
    // Closes the window's device unless stopped; the state becomes 3 when that worked. 0.
    long Stop() override;
    // Playing only: pauses the device; the state becomes 4 when that worked. 0.
    long Pause() override;
    // Paused only: restarts the device; the state becomes 1 and the pacing clock restarts. 0.
    long Resume() override;
    // Gives the frame's sound to the window. 0.
    long PutFrame(CVFrame2* frame) override;
    // Hundredths of a second by which the video frame is ahead of the sound heard (0 or less).
    // 1 (gap untouched) without a video id, a window or a playing sound, or when the video is later.
    long GetFrameGap(CSIBoxFrameID* video, int* gap) override;
    int IsVideoAhead(CSIBoxFrameID* video) override;
    int CompareFrameRange(CSIBoxFrameID* video) override;
    long GetState() override { return m_nState.load(); }
    long GetBufferedCount() override;
    int IsBufferCreated() override;
    tagBOX_FRAMEID2* GetAudioFrameID() override;

    IAudioOutputWindow* GetOutput() const { return m_pWindow; }

private:
    std::atomic<int32_t> m_nState{kStateStopped};
    IAudioOutputWindow* m_pWindow = nullptr;
    CSIBoxFrameID m_playing; // the window's playing id, as GetAudioFrameID answers it
};
