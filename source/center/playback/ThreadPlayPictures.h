// The base of the playback threads that show pictures in the main window (the local sources and
// the connected site): the picture step they share. A step of either thread moves its reader to
// a frame and decides whether it is shown; the picture step then decodes it with its camera's
// decoder, reports its time, and hands the picture with its site-local time to the window, which
// copies it and posts. The thread never touches a window.
#pragma once

#include "libs/playengine/VThreadPlay.h"

#include <cstdint>

class CDizudeDlgPlayback;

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
    // The window's answer to the time (1 without a window).
    int ReportPlayTime(CVTime& time, int mode) override;

protected:
    explicit CThreadPlayPictures(CDizudeDlgPlayback* owner) : m_pOwner(owner) {}

    // The current frame's camera: 0, else PLAY_RESULT_NO_FRAME without a frame, or
    // PLAY_RESULT_BAD_CAMERA (the frame freed) for a camera outside 0-15.
    long CheckCurrentFrame(int& camera);
    // The camera's decoder is made anew when it decodes another codec than the frame's.
    void MatchDecoder(int camera, long codec);
    // Shows the current frame and frees it: 0 when the window took it (shown is then its index
    // record), the decoder's code, PLAY_RESULT_OTHER_DAY when the window refused its time,
    // PLAY_RESULT_NO_FRAME or PLAY_RESULT_BAD_CAMERA. A shown frame's time becomes the play start
    // time, so that a later Play resumes there, and its camera is no longer at its first frame.
    long ShowPicture(CSIBoxIndex& shown);
    void DestroyFrame();

    CDizudeDlgPlayback* m_pOwner;
};
