/*
 * Makes the play thread that fits a source and passes play, search and camera calls on to the
 * current one. The two Make methods only build a thread and hand it to the caller. The forwarding
 * calls ask Thread() each time and, without a thread, do nothing or answer a fixed value. The day
 * map and the nearest frame come from the remote thread alone, which is recognised by its type.
 */
#include "source/center/playback/PlaybackController.h"

#include "source/center/playback/SearchSourceKinds.h"
#include "source/center/playback/ThreadPlayBackupDrive.h"
#include "source/center/playback/ThreadPlayBoxUnit.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/playback/ThreadPlayCenterLocal.h"

std::unique_ptr<CVThreadPlay> CPlaybackController::MakeRemoteThread(const PlayOutlets& outlets,
                                                                    ISiteIndexRequests* site,
                                                                    const CVIFManager* siteInfo,
                                                                    const std::string& cacheFolder) {
    return std::make_unique<CThreadPlayCenterDizude>(outlets, site, siteInfo, cacheFolder);
}

std::unique_ptr<CVThreadPlay> CPlaybackController::MakeLocalThread(const PlayOutlets& outlets, int kind,
                                                                   const std::string& folder,
                                                                   const GUID& site,
                                                                   const CVIFManager& siteInfo) {
    switch (kind) {
    case search_source::kKindBackup:
        return std::make_unique<CThreadPlayBoxUnit>(outlets, folder, site, &siteInfo);
    case search_source::kKindRemovable:
        return std::make_unique<CThreadPlayBackupDrive>(outlets, folder, site, &siteInfo, 0);
    // The same thread class as for a removable source; only the last argument differs.
    case search_source::kKindNowScreen:
        return std::make_unique<CThreadPlayBackupDrive>(outlets, folder, site, &siteInfo, 1);
    case search_source::kKindSearchCache:
        return std::make_unique<CThreadPlayCenterLocal>(outlets, folder, site, &siteInfo);
    default:
        return nullptr;
    }
}

uint16_t CPlaybackController::RecordedCameras(const CVThreadPlay& thread, const CVTime& from) {
    // Only a local thread can tell its cameras; for another type the mask is 0.
    const auto* local = dynamic_cast<const CThreadPlayLocal*>(&thread);
    return local ? local->RecordedCameras(from) : 0;
}

long CPlaybackController::MonthDays(const CVTime& time, uint32_t& days) const {
    CVThreadPlay* thread = Thread();
    if (!thread)
        return CThreadPlayCenterDizude::kSiteFailed;
    // The thread gets a copy, so the caller's time cannot change.
    CVTime month = time;
    int mask = 0;
    const long rc = thread->GetMonthInDay(month, 0, &mask);
    // After a failure the days are 0 and the mask is ignored; the code goes back to the caller.
    days = rc == 0 ? static_cast<uint32_t>(mask) : 0;
    return rc;
}

int CPlaybackController::IsPossibleTimeChange() {
    CVThreadPlay* t = Thread();
    return t ? t->IsPossibleTimeChange() : 0;
}

void CPlaybackController::SetPlayStatus(int status) {
    if (CVThreadPlay* t = Thread())
        t->SetPlayStatus(status);
}

void CPlaybackController::SetPlayStartTime(const CVTime& time) {
    if (CVThreadPlay* t = Thread())
        t->SetPlayStartTime(time);
}

void CPlaybackController::SetPlayFirst() {
    if (CVThreadPlay* t = Thread())
        t->SetPlayFirst();
}

long CPlaybackController::GetMonthInDay(CVTime& month, int* dayMask) {
    uint32_t days = 0;
    const long rc = MonthDays(month, days);
    if (dayMask)
        *dayMask = static_cast<int>(days);
    return rc;
}

long CPlaybackController::EnumDayRecordMap(const CVTime& dayStart, const DayRecordFn& fn) {
    auto* remote = dynamic_cast<CThreadPlayCenterDizude*>(Thread());
    // Answers 0 here, the same as success, so a caller who must tell "no remote thread" from "no
    // records" has to check the thread itself, as DayMinutes does.
    if (!remote)
        return 0;
    // The callback is a plain function, so fn travels through the user pointer and is cast back
    // inside. What fn returns is dropped, so it cannot end the listing. The const_cast only fits
    // the pointer type; fn is still called as const.
    return remote->EnumDayRecordMap(
        dayStart,
        [](long kind, int camera, const CVTime& minute, long value, void* user) {
            (*static_cast<const DayRecordFn*>(user))(static_cast<int>(kind), camera, minute, value);
        },
        const_cast<DayRecordFn*>(&fn));
}

std::optional<CVTime> CPlaybackController::FrameNear(const CVTime& time, bool forward) {
    auto* remote = dynamic_cast<CThreadPlayCenterDizude*>(Thread());
    CVTime found;
    if (!remote || remote->FindRecordedFrame(time, forward, found) != 0)
        return std::nullopt;
    return found;
}

bool CPlaybackController::DayMinutes(const CVTime& dayStart, std::vector<bool>& minutes) {
    auto* remote = dynamic_cast<CThreadPlayCenterDizude*>(Thread());
    if (!remote)
        return false;
    // One row per minute of the map: 32 values of 4 bytes each.
    std::vector<bool> day(ISiteIndexRequests::kDayMapSize / (32 * sizeof(int32_t)), false);
    const DayRecordFn mark = [&](int, int, const CVTime& minute, long value) {
        // With dayStart at 00:00, a record of 10:05 lies 3,630,000 hundredths later and lands in
        // row 605. Rows outside the map are skipped, since indexing the vector does not check its
        // range. Several kinds or cameras may mark the same minute.
        const int64_t row = CVTime::GetDiffCSec(minute, dayStart) / recorded::kCSecPerMinute;
        if (value != 0 && row >= 0 && row < static_cast<int64_t>(day.size()))
            day[static_cast<size_t>(row)] = true;
        return 1;
    };
    if (EnumDayRecordMap(dayStart, mark) != 0)
        return false;
    // Reached only on success, so after a failure the caller's vector keeps its old content.
    minutes.swap(day);
    return true;
}

void CPlaybackController::ISearchSetActiveMinute(const CActiveMinutes& minutes) {
    if (CVThreadPlay* t = Thread())
        t->ISearchSetActiveMinute(minutes);
}

void CPlaybackController::ISearchSetSelectedMask(int kind, uint32_t mask) {
    if (CVThreadPlay* t = Thread())
        t->ISearchSetSelectedMask(kind, mask);
}

long CPlaybackController::SetCameraSelect(uint32_t mask) {
    CVThreadPlay* t = Thread();
    return t ? t->SetCameraSelect(mask) : 0;
}

void CPlaybackController::SetFrameSkipCnt(long count) {
    if (CVThreadPlay* t = Thread())
        t->SetFrameSkipCnt(count);
}
