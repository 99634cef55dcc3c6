/*
 * Copies the 64-byte AVI option block out of and into a schedule at byte 2012; setting it leaves
 * the eighth medium's name, type and address untouched.
 */
#include "platform/setupfiles/BackupRecords.h"

#include <cstring>

tagBACKUP_AVI_OPTIONS GetAviOptions(const BACKUP_SCHEDULE3& schedule) {
    tagBACKUP_AVI_OPTIONS options;
    std::memcpy(&options, reinterpret_cast<const uint8_t*>(&schedule) + BACKUP_AVI_OPTIONS_OFFSET,
                sizeof options);
    return options;
}

void SetAviOptions(BACKUP_SCHEDULE3& schedule, const tagBACKUP_AVI_OPTIONS& options) {
    std::memcpy(reinterpret_cast<uint8_t*>(&schedule) + BACKUP_AVI_OPTIONS_OFFSET, &options, sizeof options);
}
