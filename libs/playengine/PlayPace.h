// The pace of played video without sound: each frame is held until as much time has passed since
// a reference frame was shown as lies between the two frames' recorded times, divided by the play
// speed. Played that way a minute of recording takes a minute at speed 1, whatever the frame rate
// and however fast the frames arrive. Qt-free and clock-free: the caller gives the tick count.
#pragma once

#include "platform/tools/VTime.h"

#include <cstdint>

class CPlayPace {
public:
    // A gap in the recording longer than this (hundredths of a second) is not waited out: the
    // frame after it is shown at once and paces the frames that follow.
    static constexpr int64_t kLongestHeldGapCSec = 3000;
    // A frame that arrives later than this (ms) after its due time starts a new reference, so a
    // slow answer is not made up for by a burst of frames.
    static constexpr uint32_t kLatestCatchUpMs = 500;

    // Forgets the reference: the next frame is shown at once and paces the ones after it.
    void Restart() { m_bReference = false; }

    // Milliseconds to hold the frame of the given recorded time before it is shown; 0: show it
    // now (the frame then counts as shown). forward: the direction of play; speed: 1 for the
    // recorded pace, n for n times faster; now: the tick count in ms.
    uint32_t HoldMs(const CVTime& frame, bool forward, int speed, uint32_t now);

    // A pause the player makes on purpose (the playback delay) moves the reference with it, so
    // the pause adds to the recorded pace instead of being made up for.
    void Pause(uint32_t ms) {
        if (m_bReference)
            m_referenceTick += ms;
    }

private:
    void TakeReference(const CVTime& frame, bool forward, int speed, uint32_t now);

    bool m_bReference = false;
    bool m_bForward = true;
    int m_nSpeed = 1;
    CVTime m_referenceTime;
    uint32_t m_referenceTick = 0;
    CVTime m_lastShown;
};
