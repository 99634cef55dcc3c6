// CVFTThreadTrans, a transfer thread that can be sent thread messages: 0 (new payload in the
// receive buffer), 145 (quit), 146 (the client's idle alarm) and 147 (drop a finished session).
// The queue is bounded: a post to a full queue fails as a post to a full Windows queue does.
#pragma once

#include "libs/filetransfer/lanmere/VFTThread.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

// Thread messages of the transfer threads.
inline constexpr uint32_t VFT_MSG_PAYLOAD = 0;
inline constexpr uint32_t VFT_MSG_QUIT = 145;
inline constexpr uint32_t VFT_MSG_IDLE_ALARM = 146;
inline constexpr uint32_t VFT_MSG_DROP_SESSION = 147;

struct VFTThreadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class CVFTThreadTrans : public CVFTThread {
public:
    // As many messages as a Windows thread queue holds.
    static constexpr size_t kMaxQueuedMessages = 10000;

    CVFTThreadTrans() = default;
    ~CVFTThreadTrans() override;

    // Posts when the object holds a thread: 1 when posted, 0 when there is no thread or the queue
    // is full.
    int VPostThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

protected:
    // Takes the next message, waiting up to ms: true with the message, false when none came.
    bool GetThreadMessage(VFTThreadMessage& out, uint32_t ms);

private:
    std::mutex m_queueLock;
    std::condition_variable m_queueSignal;
    std::deque<VFTThreadMessage> m_queue;
};
