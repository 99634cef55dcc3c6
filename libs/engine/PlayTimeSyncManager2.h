// The pacing clock of playback with sound: the stream is cut into ranges, each running from one
// frame that carries audio to the next, and a video frame is due once as much time has passed
// since its range began to be heard as lies between the range's start and the frame.
#pragma once

#include "platform/storerecords/StoreRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CBufferBase;

class CPlayTimeSyncManager2 {
public:
    // Finished ranges waiting to be heard; a finished range past this number is dropped.
    static constexpr long kRangeLimit = 9;
    // A new range starts this many hundredths before the audio frame that ends the last one.
    static constexpr uint32_t kRangeLead = 100;
    // Frame counts of a range stop here.
    static constexpr int32_t kCountLimit = 32;

    // One range: the frames from one audio frame to the next.
    struct Range {
        tagBOX_FRAMEID2 start;
        tagBOX_FRAMEID2 end;
        int32_t count;
    };
    static_assert(sizeof(Range) == 20);

    CPlayTimeSyncManager2();
    virtual ~CPlayTimeSyncManager2();
    CPlayTimeSyncManager2(const CPlayTimeSyncManager2&) = delete;
    CPlayTimeSyncManager2& operator=(const CPlayTimeSyncManager2&) = delete;

    // Notes a frame as it is queued; a frame with audio closes the open range.
    void AddFrameInfo(tagBOX_FRAMEID2 frameId, bool hasAudio);
    // 1 when the video frame is due (show it), 0 when it must wait. audioNow is the id of the
    // audio being heard; without it, or before any frame was noted, every frame is due.
    int IsOverCurrentFrameTime(tagBOX_FRAMEID2 videoId, tagBOX_FRAMEID2* audioNow);
    // Always 3: the second generation paces by time alone.
    int FrameRangeCompare(tagBOX_FRAMEID2* video, tagBOX_FRAMEID2* audio);
    // The next check takes its start tick and references afresh (after a resumed pause).
    void UpdateStartTickCount() { m_nRestart = 1; }
    // Forgets every range and reference.
    void Release();

    // The start id a range gets after an audio frame: 100 hundredths earlier, borrowing a day
    // at midnight (the camera byte kept).
    static tagBOX_FRAMEID2 RangeStartBefore(const tagBOX_FRAMEID2& audioId);

    // For tests and the owner's checks.
    const Range* GetRangeInPlay() const { return m_pPlay.get(); }
    const Range& GetOpenRange() const { return m_Open; }
    long GetRangeCount() const;

private:
    std::unique_ptr<CBufferBase> m_pRanges;
    Range m_Open{};
    std::unique_ptr<Range> m_pPlay;
    uint32_t m_dwStartTick = 0;
    uint32_t m_dwLastTick = 0;
    tagBOX_FRAMEID2 m_VideoRef{};
    tagBOX_FRAMEID2 m_AudioRef{};
    int32_t m_nRestart = 1;
};
