// A playback thread for window tests that is never started: its steps do nothing, it has no
// recording to show, and ending it has no loop to wait for. Tests derive from it to note what
// the window asks of the thread.
#pragma once

#include "libs/playengine/VThreadPlay.h"

namespace testing_support {

class IdlePlayThread : public CVThreadPlay {
public:
    long SearchStop(bool) override { return 0; }
    long AttachAudioOutput(IAudioOutputWindow*) override { return 0; }
    long PlayForward() override { return 0; }
    long PlayBackward() override { return 0; }
    long MoveFirst() override { return 0; }
    long MoveLast() override { return 0; }
    long StepBackward() override { return 0; }
    long StepForward() override { return 0; }
    long IdleStopped() override { return 0; }
    long IdlePaused() override { return 0; }
    long SetCameraSelect(uint32_t) override { return 0; }
    int ReportPlayTime(CVTime&, int) override { return 1; }
    long DisplayFrameQuillaSearch() override { return 0; }
    void Exit() override {}
};

} // namespace testing_support
