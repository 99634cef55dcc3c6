/*
 * Rebuilds the drive list from the drive map, leaving out letters whose folder is outside the
 * backup root.
 */
#include "programs/backupserver/ServerDriveTable.h"

#include "platform/base/DriveMap.h"
#include "programs/backupserver/BackupPath.h"

void CServerDriveTable::Build() {
    m_drives.clear();
    for (char letter : plat::LocalDrives()) {
        if (!tandrel::IsInsideBackupRoot(plat::DriveFolder(letter)))
            continue;
        // Either case counts from A: 'c' and 'C' both give 2.
        const uint32_t index = static_cast<uint32_t>((letter >= 'a' ? letter - 'a' : letter - 'A'));
        // The drive map holds folders of fixed disks.
        m_drives.push_back(ft::FT_DRIVE{index, kDriveFixed, {}});
    }
}
