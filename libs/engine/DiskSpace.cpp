/*
 * Answers free-space questions through an installed probe or else the file system.
 */
#include "libs/engine/DiskSpace.h"

#include "platform/videodb/VUtil.h"

#include <mutex>

namespace brevin {

namespace {

std::mutex g_lock;
DiskSpaceProbe g_probe;

} // namespace

long GetDiskFreeSpaceMB(const char* drive, long* totalMB, long* freeMB) {
    DiskSpaceProbe probe;
    {
        // The probe is copied so that it runs outside the lock and may itself call
        // SetDiskSpaceProbe without deadlock.
        std::lock_guard lock(g_lock);
        probe = g_probe;
    }
    if (probe)
        return probe(drive, totalMB, freeMB);
    return CVUtil::GetDiskFreeSpaceA(drive, totalMB, freeMB);
}

DiskSpaceProbe SetDiskSpaceProbe(DiskSpaceProbe probe) {
    std::lock_guard lock(g_lock);
    std::swap(g_probe, probe);
    return probe;
}

} // namespace brevin
