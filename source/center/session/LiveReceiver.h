// The live side of a site session. The session thread hands it every live frame (code 103): a
// frame that fails the frame check is dropped and counted, a first-generation frame is brought to
// the second generation, and the frame goes into the live frame queue tagged with the session's
// slot. When the queue fills beyond its pause threshold the main window pauses the live video of
// every site. The receiver's own thread only relays "frames arrived" to the process-wide live-frame
// event, so the session thread never waits for the decode thread. It also keeps the still frame
// the site sends in answer to a still request (code 107).
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"
#include "platform/tools/VThread.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CFrameQueue;
class CServiceChannel;
class CServiceManager;

// Set (auto-reset) by a receiver each time it wakes for frames its session queued; the live
// decode thread waits on it. Several frames queued before the receiver runs give one wake-up.
plat::Event& GetLiveFrameEvent();

class CLiveReceiver : public CVThread {
public:
    static constexpr int32_t kModeNotStarted = -1;
    static constexpr int32_t kModeClient = 1;

    explicit CLiveReceiver(CServiceManager* session);
    ~CLiveReceiver() override;

    // Starts the relay thread for a connected session: its video link and the queue its frames
    // go into (none: live frames are dropped). false when the thread cannot start.
    bool Start(CServiceChannel* link, CFrameQueue* queue);
    // Ends the relay thread and waits for it; ack (when given) is set at its end.
    void Stop(plat::Event* ack = nullptr);
    bool IsStopped() const { return m_bStopped.load(); }

    // While paused, live frames are dropped.
    void SetPaused(bool paused) { m_bPaused.store(paused); }
    bool IsPaused() const { return m_bPaused.load(); }
    CFrameQueue* GetFrameQueue() const { return m_pQueue.load(); }

    // The frame handler of code 103 on the session thread: body is the text part followed by the
    // binary part, tag the session slot.
    void OnLiveFrame(const uint8_t* body, int32_t textLength, int32_t binLength, int32_t tag);
    // The handler of code 107: keeps a copy of a non-empty body as the still frame.
    void OnStillFrame(const uint8_t* body, int32_t length);

    // Still request: ArmStill before the request goes out, then WaitStill (at most ms, ending
    // early when closed is set) answers the still frame, or nothing.
    void ArmStill();
    std::vector<uint8_t> WaitStill(uint32_t ms, plat::Event* closed);

    // Frames queued, and frames dropped because they failed the frame check or the conversion.
    uint64_t GetQueuedCount() const { return m_nQueued.load(); }
    uint64_t GetBadFrameCount() const { return m_nBadFrames.load(); }
    int32_t GetMode() const { return m_nMode.load(); }

    unsigned ThreadProc(void* param) override;

private:
    // Pushes one checked second-generation frame and wakes the relay thread.
    void Queue(CFrameQueue& queue, const uint8_t* frame, size_t length, int32_t tag);

    CServiceManager* m_pSession;
    std::atomic<bool> m_bPaused{false};
    std::atomic<int32_t> m_nMode{kModeNotStarted};
    std::atomic<CServiceChannel*> m_pLink{nullptr};
    std::atomic<CFrameQueue*> m_pQueue{nullptr};
    plat::Event m_liveEvent{true};
    plat::Event m_stopEvent{true};
    plat::Event m_stillEvent{false};
    plat::CriticalSection m_stillLock; // guards the still frame
    bool m_bStillPresent = false;
    std::vector<uint8_t> m_still;
    std::atomic<bool> m_bStopped{true};
    std::atomic<plat::Event*> m_pStopAck{nullptr};
    std::atomic<uint64_t> m_nQueued{0};
    std::atomic<uint64_t> m_nBadFrames{0};
};
