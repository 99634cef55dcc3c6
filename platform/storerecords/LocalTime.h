// This machine's clock as the store's conversions use it: libc's local time under TZ for the
// first-generation GMT seconds, and the mapping of record paths (Windows form) to local files.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"

#include <cstdint>
#include <filesystem>

namespace vstore {

// Breaks GMT seconds into this machine's local calendar time and builds a CVTime of it with the
// given hundredths; daylight tells whether daylight saving is in force. false when out of range.
bool MachineLocalTime(int64_t seconds, int hundredths, CVTime& out, bool& daylight);
// Seconds since 1970 of calendar fields read as this machine's local time with daylight saving off.
int64_t MachineStandardSeconds(const SYSTEMTIME& fields);
// Seconds since 1970 of 2000-01-01 00:00:00 in this machine's local time (daylight decided by
// the zone); daylight is set when daylight saving is in force then.
int64_t MachineLocalMillennium(bool& daylight);

// The local file of a path kept in its Windows form ("C:\vdb\x\vsinfo.vif" through the drive
// map, "\data\x" below the station root); a path that is already a local absolute path is only
// resolved case-insensitively.
std::filesystem::path ToFilePath(const char* path);

} // namespace vstore
