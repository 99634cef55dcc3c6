// Test support of the live view: a main window that records what the live view hands it (pictures,
// mosaic calls, flow-control calls, posted messages), real site contexts on the session's stack,
// and stored frames of the fake site's pictures. The recorder switches the mosaic state's
// current screen on for its life and gives the state back as it was at program start.
#pragma once

#include "platform/storerecords/VFrame2.h"
#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/RequestedLiveMasks.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/SessionMainWindowDouble.h"
#include "testing/TempStation.h"
#include "testing/fakesite/LivePictures.h"
#include "testing/liveview/ScopedMosaicState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// How a test's messages name where a picture went.
inline void PrintTo(const LiveCellSlot& slot, std::ostream* out) {
    *out << "site " << slot.site << " cell " << slot.cell;
}

namespace liveview_test {

// Long enough never to run out when the awaited thing comes; short enough that a hang fails.
inline constexpr uint32_t kWaitMs = 10000;

// A picture as the sink received it.
struct ShownPicture {
    LiveCellSlot slot;
    int camera = -1;
    CVTime time;
    long width = 0;
    long height = 0;
    long outputType = 0;
    SYSTEMTIME localTime{};
    std::vector<uint8_t> pixels;
    // The site's masks and its camera's title and kind byte, as the picture brought them.
    uint16_t cameraMask = 0;
    uint16_t cellMask = 0;
    std::string title;
    BYTE kind = 0;
};

struct FlowCall {
    std::string what; // "pause" or "resume"
    int queued = 0;   // frames in the queue at the call
    int flag = 0;     // the pause's flag
};

struct PostedMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// The main window, its popup viewer manager and a multi-site control stand-in in one recorder.
class RecordingOwner : public ILiveViewOwner,
                       public ILivePictureSink,
                       public ILiveMosaicViewers,
                       public ILiveFlowControl,
                       public CSessionMainWindowDouble {
public:
    RecordingOwner() { g_MosaicState.SetCurrentScreen(true); }

    // --- ILiveViewOwner ---
    CRequestedLiveMasks& GetRequestedLiveMasks() override { return requested; }
    long GetDisplayMode() const override { return displayMode.load(); }
    bool IsPopupViewerMode() const override { return popupMode; }
    RECT GetVideoArea() const override { return videoArea; }
    ILiveMosaicViewers* GetMosaicViewers() override { return this; }

    // The decode thread's road as the live view part gives it: the requested masks, the flow
    // control and the picture sink below, and the display mode.
    LiveRoad Road() { return LiveRoad{&requested, flowControl, pictureSink, displayMode.load()}; }

    // --- ILivePictureSink (decode thread) ---
    void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) override {
        ShownPicture shown;
        shown.slot = slot;
        if (picture.frame && picture.frame->GetIndex()) {
            shown.camera = picture.frame->GetIndex()->FrameID.GetCamera();
            shown.time = picture.frame->GetIndex()->GetFrameTime();
        }
        shown.width = picture.width;
        shown.height = picture.height;
        shown.outputType = picture.outputType;
        shown.localTime = picture.localTime;
        shown.cameraMask = picture.siteCameraMask;
        shown.cellMask = picture.siteCellMask;
        if (picture.titles)
            picture.titles->Get(shown.camera, shown.title, shown.kind);
        if (picture.pixels && picture.size > 0)
            shown.pixels.assign(picture.pixels, picture.pixels + picture.size);
        Record([&] { pictures.push_back(std::move(shown)); });
    }

    // --- ILiveMosaicViewers ---
    void SetCameras(uint16_t cellMask) override {
        viewerCalls.push_back("SetCameras " + std::to_string(cellMask));
    }
    void AddCamera(int camera) override { viewerCalls.push_back("AddCamera " + std::to_string(camera)); }
    void RemoveCamera(int camera) override {
        viewerCalls.push_back("RemoveCamera " + std::to_string(camera));
    }
    void ShowOneCamera(int cell, const RECT& rect) override {
        viewerCalls.push_back("ShowOneCamera " + std::to_string(cell) + " " + std::to_string(rect.left) +
                              "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
                              std::to_string(rect.bottom));
    }

