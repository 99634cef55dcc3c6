#include "platform/ui/EventLoop.h"

#include "platform/base/Clock.h"
#include "platform/base/TimerService.h"
#include "platform/base/UiWaitCheck.h"
#include "platform/ui/UiThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace ui {
namespace {

constexpr uint32_t kOffThreadSliceMs = 10;
constexpr uint32_t kManualStepMs = 10;
constexpr uint32_t kLongestRealWaitMs = 0x3FFFFFFF;

// The loop level of the innermost live UserInputHeld on the UI thread; -1 with none. Touched on the
// UI thread only.
int g_heldLevel = -1;

int LoopLevel() {
    return QThread::currentThread()->loopLevel();
}

} // namespace

UserInputHeld::UserInputHeld() : m_active(IsUiThread()) {
    if (!m_active)
        return;
    m_previousLevel = g_heldLevel;
    g_heldLevel = LoopLevel();
}

UserInputHeld::~UserInputHeld() {
    if (!m_active)
        return;
    g_heldLevel = m_previousLevel;
    // A turn that held input back leaves Qt's dispatcher believing the window system has nothing
    // for it until something wakes it: without this, what was held would wait for the next event
    // the window system gives.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

bool IsUserInputHeld() {
    return g_heldLevel >= 0 && IsUiThread() && g_heldLevel == LoopLevel();
}

void TurnQtLoop(uint32_t waitMs) {
    // Held input stays in the window system's queue and Qt gives it out at the first turn without
    // the exclusion. Its dispatcher does not wake for input it may not deliver, so a held wait
    // sleeps as any other.
    const QEventLoop::ProcessEventsFlags flags =
        IsUserInputHeld() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(flags);
    if (waitMs == 0)
        return;
    // Sleeps in the loop until something arrives or the wait is over.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(static_cast<int>(std::min(waitMs, kLongestRealWaitMs)));
    QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
}

void EventLoopTurn(uint32_t waitMs) {
    if (!IsUiThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMs, kOffThreadSliceMs)));
        return;
    }
    if (plat::manual_clock::IsEnabled()) {
        TurnQtLoop(0);
        plat::TimerService::AdvanceManual(waitMs);
        return;
    }
    TurnQtLoop(waitMs);
}

uint32_t WaitPumping(plat::Event& event, uint32_t ms) {
    const uint32_t start = plat::GetTickCount();
    for (;;) {
        if (event.Wait(0) == plat::kWaitObject0)
            return plat::kWaitObject0;
        const uint32_t elapsed = plat::GetTickCount() - start;
        if (ms != plat::kInfinite && elapsed >= ms)
            return plat::kWaitTimeout;
        const uint32_t rest = ms == plat::kInfinite ? kManualStepMs : ms - elapsed;
        if (plat::manual_clock::IsEnabled()) {
            {
                // A short look between turns of the loop, not a wait that holds it.
                plat::ui_wait::PumpingScope pumping;
                if (event.Wait(1) == plat::kWaitObject0)
                    return plat::kWaitObject0;
            }
            EventLoopTurn(std::min(rest, kManualStepMs));
        } else if (IsUiThread()) {
            EventLoopTurn(std::min<uint32_t>(rest, kOffThreadSliceMs));
        } else {
            return event.Wait(ms == plat::kInfinite ? plat::kInfinite : rest);
        }
    }
}

} // namespace ui
