// The source of the backup server's AVI graphs: for one part it takes frames from the maker, places
// each on the part's 30-a-second time line by its wall-clock time (pauses longer than the threshold
// cut short), turns its packed YUV 4:2:2 picture into a 24-bit picture of the AVI size, burns the
// caption in and delivers it; the frames' audio follows as blocks. It ends the part at its stop
// time, on a full disk, when no frame can be taken, or at a stop request, and wakes the maker.
#pragma once

#include "libs/avimake/ThreadMakeAVI.h"
#include "platform/media/AviSource.h"
#include "platform/media/AviTimeline.h"
#include "platform/media/CaptionPainter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace movelt {

class CSeqBmpSource : public plat::media::AviSource {
public:
    static constexpr size_t kAudioChunkSize = 1625; // one second of the recorders' audio
    static constexpr float kGapThresholdSeconds = 3.0f;

    CSeqBmpSource(CThreadMakeAVI* maker, SYSTEMTIME partStart, SYSTEMTIME partEnd, bool keepGaps = false,
                  float gapThresholdSeconds = kGapThresholdSeconds);

    Fill FillVideoSample(const uint8_t*& picture) override;
    bool TakeAudioBlock(plat::media::AviAudioBlock& block) override;

    // The caption (the overlay) of the current frame into the output picture.
    void DrawOverlay();
    // The caption's text for a frame time: the template with its tokens replaced and, on narrow
    // pictures, its line break; empty when nothing is drawn. mode receives the position mode.
    std::string MakeOverlayText(const SYSTEMTIME& frameTime, uint32_t* mode) const;
    // The finished caption text onto a picture of the AVI size.
    void DrawOverlayLines(uint8_t* picture, int width, int height, const std::string& text);
    // Where a line of caption text goes in a position mode.
    void GetOverlayPosition(uint32_t mode, const std::string& text, int width, int height, int* x, int* y);
    static int GetOverlayFontSize(int width);
    int GetOverlayTextExtent(const std::string& text);

    const std::vector<uint8_t>& GetOutputPicture() const { return m_output; }
    int64_t GetPartSeconds() const { return m_partSeconds; }
    const plat::media::AviTimeline& GetTimeline() const { return m_timeline; }

private:
    enum class Fetch { Picture, BeyondPart, Failed };
    Fetch FetchNextPicture();
    Fill EndStream(AVI_RESULT state);
    // 100-ns units from the part's start to a wall-clock time.
    int64_t PositionOf(const SYSTEMTIME& time) const;

    CThreadMakeAVI* m_maker;
    SYSTEMTIME m_partStart;
    int64_t m_partSeconds;
    int64_t m_partDuration;
    plat::media::AviTimeline m_timeline;
    SYSTEMTIME m_frameTime{};
    bool m_finished = false;
    bool m_audioReady = false;
    int64_t m_audioStart = 0;
    std::vector<uint8_t> m_audioChunk;
    std::vector<uint8_t> m_scratch;
    std::vector<uint8_t> m_output;
    uint32_t m_overlayMode = 0;
    plat::media::CaptionPainter m_painter;
    int m_fontSize = 0;
};

} // namespace movelt
