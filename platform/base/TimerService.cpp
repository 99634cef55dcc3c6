#include "platform/base/TimerService.h"

#include "platform/base/Clock.h"
#include "platform/base/MessageTarget.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace plat {
namespace {

// How often the service looks again while the manual clock is on, or when a thread's queue was
// full.
constexpr uint32_t kRecheckMs = 250;

using Key = std::pair<uint32_t, uintptr_t>; // target, id

struct Timer {
    uint32_t period = 0;
    uint32_t due = 0;   // tick count of the next expiry
    uint64_t order = 0; // ties fire in the order the timers were set
    std::shared_ptr<MessageQueue> queue;
};

struct Service {
    std::mutex lock;
    std::condition_variable changed;
    std::map<Key, Timer> timers;
    uint64_t nextOrder = 0;
    // Queues that have been woken and not yet fired their timers: woken once, not once per timer.
    std::set<const MessageQueue*> woken;
    bool started = false;
};

Service& TheService() {
    static Service* service = new Service; // lives to the end of the process, with its thread
    return *service;
}

// Ticks from now until due, with the wrap of the tick count taken into account; a timer that is
// already late answers 0.
uint32_t Remaining(uint32_t due, uint32_t now) {
    const int32_t diff = static_cast<int32_t>(due - now);
    return diff <= 0 ? 0u : static_cast<uint32_t>(diff);
}

// Fires one timer: re-arms it one period after firedAt, then sends the timer message.
void Fire(const Key& key, uint32_t firedAt) {
    Service& service = TheService();
    {
        std::lock_guard guard(service.lock);
        auto it = service.timers.find(key);
        if (it == service.timers.end())
            return;
        if (!IsTarget(key.first)) {
            service.timers.erase(it);
            return;
        }
        it->second.due = firedAt + it->second.period;
        it->second.order = service.nextOrder++;
    }
    SendToTarget(key.first, kTimerMessage, key.second, 0);
}

// On a thread the service woke: each of its timers due now fires once; one that falls due again
// while the others run waits for the next wake-up, so a slow handler cannot starve the thread.
void FireDueNow() {
    Service& service = TheService();
    const std::shared_ptr<MessageQueue> queue = MessageQueue::Current();
    std::vector<std::pair<uint64_t, Key>> due;
    uint32_t now;
    {
        std::lock_guard guard(service.lock);
        service.woken.erase(queue.get());
        if (manual_clock::IsEnabled())
            return;
        now = GetTickCount();
        for (const auto& [key, timer] : service.timers)
            if (timer.queue == queue && Remaining(timer.due, now) == 0)
                due.push_back({timer.order, key});
    }
    std::sort(due.begin(), due.end());
    for (const auto& [order, key] : due)
        Fire(key, now);
    service.changed.notify_all();
}

void ServiceLoop() {
    Service& service = TheService();
    std::unique_lock guard(service.lock);
    for (;;) {
        if (manual_clock::IsEnabled()) {
            service.changed.wait_for(guard, std::chrono::milliseconds(kRecheckMs));
            continue;
        }
        const uint32_t now = GetTickCount();
        std::vector<std::shared_ptr<MessageQueue>> toWake;
        std::optional<uint32_t> wait;
        for (const auto& [key, timer] : service.timers) {
            if (service.woken.count(timer.queue.get()))
                continue; // its thread has been woken already
            const uint32_t left = Remaining(timer.due, now);
            if (left == 0) {
                service.woken.insert(timer.queue.get());
                toWake.push_back(timer.queue);
                continue;
            }
            wait = std::min(wait.value_or(left), left);
        }
        if (!toWake.empty()) {
            // Posted without the lock: a queue's waker may reach into another loop.
            guard.unlock();
            std::vector<std::shared_ptr<MessageQueue>> refused;
            for (const auto& queue : toWake)
                if (!queue->PostCall(FireDueNow))
                    refused.push_back(queue);
            guard.lock();
            for (const auto& queue : refused) {
                service.woken.erase(queue.get());
                // A thread that has ended takes its timers with it; a full queue is tried again.
                if (queue->IsClosed())
                    std::erase_if(service.timers,
                                  [&](const auto& item) { return item.second.queue == queue; });
                else
                    wait = std::min(wait.value_or(kRecheckMs), kRecheckMs);
            }
            continue;
        }
        if (wait)
            service.changed.wait_for(guard, std::chrono::milliseconds(*wait));
        else
            service.changed.wait(guard);
    }
}

// The timer that falls due first at or before limit ticks from now among the queue's.
std::optional<Key> NextDue(const Service& service, const MessageQueue* queue, uint32_t now, uint32_t limit) {
    std::optional<Key> best;
    uint32_t bestRemaining = 0;
    uint64_t bestOrder = 0;
    for (const auto& [key, timer] : service.timers) {
        if (timer.queue.get() != queue)
            continue;
        const uint32_t left = Remaining(timer.due, now);
        if (left > limit)
            continue;
        if (!best || left < bestRemaining || (left == bestRemaining && timer.order < bestOrder)) {
            best = key;
            bestRemaining = left;
            bestOrder = timer.order;
        }
    }
    return best;
}

} // namespace

