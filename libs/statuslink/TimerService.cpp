/*
 * Keeps one process-wide table of window timers and turns expiries into WM_TIMER calls on the
 * thread that set them. A detached service thread sleeps until the earliest due time and posts a
 * private message to the owning thread's hidden pump window, whose handler runs FireDue there.
 * Under the manual clock the service thread only polls, and AdvanceManualTimers calls FireDue
 * itself. One mutex guards the timers, the pumps and the start flag; it is released before a
 * window's handler runs, so handlers may set and kill timers.
 */
#include "libs/statuslink/TimerService.h"

#include "libs/statuslink/Util.h"
#include "platform/base/Clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace osprane {
namespace {

// The private message by which the service wakes a thread's timer pump.
constexpr UINT kTimerDue = 0x7F10;
// How often the service looks again while the manual clock is on.
constexpr uint32_t kManualRecheckMs = 250;

struct Timer {
    uint32_t period = 0;
    uint32_t due = 0;
    std::shared_ptr<MessageQueue> queue; // the window's thread
};

// Whether tick a comes at or before tick b (the count wraps).
bool NotAfter(uint32_t a, uint32_t b) {
    // The unsigned difference read as signed survives the wrap: a = 5 and b = 0xFFFFFFFB give 10,
    // so a is later. This holds only while the two ticks lie less than 2^31 ms (about 24 days)
    // apart.
    return static_cast<int32_t>(a - b) <= 0;
}

class TimerPump;

struct Service {
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::pair<HWND, UINT_PTR>, Timer> timers;
    // The pump window of each thread that has timers, and whether a wake-up waits in its queue.
    std::map<MessageQueue*, std::pair<HWND, bool>> pumps;
    bool started = false;
};

Service& TheService() {
    // Never deleted, because the detached service thread may still use the lock while the process
    // is shutting down.
    static Service* service = new Service; // lives to the end of the process
    return *service;
}

// Fires the due timers of its thread when the service wakes it.
class TimerPump : public MsgWindow {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override;
};

// With manual true no posted wake-up has been consumed, so the pump's flag is left as it is.
void FireDue(bool manual);

LRESULT TimerPump::WindowProc(UINT message, WPARAM, LPARAM) {
    if (message == kTimerDue)
        FireDue(false);
    return 0;
}

// Must run on the thread that owns the queue, since the pump window is created on the calling
// thread. The wake-up flag is carried over, so a message already waiting is not posted a second
// time.
void EnsurePump(Service& service, const std::shared_ptr<MessageQueue>& queue) {
    thread_local std::unique_ptr<TimerPump> pump;
    if (!pump)
        pump = std::make_unique<TimerPump>();
    // Called with the lock held.
    service.pumps[queue.get()] = {pump->GetSafeHwnd(), service.pumps[queue.get()].second};
}

void ServiceLoop() {
    Service& service = TheService();
    std::unique_lock guard(service.lock);
    for (;;) {
        // The wait gives up the lock, so timers can still be set and killed meanwhile.
        if (plat::manual_clock::IsEnabled()) {
            service.changed.wait_for(guard, std::chrono::milliseconds(kManualRecheckMs));
            continue;
        }
        // Forget the threads that have ended, with their timers.
        for (auto pump = service.pumps.begin(); pump != service.pumps.end();) {
            if (IsWindow(pump->second.first)) {
                ++pump;
                continue;
            }
            // The timers go before the pump entry, because the comparison still needs its key.
            std::erase_if(service.timers,
                          [&](const auto& item) { return item.second.queue.get() == pump->first; });
            pump = service.pumps.erase(pump);
        }
        const uint32_t now = plat::GetTickCount();
        bool any = false;
        uint32_t earliest = 0;
        for (auto& [key, timer] : service.timers) {
            auto pump = service.pumps.find(timer.queue.get());
            // A woken thread is left out of the sleep time; FireDue notifies the service once it
            // has caught up.
            if (pump == service.pumps.end() || pump->second.second)
                continue; // its thread has been woken already
            if (NotAfter(timer.due, now)) {
                pump->second.second = PostMessage(pump->second.first, kTimerDue, 0, 0);
                if (pump->second.second)
                    continue;
                // A full queue: try again a little later.
            }
            // With now = 1000, a timer due at 990 whose post was refused counts as 1250 and one
            // due at 1400 stays 1400, so the service sleeps 250 ms.
            const uint32_t when = NotAfter(timer.due, now) ? now + kManualRecheckMs : timer.due;
            if (!any || NotAfter(when, earliest))
                earliest = when;
            any = true;
        }
        // With nothing to wait for, only a notification from SetTimer or FireDue ends the sleep.
        // Any wake-up is harmless, as the loop works everything out again from the table.
        if (any)
            service.changed.wait_for(guard, std::chrono::milliseconds(earliest - now));
        else
            service.changed.wait(guard);
    }
}

// Fires the calling thread's timers that are due now, earliest first.
void FireDue(bool manual) {
    Service& service = TheService();
    const std::shared_ptr<MessageQueue> queue = MessageQueue::Current();
    std::vector<std::pair<uint32_t, std::pair<HWND, UINT_PTR>>> due;
    {
        std::lock_guard guard(service.lock);
        // Cleared before the handlers run, so the service can post again for timers that fall due
        // during a long one.
        if (!manual) {
            auto pump = service.pumps.find(queue.get());
            if (pump != service.pumps.end())
                pump->second.second = false;
        }
        const uint32_t now = plat::GetTickCount();
        // Keys and due times are copied because handlers may change the map once the lock is
        // released.
        for (auto& [key, timer] : service.timers)
            if (timer.queue == queue && NotAfter(timer.due, now))
                due.push_back({timer.due, key});
        std::sort(due.begin(), due.end(),
                  [](const auto& a, const auto& b) { return static_cast<int32_t>(a.first - b.first) < 0; });
    }
    for (const auto& [when, key] : due) {
        {
            std::lock_guard guard(service.lock);
            auto it = service.timers.find(key);
            if (it == service.timers.end() || it->second.due != when)
                continue; // killed or restarted by a handler meanwhile
            if (!IsWindow(key.first)) {
                service.timers.erase(it);
                continue;
            }
            // The next expiry counts from now, so missed periods collapse: period 100, due at
            // 1000, handled at 1350 gives one WM_TIMER and a new due time of 1450. It is set
            // before the send, so a restart by the handler is not overwritten.
            it->second.due = plat::GetTickCount() + it->second.period;
        }
        // The lock must be free here: a handler calling SetTimer or KillTimer would otherwise
        // block on it.
        SendMessage(key.first, WM_TIMER, key.second, 0);
    }
    service.changed.notify_all();
}

} // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, uint32_t periodMs) {
    if (!IsWindow(hwnd))
        return 0;
    Service& service = TheService();
    const std::shared_ptr<MessageQueue> queue = MessageQueue::Current();
    {
        std::lock_guard guard(service.lock);
        Timer& timer = service.timers[{hwnd, id}];
        timer.period = std::max(periodMs, kMinimumTimerPeriod);
        timer.due = plat::GetTickCount() + timer.period;
        timer.queue = queue;
        // The service skips timers whose thread has no pump, so the pump is registered under the
        // same lock as the timer.
        EnsurePump(service, queue);
        if (!service.started) {
            service.started = true;
            std::thread(ServiceLoop).detach();
        }
    }
    // The new timer may be due before the moment the service is sleeping towards.
    service.changed.notify_all();
    return id;
}

