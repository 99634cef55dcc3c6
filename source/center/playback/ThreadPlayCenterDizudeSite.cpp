// The remote thread's reading: the controller's moves, answered from the cache or completed with
// what the site sends (box headers, blocks of records, frames), each answer checked before use.
#include "libs/playengine/DizudeDlgPlayback.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/UiWaitCheck.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/ReadController2.h"
#include "platform/videodb/VdbCodes.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr long kCleared = 0x800000 | RC_BY_TIME | RC_NEW_BOX | RC_ENTER_LAST | RC_ENTER_FIRST;
constexpr int32_t kDayRows = 1500;
constexpr int32_t kDayColumns = 32;
constexpr long kLastKind = 3; // record kinds 0 normal, 1 pre-alarm, 2 sensor, 3 motion
// The longest walk of one move through missing headers and blocks: every turn adds one to the
// cache, so only a site that keeps answering nonsense could need more.
constexpr int kMaxFetches = 4096;

bool IndexOnly(const CVFrame2* frame) {
    return frame->GetIndex()->dwDataLen == 0;
}

// A frame the site sent for a record: the same camera, and the same time for the frame itself
// or a key frame no later than it for its key frame.
bool Fits(const CVFrame2* frame, const CSIBoxIndex& record, bool keyFrame) {
    const CSIBoxIndex* h = frame ? frame->GetIndex() : nullptr;
    if (!h || h->dwDataLen == 0 || h->FrameID.GetCamera() != record.FrameID.GetCamera())
        return false;
    if (!keyFrame)
        return h->FrameID.GetTotalDay() == record.FrameID.GetTotalDay() &&
               h->FrameID.GetCSecPDay() == record.FrameID.GetCSecPDay();
    return h->byFrameType == 1;
}

} // namespace

// Holds the site lock; on the user-interface thread the wait for it keeps the loop turning.
class CThreadPlayCenterDizude::SiteLock {
public:
    explicit SiteLock(std::recursive_mutex& lock) : m_lock(lock) {
        if (plat::ui_wait::IsUiThread()) {
            plat::ui_wait::PumpingScope pumping;
            while (!m_lock.try_lock())
                plat::PumpMessages(1);
        } else {
            m_lock.lock();
        }
    }
    ~SiteLock() { m_lock.unlock(); }
    SiteLock(const SiteLock&) = delete;
    SiteLock& operator=(const SiteLock&) = delete;

private:
    std::recursive_mutex& m_lock;
};

// A site request made on the user-interface thread (the panel's moves, day maps and month
// marks): the play loop's stops wait until it ends, and a stop left from the loop's idle turns
// does not refuse it.
class CThreadPlayCenterDizude::UiRequest {
public:
    explicit UiRequest(CThreadPlayCenterDizude& thread)
        : m_thread(thread), m_ui(plat::ui_wait::IsUiThread() && thread.m_pSite) {
        if (!m_ui)
            return;
        std::lock_guard guard(m_thread.m_stopLock);
        m_thread.m_bUiRequest = true;
        m_thread.m_nPendingStop = -1;
        m_thread.m_pSite->SetRequestStop(0);
    }
    ~UiRequest() {
        if (!m_ui)
            return;
        std::lock_guard guard(m_thread.m_stopLock);
        m_thread.m_bUiRequest = false;
        if (m_thread.m_nPendingStop >= 0)
            m_thread.m_pSite->SetRequestStop(m_thread.m_nPendingStop);
        m_thread.m_nPendingStop = -1;
    }
    UiRequest(const UiRequest&) = delete;
    UiRequest& operator=(const UiRequest&) = delete;

private:
    CThreadPlayCenterDizude& m_thread;
    bool m_ui;
};

long CThreadPlayCenterDizude::MoveFrame(long flags, CVTime* time, long camera, CSIBoxFrameID* id,
                                        CVFrame2** frame) {
    return MoveFrameTo(flags, time, camera, id, frame, nullptr);
}

long CThreadPlayCenterDizude::MoveFrameTo(long flags, CVTime* time, long camera, CSIBoxFrameID* id,
                                          CVFrame2** frame, CVTime* reached) {
    if (!frame)
        return VDB_ERR_BAD_ARGUMENT;
    *frame = nullptr;
    SiteLock lock(m_siteLock);
    // A handler run inside a request's wait on this thread must not start a second request.
    if (m_nSiteDepth > 0)
        return kSiteFailed;
    UiRequest ui(*this);
    const CRCCenterDizudeSearch2::Cursor before = m_pController->GetCursor();
    ++m_nSiteDepth;
    const long rc = MoveFrameLocked(flags, time, camera, id, frame, reached);
    --m_nSiteDepth;
    // A play step's move that a stop cut short (its site request, or the cache's walk) was
    // cancelled by the user, not refused by the site: the step pauses instead of stopping
    // playback, and the reader stays at the frame on show, however far the cache had moved
    // before the picture failed to come.
    if ((rc == kSiteFailed || rc == VDB_ERR_READ_CANCEL) && !plat::ui_wait::IsUiThread() && m_bStopAsked) {
        delete *frame;
        *frame = nullptr;
        m_pController->SetCursor(before);
        return PLAY_RESULT_CANCELLED;
    }
    return rc;
}