uintptr_t TimerService::Set(uint32_t target, uintptr_t id, uint32_t periodMs) {
    std::shared_ptr<MessageQueue> queue = QueueOfTarget(target);
    if (!queue)
        return 0;
    Service& service = TheService();
    {
        std::lock_guard guard(service.lock);
        Timer& timer = service.timers[{target, id}];
        timer.period = std::max(periodMs, kMinimumPeriod);
        timer.due = GetTickCount() + timer.period;
        timer.order = service.nextOrder++;
        timer.queue = std::move(queue);
        if (!service.started) {
            service.started = true;
            std::thread(ServiceLoop).detach();
        }
    }
    service.changed.notify_all();
    return id;
}

bool TimerService::Kill(uint32_t target, uintptr_t id) {
    Service& service = TheService();
    std::lock_guard guard(service.lock);
    return service.timers.erase({target, id}) != 0;
}

void TimerService::KillAll(uint32_t target) {
    Service& service = TheService();
    std::lock_guard guard(service.lock);
    std::erase_if(service.timers, [&](const auto& item) { return item.first.first == target; });
}

bool TimerService::IsSet(uint32_t target, uintptr_t id) {
    Service& service = TheService();
    std::lock_guard guard(service.lock);
    return service.timers.count({target, id}) != 0;
}

uint32_t TimerService::Period(uint32_t target, uintptr_t id) {
    Service& service = TheService();
    std::lock_guard guard(service.lock);
    const auto it = service.timers.find({target, id});
    return it == service.timers.end() ? 0 : it->second.period;
}

void TimerService::AdvanceManual(uint32_t ms) {
    if (!manual_clock::IsEnabled())
        return;
    Service& service = TheService();
    const std::shared_ptr<MessageQueue> queue = MessageQueue::Current();
    const uint32_t end = GetTickCount() + ms;
    // Each step fires one timer at least one minimum period after its last expiry, so the loop
    // ends after at most ms / kMinimumPeriod steps per timer.
    for (;;) {
        DeliverPending();
        const uint32_t now = GetTickCount();
        const int32_t left = static_cast<int32_t>(end - now);
        if (left < 0) // a handler moved the clock past the end itself
            break;
        std::optional<Key> key;
        uint32_t due = 0;
        {
            // One look: a timer killed from another thread in between must not come back as an
            // empty one that fires without end.
            std::lock_guard guard(service.lock);
            key = NextDue(service, queue.get(), now, static_cast<uint32_t>(left));
            if (key)
                due = service.timers.at(*key).due;
        }
        if (!key)
            break;
        manual_clock::Advance(Remaining(due, now));
        Fire(*key, GetTickCount());
    }
    const int32_t rest = static_cast<int32_t>(end - GetTickCount());
    if (rest > 0)
        manual_clock::Advance(static_cast<uint32_t>(rest));
    DeliverPending();
}

void TimerService::Rearm() {
    TheService().changed.notify_all();
}

void DelayDispatching(uint32_t ms) {
    if (manual_clock::IsEnabled()) {
        TimerService::AdvanceManual(ms);
        return;
    }
    // At least one turn, then until more than ms have passed.
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(ms);
    for (;;) {
        const auto spent = std::chrono::steady_clock::now() - start;
        const auto left =
            spent < limit ? std::chrono::duration_cast<std::chrono::milliseconds>(limit - spent).count() : 0;
        PumpMessages(static_cast<uint32_t>(left + 1));
        if (std::chrono::steady_clock::now() - start > limit)
            return;
    }
}

void PlainSleep(uint32_t ms) {
    if (manual_clock::IsEnabled())
        manual_clock::Advance(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace plat
