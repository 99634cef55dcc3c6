// The three local sources: their readers and the table of their differences.
#include "platform/storerecords/VIFManager.h"
#include "source/center/playback/ThreadPlayBackupDrive.h"
#include "source/center/playback/ThreadPlayBoxUnit.h"
#include "source/center/playback/ThreadPlayCenterLocal.h"

// kind, catch-up, backward key frames only, Move last at the day's end, month from the index,
// recorded range only with box files.
const LocalSourceTraits CThreadPlayBoxUnit::kTraits{
    kPlaySourceBackup, CatchUpKind::Full, false, false, false, false};
// ByCodec means that a dependent frame of a codec other than 101 and 121 is decoded as it comes,
// with no extra moves of the reader. Backward play is not limited to key frames here, so the
// catch-up applies in both directions.
const LocalSourceTraits CThreadPlayBackupDrive::kTraitsRemovable{
    kPlaySourceRemovable, CatchUpKind::ByCodec, false, false, true, false};
// Same as the removable row but for the kind code, so the two uses of this class read and catch up
// alike; a rule changed in one row makes them behave differently.
const LocalSourceTraits CThreadPlayBackupDrive::kTraitsNowScreen{
    kPlaySourceNowScreen, CatchUpKind::ByCodec, false, false, true, false};
// Backward moves carry the key-only bit: a step back asks with 0xE50010 at first play, where the
// backup source asks with 0xE50000. Move last asks for the end of the day with 0x650000.
const LocalSourceTraits CThreadPlayCenterLocal::kTraits{
    kPlaySourceSearchData, CatchUpKind::Full, true, true, false, true};

// Each reader is created over the thread's own copy of the site information, which lives as
// long as the reader.
CThreadPlayBoxUnit::CThreadPlayBoxUnit(const PlayOutlets& outlets, const std::string& folder,
                                       const GUID& siteSuid, const CVIFManager* siteInfo)
    : CThreadPlayLocal(outlets, kTraits, folder, siteSuid, siteInfo) {
    // The base constructor must have run by now, because Create is given m_pSiteInfo and not the
    // caller's siteInfo, which may be gone before the reader is.
    auto reader = std::make_unique<CControllerReader<CRCBoxUnitSearch2>>();
    const long created = reader->Get().Create(folder.c_str(), siteSuid, m_pSiteInfo.get());
    // A failed Create does not stop the construction. Its code goes in with the reader, and only 0
    // lets the loop run.
    SetReader(std::move(reader), created);
}

// Takes a reader that is already made. No Create is called and its result is given as 0, so the
// caller must hand in one that is ready to move.
CThreadPlayBoxUnit::CThreadPlayBoxUnit(const PlayOutlets& outlets, std::unique_ptr<IPlayReader> reader,
                                       const std::string& folder, const GUID& siteSuid,
                                       const CVIFManager* siteInfo)
    : CThreadPlayLocal(outlets, kTraits, folder, siteSuid, siteInfo) {
    SetReader(std::move(reader), 0);
}

// nowScreen picks only the table row: 0 for a removable drive, any other value for the now-screen
// store. The reader class and its Create call are the same for both.
CThreadPlayBackupDrive::CThreadPlayBackupDrive(const PlayOutlets& outlets, const std::string& folder,
                                               const GUID& siteSuid, const CVIFManager* siteInfo,
                                               int nowScreen)
    : CThreadPlayLocal(outlets, nowScreen ? kTraitsNowScreen : kTraitsRemovable, folder, siteSuid, siteInfo) {
    auto reader = std::make_unique<CControllerReader<CRCBackupDriveSearch2>>();
    const long created = reader->Get().Create(folder.c_str(), siteSuid, m_pSiteInfo.get());
    SetReader(std::move(reader), created);
}

CThreadPlayBackupDrive::CThreadPlayBackupDrive(const PlayOutlets& outlets,
                                               std::unique_ptr<IPlayReader> reader, const std::string& folder,
                                               const GUID& siteSuid, const CVIFManager* siteInfo,
                                               int nowScreen)
    : CThreadPlayLocal(outlets, nowScreen ? kTraitsNowScreen : kTraitsRemovable, folder, siteSuid, siteInfo) {
    SetReader(std::move(reader), 0);
}

CThreadPlayCenterLocal::CThreadPlayCenterLocal(const PlayOutlets& outlets, const std::string& folder,
                                               const GUID& siteSuid, const CVIFManager* siteInfo)
    : CThreadPlayLocal(outlets, kTraits, folder, siteSuid, siteInfo) {
    auto reader = std::make_unique<CControllerReader<CRCCenterLocalSearch2>>();
    // Unlike the other two readers, this one is created without the site's GUID; siteSuid goes to
    // the base alone.
    const long created = reader->Get().Create(folder.c_str(), m_pSiteInfo.get());
    SetReader(std::move(reader), created);
}

CThreadPlayCenterLocal::CThreadPlayCenterLocal(const PlayOutlets& outlets,
                                               std::unique_ptr<IPlayReader> reader, const std::string& folder,
                                               const GUID& siteSuid, const CVIFManager* siteInfo)
    : CThreadPlayLocal(outlets, kTraits, folder, siteSuid, siteInfo) {
    SetReader(std::move(reader), 0);
}
