// The two clocks of the station: the 32-bit millisecond tick count (GetTickCount: it wraps after
// 49.7 days) and the wall clock. Tests switch both to a manual clock and drive it.
#pragma once

#include <chrono>
#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t GetTickCount();
// The wall clock (UTC).
std::chrono::system_clock::time_point Now();
// CPU time the calling thread has used, in nanoseconds: what the figures of a stage of work count
// (never the manual clock).
uint64_t ThreadCpuNs();

// Manual clock for tests: while on, GetTickCount and Now answer the values set here.
namespace manual_clock {
void Enable(uint32_t tickCount, std::chrono::system_clock::time_point now);
void Disable();
bool IsEnabled();
void SetTickCount(uint32_t tickCount);
void SetNow(std::chrono::system_clock::time_point now);
// Moves both clocks on by ms (the tick count wraps).
void Advance(uint32_t ms);
} // namespace manual_clock

} // namespace plat
