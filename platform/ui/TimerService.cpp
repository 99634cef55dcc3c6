/*
 * Turns window handles into message targets and forwards to plat::TimerService, which keeps the
 * timers.
 */
#include "platform/ui/TimerService.h"

#include "platform/base/TimerService.h"
#include "platform/ui/HandleTable.h"

namespace ui {

// The minimum is declared twice; this stops the build if the two drift apart.
static_assert(TimerService::kMinimumPeriod == plat::TimerService::kMinimumPeriod);

UINT_PTR TimerService::Set(HWND hwnd, UINT_PTR id, uint32_t periodMs) {
    if (!HandleTable::IsWindow(hwnd))
        return 0;
    plat::TimerService::Set(HandleTable::TargetOf(hwnd), id, periodMs);
    // 0 means failure, so success with id 0 answers 1. The id itself was passed on unchanged, as
    // 0.
    return id == 0 ? 1 : id;
}

bool TimerService::Kill(HWND hwnd, UINT_PTR id) {
    return plat::TimerService::Kill(HandleTable::TargetOf(hwnd), id);
}

void TimerService::KillAll(HWND hwnd) {
    plat::TimerService::KillAll(HandleTable::TargetOf(hwnd));
}

bool TimerService::IsSet(HWND hwnd, UINT_PTR id) {
    return plat::TimerService::IsSet(HandleTable::TargetOf(hwnd), id);
}

uint32_t TimerService::Period(HWND hwnd, UINT_PTR id) {
    return plat::TimerService::Period(HandleTable::TargetOf(hwnd), id);
}

void TimerService::AdvanceManual(uint32_t ms) {
    plat::TimerService::AdvanceManual(ms);
}

void TimerService::Rearm() {
    plat::TimerService::Rearm();
}

} // namespace ui
