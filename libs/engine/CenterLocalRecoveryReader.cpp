/*
 * Opens the controller on a folder and creates the decoders only if that succeeds; the GUID is
 * ignored.
 */
#include "libs/engine/CenterLocalRecoveryReader.h"

long CCenterLocalRecoveryReader::InitData(const char* folder, const GUID*, CVIFManager* siteInfo) {
    m_pSiteInfo = siteInfo;
    const long rc = m_Controller.Create(folder, siteInfo);
    m_bCreated = rc == 0;
    if (rc == 0)
        CreateDecoders();
    return rc;
}
