/*
 * Paces video against sound by cutting the queued stream into ranges that end at frames with
 * audio. AddFrameInfo closes ranges and lines them up; IsOverCurrentFrameTime takes the next one
 * when the audio id being heard changes, and measures elapsed ticks from that moment. When there
 * is nothing to pace by, the answer is 1, so video is shown rather than held.
 */
#include "libs/engine/PlayTimeSyncManager2.h"

#include "libs/engine/BufferBase.h"
#include "platform/base/Clock.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/VUtil.h"

#include <new>

namespace {

constexpr uint32_t kLow24 = 0x00FFFFFF;

// The buffer holds plain void pointers, so it needs this callback to delete leftover ranges by
// their real type.
void FreeRange(void* item) {
    delete static_cast<CPlayTimeSyncManager2::Range*>(item);
}

bool SameTime(const tagBOX_FRAMEID2& a, const tagBOX_FRAMEID2& b) {
    return CVUtil::FrameIDCompareTime(&a, &b) == 0;
}

} // namespace

CPlayTimeSyncManager2::CPlayTimeSyncManager2() = default;

CPlayTimeSyncManager2::~CPlayTimeSyncManager2() = default;

// Only the low 24 bits of each word are changed; the top bytes pass through. With 8640000
// hundredths in a day, an id at 30 becomes 30 + 8640000 - 100 = 8639930 on the day before.
tagBOX_FRAMEID2 CPlayTimeSyncManager2::RangeStartBefore(const tagBOX_FRAMEID2& id) {
    tagBOX_FRAMEID2 out = id;
    const uint32_t cspd = id.dwCSecPDay & kLow24;
    uint32_t day = id.dwDayCamera & kLow24;
    uint32_t start;
    if (cspd >= kRangeLead) {
        start = cspd - kRangeLead;
    } else {
        // Just after midnight the range starts on the day before.
        start = cspd + static_cast<uint32_t>(CVTime::kCSecPerDay) - kRangeLead;
        day = (day - 1) & kLow24;
    }
    out.dwCSecPDay = (id.dwCSecPDay & ~kLow24) | start;
    out.dwDayCamera = (id.dwDayCamera & ~kLow24) | day;
    return out;
}

void CPlayTimeSyncManager2::AddFrameInfo(tagBOX_FRAMEID2 frameId, bool hasAudio) {
    if (!m_pRanges) {
        auto ranges = std::make_unique<CBufferBase>();
        if (ranges->Create(kRangeLimit, sizeof(Range), FreeRange) != 0)
            return;
        m_pRanges = std::move(ranges);
    }
    bool opened = false;
    if (m_Open.count == 0) {
        m_Open.start = frameId;
        m_Open.count = 1;
        opened = true;
    }
    if (hasAudio) {
        m_Open.end = frameId;
        auto* copy = new (std::nothrow) Range(m_Open);
        if (copy && m_pRanges->AddLast(copy) != 0)
            delete copy; // nine ranges wait already
        // The next range opens even when the finished one could not be stored, so a full list
        // costs that range only.
        m_Open.start = RangeStartBefore(frameId);
        m_Open.end = tagBOX_FRAMEID2{};
        // The frame that opened the range is already in its count of 1 and must not be counted
        // twice.
        m_Open.count = 1;
    } else if (!opened && m_Open.count < kCountLimit) {
        ++m_Open.count;
    }
}

int CPlayTimeSyncManager2::IsOverCurrentFrameTime(tagBOX_FRAMEID2 videoId, tagBOX_FRAMEID2* audioNow) {
    if (!m_pRanges || !audioNow)
        return 1;
    if (!m_pPlay) {
        void* item = nullptr;
        if (m_pRanges->RemoveFirst(&item) != 0)
            return 1;
        m_pPlay.reset(static_cast<Range*>(item));
        m_nRestart = 1;
    }
    const uint32_t now = plat::GetTickCount();
    if (m_nRestart) {
        m_dwStartTick = now;
        // The first video frame checked becomes its own reference, so it is 0 ahead and due at
        // once.
        m_VideoRef = videoId;
        m_AudioRef = *audioNow;
        m_nRestart = 0;
    }
    if (!SameTime(m_AudioRef, *audioNow)) {
        // The sound has moved on to the next block: the next range paces from its start.
        m_pPlay.reset();
        void* item = nullptr;
        // With no range waiting, none stays in play, and the next call that finds one restarts the
        // references from scratch.
        if (m_pRanges->RemoveFirst(&item) != 0)
            return 1;
        m_pPlay.reset(static_cast<Range*>(item));
        m_dwStartTick = now;
        m_VideoRef = m_pPlay->start;
        m_AudioRef = *audioNow;
    }
    m_dwLastTick = now;
    const long ahead = CVUtil::FrameIDCompareTime(&m_VideoRef, &videoId);
    // Unsigned subtraction stays right when the tick count wraps. A frame 40 hundredths past the
    // reference waits at 250 ms (25 < 40) and is due at 400 ms; one before the reference is due
    // immediately.
    const uint32_t heard = (now - m_dwStartTick) / 10; // hundredths since the range began
    if (ahead >= 0 && static_cast<int64_t>(heard) < ahead)
        return 0;
    return 1;
}

int CPlayTimeSyncManager2::FrameRangeCompare(tagBOX_FRAMEID2*, tagBOX_FRAMEID2*) {
    return 3;
}

void CPlayTimeSyncManager2::Release() {
    m_pRanges.reset();
    m_pPlay.reset();
    m_Open = Range{};
    m_dwStartTick = m_dwLastTick = 0;
    m_VideoRef = tagBOX_FRAMEID2{};
    m_AudioRef = tagBOX_FRAMEID2{};
    m_nRestart = 1;
}

long CPlayTimeSyncManager2::GetRangeCount() const {
    long count = 0;
    if (m_pRanges)
        m_pRanges->GetBufferStatus(BUF_STATUS_COUNT, &count);
    return count;
}
