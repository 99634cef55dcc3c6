/*
 * Opens the list through the shared OpenList, whose template needs the index manager's full type
 * to call RemoveIndex.
 */
#include "platform/videodb/ConstitutionData.h"

#include "platform/videodb/TotalIndexManager.h"

CConstitutionData::~CConstitutionData() = default;

long CConstitutionData::Open(const GUID* site, const char* /*name*/, const char* /*text*/, const char* folder,
                             CTotalIndexManager* index, long mode, long, long) {
    return OpenList(site, folder, index, mode);
}
