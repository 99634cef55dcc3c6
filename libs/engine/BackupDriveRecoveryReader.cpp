/*
 * Opens the search controller and creates decoders only if that returns 0; after a failure
 * Controller() gives null.
 */
#include "libs/engine/BackupDriveRecoveryReader.h"

long CBackupDriveRecoveryReader::InitData(CConstitutionData2* data, CTotalIndexManager2* index,
                                          CVIFManager* site) {
    m_pSiteInfo = site;
    const long rc = m_Controller.Create(data, index, site);
    m_bCreated = rc == 0;
    if (rc == 0)
        CreateDecoders();
    return rc;
}
