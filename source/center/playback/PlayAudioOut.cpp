/*
 * Turns a playback thread's sound commands into calls on the attached window and keeps the play
 * state in step. Stop, Pause and Resume act only from a fitting state and change it only when the
 * window answers 0. Nothing here starts the first playing state; the window can set it through the
 * pointer that AttachOutput hands over. The other methods compare the id of the sound being played
 * with a video frame's id, or answer a fixed value when there is no window.
 */
#include "source/center/playback/PlayAudioOut.h"

#include "platform/videodb/VUtil.h"

namespace {

constexpr uint32_t kLow24 = 0xFFFFFF;

} // namespace

long CPlayAudioOut::AttachOutput(IAudioOutputWindow* window) {
    m_pWindow = window;
    if (window)
        window->SetStatePtr(&m_nState);
    return 0;
}

long CPlayAudioOut::Reset() {
    if (m_nState.load() != kStateStopped)
        Stop();
    _InitMember();
    return 0;
}

// Answers 0 even when the device did not close; only the state, which then stays as it was, tells
// the caller.
long CPlayAudioOut::Stop() {
    if (m_nState.load() != kStateStopped && m_pWindow && m_pWindow->CloseWave() == 0)
        m_nState = kStateStopped;
    return 0;
}

long CPlayAudioOut::Pause() {
    if (m_nState.load() == kStatePlaying && m_pWindow && m_pWindow->Pause() == 0)
        m_nState = kStatePaused;
    return 0;
}

long CPlayAudioOut::Resume() {
    if (m_nState.load() == kStatePaused && m_pWindow && m_pWindow->Restart() == 0) {
        m_nState = kStatePlaying;
        m_SyncManager.UpdateStartTickCount();
    }
    return 0;
}

long CPlayAudioOut::PutFrame(CVFrame2* frame) {
    if (m_pWindow && frame)
        m_pWindow->PutFrame(frame);
    return 0;
}

long CPlayAudioOut::GetFrameGap(CSIBoxFrameID* video, int* gap) {
    CSIBoxFrameID audio;
    if (!video || !m_pWindow || !m_pWindow->GetCurrentFrameID(&audio))
        return 1;
    if (CVUtil::FrameIDCompareTime(&audio, video) > 0)
        return 1;
    // With the sound at 3600500 and the video at 3600460 the gap is -40, four tenths of a second.
    if (gap)
        *gap = static_cast<int>(video->GetCSecPDay()) - static_cast<int>(audio.GetCSecPDay());
    return 0;
}

int CPlayAudioOut::IsVideoAhead(CSIBoxFrameID* video) {
    if (!video || !m_pWindow)
        return 0;
    CSIBoxFrameID last = m_pWindow->GetCurrentFrameIDCopy();
    // An id with no day and no time counts as no sound yet, so the video is not held to be ahead.
    if ((last.dwDayCamera & kLow24) == 0 && (last.dwCSecPDay & kLow24) == 0)
        return 0;
    return CVUtil::FrameIDCompareTime(&last, video) >= 0;
}

int CPlayAudioOut::CompareFrameRange(CSIBoxFrameID* video) {
    CSIBoxFrameID audio;
    if (!video || !m_pWindow || !m_pWindow->GetCurrentFrameID(&audio))
        return 3;
    return m_SyncManager.FrameRangeCompare(video, &audio);
}

long CPlayAudioOut::GetBufferedCount() {
    return m_pWindow ? m_pWindow->GetBufferedCount() : 0;
}

int CPlayAudioOut::IsBufferCreated() {
    return m_pWindow ? m_pWindow->IsBufferCreated() : 0;
}

// The answer points into this object, and the next call overwrites it.
tagBOX_FRAMEID2* CPlayAudioOut::GetAudioFrameID() {
    if (!m_pWindow || !m_pWindow->GetCurrentFrameID(&m_playing))
        return nullptr;
    return &m_playing;
}
