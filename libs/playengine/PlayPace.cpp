#include "libs/playengine/PlayPace.h"

namespace {

// How far b lies after a in the direction of play, in hundredths of a second.
int64_t Ahead(const CVTime& a, const CVTime& b, bool forward) {
    const int64_t d = CVTime::GetDiffCSec(b, a);
    return forward ? d : -d;
}

} // namespace

void CPlayPace::TakeReference(const CVTime& frame, bool forward, int speed, uint32_t now) {
    m_bReference = true;
    m_bForward = forward;
    m_nSpeed = speed;
    m_referenceTime = frame;
    m_referenceTick = now;
    m_lastShown = frame;
}

uint32_t CPlayPace::HoldMs(const CVTime& frame, bool forward, int speed, uint32_t now) {
    if (speed < 1)
        speed = 1;
    // A new direction or speed, or a gap in the recording: the frame starts the pace afresh.
    if (!m_bReference || forward != m_bForward || speed != m_nSpeed ||
        Ahead(m_lastShown, frame, forward) > kLongestHeldGapCSec) {
        TakeReference(frame, forward, speed, now);
        return 0;
    }
    const int64_t ahead = Ahead(m_referenceTime, frame, forward);
    if (ahead <= 0) {
        // Frames of several cameras may come a little out of order: one behind is shown at once.
        if (-ahead > kLongestHeldGapCSec)
            TakeReference(frame, forward, speed, now);
        else
            m_lastShown = frame;
        return 0;
    }
    const int64_t dueMs = ahead * 10 / speed;
    // Signed: a pause may put the reference ahead of the clock; the tick count may wrap.
    const int64_t elapsedMs = static_cast<int32_t>(now - m_referenceTick);
    if (elapsedMs < dueMs)
        return static_cast<uint32_t>(dueMs - elapsedMs);
    if (elapsedMs - dueMs > kLatestCatchUpMs)
        TakeReference(frame, forward, speed, now);
    else
        m_lastShown = frame;
    return 0;
}
