/*
 * Opens the read controller on a folder or on given store objects by way of the base class's two
 * openers.
 */
#include "platform/videodb/RCBackupDriveSearch2.h"

long CRCBackupDriveSearch2::Create(const char* folder, GUID site, CVIFManager* siteInfo) {
    return CreateOnFolder(folder, &site, siteInfo, true);
}

long CRCBackupDriveSearch2::Create(CConstitutionData2* data, CTotalIndexManager2* index,
                                   CVIFManager* siteInfo) {
    return CreateOnStore(data, index, siteInfo);
}
