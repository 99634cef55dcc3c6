// Plays backup data: box files copied into a folder, read through CRCBoxUnitSearch2.
#pragma once

#include "platform/videodb/RCBoxUnitSearch2.h"
#include "source/center/playback/ThreadPlayLocal.h"

class CThreadPlayBoxUnit : public CThreadPlayLocal {
public:
    static const LocalSourceTraits kTraits;

    CThreadPlayBoxUnit(const PlayOutlets& outlets, const std::string& folder, const GUID& siteSuid,
                       const CVIFManager* siteInfo);
    // Over a reader of the caller's (tests).
    CThreadPlayBoxUnit(const PlayOutlets& outlets, std::unique_ptr<IPlayReader> reader,
                       const std::string& folder, const GUID& siteSuid, const CVIFManager* siteInfo);
};
