// The live side of a site session. The session thread hands it every live frame (code 103): a
// frame that fails the frame check is dropped and counted, a first-generation frame is brought to
// the second generation, and the frame goes into the live frame queue tagged with the session's
// slot and, while now-screen recording runs, into the site's now-screen store. When the queue fills
// beyond its pause threshold the queue's flow control pauses the live video of every site. The session
// thread then sets the process-wide live-frame event, which never waits for the decode thread, so
// no thread of the receiver's own stands between them. It also keeps the still frame the site
// sends in answer to a still request (code 107).
#pragma once

#include "libs/engine/ControllerNowScreenWrite2.h"
#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CFrameQueue;
class CServiceChannel;
class ILiveFlowControl;
class CServiceManager;
class CVIFManager;

// Set (auto-reset) each time a receiver queues a frame; the live decode thread waits on it. Several
// frames queued before the decode thread waits give one wake-up.
plat::Event& GetLiveFrameEvent();

class CLiveReceiver {
public:
    static constexpr int32_t kModeNotStarted = -1;
    static constexpr int32_t kModeClient = 1;

    explicit CLiveReceiver(CServiceManager* session);
    virtual ~CLiveReceiver();
    CLiveReceiver(const CLiveReceiver&) = delete;
    CLiveReceiver& operator=(const CLiveReceiver&) = delete;

    // Starts receiving for a connected session: its video link and the queue its frames go into
    // (none: live frames are dropped). true.
    bool Start(CServiceChannel* link, CFrameQueue* queue);
    // Stops receiving; ack (when given) is set once stopped.
    void Stop(plat::Event* ack = nullptr);
    bool IsStopped() const { return m_bStopped.load(); }

    // While paused, live frames are dropped.
    void SetPaused(bool paused) { m_bPaused.store(paused); }
    bool IsPaused() const { return m_bPaused.load(); }
    CFrameQueue* GetFrameQueue() const { return m_pQueue.load(); }

    // The frame handler of code 103 on the session thread: body is the text part followed by the
    // binary part, tag the session slot.
    void OnLiveFrame(const uint8_t* body, int32_t textLength, int32_t binLength, int32_t tag);
    // The same for a body the caller gives up: a second-generation frame without a text part goes
    // into the queue as it is, without a copy. The body may be left with any bytes.
    void OnLiveFrame(std::vector<uint8_t>&& body, int32_t textLength, int32_t binLength, int32_t tag);
    // The handler of code 107: keeps a copy of a non-empty body as the still frame.
    void OnStillFrame(const uint8_t* body, int32_t length);
    // The handler of code 106 (the site has no still frame): the waiting request ends with nothing.
    void OnStillRefused();

    // Still request: ArmStill before the request goes out, then WaitStill (at most ms, ending
    // early when closed is set) answers the still frame, or nothing.
    void ArmStill();
    std::vector<uint8_t> WaitStill(uint32_t ms, plat::Event* closed);

    // Now-screen recording: the live frames also go into the store of folder (made when missing),
    // keeping reserveMB megabytes of its drive free. false when the store cannot be opened.
    bool StartRecording(const std::string& folder, const GUID& suid, unsigned long reserveMB,
                        CVIFManager* site);
    void StopRecording();
    bool IsRecording() const { return m_bRecording.load(); }

    // Frames queued; frames dropped because they failed the frame check or the conversion, because
    // live video was paused, or because the queue refused them (full or disabled).
    uint64_t GetQueuedCount() const { return m_nQueued.load(); }
    uint64_t GetBadFrameCount() const { return m_nBadFrames.load(); }
    uint64_t GetPausedDropCount() const { return m_nPausedDrops.load(); }
    uint64_t GetRefusedCount() const { return m_nRefused.load(); }
    int32_t GetMode() const { return m_nMode.load(); }

private:
    // Pushes one checked second-generation frame, records it when asked to, and wakes the decode
    // thread.
    void Queue(CFrameQueue& queue, const uint8_t* frame, size_t length, int32_t tag);
    // What follows a push into queue that answered count: the counts, the pause of all sites above
    // the threshold (through the queue's flow control), the wake-up of the decode thread.
    void AfterPush(const CFrameQueue& queue, int count);
    // Pauses the sites through flow unless they are paused already; none: nothing.
    static void PauseForBacklog(ILiveFlowControl* flow);
    void Record(const uint8_t* frame, size_t length);

    CServiceManager* m_pSession;
    std::atomic<bool> m_bPaused{false};
    std::atomic<int32_t> m_nMode{kModeNotStarted};
    std::atomic<CServiceChannel*> m_pLink{nullptr};
    std::atomic<CFrameQueue*> m_pQueue{nullptr};
    plat::Event m_stillEvent{false};
    plat::CriticalSection m_stillLock; // guards the still frame
    bool m_bStillPresent = false;
    std::vector<uint8_t> m_still;
    std::atomic<bool> m_bStopped{true};
    std::atomic<uint64_t> m_nQueued{0};
    std::atomic<uint64_t> m_nBadFrames{0};
    std::atomic<uint64_t> m_nPausedDrops{0};
    std::atomic<uint64_t> m_nRefused{0};
    CControllerNowScreenWrite2 m_NowScreen; // locked on its own: written here, opened and closed by the UI
    std::atomic<bool> m_bRecording{false};
};
