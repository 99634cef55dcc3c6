// Reads the client's search cache of a site: a folder of box files.
#pragma once

#include "platform/videodb/ReadController2.h"

class CRCCenterLocalSearch2 : public CReadController2 {
public:
    long Create(const char* folder, CVIFManager* siteInfo);
};
