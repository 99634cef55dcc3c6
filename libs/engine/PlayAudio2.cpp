/*
 * Sends each incoming frame three ways: its sound to the output, its id to the pacing clock, and
 * the frame itself to a play queue made on first use. GetFrame hands the queued frames back, and
 * IsFrameDisplay asks the clock whether one is due against the audio id the output reports. Queue,
 * video id and clock are reset together, so ids from before a reset never pace the frames after
 * it.
 */
#include "libs/engine/PlayAudio2.h"

#include "platform/storerecords/VFrame2.h"

#include <new>

CPlayAudio2::CPlayAudio2() {
    _InitMember();
}

CPlayAudio2::~CPlayAudio2() {
    _InitMember();
}

void CPlayAudio2::_InitMember() {
    if (m_pQueue) {
        CVFrame2* frame = nullptr;
        // GetFrame passes ownership to the caller, so each frame drained here has to be deleted
        // here.
        while (m_pQueue->GetFrame(&frame) == BUF_OK && frame)
            CBufferPlay2::DeleteFrame(frame);
        m_pQueue->RemoveAll();
        m_pQueue.reset();
    }
    m_pCurVideo.reset();
    AudioSyncInit();
}

long CPlayAudio2::PutFrame(CVFrame2* frame, int audioWanted) {
    if (!frame || !frame->GetIndex())
        return BUF_ERR_NULL;
    if (!m_pQueue) {
        auto queue = std::unique_ptr<CBufferPlay2>(new (std::nothrow) CBufferPlay2);
        if (!queue)
            return BUF_ERR_NO_MEMORY;
        const long rc = queue->Create(kQueueMaximum, kQueueItemSize, kQueueAudioLimit);
        if (rc != BUF_OK)
            return rc;
        // Kept only once Create has succeeded; after a failure the next frame tries again.
        m_pQueue = std::move(queue);
    }
    long audioLength = 0;
    if (audioWanted) {
        BYTE* audio = nullptr;
        frame->GetAudioBuffer(&audio, &audioLength);
        if (audioLength != 0)
            PutFrame(frame);
    }
    // The frame id is read before the queue may let the frame go.
    m_SyncManager.AddFrameInfo(frame->GetIndex()->FrameID, audioLength > 0);
    const long rc = m_pQueue->PutFrame(frame, 0, 0);
    // The stopped state is reported only for frames the queue now owns. Answering 3208 over
    // another failure would tell the caller the frame was taken, and it would leak.
    const bool queueOwns = rc == BUF_OK || rc == BUF_ERR_FULL || rc == PLAY_ERR_AUDIO_FULL;
    if (queueOwns && !IsBufferCreated() && GetState() == kStateStopped)
        return PLAY_ERR_OUTPUT_STOPPED;
    return rc;
}

long CPlayAudio2::GetFrame(CVFrame2** frame) {
    if (!frame)
        return BUF_ERR_NULL;
    if (!m_pQueue) {
        *frame = nullptr;
        return BUF_ERR_NOT_CREATED;
    }
    return m_pQueue->GetFrame(frame);
}

int CPlayAudio2::IsFrameDisplay(tagBOX_FRAMEID2 videoId) {
    return m_SyncManager.IsOverCurrentFrameTime(videoId, GetAudioFrameID());
}

int CPlayAudio2::IsAudioStopFirstPlay() {
    if (m_pQueue && m_pQueue->GetItemCount() > 0) {
        _InitMember();
        return 1;
    }
    return 0;
}

void CPlayAudio2::AudioSyncInit() {
    m_SyncManager.Release();
}

void CPlayAudio2::SetCurVideoPlayBoxFrameID(const tagBOX_FRAMEID2* id) {
    if (!id)
        return;
    if (!m_pCurVideo) {
        m_pCurVideo.reset(new (std::nothrow) tagBOX_FRAMEID2{});
        if (!m_pCurVideo)
            return;
    }
    *m_pCurVideo = *id;
}
