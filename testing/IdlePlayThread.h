// A playback thread for tests that is never started: its steps do nothing, it has no recording to
// show, and ending it has no loop to wait for. Tests derive from it, or take the recording one, to
// note what the window or its playback part asks of the thread.
#pragma once

#include "libs/playengine/VThreadPlay.h"
#include "platform/storerecords/VIFManager.h"

#include <cstdint>
#include <memory>
#include <vector>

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

// The same thread, noting the statuses, camera masks and month asks it is given; its play status
// is set by the test, and its months answer monthDays.
class RecordingPlayThread : public IdlePlayThread {
public:
    RecordingPlayThread() { m_pSiteInfo = std::make_unique<CVIFManager>(); }
    long SetCameraSelect(uint32_t mask) override {
        cameraMasks.push_back(mask);
        return 0;
    }
    long GetMonthInDay(CVTime&, long, int* mask) override {
        ++monthAsks;
        *mask = static_cast<int>(monthDays);
        return 0;
    }
    void SetPlayStatus(int status, void* reserved = nullptr) override {
        statuses.push_back(status);
        CVThreadPlay::SetPlayStatus(status, reserved);
    }
    void SetCurrent(int status) { m_nCurStatus = status; }

    std::vector<int> statuses;
    std::vector<uint32_t> cameraMasks;
    uint32_t monthDays = 0;
    int monthAsks = 0;
};

} // namespace testing_support
