// The base of the playback threads that show pictures (the local sources and the connected site):
// the picture step they share. A step of either thread moves its reader to a frame and decides
// whether it is shown; the picture step then decodes it with its camera's decoder, reports its
// time to the playback part, and hands the picture with its site-local time to the live view's
// cells (the picture sink), which copy it and post. The thread never touches a window.
#pragma once

#include "libs/playengine/PlayPace.h"
#include "libs/playengine/VThreadPlay.h"
#include "source/center/playback/PlayButtonPosts.h"
#include "source/center/playback/PlayOutlets.h"

#include <cstdint>
#include <functional>

// Source kind codes of the play data information.
inline constexpr uint32_t kPlaySourceNowScreen = 1002;
inline constexpr uint32_t kPlaySourceBackup = 1003;
inline constexpr uint32_t kPlaySourceRemovable = 1004;
inline constexpr uint32_t kPlaySourceRemote = 1005;
inline constexpr uint32_t kPlaySourceSearchData = 1006;

// Results of the steps beside the base's.
inline constexpr long PLAY_RESULT_EXIT = 3204;
inline constexpr long PLAY_RESULT_OTHER_DAY = 3205;
inline constexpr long PLAY_RESULT_NOT_SELECTED = 3210;
inline constexpr long PLAY_ERR_NO_AUDIO_WINDOW = 1003;

class CThreadPlayPictures : public CVThreadPlay {
public:
    // The clock that paces Play and Reverse: a tick count in ms and a sleep of ms. The steady
    // clock of the machine unless a test gives one of its own.
    struct PaceClock {
        std::function<uint32_t()> now;
        std::function<void(uint32_t)> sleep;
    };
    // The longest single sleep while a frame is held: a stop or a new status is seen this soon.
    static constexpr uint32_t kPaceSliceMs = 10;

    // The playback part's answer to the time (1 without one).
    int ReportPlayTime(CVTime& time, int mode) override;
    void SetPaceClock(PaceClock clock) { m_clock = std::move(clock); }

protected:
    explicit CThreadPlayPictures(const PlayOutlets& outlets);

    // Every source plays at the pace its frames were recorded at (one rule, CPlayPace): holds the
    // frame of the recorded time until that pace lets it be shown, true; false when stopAsked
    // answers true meanwhile. A frame skip count of n plays n + 1 times faster than recorded.
    bool HoldToPace(const CVTime& time, bool forward, const std::function<bool()>& stopAsked);
    // The play delay the player waits on purpose before a frame: slept, and added to the pace.
    void SleepDelay(uint32_t ms);
    // The pause between frames the playback part asks for now (0 without one).
    uint32_t PlayDelay() const { return m_pTiming ? m_pTiming->DelayMs() : 0; }

    // The current frame's camera: 0, else PLAY_RESULT_NO_FRAME without a frame, or
    // PLAY_RESULT_BAD_CAMERA (the frame freed) for a camera outside 0-15.
    long CheckCurrentFrame(int& camera);
    // The camera's decoder is made anew when it decodes another codec than the frame's.
    void MatchDecoder(int camera, long codec);
    // Shows the current frame and frees it: 0 when it was shown (shown is then its index record),
    // the decoder's code, PLAY_RESULT_OTHER_DAY when the playback part refused its time,
    // PLAY_RESULT_NO_FRAME or PLAY_RESULT_BAD_CAMERA. A shown frame's time becomes the play start
    // time, so that a later Play resumes there, and its camera is no longer at its first frame.
    long ShowPicture(CSIBoxIndex& shown);
    void DestroyFrame();

    // The window's buttons as a step sets them, posted only when they change within the run of
    // the current status: the Play and backward play buttons latched or not, the search panel's
    // play button (which 1: Play, 0: backward) pushed or not, the search camera buttons enabled.
    void PostPlayButtons(int forward, int backward);
    void PostPanelPlayButton(int which, int pushed);
    void PostCameraButtons(int enable);

    // The window's buttons, progress and posts; the cells' picture sink; the playback part's time
    // and delay.
    CDizudeDlgPlayback* m_pOwner;
    ILivePictureSink* m_pPictures;
    CPlayTiming* m_pTiming;
    CPlayButtonPosts m_buttons;
    PaceClock m_clock;
    CPlayPace m_pace;
};
