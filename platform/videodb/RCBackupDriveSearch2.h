// Reads the store of a removable drive or the client's now-screen store: a store folder with
// its Box.lst and time-index files (a folder without a sound list is read box file by box file),
// or a store given by its objects.
#pragma once

#include "platform/videodb/ReadController2.h"

class CRCBackupDriveSearch2 : public CReadController2 {
public:
    long Create(const char* folder, GUID site, CVIFManager* siteInfo);
    long Create(CConstitutionData2* data, CTotalIndexManager2* index, CVIFManager* siteInfo);
};
