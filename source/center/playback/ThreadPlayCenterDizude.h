// Plays the recorded video of the connected site. There is no local store: the thread asks the
// site (through the site-request interface the session's index adapter implements) for the
// frame at a time, box headers, blocks of index records and frames, and keeps what it fetched
// in the site's search cache, which the search-data thread plays later without the site. No
// sound; the site supplies key frames itself.
//
// The search panel calls MoveFrame, EnumDayRecordMap and GetMonthInDay on the user-interface
// thread while the playback thread uses the same controller and site link: one lock serialises
// them, and on the user-interface thread the wait for it keeps the event loop turning. Every site
// request is bounded, and ends early on a stop request (SearchStop(1)) or the session's end.
#pragma once

#include "libs/playengine/PlayPace.h"
#include "platform/videodb/RCCenterDizudeSearch2.h"
#include "platform/videodb/SiteIndexRequests.h"
#include "source/center/playback/ThreadPlayPictures.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CVIFManager;

class CThreadPlayCenterDizude : public CThreadPlayPictures {
public:
    // Frames cached between two looks at the cache drive's free space.
    static constexpr int kFreeSpaceEvery = 100;
    // Room kept free on the cache's drive: more when it is the station's own file system.
    static constexpr int64_t kReserveStationMB = 300;
    static constexpr int64_t kReserveOtherMB = 10;
    static constexpr uint32_t kIdleSleepMs = 3;
    static constexpr long kSiteFailed = ISiteIndexRequests::kFailed;
    // Kinds of the search panel's progress (phase 0 starts, 1 ends); the idle kind ends every
    // turn of a paused or stopped thread.
    static constexpr int kProgressStepForward = 0;
    static constexpr int kProgressStepBackward = 1;
    static constexpr int kProgressFirst = 2;
    static constexpr int kProgressLast = 3;
    static constexpr int kProgressIdle = 4;

    // The day map's callback: record kind (0-3), camera 0-15, the minute, the second value.
    using DayRecordCallback = void (*)(long kind, int camera, const CVTime& minute, long value, void* user);
    // Free megabytes of the cache's drive (tests give a small disk of their own).
    using FreeSpace = std::function<int64_t(const std::string& folder)>;

    // cacheFolder: the site's cache folder (CacheFolder), made when missing; the site's
    // information is written into it. controller: null for the engine's own.
    CThreadPlayCenterDizude(const PlayOutlets& outlets, ISiteIndexRequests* site, const CVIFManager* siteInfo,
                            const std::string& cacheFolder,
                            std::unique_ptr<CRCCenterDizudeSearch2> controller = nullptr);
    ~CThreadPlayCenterDizude() override;

    // "<drive>:\vdb\DizudeSearch\<site SUID>".
    static std::string CacheFolder(char drive, const GUID& siteSuid);

    long SearchStop(bool stop) override;
    long AttachAudioOutput(IAudioOutputWindow*) override { return 0; }
    long PlayForward() override;
    long PlayBackward() override;
    long MoveFirst() override;
    long MoveLast() override;
    long StepBackward() override;
    long StepForward() override;
    long IdleStopped() override;
    long IdlePaused() override;
    long SetCameraSelect(uint32_t mask) override;
    long GetMonthInDay(CVTime& day, long kind, int* mask) override;
    void SetFrameSkipCnt(long count) override;
    // Status 8: the frame at the play start time is shown, then the thread pauses.
    long DisplayFrameQuillaSearch() override;

    // Moves to a frame and loads its picture (from the cache or the site). 0 with *frame (the
    // caller's), 3001 when a site request failed, or the controller's code.
    long MoveFrame(long flags, CVTime* time, long camera, CSIBoxFrameID* id, CVFrame2** frame);
    // Asks the site for the day's record map and calls back every recorded minute and camera.
    long EnumDayRecordMap(const CVTime& dayStart, DayRecordCallback callback, void* user);
    // Asks the site for its recorded frame nearest to time: at or after it (forward), or at or
    // before it. 0 with found set, or kSiteFailed when the site has none there or did not answer.
    long FindRecordedFrame(const CVTime& time, bool forward, CVTime& found);

    void SetFreeSpace(FreeSpace freeSpace) { m_freeSpace = std::move(freeSpace); }
    int64_t GetReserveMB() const { return m_nReserveMB; }
    uint32_t GetPendingCameras() const { return m_dwPending.load(); }
    CRCCenterDizudeSearch2* Controller() const { return m_pController.get(); }
    const std::string& Folder() const { return m_folder; }

private:
    long MoveToDayEnd(bool last);
    long PlayOneWay(bool forward);
    class SiteLock;
    class UiRequest;
    // MoveFrame that also tells the recorded time of the record reached (reached may be null).
    long MoveFrameTo(long flags, CVTime* time, long camera, CSIBoxFrameID* id, CVFrame2** frame,
                     CVTime* reached);
    long MoveFrameLocked(long flags, CVTime* time, long camera, CSIBoxFrameID* id, CVFrame2** frame,
                         CVTime* reached);
    long EnsureBoxHeader(const tagIDENTIFY& box, long needed);
    long FetchBlock(const tagIDENTIFY& box, long subId, bool named);
    long LoadFrameData(const tagIDENTIFY& box, CVFrame2** frame, CVTime* reached);
    long FetchAndCacheFrame(const tagIDENTIFY& box, const CSIBoxIndex& record, CVFrame2** frame);
    void ResetPendingCameras() { m_dwPending = 0xFFFFFFFFu; }
    long DisplayFrame(int first, bool paced = false);
    bool HoldToPace();
    long MoveInto(long flags, CVTime* time);
    void Progress(int phase, int kind);
    uint32_t Delay() const;

    ISiteIndexRequests* m_pSite;
    std::unique_ptr<CRCCenterDizudeSearch2> m_pController;
    std::string m_folder;
    int64_t m_nReserveMB = kReserveOtherMB;
    int m_nCountdown = 0;
    std::atomic<uint32_t> m_dwPending{0xFFFFFFFFu};
    FreeSpace m_freeSpace;
    bool m_bPaceForward = true; // the direction the paced frames are played in
    // Recorded time of the frame the play loop's last move reached. A camera's first frame may be
    // replaced by the earlier key frame it needs; the pace follows the place reached.
    CVTime m_timeMoved;
    // Where the cache's reader stood before the play loop's last move: a frame held for its pace
    // and then not shown leaves the reader there.
    CRCCenterDizudeSearch2::Cursor m_cursorBeforeMove{};
    std::recursive_mutex m_siteLock;
    int m_nSiteDepth = 0; // requests in progress on the thread that holds the lock
    // A site request of the user-interface thread is not the play loop's to interrupt (the idle
    // loop asks for a stop at every turn): while one runs, a stop is kept and passed on after it.
    std::mutex m_stopLock;
    bool m_bUiRequest = false;
    int m_nPendingStop = -1;               // -1 none, else the stop asked meanwhile
    std::atomic<bool> m_bStopAsked{false}; // the last SearchStop asked for a stop
};
