#include "platform/base/MessageTarget.h"

#include "platform/base/TimerService.h"

#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

// Handles start high and step by four, as window handles do, so that the small values that
// window calls give a meaning of their own (0, 1, -1, -2) never name a target.
constexpr uint32_t kFirstHandle = 0x10010;
constexpr uint32_t kHandleStep = 4;

struct Entry {
    MessageTarget* target = nullptr;
    std::shared_ptr<MessageQueue> queue;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<uint32_t, Entry> targets;
    uint32_t next = kFirstHandle;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry; // lives to the end of the process
    return *registry;
}

bool Find(uint32_t handle, Entry& out) {
    if (handle == 0)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto it = registry.targets.find(handle);
    if (it == registry.targets.end())
        return false;
    out = it->second;
    return true;
}

thread_local ThreadLoop t_loop;
thread_local int t_dispatched = 0; // messages PumpQueue handled on this thread

} // namespace

MessageTarget::MessageTarget() {
    Registry& registry = TheRegistry();
    std::shared_ptr<MessageQueue> queue = MessageQueue::Current();
    std::lock_guard guard(registry.lock);
    do {
        m_handle = registry.next;
        registry.next += kHandleStep;
    } while (m_handle == 0 || registry.targets.count(m_handle));
    registry.targets.emplace(m_handle, Entry{this, std::move(queue)});
}

MessageTarget::~MessageTarget() {
    {
        Registry& registry = TheRegistry();
        std::lock_guard guard(registry.lock);
        registry.targets.erase(m_handle);
    }
    TimerService::KillAll(m_handle);
}

bool IsTarget(uint32_t handle) {
    Entry entry;
    return Find(handle, entry);
}

std::shared_ptr<MessageQueue> QueueOfTarget(uint32_t handle) {
    Entry entry;
    return Find(handle, entry) ? entry.queue : nullptr;
}

bool PostToTarget(uint32_t handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Entry entry;
    if (!Find(handle, entry))
        return false;
    return entry.queue->Post(Message{handle, message, wParam, lParam});
}

intptr_t SendToTarget(uint32_t handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Entry entry;
    if (!Find(handle, entry))
        return 0;
    if (entry.queue == MessageQueue::Current())
        return entry.target->ReceiveMessage(message, wParam, lParam);
    intptr_t result = 0;
    // Looked up again on the target's thread: the target may have gone while the send waited.
    const std::function<void()> deliver = [&] {
        Entry again;
        if (Find(handle, again))
            result = again.target->ReceiveMessage(message, wParam, lParam);
    };
    if (!entry.queue->Call(deliver))
        return 0;
    return result;
}

void DispatchMessage(const Message& message) {
    Entry entry;
    if (message.hwnd == 0 || !Find(message.hwnd, entry))
        return;
    // Only the target's own thread delivers to it; a stray message is passed on to its queue.
    if (entry.queue != MessageQueue::Current()) {
        entry.queue->Post(message);
        return;
    }
    entry.target->ReceiveMessage(message.message, message.wParam, message.lParam);
}

int PumpQueue(uint32_t waitMs) {
    const std::shared_ptr<MessageQueue> queue = MessageQueue::Current();
    Message message;
    if (!queue->Get(message, waitMs))
        return 0;
    size_t left = queue->Size();
    int handled = 0;
    for (;;) {
        DispatchMessage(message);
        ++handled;
        if (left == 0 || !queue->Get(message, 0))
            break;
        --left;
    }
    t_dispatched += handled;
    return handled;
}

int PumpMessages(uint32_t waitMs) {
    if (!t_loop.turn)
        return PumpQueue(waitMs);
    const int before = t_dispatched;
    t_loop.turn(waitMs);
    return t_dispatched - before;
}

void SetThreadLoop(ThreadLoop loop) {
    t_loop = loop;
}

void DeliverPending() {
    if (t_loop.deliver)
        t_loop.deliver();
    else
        PumpQueue(0);
}

} // namespace plat
