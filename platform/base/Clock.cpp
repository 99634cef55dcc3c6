#include "platform/base/Clock.h"

#include <atomic>
#include <mutex>
#include <time.h>

namespace plat {
namespace {

// The manual clock. The flag is read without the lock on every GetTickCount; the values are
// read and written under it, so Advance moves both clocks at once.
std::atomic<bool> g_manual{false};
std::mutex g_manualLock;
uint32_t g_manualTick = 0;
std::chrono::system_clock::time_point g_manualNow;

} // namespace

uint32_t GetTickCount() {
    if (g_manual.load(std::memory_order_acquire)) {
        std::lock_guard guard(g_manualLock);
        return g_manualTick;
    }
    // Like the Windows call: milliseconds of a clock that never jumps, truncated to 32 bits,
    // so callers meet the wrap after 49.7 days and compute differences modulo 2^32.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}

std::chrono::system_clock::time_point Now() {
    if (g_manual.load(std::memory_order_acquire)) {
        std::lock_guard guard(g_manualLock);
        return g_manualNow;
    }
    return std::chrono::system_clock::now();
}

uint64_t ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

namespace manual_clock {

void Enable(uint32_t tickCount, std::chrono::system_clock::time_point now) {
    std::lock_guard guard(g_manualLock);
    g_manualTick = tickCount;
    g_manualNow = now;
    g_manual.store(true, std::memory_order_release);
}

void Disable() {
    std::lock_guard guard(g_manualLock);
    g_manual.store(false, std::memory_order_release);
}

bool IsEnabled() {
    return g_manual.load(std::memory_order_acquire);
}

void SetTickCount(uint32_t tickCount) {
    std::lock_guard guard(g_manualLock);
    g_manualTick = tickCount;
}

void SetNow(std::chrono::system_clock::time_point now) {
    std::lock_guard guard(g_manualLock);
    g_manualNow = now;
}

void Advance(uint32_t ms) {
    std::lock_guard guard(g_manualLock);
    g_manualTick += ms; // unsigned: wraps at 2^32 as the real tick count does
    g_manualNow += std::chrono::milliseconds(ms);
}

} // namespace manual_clock

} // namespace plat
