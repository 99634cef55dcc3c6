// The playback controller: what the search panel asks of playback (play, stop, the play time, the
// steps, the status, the camera choice, the month's and the day's recordings) goes through it to
// the running playback thread, whichever source that thread plays. It makes the thread of each
// source, and answers what only the remote thread can (the site's day record map and its recorded
// frame nearest a time) for that thread alone. Every call is made on the user-interface thread; a call
// without a running thread does nothing and answers as a missing thread does.
#pragma once

#include "platform/base/WinTypes.h"
#include "source/center/playback/RecordedPeriods.h"
#include "source/center/playback/SearchPanelPlay.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct PlayOutlets;
class CVIFManager;
class CVThreadPlay;
class ISiteIndexRequests;

class CPlaybackController : public CSearchPanelPlay, public recorded::IRecordedIndex {
public:
    // The thread that plays now, or null: the main window owns and ends it, and the controller
    // asks for it at every call, so that a thread ended meanwhile is never called.
    using RunningThread = std::function<CVThreadPlay*()>;

    explicit CPlaybackController(RunningThread running) : m_running(std::move(running)) {}

    // The thread of the connected site, over its index requests, caching in cacheFolder.
    static std::unique_ptr<CVThreadPlay> MakeRemoteThread(const PlayOutlets& outlets,
                                                          ISiteIndexRequests* site,
                                                          const CVIFManager* siteInfo,
                                                          const std::string& cacheFolder);
    // The thread of a local source by the source dialog's kind (search_source::kKind...); null for
    // another kind.
    static std::unique_ptr<CVThreadPlay> MakeLocalThread(const PlayOutlets& outlets, int kind,
                                                         const std::string& folder, const GUID& site,
                                                         const CVIFManager& siteInfo);

    // The cameras a local source recorded from a time on (bit n for camera n); 0 for the remote
    // thread and for a source with nothing there. Asked before the thread is started.
    static uint16_t RecordedCameras(const CVThreadPlay& thread, const CVTime& from);

    CVThreadPlay* Thread() const { return m_running ? m_running() : nullptr; }
    // The days of the time's month with recordings (bit d-1 = day d; 0 unless the answer is 0).
    // The remote thread asks the site, its wait keeping the window's loop turning.
    long MonthDays(const CVTime& time, uint32_t& days) const;

    // CSearchPanelPlay
    int IsPossibleTimeChange() override;
    void SetPlayStatus(int status) override;
    void SetPlayStartTime(const CVTime& time) override;
    void SetPlayFirst() override;
    long GetMonthInDay(CVTime& month, int* dayMask) override;
    // Only the remote thread has a day map: 0 and no record for the local sources.
    long EnumDayRecordMap(const CVTime& dayStart, const DayRecordFn& fn) override;
    void ISearchSetActiveMinute(const CActiveMinutes& minutes) override;
    void ISearchSetSelectedMask(int kind, uint32_t mask) override;
    long SetCameraSelect(uint32_t mask) override;
    void SetFrameSkipCnt(long count) override;

    // recorded::IRecordedIndex, the connected site's index through the remote thread; a local
    // source has none to ask (empty, false).
    std::optional<CVTime> FrameNear(const CVTime& time, bool forward) override;
    bool DayMinutes(const CVTime& dayStart, std::vector<bool>& minutes) override;

private:
    RunningThread m_running;
};
