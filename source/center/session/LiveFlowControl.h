// Pause and resume of the live video of every site, as the live frame queue's backlog asks for
// them: a session pauses the sites when its push leaves too many frames queued, and the live decode
// thread pauses and resumes them as it drains the queue. The multi-site control of the live view
// implements it; the queue carries it to the sessions (CFrameQueue::SetFlowControl).
#pragma once

// Called on the decode thread, on the session threads and on the user-interface thread, so an
// implementation serialises them.
class ILiveFlowControl {
public:
    virtual ~ILiveFlowControl() = default;
    // Live video of the sites is stopped or paused.
    virtual bool IsPaused() const = 0;
    // flag: passed on to each session's StopLive (0 keeps the frames already queued).
    virtual void Pause(int flag) = 0;
    virtual bool Resume() = 0;
    // Paused by Pause, for the queue's backlog, and neither resumed nor stopped since: only such a
    // pause is the decode thread's to lift once the queue has drained.
    virtual bool IsPausedForBacklog() const = 0;
};
