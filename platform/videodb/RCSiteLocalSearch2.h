// Reads the recorder's own store through the store objects its writer uses.
#pragma once

#include "platform/videodb/ReadController2.h"

class CRCSiteLocalSearch2 : public CReadController2 {
public:
    long Create(CConstitutionData2* data, CTotalIndexManager2* index, CVIFManager* siteInfo);
};
