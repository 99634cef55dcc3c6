// The audio side of a playback thread: frames read while sound is on are queued here, the sound
// of those that carry it goes to the client's audio output, and the pacing clock tells when
// each queued video frame is due against the sound being heard. The output itself (the client's
// CPlayAudioOut over its wave output window) supplies the pure operations.
#pragma once

#include "libs/engine/AudioOutputWindow.h"
#include "libs/engine/BufferPlay2.h"
#include "libs/engine/PlayTimeSyncManager2.h"
#include "platform/storerecords/StoreRecords.h"

#include <memory>

class CSIBoxFrameID;
class CVFrame2;

class CPlayAudio2 {
public:
    // The play queue made on first use: at most 5760 frames, its audio part full at 5.
    static constexpr long kQueueMaximum = 5760;
    static constexpr unsigned long kQueueItemSize = 6480;
    static constexpr int kQueueAudioLimit = 5;
    // Play states of the output (GetState).
    static constexpr long kStatePlaying = 1;
    static constexpr long kStateStopped = 3;
    static constexpr long kStatePaused = 4;

    CPlayAudio2();
    virtual ~CPlayAudio2();
    CPlayAudio2(const CPlayAudio2&) = delete;
    CPlayAudio2& operator=(const CPlayAudio2&) = delete;

    // The output's operations, in the order of the virtual table.
    virtual long AttachOutput(IAudioOutputWindow* window) = 0;
    virtual long Reset() = 0;
    virtual long Stop() = 0;
    virtual long Pause() = 0;
    virtual long Resume() = 0;
    // Takes the sound of an audio frame for output (the output keeps its own copy).
    virtual long PutFrame(CVFrame2* frame) = 0;
    virtual long GetFrameGap(CSIBoxFrameID* video, int* gap) = 0;
    virtual int IsVideoAhead(CSIBoxFrameID* video) = 0;
    virtual int CompareFrameRange(CSIBoxFrameID* video) = 0;
    // 1 playing, 3 stopped, 4 paused (the client also uses 2: opened, not yet playing).
    virtual long GetState() = 0;
    virtual long GetBufferedCount() = 0;
    // Non-zero once the output has begun collecting sound for its device.
    virtual int IsBufferCreated() = 0;
    // 1 when the video frame is due against the sound heard now.
    virtual int IsFrameDisplay(tagBOX_FRAMEID2 videoId);
    // Drops a queue that still holds frames (1), else 0.
    virtual int IsAudioStopFirstPlay();
    virtual void AudioSyncInit();
    // The id of the audio being heard now; null while none is.
    virtual tagBOX_FRAMEID2* GetAudioFrameID() = 0;

    // Queues a frame (the queue's ownership rule holds: 0, 2402, 3207 and 3208 leave it with the
    // queue, other results with the caller). audioWanted: this frame's sound is to be heard.
    // 3208 when the output is stopped and has not begun.
    long PutFrame(CVFrame2* frame, int audioWanted);
    // The oldest queued frame, now the caller's.
    long GetFrame(CVFrame2** frame);
    int IsAudioBufferFull() const { return m_pQueue ? m_pQueue->IsAudioBufferFull() : 0; }

    // The id of the video frame on screen.
    void SetCurVideoPlayBoxFrameID(const tagBOX_FRAMEID2* id);
    tagBOX_FRAMEID2* GetCurVideoPlayBoxFrameID() { return m_pCurVideo.get(); }
    void ReleaseCurVideoPlayBoxFrameID() { _InitMember(); }

    CBufferPlay2* GetQueue() { return m_pQueue.get(); }

protected:
    // Empties and drops the queue, forgets the video id and restarts the pacing clock.
    void _InitMember();

    CPlayTimeSyncManager2 m_SyncManager;

private:
    std::unique_ptr<CBufferPlay2> m_pQueue;
    std::unique_ptr<tagBOX_FRAMEID2> m_pCurVideo;
};
