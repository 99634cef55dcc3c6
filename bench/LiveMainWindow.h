// The main window as the live benchmarks' sessions, live decode thread and viewers reach it: the
// PTZ priority of a user, the requested masks, and the flow of the sites' live video (the mosaic
// itself is the live view's state, which each benchmark sets). A benchmark without a multi-site
// control hands the stand-in to its queue and its decode thread as their flow control: it pauses
// and resumes its first `sessions` site sessions one at a time, as the multi-site control does: a
// resume that came while a pause was still stopping the sites would leave the later ones stopped
// for good.
#pragma once

#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/RequestedLiveMasks.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/tests/SessionMainWindowDouble.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace bench {

class LiveMainWindow : public CSessionMainWindowDouble, public ILiveViewOwner, public ILiveFlowControl {
public:
    explicit LiveMainWindow(RECT videoArea) : m_videoArea(videoArea) {}

    // --- ILiveFlowControl (the decode thread and the session threads) ---
    bool IsPaused() const override { return !active.load(); }
    void Pause(int) override {
        std::lock_guard lock(m_flowLock);
        if (!active.exchange(false))
            return;
        for (int i = 0; i < sessions; ++i)
            g_apSiteSession[i]->StopLive(false);
        ++pauses;
    }
    bool Resume() override {
        std::lock_guard lock(m_flowLock);
        if (active.exchange(true))
            return false;
        for (int i = 0; i < sessions; ++i)
            g_apSiteSession[i]->Resume();
        return true;
    }
    // Every pause here is for the queue's backlog (the decode thread's, or a session's after its
    // push), and the next resume ends it.
    bool IsPausedForBacklog() const override { return IsPaused(); }

    // --- CSessionMainWindow ---
    bool GetPtzUserPriority(uint32_t& priority) override {
        priority = 1;
        return true;
    }

    // --- ILiveViewOwner ---
    CRequestedLiveMasks& GetRequestedLiveMasks() override { return requested; }
    long GetDisplayMode() const override { return 0; }
    bool IsPopupViewerMode() const override { return popup; }
    RECT GetVideoArea() const override { return m_videoArea; }
    ILiveMosaicViewers* GetMosaicViewers() override { return nullptr; }

    // The road the live decode thread reads: the requested masks, the flow and the picture sink.
    LiveRoad Road() { return LiveRoad{&requested, this, sink, 0}; }

    // Stops the live video of the stand-in's sessions.
    void StopSessions() {
        for (int i = 0; i < sessions; ++i)
            g_apSiteSession[i]->StopLive(false);
    }
    // Closes the stand-in's sessions, the last first, with their site contexts, and frees the
    // sites' globals.
    void CloseSessions() {
        for (int i = sessions - 1; i >= 0; --i) {
            g_apSiteSession[i]->CloseConnect();
            g_SiteContexts.MakeCurrent(i);
            CloseSiteContext();
        }
        FreeSiteGlobals();
    }

    CRequestedLiveMasks requested;
    int sessions = 0;                 // the site sessions the stand-in pauses and resumes
    ILivePictureSink* sink = nullptr; // where the decode workers hand their pictures
    bool popup = false;               // the popup viewers' mode rather than the single window
    std::atomic<bool> active{true};   // the stand-in's own flow: not paused
    std::atomic<uint64_t> pauses{0};  // pauses the stand-in took itself

private:
    RECT m_videoArea;
    std::mutex m_flowLock;
};

} // namespace bench
