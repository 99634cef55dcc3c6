// FILETIME conversions the capture board's audio stamps need.
#pragma once

#include "platform/capture/CaptureTypes.h"

#include <chrono>
#include <cstdint>

// The UTC calendar time of a FILETIME; false (out unchanged) for a null argument or a time past
// the year 30827.
bool FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);

namespace plat::capture {

inline constexpr int64_t kFileTimeUnitsPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
inline constexpr int64_t kFileTimeEpochOffsetSeconds = 11'644'473'600;

FILETIME FileTimeFromUnits(uint64_t units);
uint64_t FileTimeUnits(const FILETIME& fileTime);
FILETIME FileTimeFromTimePoint(std::chrono::system_clock::time_point time);
// Whole seconds since 1601-01-01 of a calendar time (its milliseconds dropped).
int64_t SystemTimeSeconds(const SYSTEMTIME& time);

} // namespace plat::capture
