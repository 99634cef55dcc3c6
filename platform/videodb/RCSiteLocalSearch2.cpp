/*
 * Plays from the caller's store objects, which must stay alive until Destroy.
 */
#include "platform/videodb/RCSiteLocalSearch2.h"

long CRCSiteLocalSearch2::Create(CConstitutionData2* data, CTotalIndexManager2* index,
                                 CVIFManager* siteInfo) {
    return CreateOnStore(data, index, siteInfo);
}