long CThreadPlayCenterDizude::MoveFrameLocked(long flags, CVTime* time, long camera, CSIBoxFrameID* id,
                                              CVFrame2** frame, CVTime* reached) {
    if (!m_pSite)
        return kSiteFailed;
    const bool forward = (flags & RC_FORWARD) != 0;
    tagIDENTIFY box{0};
    long subId = 0;
    long itemCount = 0;
    CSIBoxFrameID from;
    if (flags & RC_BY_TIME) {
        if (!time)
            return VDB_ERR_BAD_ARGUMENT;
        CVTime found;
        long boxNumber = 0;
        if (m_pSite->GetFrameIdAtTime(CVTime(*time), forward ? 1 : 0, 0, &found, &boxNumber, &subId,
                                      &itemCount, &from) != 0)
            return kSiteFailed;
        // The site's numbers are checked before anything is asked on their strength.
        if (boxNumber <= 0 || boxNumber > INT32_MAX || itemCount < 0 ||
            itemCount > long(CRCCenterDizudeSearch2::kMaxRecords) || subId < 0 ||
            subId % CRCCenterDizudeSearch2::kBlockRecords != 0 || (itemCount > 0 && subId >= itemCount))
            return kSiteFailed;
        box.lBoxID = static_cast<int32_t>(boxNumber);
        if (const long rc = EnsureBoxHeader(box, itemCount); rc != 0)
            return rc;
        if (m_pController->IsSubIDExist(&box, subId))
            if (const long rc = FetchBlock(box, subId, true); rc != 0)
                return rc;
    }
    if ((flags & RC_FROM_ID) && id)
        from = *id;
    for (int turn = 0; turn < kMaxFetches; ++turn) {
        tagIDENTIFY outBox{0};
        long outSubId = 0;
        const long r = m_pController->MoveFrame(flags, camera, &from, static_cast<unsigned long>(itemCount),
                                                &box, subId, &outBox, &outSubId, frame);
        flags &= ~kCleared;
        if (r == RC_ERR_NO_BOX_HEADER) {
            if (const long rc = EnsureBoxHeader(outBox, -1); rc != 0)
                return rc;
            flags |= forward ? (RC_NEW_BOX | RC_ENTER_FIRST) : (RC_NEW_BOX | RC_ENTER_LAST);
            box = outBox;
            continue;
        }
        if (r == RC_ERR_NO_INDEX) {
            if (const long rc = FetchBlock(outBox, outSubId, false); rc != 0)
                return rc;
            flags |= 0x800000;
            continue;
        }
        if (r != 0)
            return r;
        const long d = LoadFrameData(outBox, frame, reached);
        if (d == RC_ERR_FRAME_DROPPED) {
            // The next move steps on from the dropped frame: positioned anew at the start it
            // would meet the same frame again and again.
            flags &= ~(RC_WHOLE_MINUTE | RC_SEARCH | RC_FROM_ID);
            continue;
        }
        return d;
    }
    return kSiteFailed;
}

long CThreadPlayCenterDizude::EnsureBoxHeader(const tagIDENTIFY& box, long needed) {
    auto fetch = [&]() -> long {
        CSIhBoxFileIndex header;
        if (m_pSite->GetBoxFileIndex(&box, &header) != 0)
            return kSiteFailed;
        // A header for another box than the one asked for is not taken.
        if (static_cast<int32_t>(header.dwHead[2]) != box.lBoxID)
            return kSiteFailed;
        return m_pController->AddBox(&header) == 0 ? 0 : kSiteFailed;
    };
    if (m_pController->IsBoxExist(&box) != 0)
        return fetch();
    if (needed == -1)
        return 0;
    unsigned long cached = 0;
    if (const long rc = m_pController->GetItemCount(&box, &cached); rc != 0)
        return rc;
    if (cached >= static_cast<unsigned long>(needed))
        return 0;
    // The site's box has grown since its header was cached.
    return fetch();
}

long CThreadPlayCenterDizude::FetchBlock(const tagIDENTIFY& box, long subId, bool named) {
    std::vector<CSIBoxIndex> records(static_cast<size_t>(CRCCenterDizudeSearch2::kBlockRecords));
    long count = CRCCenterDizudeSearch2::kBlockRecords;
    if (m_pSite->GetBoxIndexes(&box, subId, records.data(), count) != 0 || count < 0 ||
        count > CRCCenterDizudeSearch2::kBlockRecords)
        return kSiteFailed;
    const long rc = named ? m_pController->AddIndex(&box, subId, records.data(), count)
                          : m_pController->AddIndex(subId, records.data(), count);
    return rc == 0 ? 0 : rc;
}