// The service needs no notification: at worst it wakes at the old time and finds nothing. An
// expiry FireDue has already collected is dropped when it looks the key up again.
bool KillTimer(HWND hwnd, UINT_PTR id) {
    Service& service = TheService();
    std::lock_guard guard(service.lock);
    return service.timers.erase({hwnd, id}) > 0;
}

void KillAllTimers(HWND hwnd) {
    Service& service = TheService();
    std::lock_guard guard(service.lock);
    for (auto it = service.timers.begin(); it != service.timers.end();)
        it = it->first.first == hwnd ? service.timers.erase(it) : std::next(it);
}

bool IsTimerSet(HWND hwnd, UINT_PTR id) {
    Service& service = TheService();
    std::lock_guard guard(service.lock);
    return service.timers.count({hwnd, id}) > 0;
}

// From 1000 with ms = 250, a timer of period 100 due at 1100 fires at 1100 and 1200, and the clock
// ends at 1250. The minimum period keeps a rearmed timer from holding the loop at one tick.
void AdvanceManualTimers(uint32_t ms) {
    if (!plat::manual_clock::IsEnabled())
        return;
    Service& service = TheService();
    const std::shared_ptr<MessageQueue> queue = MessageQueue::Current();
    const uint32_t target = plat::GetTickCount() + ms;
    for (;;) {
        // Queued messages go first, as their handlers may set or kill timers that the search below
        // must see.
        PumpMessages(0);
        bool found = false;
        uint32_t next = 0;
        {
            std::lock_guard guard(service.lock);
            for (const auto& [key, timer] : service.timers) {
                if (timer.queue != queue || !NotAfter(timer.due, target))
                    continue;
                if (!found || NotAfter(timer.due, next))
                    next = timer.due;
                found = true;
            }
        }
        if (!found)
            break;
        const uint32_t now = plat::GetTickCount();
        // An overdue timer fires without moving the clock, which is never turned back.
        if (!NotAfter(next, now))
            plat::manual_clock::Advance(next - now);
        FireDue(true);
    }
    // Read again because a nested call in a handler may have taken the clock past the target.
    const uint32_t now = plat::GetTickCount();
    if (!NotAfter(target, now))
        plat::manual_clock::Advance(target - now);
    PumpMessages(0);
}

void DelayDispatching(uint32_t ms) {
    if (plat::manual_clock::IsEnabled())
        AdvanceManualTimers(ms);
    else
        CUtil::Delay(ms);
}

} // namespace osprane
