/*
 * Opens the read controller on a folder of box files or on given store objects, through the base
 * class.
 */
#include "platform/videodb/RCBoxUnitSearch2.h"

long CRCBoxUnitSearch2::Create(const char* folder, GUID site, CVIFManager* siteInfo) {
    return CreateOnFolder(folder, &site, siteInfo, false);
}

long CRCBoxUnitSearch2::Create(CConstitutionData2* data, CTotalIndexManager2* index, CVIFManager* siteInfo) {
    return CreateOnStore(data, index, siteInfo);
}
