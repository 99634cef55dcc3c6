// Shared pieces of the playback tests: a main window that records what the threads hand it,
// real coded frames of the fake site's picture cycle, and an audio output window whose state
// the test sets.
#pragma once

#include "libs/engine/AudioOutputWindow.h"
#include "libs/playengine/DizudeDlgPlayback.h"
#include "platform/base/UiWaitCheck.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"
#include "source/center/common/CellPicture.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "testing/fakesite/LivePictures.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace playtest {

// A pace clock whose sleeps pass at once and move its ticks on: a whole play runs as fast as the
// frames come, each frame still held to its recorded time on this clock.
inline CThreadPlayCenterDizude::PaceClock InstantPaceClock() {
    auto ticks = std::make_shared<std::atomic<uint32_t>>(0);
    return {[ticks] { return ticks->load(); }, [ticks](uint32_t ms) { *ticks += ms; }};
}

// The calling thread stands for the user-interface thread while the mark lives: each wait made
// on it that would block outside a pumping wait is noted in blocked.
class UiThreadMark {
public:
    explicit UiThreadMark(std::vector<std::string>& blocked) {
        plat::ui_wait::SetHook([&blocked](std::string_view what) { blocked.emplace_back(what); });
        plat::ui_wait::MarkUiThread(true);
    }
    ~UiThreadMark() {
        plat::ui_wait::MarkUiThread(false);
        plat::ui_wait::SetHook(nullptr);
    }
    UiThreadMark(const UiThreadMark&) = delete;
    UiThreadMark& operator=(const UiThreadMark&) = delete;
};

constexpr int kWidth = 176;
constexpr int kHeight = 144;

struct Shown {
    int camera;
    CVTime time;
    long width;
    long height;
    SYSTEMTIME local;
};

// The window, the cells and the playback part as a play thread reaches them, in one recorder.
class RecordingOwner : public CDizudeDlgPlayback, public ILivePictureSink, public CPlayTiming {
public:
    PlayOutlets Outlets() { return {this, this, this}; }

    int ReportFrameTime(const CVTime& time, int) override {
        std::lock_guard guard(lock);
        return acceptTime ? acceptTime(time) : 1;
    }
    uint32_t DelayMs() const override { return 0; }
    void SetPlayButtonState(int which, int state) override {
        std::lock_guard guard(lock);
        buttons.push_back(which * 10 + state);
    }
    bool PostMessage(uint32_t, uintptr_t, intptr_t) override { return true; }
    void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) override {
        std::lock_guard guard(lock);
        shown.push_back(Shown{slot.cell, picture.frame->GetIndex()->GetFrameTime(), picture.width,
                              picture.height, picture.localTime});
        slots.push_back(slot);
    }
    int GetFrameSkipSelection() override { return skipSelection; }
    void ClearFrameSkipSelection() override { skipSelection = 0; }
    int GetAudioPlaySwitch() override { return sound; }
    int IsSearchRecording() override { return recording; }
    void EnableSearchCameraButtons(int enable) override {
        std::lock_guard guard(lock);
        cameraButtons.push_back(enable);
    }
    bool HasSearchPanel() override { return panel; }
    void CheckPlayButton(int which, int state) override {
        std::lock_guard guard(lock);
        panelButtons.push_back(which * 10 + state);
    }
    void IndexSearchProgress(int phase, int kind) override {
        std::lock_guard guard(lock);
        progress.push_back(phase * 10 + kind);
    }
    // The progress calls of phase and kind so far.
    size_t ProgressCount(int phase, int kind) {
        std::lock_guard guard(lock);
        return size_t(std::count(progress.begin(), progress.end(), phase * 10 + kind));
    }

    std::vector<Shown> TakeShown() {
        std::lock_guard guard(lock);
        std::vector<Shown> out;
        out.swap(shown);
        return out;
    }
    size_t ShownCount() {
        std::lock_guard guard(lock);
        return shown.size();
    }

    std::mutex lock;
    std::function<int(const CVTime&)> acceptTime;
    std::vector<Shown> shown;
    std::vector<LiveCellSlot> slots; // where each shown picture went
    std::vector<int> buttons;        // which x 10 + state of each SetPlayButtonState
    std::vector<int> panelButtons;   // which x 10 + state of each CheckPlayButton
    std::vector<int> cameraButtons;  // each EnableSearchCameraButtons
    std::vector<int> progress;       // phase x 10 + kind of each IndexSearchProgress
    std::atomic<bool> panel{false};  // the window has a search panel
    std::atomic<int> skipSelection{0};
    std::atomic<int> sound{0};
    std::atomic<int> recording{1};
};

// The stored bytes of picture index of the cycle (0 is a key frame, the rest depend on it) for
// camera at time; keyTime: the time of its camera's last key frame.
inline std::vector<uint8_t> FrameBytes(int camera, const CVTime& time, size_t index, const CVTime& keyTime) {
    const auto cycle = fakesite::PictureCycle::Get(kWidth, kHeight);
    std::vector<uint8_t> bytes = fakesite::MakeStoredFrame(cycle->At(index), camera, time, 0, false);
    CSIBoxIndex header;
    std::memcpy(static_cast<void*>(&header), bytes.data(), sizeof header);
    header.IFrameID.Set(static_cast<uint32_t>(keyTime.GetTotalDay()),
                        static_cast<uint32_t>(keyTime.GetCSecPDay()), static_cast<uint8_t>(camera));
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

inline CVFrame2* MakeFrame(const std::vector<uint8_t>& bytes) {
    auto* frame = new CVFrame2;
    std::vector<uint8_t> copy = bytes;
    frame->Create(copy.data(), static_cast<long>(copy.size()), 1);
    return frame;
}

// An audio output window whose collecting flag and device answers the test sets.
class FakeAudioWindow : public IAudioOutputWindow {
public:
    void SetStatePtr(std::atomic<int32_t>* state) override { m_state = state; }
    int PutFrame(CVFrame2*) override {
        ++puts;
        return 1;
    }
    uint32_t Pause() override { return 0; }
    uint32_t Restart() override { return 0; }
    uint32_t CloseWave() override {
        ++closes;
        return 0;
    }
    int IsBufferCreated() const override { return collecting.load(); }
    long GetBufferedCount() const override { return 0; }
    bool GetCurrentFrameID(CSIBoxFrameID*) const override { return false; }
    CSIBoxFrameID GetCurrentFrameIDCopy() const override { return {}; }

    void SetState(int32_t value) {
        if (m_state)
            m_state->store(value);
    }

    std::atomic<int> collecting{0};
    int puts = 0;
    int closes = 0;

private:
    std::atomic<int32_t>* m_state = nullptr;
};

} // namespace playtest