long CThreadPlayCenterDizude::LoadFrameData(const tagIDENTIFY& box, CVFrame2** frame, CVTime* reached) {
    CVFrame2* got = *frame;
    if (!got || !got->GetIndex())
        return PLAY_RESULT_NO_FRAME;
    const CSIBoxIndex record = *got->GetIndex();
    if (reached)
        *reached = record.GetFrameTime();
    const int camera = record.FrameID.GetCamera();
    const bool pending = camera < kCameras && (m_dwPending.load() & (1u << camera));
    if (!IndexOnly(got))
        return 0;
    CVFrame2* fetched = nullptr;
    if (pending && record.byFrameType != 1) {
        // A camera that shows nothing yet starts from the key frame its frame needs.
        const long rc = m_pSite->GetFrame(&box, static_cast<long>(record.dwLead), 1, &fetched);
        if (rc != 0 || !Fits(fetched, record, true)) {
            delete fetched;
            delete got;
            *frame = nullptr;
            return RC_ERR_FRAME_DROPPED;
        }
    } else if (FetchAndCacheFrame(box, record, &fetched) != 0) {
        delete got;
        *frame = nullptr;
        return kSiteFailed;
    }
    delete got;
    fetched->GetIndex()->dwLead = record.dwLead;
    *frame = fetched;
    return 0;
}

long CThreadPlayCenterDizude::FetchAndCacheFrame(const tagIDENTIFY& box, const CSIBoxIndex& record,
                                                 CVFrame2** frame) {
    CVFrame2* fetched = nullptr;
    if (m_pSite->GetFrame(&box, static_cast<long>(record.dwLead), 0, &fetched) != 0 ||
        !Fits(fetched, record, false)) {
        delete fetched;
        return kSiteFailed;
    }
    fetched->GetIndex()->dwLead = record.dwLead;
    if (m_pOwner && m_pOwner->IsSearchRecording()) {
        if (m_nCountdown > 0) {
            --m_nCountdown;
        } else {
            m_nCountdown = kFreeSpaceEvery;
            const int64_t freeMB = m_freeSpace ? m_freeSpace(m_folder) : -1;
            if (freeMB >= 0 && freeMB <= m_nReserveMB)
                m_pController->RemoveFirstBox();
        }
        // A frame the cache cannot keep is still shown.
        m_pController->WriteFrame(fetched);
    }
    *frame = fetched;
    return 0;
}

long CThreadPlayCenterDizude::GetMonthInDay(CVTime& day, long kind, int* mask) {
    if (!mask || !m_pSite)
        return kSiteFailed;
    long value = 0;
    SiteLock lock(m_siteLock);
    if (m_nSiteDepth > 0)
        return kSiteFailed;
    UiRequest ui(*this);
    ++m_nSiteDepth;
    const long rc = m_pSite->GetMonthInDay(day, kind, &value);
    --m_nSiteDepth;
    *mask = rc == 0 ? static_cast<int>(value) : 0;
    return rc;
}

long CThreadPlayCenterDizude::FindRecordedFrame(const CVTime& time, bool forward, CVTime& found) {
    if (!m_pSite)
        return kSiteFailed;
    SiteLock lock(m_siteLock);
    if (m_nSiteDepth > 0)
        return kSiteFailed;
    UiRequest ui(*this);
    ++m_nSiteDepth;
    CVTime at;
    long box = 0, position = 0, count = 0;
    CSIBoxFrameID id;
    const long rc = m_pSite->GetFrameIdAtTime(time, forward ? 1 : 0, 0, &at, &box, &position, &count, &id);
    --m_nSiteDepth;
    // A frame on the wrong side of the time is not the one asked for.
    if (rc != 0 || (forward ? at < time : at > time))
        return kSiteFailed;
    found = at;
    return 0;
}

long CThreadPlayCenterDizude::EnumDayRecordMap(const CVTime& dayStart, DayRecordCallback callback,
                                               void* user) {
    if (!m_pSite || !callback)
        return kSiteFailed;
    std::vector<uint8_t> map(ISiteIndexRequests::kDayMapSize);
    {
        SiteLock lock(m_siteLock);
        if (m_nSiteDepth > 0)
            return kSiteFailed;
        UiRequest ui(*this);
        ++m_nSiteDepth;
        const long rc = m_pSite->GetDayRecordMap(dayStart, map.data());
        --m_nSiteDepth;
        if (rc != 0)
            return rc;
    }
    static_assert(size_t(kDayRows) * kDayColumns * 4 == ISiteIndexRequests::kDayMapSize);
    for (int32_t row = 0; row < kDayRows; ++row) {
        const uint8_t* values = map.data() + size_t(row) * kDayColumns * 4;
        for (int camera = 0; camera < kCameras; ++camera) {
            const auto kind = static_cast<int32_t>(plat::ReadLe32(values + camera * 4));
            const auto value = static_cast<int32_t>(plat::ReadLe32(values + (16 + camera) * 4));
            // A kind outside the four the panel draws is not passed on.
            if (kind < 0 || kind > kLastKind)
                continue;
            callback(kind, camera, dayStart + int64_t(row) * 6000, value, user);
        }
    }
    return 0;
}
