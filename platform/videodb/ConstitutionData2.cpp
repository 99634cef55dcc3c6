/*
 * Opens the list through OpenList and keeps the caller's site information pointer.
 */
#include "platform/videodb/ConstitutionData2.h"

#include "platform/videodb/TotalIndexManager2.h"

CConstitutionData2::~CConstitutionData2() = default;

long CConstitutionData2::Open(const GUID* site, const char* /*name*/, const char* /*text*/,
                              const char* folder, CTotalIndexManager2* index, long mode,
                              CVIFManager* siteInfo, long, long) {
    // A null folder keeps the earlier pointer; otherwise it changes even when opening fails.
    if (folder)
        m_pSite = siteInfo;
    return OpenList(site, folder, index, mode);
}
