// Free space of a store's drive as the engine's writers and store creation read it: a drive text
// ("C:\") or any path of the drive. Tests stand a small fake drive in for the file system by
// setting a probe; without one the drive map's file system answers (CVUtil::GetDiskFreeSpaceA).
#pragma once

#include <functional>

namespace brevin {

// Same meaning and results as CVUtil::GetDiskFreeSpaceA: 0, or the engine's error code.
using DiskSpaceProbe = std::function<long(const char* drive, long* totalMB, long* freeMB)>;

long GetDiskFreeSpaceMB(const char* drive, long* totalMB, long* freeMB);
// Installs a probe (empty: the file system again) and answers the one it replaces.
DiskSpaceProbe SetDiskSpaceProbe(DiskSpaceProbe probe);

} // namespace brevin
