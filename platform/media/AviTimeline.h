// The time line of one AVI part: a constant 30 pictures a second on which recorded frames are
// placed by their time after the part's start. A picture is repeated until the next recorded frame
// is due. In gap-compressing mode a frame that comes after a pause longer than the threshold
// follows at once: the pause is cut out of the time line and taken off the part's stop time, so
// the file is shorter than the part by exactly the pauses it left out and the part still ends where
// its recorded time ends. Times are in 100-ns units. The sources of both AVI makers step it once
// per video sample; it knows nothing of pictures or files.
#pragma once

#include <cstdint>

namespace plat::media {

inline constexpr int64_t kUnitsPerSecond = 10'000'000;
inline constexpr int64_t kFramesPerSecond = 30;
inline constexpr int64_t kFramePeriod = kUnitsPerSecond / kFramesPerSecond; // 333,333

class AviTimeline {
public:
    // stopTime: the part's length; gapThreshold: the longest pause kept as it is (compressing mode).
    AviTimeline(int64_t stopTime, bool compressGaps, int64_t gapThreshold);

    // The part's time is used up: no sample may follow.
    bool IsTimeUsedUp() const { return m_stop <= 0 || m_stream >= m_stop; }
    bool IsFirstSample() const { return m_samples == 0; }
    // True when the last frame placed has been shown: the next sample fetches a new one.
    bool WantsFrame() const { return m_wantFrame; }

    // Places a newly fetched frame at its position after the part's start. In compressing mode,
    // after a pause from the previous frame (the part's start for the first) above the threshold,
    // the time up to the frame is cut so that it is due in the current sample.
    void PlaceFrame(int64_t position);
    // True when the placed frame's picture belongs in the current sample.
    bool IsFrameDue() const;
    // The placed frame's picture went into a sample.
    void FrameShown() { m_wantFrame = true; }
    // Before the timing of every sample after the first: a cut made at the last frame is taken off
    // the stop time, once.
    void TakeCutOffStop();
    // The sample is delivered: the time line moves on by one picture.
    void EndSample();

    // The second of audio that came with the placed frame ends here on the file's time line.
    int64_t AudioBlockEnd() const { return m_compress ? m_position - m_cutTotal : m_position; }
    int64_t AudioBlockStart() const { return AudioBlockEnd() - kUnitsPerSecond; }

    int64_t StopTime() const { return m_stop; }
    int64_t StreamTime() const { return m_stream; }
    int64_t SampleStart() const { return m_elapsed; }
    int64_t SampleIndex() const { return m_samples; }
    int64_t Position() const { return m_position; }
    int64_t CutTotal() const { return m_cutTotal; }
    int64_t PendingCut() const { return m_pendingCut; }

private:
    bool m_compress;
    int64_t m_threshold;
    int64_t m_stop;
    int64_t m_stream = 0;  // the part's time reached by the samples delivered
    int64_t m_elapsed = 0; // the file's time of the next sample
    int64_t m_samples = 0;
    int64_t m_position = 0; // of the frame placed last
    int64_t m_previous = 0; // of the frame before it
    int64_t m_cutTotal = 0;
    int64_t m_pendingCut = 0; // made at the last frame, not yet taken off the stop time
    bool m_wantFrame = true;
};

} // namespace plat::media
