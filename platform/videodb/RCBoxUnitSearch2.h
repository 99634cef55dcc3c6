// Reads backup data: box files copied into a folder (Box.lst and index files are not needed),
// or a store given by its objects.
#pragma once

#include "platform/videodb/ReadController2.h"

class CRCBoxUnitSearch2 : public CReadController2 {
public:
    // folder holds the box files; site is the site's id. 0, or 1003, 2608 (no such folder).
    long Create(const char* folder, GUID site, CVIFManager* siteInfo);
    long Create(CConstitutionData2* data, CTotalIndexManager2* index, CVIFManager* siteInfo);
};
