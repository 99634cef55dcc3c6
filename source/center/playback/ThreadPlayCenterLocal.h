// Plays the search cache of a site without the site ("Server search data"), read through
// CRCCenterLocalSearch2.
#pragma once

#include "platform/videodb/RCCenterLocalSearch2.h"
#include "source/center/playback/ThreadPlayLocal.h"

class CThreadPlayCenterLocal : public CThreadPlayLocal {
public:
    static const LocalSourceTraits kTraits;

    CThreadPlayCenterLocal(const PlayOutlets& outlets, const std::string& folder, const GUID& siteSuid,
                           const CVIFManager* siteInfo);
    CThreadPlayCenterLocal(const PlayOutlets& outlets, std::unique_ptr<IPlayReader> reader,
                           const std::string& folder, const GUID& siteSuid, const CVIFManager* siteInfo);
};
