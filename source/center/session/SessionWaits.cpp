/*
 * Gives the time limits for session waits, where a nonzero override wins over the table's bound,
 * and reads the frame stall limit from the settings.
 */
#include "source/center/session/SessionWaits.h"

#include "platform/base/Settings.h"

#include <array>
#include <atomic>

namespace {

// GetSessionWait uses the wait's value as the row index, so a row out of place would hand out
// another wait's bound; this stops the build instead.
constexpr bool TableInOrder() {
    for (size_t i = 0; i < size_t(SessionWait::Count); ++i)
        if (size_t(kSessionWaits[i].wait) != i)
            return false;
    return true;
}
static_assert(TableInOrder(), "the table lists the waits in their order");

// 0 means the table's bound.
std::array<std::atomic<uint32_t>, size_t(SessionWait::Count)> g_overrides{};

} // namespace

uint32_t GetSessionWait(SessionWait wait) {
    const auto i = size_t(wait);
    if (i >= size_t(SessionWait::Count))
        return 0;
    // Loaded once, so the value tested is the value returned even if a test changes it meanwhile.
    const uint32_t over = g_overrides[i].load();
    return over ? over : kSessionWaits[i].ms;
}

void SetSessionWaitsForTests(uint32_t ms) {
    for (auto& over : g_overrides)
        over.store(ms);
}

void SetSessionWaitForTests(SessionWait wait, uint32_t ms) {
    if (size_t(wait) < size_t(SessionWait::Count))
        g_overrides[size_t(wait)].store(ms);
}

uint32_t GetFrameStallLimit() {
    const uint32_t ms = plat::Settings::GetDword(plat::Hive::LocalMachine, kFrameStallKey, kFrameStallValue);
    return ms != 0 ? ms : kFrameStallDefaultMs;
}