    // --- ILiveFlowControl (the stand-in the decode-thread tests use) ---
    bool IsPaused() const override { return paused.load(); }
    void Pause(int flag) override {
        paused.store(true);
        Record([&] { flow.push_back({"pause", queue ? queue->GetCount() : -1, flag}); });
    }
    bool Resume() override {
        paused.store(false);
        Record([&] { flow.push_back({"resume", queue ? queue->GetCount() : -1, 0}); });
        return true;
    }
    bool IsPausedForBacklog() const override { return paused.load() && !stopped.load(); }

    // --- CSessionMainWindow ---
    void PostSessionMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        Record([&] { posted.push_back({message, wParam, lParam}); });
    }
    bool GetPtzUserPriority(uint32_t& priority) override {
        priority = 0;
        return false; // requests go without a priority, so their bodies are the fields alone
    }
    char GetNowScreenDrive() override { return 'D'; }

    // Waits (bounded) until a flow-control call of that kind ("pause", "resume") has come.
    bool WaitForFlowCall(const std::string& what) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
            return std::any_of(flow.begin(), flow.end(), [&](const FlowCall& c) { return c.what == what; });
        });
    }
    // Waits (bounded) until count pictures have come.
    bool WaitForPictures(size_t count) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                  [&] { return pictures.size() >= count; });
    }
    // Waits (bounded) until a picture for slot has come.
    bool WaitForSlot(LiveCellSlot slot) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
            return std::any_of(pictures.begin(), pictures.end(),
                               [&](const ShownPicture& p) { return p.slot == slot; });
        });
    }
    std::vector<ShownPicture> Pictures() {
        std::lock_guard lock(m_lock);
        return pictures;
    }
    std::vector<FlowCall> FlowCalls() {
        std::lock_guard lock(m_lock);
        return flow;
    }
    void ClearRecords() {
        std::lock_guard lock(m_lock);
        pictures.clear();
        flow.clear();
        posted.clear();
    }
    std::vector<PostedMessage> Posted() {
        std::lock_guard lock(m_lock);
        return posted;
    }

    testing_liveview::ScopedMosaicState mosaic; // made before the constructor's body sets it
    CRequestedLiveMasks requested;
    std::atomic<long> displayMode{0};
    bool popupMode = false;
    RECT videoArea{100, 50, 900, 650};
    ILiveFlowControl* flowControl = this;
    ILivePictureSink* pictureSink = this; // a test may put a sink of its own in front
    const CFrameQueue* queue = nullptr;   // read at each flow-control call
    std::atomic<bool> paused{false};
    std::atomic<bool> stopped{false};     // paused by the user's stop rather than for a backlog
    std::vector<std::string> viewerCalls; // user-interface thread only

private:
    template <typename F> void Record(F f) {
        {
            std::lock_guard lock(m_lock);
            f();
        }
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<ShownPicture> pictures;
    std::vector<FlowCall> flow;
    std::vector<PostedMessage> posted;
};

// Opens count site contexts on the session's stack (slots 0..count-1) and closes them at the end.
class SiteStack {
public:
    SiteStack(CSessionMainWindow* main, int count) {
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(OpenSiteContext(main));
    }
    ~SiteStack() {
        while (g_nSiteTop >= 0) {
            MakeCurrent(g_nSiteTop);
            CloseSiteContext();
        }
        FreeSiteGlobals(); // forgets the main window the first open recorded
    }
    SiteStack(const SiteStack&) = delete;
    SiteStack& operator=(const SiteStack&) = delete;

    // What the main window's site step does: one slot becomes the current one.
    static void MakeCurrent(int slot) { g_SiteContexts.MakeCurrent(slot); }
};

// A stored frame of picture index of the fake site's QCIF cycle (index 0 is a key frame) for
// camera at time.
inline std::vector<uint8_t> H263Frame(int camera, const CVTime& time, size_t index = 0) {
    const auto cycle = fakesite::PictureCycle::Get(176, 144);
    return fakesite::MakeStoredFrame(cycle->At(index), camera, time, 0, false);
}

// The time of the test frames: a day of 2024 plus hundredths.
inline CVTime At(int hundredths) {
    return CVTime(2024, 5, 6, 10, 0, 0, 0) + hundredths;
}

} // namespace liveview_test
