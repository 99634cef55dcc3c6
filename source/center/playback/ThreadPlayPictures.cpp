/*
 * Turns the reader's current frame into a picture on its camera's cell. The frame is checked,
 * decoded with its camera's decoder, its time offered to the playback part, and only an accepted
 * one goes to the sink; whatever the outcome, a frame that was there is freed. Around that step
 * lie the waits that keep the recorded pace and the button posts, which carry the current status
 * along. A derived thread sets m_pCurFrame and matches the decoder to its codec before it shows
 * the picture.
 */
#include "source/center/playback/ThreadPlayPictures.h"

#include "platform/storerecords/VFrame2.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/videodb/VUtil.h"
#include "source/center/common/CellPicture.h"
#include "source/center/playback/PlaybackTime.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The steady clock does not jump when the machine's time is set. The tick count is cut to 32 bits
// and wraps after about 49.7 days, so only differences between ticks mean anything.
CThreadPlayPictures::PaceClock SteadyPaceClock() {
    return {[] {
                return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now().time_since_epoch())
                                                 .count());
            },
            [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
}

} // namespace

CThreadPlayPictures::CThreadPlayPictures(const PlayOutlets& outlets)
    : m_pOwner(outlets.window), m_pPictures(outlets.pictures), m_pTiming(outlets.timing),
      m_buttons(outlets.window), m_clock(SteadyPaceClock()) {}

void CThreadPlayPictures::PostPlayButtons(int forward, int backward) {
    m_buttons.SetPlayButtonState(m_nCurStatus, 1, forward);
    m_buttons.SetPlayButtonState(m_nCurStatus, 0, backward);
}

void CThreadPlayPictures::PostPanelPlayButton(int which, int pushed) {
    m_buttons.CheckPlayButton(m_nCurStatus, which, pushed);
}

void CThreadPlayPictures::PostCameraButtons(int enable) {
    m_buttons.EnableSearchCameraButtons(m_nCurStatus, enable);
}

bool CThreadPlayPictures::HoldToPace(const CVTime& time, bool forward,
                                     const std::function<bool()>& stopAsked) {
    // Without a skip count the speed is 1; a count of 3 gives 4.
    const int speed = m_nFrameSkipCount > 0 ? static_cast<int>(m_nFrameSkipCount) + 1 : 1;
    for (;;) {
        // Asked again after every slice, since the clock has moved on: a hold of 25 ms is slept as
        // 10, 10 and 5.
        const uint32_t hold = m_pace.HoldMs(time, forward, speed, m_clock.now());
        if (hold == 0)
            return true;
        // Looked at only while time is left to wait, so a frame that is already due is let through
        // even when a stop was asked.
        if (stopAsked() || IsExitRequested())
            return false;
        m_clock.sleep(std::min(hold, kPaceSliceMs));
    }
}

void CThreadPlayPictures::SleepDelay(uint32_t ms) {
    if (ms == 0)
        return;
    // The sleep and the note to the pace belong together: the pace must know of time that was
    // spent on purpose.
    m_clock.sleep(ms);
    m_pace.Pause(ms);
}

int CThreadPlayPictures::ReportPlayTime(CVTime& time, int mode) {
    return m_pTiming ? m_pTiming->ReportFrameTime(time, mode) : 1;
}

void CThreadPlayPictures::MatchDecoder(int camera, long codec) {
    if (!m_Decoder[camera].IsMatchCurrentDecompress(codec)) {
        // RestartDecompress takes the codec by pointer, so it gets a copy.
        long type = codec;
        m_Decoder[camera].RestartDecompress(&type, nullptr);
    }
}

void CThreadPlayPictures::DestroyFrame() {
    delete m_pCurFrame;
    // Cleared so that a second call does nothing, as deleting null has no effect.
    m_pCurFrame = nullptr;
}

long CThreadPlayPictures::CheckCurrentFrame(int& camera) {
    if (!m_pCurFrame || !m_pCurFrame->GetIndex())
        return PLAY_RESULT_NO_FRAME;
    camera = m_pCurFrame->GetIndex()->FrameID.GetCamera();
    // The camera indexes the decoder, watermark and first-frame arrays, so this check must come
    // before any of them is used.
    if (camera >= kCameras) {
        DestroyFrame();
        return PLAY_RESULT_BAD_CAMERA;
    }
    return 0;
}

long CThreadPlayPictures::ShowPicture(CSIBoxIndex& shown) {
    int camera = 0;
    if (const long rc = CheckCurrentFrame(camera))
        return rc;
    const CSIBoxIndex header = *m_pCurFrame->GetIndex();
    BYTE* data = nullptr;
    long length = 0;
    m_pCurFrame->GetVideoBuffer(&data, &length);
    BYTE* picture = nullptr;
    long size = 0;
    const long decoded = m_Decoder[camera].SetFrame(data, length, &picture, &size);
    if (decoded != 0) {
        DestroyFrame();
        return decoded;
    }
    CVTime time = header.GetFrameTime();
    long result = 0;
    // The frame has already gone through the decoder here. A refused time leaves the play start
    // time, the camera's first-frame flag and the caller's record as they were.
    if (ReportPlayTime(time, 0) == 0) {
        result = PLAY_RESULT_OTHER_DAY;
    } else {
        SetPlayStartTime(time);
        m_nWaterMark[camera].store(m_bWaterMarkCheck.load() ? CVUtil::WaterMarkCheck(m_pCurFrame, nullptr)
                                                            : kWaterMarkOff);
        CLivePicture out;
        out.pixels = picture;
        out.size = size;
        m_Decoder[camera].GetDecompressedImageRes(&out.width, &out.height);
        out.outputType = kDefaultOutput;
        out.frame = m_pCurFrame;
        out.localTime = playback::LocalTimeOf(time, m_pSiteInfo->GetTimeZoneInfo());
        out.played.watermark = m_nWaterMark[camera].load();
        out.played.audioPlays = IsPlaying() && IsAudioPlaying() && GetAudioPlayingCamera() == camera;
        // A played picture has no site slot: its camera is its cell.
        if (m_pPictures)
            m_pPictures->ShowFrame(LiveCellSlot{-1, camera}, out);
        m_bCameraFirst[camera] = false;
        shown = header;
    }
    // Both out.frame and m_pCurFrame point to this frame, so the sink must have taken its copy by
    // now.
    DestroyFrame();
    return result;
}
