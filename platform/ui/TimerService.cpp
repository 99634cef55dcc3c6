#include "platform/ui/TimerService.h"

#include "platform/base/Clock.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace ui {
namespace {

struct Timer {
    uint32_t period = 0;
    uint32_t due = 0;   // tick count of the next expiry
    uint64_t order = 0; // ties fire in the order the timers were set
};

using Key = std::pair<HWND, UINT_PTR>;

std::recursive_mutex g_lock;
std::map<Key, Timer> g_timers;
uint64_t g_nextOrder = 0;
QPointer<QTimer> g_wakeUp;

// Ticks from now until due, with the wrap of the tick count taken into account; a timer that is
// already late answers 0.
uint32_t Remaining(uint32_t due, uint32_t now) {
    const int32_t diff = static_cast<int32_t>(due - now);
    return diff <= 0 ? 0u : static_cast<uint32_t>(diff);
}

// The timer that falls due first at or before limit ticks from now.
std::optional<Key> NextDue(uint32_t now, uint32_t limit) {
    std::optional<Key> best;
    uint32_t bestRemaining = 0;
    uint64_t bestOrder = 0;
    for (auto& [key, t] : g_timers) {
        const uint32_t r = Remaining(t.due, now);
        if (r > limit)
            continue;
        if (!best || r < bestRemaining || (r == bestRemaining && t.order < bestOrder)) {
            best = key;
            bestRemaining = r;
            bestOrder = t.order;
        }
    }
    return best;
}

// Fires one timer: re-arms it one period after its due time, then sends WM_TIMER.
void Fire(const Key& key, uint32_t firedAt) {
    {
        std::lock_guard g(g_lock);
        auto it = g_timers.find(key);
        if (it == g_timers.end())
            return;
        it->second.due = firedAt + it->second.period;
        it->second.order = g_nextOrder++;
    }
    if (CWnd* wnd = HandleTable::Window(key.first))
        wnd->SendMessage(WM_TIMER, key.second, 0);
}

void ArmRealClock();

void OnWakeUp() {
    if (plat::manual_clock::IsEnabled())
        return;
    const uint32_t now = plat::GetTickCount();
    // Each timer due now fires once; one that falls due again while the others run waits for the
    // next wake-up, so a slow handler cannot starve the event loop.
    std::vector<Key> due;
    {
        std::lock_guard g(g_lock);
        for (auto& [key, t] : g_timers)
            if (Remaining(t.due, now) == 0)
                due.push_back(key);
    }
    for (const Key& key : due)
        Fire(key, now);
    ArmRealClock();
}

void ArmRealClock() {
    if (plat::manual_clock::IsEnabled() || !QCoreApplication::instance())
        return;
    if (!IsUiThread()) {
        PostToUiThread([] { ArmRealClock(); });
        return;
    }
    if (!g_wakeUp) {
        g_wakeUp = new QTimer(QCoreApplication::instance());
        g_wakeUp->setSingleShot(true);
        g_wakeUp->setTimerType(Qt::PreciseTimer);
        QObject::connect(g_wakeUp.data(), &QTimer::timeout, [] { OnWakeUp(); });
    }
    std::optional<uint32_t> next;
    {
        std::lock_guard g(g_lock);
        const uint32_t now = plat::GetTickCount();
        for (auto& [key, t] : g_timers) {
            const uint32_t r = Remaining(t.due, now);
            if (!next || r < *next)
                next = r;
        }
    }
    if (next)
        g_wakeUp->start(static_cast<int>(std::min<uint32_t>(*next, 0x7FFFFFFF)));
    else
        g_wakeUp->stop();
}

} // namespace

UINT_PTR TimerService::Set(HWND hwnd, UINT_PTR id, uint32_t periodMs) {
    if (!HandleTable::IsWindow(hwnd))
        return 0;
    const uint32_t period = periodMs < kMinimumPeriod ? kMinimumPeriod : periodMs;
    {
        std::lock_guard g(g_lock);
        Timer& t = g_timers[{hwnd, id}];
        t.period = period;
        t.due = plat::GetTickCount() + period;
        t.order = g_nextOrder++;
    }
    ArmRealClock();
    return id == 0 ? 1 : id;
}

bool TimerService::Kill(HWND hwnd, UINT_PTR id) {
    bool found;
    {
        std::lock_guard g(g_lock);
        found = g_timers.erase({hwnd, id}) != 0;
    }
    if (found)
        ArmRealClock();
    return found;
}

void TimerService::KillAll(HWND hwnd) {
    std::lock_guard g(g_lock);
    for (auto it = g_timers.begin(); it != g_timers.end();)
        it = it->first.first == hwnd ? g_timers.erase(it) : std::next(it);
}

bool TimerService::IsSet(HWND hwnd, UINT_PTR id) {
    std::lock_guard g(g_lock);
    return g_timers.count({hwnd, id}) != 0;
}

uint32_t TimerService::Period(HWND hwnd, UINT_PTR id) {
    std::lock_guard g(g_lock);
    auto it = g_timers.find({hwnd, id});
    return it == g_timers.end() ? 0 : it->second.period;
}

void TimerService::AdvanceManual(uint32_t ms) {
    if (!plat::manual_clock::IsEnabled())
        return;
    const uint32_t start = plat::GetTickCount();
    const uint32_t end = start + ms;
    // Each step fires one timer at least one minimum period after its last expiry, so the loop
    // ends after at most ms / kMinimumPeriod steps per timer.
    for (;;) {
        if (QCoreApplication::instance())
            QCoreApplication::sendPostedEvents();
        const uint32_t now = plat::GetTickCount();
        const int32_t left = static_cast<int32_t>(end - now);
        if (left < 0) // a handler moved the clock past the end itself
            break;
        std::optional<Key> key;
        uint32_t due = 0;
        {
            // One look: a timer killed from another thread in between must not come back as an
            // empty one that fires without end.
            std::lock_guard g(g_lock);
            key = NextDue(now, static_cast<uint32_t>(left));
            if (key)
                due = g_timers.at(*key).due;
        }
        if (!key)
            break;
        plat::manual_clock::Advance(Remaining(due, now));
        Fire(*key, plat::GetTickCount());
    }
    const int32_t rest = static_cast<int32_t>(end - plat::GetTickCount());
    if (rest > 0)
        plat::manual_clock::Advance(static_cast<uint32_t>(rest));
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents();
}

void TimerService::Rearm() {
    ArmRealClock();
}

} // namespace ui
