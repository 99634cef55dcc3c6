// What messages are sent to: a target (a window of the window layer, a hidden window of a library)
// belongs to the thread that made it and is named by a handle. Messages posted to it from any
// thread are delivered on its thread when that thread pumps; a send from another thread waits
// for the answer. A message for a target that is gone is dropped. Handles are never reused within
// a run, so a late message cannot reach a newer target.
//
// A thread whose loop is not the queue's own (the user-interface thread runs Qt's) installs its
// loop here, so that every wait that pumps turns that one loop: a program that has windows and
// library objects pumps one loop.
#pragma once

#include "platform/base/MessageQueue.h"

#include <cstdint>
#include <memory>

namespace plat {

class MessageTarget {
public:
    // Registers the target on the calling thread's queue.
    MessageTarget();
    // Unregisters it and ends its timers; messages still queued for it are dropped. Destroy a
    // target on its own thread.
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    uint32_t Handle() const { return m_handle; }
    virtual intptr_t ReceiveMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

private:
    uint32_t m_handle = 0;
};

// Whether the handle names a live target.
bool IsTarget(uint32_t handle);
// The queue of the target's thread; null for a handle that names none.
std::shared_ptr<MessageQueue> QueueOfTarget(uint32_t handle);
// Queues the message for the target's thread; false for a dead handle, a full or a closed queue.
bool PostToTarget(uint32_t handle, uint32_t message, uintptr_t wParam, intptr_t lParam);
// On the target's thread the target answers at once. From another thread the message is carried to
// the target's thread and the caller waits for the answer, running the work sent to it meanwhile.
// 0 for a dead handle, and when the target's thread ended its loop (before or during the wait).
intptr_t SendToTarget(uint32_t handle, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Delivers one message to its target (nothing for a thread message or a dead target). A message
// met on another thread than its target's is passed on to the target's queue.
void DispatchMessage(const Message& message);
// Dispatches the messages waiting in the calling thread's queue: waits up to waitMs for the first,
// then handles those that were waiting when it began (so a handler that keeps posting cannot hold
// the caller). Thread messages met on the way are dropped. On a thread with an installed loop the
// loop is turned instead. Answers the count of messages handled.
int PumpMessages(uint32_t waitMs);
// The same on the queue alone, whatever loop the thread has: what an installed loop calls when
// its queue wakes it.
int PumpQueue(uint32_t waitMs);

// The loop of a thread that is not the queue's own. deliver hands over what is pending without
// waiting; turn does that and then waits up to waitMs of real time for more. Both end up in
// PumpQueue for the thread's queue when it has work.
struct ThreadLoop {
    void (*deliver)() = nullptr;
    void (*turn)(uint32_t waitMs) = nullptr;
};
// Installs the loop for the calling thread (an empty one removes it).
void SetThreadLoop(ThreadLoop loop);
// Delivers what is pending on the calling thread without waiting (its loop's deliver, else
// PumpQueue(0)).
void DeliverPending();

} // namespace plat
