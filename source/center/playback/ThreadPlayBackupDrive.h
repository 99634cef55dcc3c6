// Plays a removable drive's store, or the client's now-screen store (nowScreen 1), read through
// CRCBackupDriveSearch2.
#pragma once

#include "platform/videodb/RCBackupDriveSearch2.h"
#include "source/center/playback/ThreadPlayLocal.h"

// Declares no overrides: playing is left to CThreadPlayLocal, and this class supplies the source's
// traits and constructors.
class CThreadPlayBackupDrive : public CThreadPlayLocal {
public:
    static const LocalSourceTraits kTraitsRemovable;
    static const LocalSourceTraits kTraitsNowScreen;

    CThreadPlayBackupDrive(const PlayOutlets& outlets, const std::string& folder, const GUID& siteSuid,
                           const CVIFManager* siteInfo, int nowScreen);
    // Takes ownership of the caller's reader through the unique_ptr; the other parameters match
    // the constructor above.
    CThreadPlayBackupDrive(const PlayOutlets& outlets, std::unique_ptr<IPlayReader> reader,
                           const std::string& folder, const GUID& siteSuid, const CVIFManager* siteInfo,
                           int nowScreen);
};
