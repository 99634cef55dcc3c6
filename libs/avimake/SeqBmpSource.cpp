/*
 * Builds one part of an AVI sample by sample: FillVideoSample asks the time line whether a frame
 * is wanted and whether it is due, and FetchNextPicture takes it from the maker, converts it into
 * m_output and keeps its audio for TakeAudioBlock. Pictures and audio blocks are handed out as
 * pointers into this object's buffers. Every ending goes through EndStream, after which
 * FillVideoSample only answers End.
 */
#include "libs/avimake/SeqBmpSource.h"

#include "platform/codec/PictureConvert.h"
#include "platform/media/AviPartPlan.h"
#include "platform/media/MediaCodes.h"
#include "platform/media/RgbResize.h"

#include <algorithm>
#include <cstring>

namespace movelt {

using plat::media::kUnitsPerSecond;

// m_timeline is built from m_partSeconds, so that member must stay declared before it. m_scratch
// takes a picture in its source size, m_output one in the AVI size, both at three bytes a pixel.
CSeqBmpSource::CSeqBmpSource(CThreadMakeAVI* maker, SYSTEMTIME partStart, SYSTEMTIME partEnd, bool keepGaps,
                             float gapThresholdSeconds)
    : m_maker(maker), m_partStart(partStart),
      m_partSeconds(plat::media::CalendarSeconds(partEnd) - plat::media::CalendarSeconds(partStart)),
      m_partDuration(plat::media::UnitsSince(partStart, partEnd)),
      m_timeline(plat::media::SpanUnits(m_partSeconds, 0), !keepGaps,
                 static_cast<int64_t>(gapThresholdSeconds * static_cast<float>(kUnitsPerSecond))),
      m_scratch(static_cast<size_t>(plat::media::kMaxPictureWidth) * plat::media::kMaxPictureHeight * 3, 0),
      m_output(static_cast<size_t>(maker->GetWidth()) * maker->GetHeight() * 3, 0) {
    m_fontSize = GetOverlayFontSize(maker->GetWidth());
    m_painter.SetFont("Arial Nerrow", -m_fontSize);
}

int64_t CSeqBmpSource::PositionOf(const SYSTEMTIME& time) const {
    return plat::media::UnitsSince(m_partStart, time);
}

// Idle leaves the maker's state as it was. The event is set last, so that a maker woken by it
// finds the state, the delete mark and the end mark already in place.
plat::media::AviSource::Fill CSeqBmpSource::EndStream(AVI_RESULT state) {
    m_finished = true;
    if (state != AVI_RESULT_IDLE)
        m_maker->SetState(state);
    if (m_timeline.SampleIndex() == 0)
        m_maker->SetDeletePart();
    m_maker->MarkStreamEnded();
    m_maker->GetMakerEvent().Set();
    return Fill::End;
}

CSeqBmpSource::Fetch CSeqBmpSource::FetchNextPicture() {
    tagAviFrameinfo info;
    if (m_maker->GetNextFrame(info) != 0 || !info.pPicture)
        return Fetch::Failed;
    const int64_t position = PositionOf(info.Time);
    // A frame exactly at the part's end still belongs to this part; one unit later it is held
    // over.
    if (position > m_partDuration) {
        // The frame opens a later part: it is kept for it, and this part has no more frames.
        m_maker->HoldFrame(info);
        return Fetch::BeyondPart;
    }
    m_frameTime = info.Time;
    m_timeline.PlaceFrame(position);

    const int width = m_maker->GetWidth();
    const int height = m_maker->GetHeight();
    if (info.nWidth == width && info.nHeight == height) {
        plat::codec::Yuy2ToBgr24(info.pPicture, width, height, m_output.data());
    } else {
        plat::codec::Yuy2ToBgr24(info.pPicture, info.nWidth, info.nHeight, m_scratch.data());
        // A size that grows one way and shrinks the other keeps the last picture.
        plat::media::ResizeRGB24(m_scratch.data(), m_output.data(), info.nWidth, info.nHeight, width, height);
    }
    // Drawn after scaling, so the caption is laid out for the AVI size and is not resized with the
    // picture.
    DrawOverlay();

    if (info.nAudioLength > 0) {
        // Audio beyond the chunk size is dropped: of 2000 bytes, 1625 are kept. The copy outlives
        // info, which ends with this call.
        const size_t n = std::min(static_cast<size_t>(info.nAudioLength), kAudioChunkSize);
        m_audioChunk.assign(info.byAudio, info.byAudio + n);
        m_audioStart = m_timeline.AudioBlockStart();
        m_audioReady = true;
    }
    return Fetch::Picture;
}

plat::media::AviSource::Fill CSeqBmpSource::FillVideoSample(const uint8_t*& picture) {
    // A null picture with Deliver means a sample that brings no new picture.
    picture = nullptr;
    if (m_finished)
        return Fill::End;
    if (m_maker->IsStopRequested())
        return EndStream(AVI_RESULT_IDLE);
    // The drive is asked once a second of the file's time line, not at every picture.
    if (m_timeline.SampleIndex() % plat::media::kFramesPerSecond == 0 && !m_maker->CheckDiskFreeSize())
        return EndStream(AVI_RESULT_NO_SPACE);
    if (m_timeline.IsTimeUsedUp())
        return EndStream(AVI_RESULT_PICTURE);

    if (m_timeline.IsFirstSample()) {
        switch (FetchNextPicture()) {
        case Fetch::Failed:
            // A fetch that fails while a stop is requested counts as a stop, not as a missing
            // frame.
            return EndStream(m_maker->IsStopRequested() ? AVI_RESULT_IDLE : AVI_RESULT_NO_FRAME);
        case Fetch::BeyondPart:
            // The first frame already lies beyond the part, so the part would hold no picture.
            m_maker->SetDeletePart();
            return EndStream(AVI_RESULT_PICTURE);
        case Fetch::Picture:
            break;
        }
        picture = m_output.data();
        m_timeline.FrameShown();
    } else {
        m_timeline.TakeCutOffStop();
        if (m_timeline.WantsFrame()) {
            switch (FetchNextPicture()) {
            case Fetch::Failed:
                return EndStream(m_maker->IsStopRequested() ? AVI_RESULT_IDLE : AVI_RESULT_NO_FRAME);
            case Fetch::BeyondPart:
                return EndStream(AVI_RESULT_PICTURE);
            case Fetch::Picture:
                break;
            }
        }
        // Fetching and showing are separate steps: a picture fetched early waits in m_output, and
        // samples go out without one until it is due.
        if (m_timeline.IsFrameDue()) {
            picture = m_output.data();
            m_timeline.FrameShown();
        }
    }
    if (picture)
        m_maker->SetState(AVI_RESULT_PICTURE);
    // Runs for samples without a picture too, so the time line moves on through pauses.
    m_timeline.EndSample();
    return Fill::Deliver;
}

bool CSeqBmpSource::TakeAudioBlock(plat::media::AviAudioBlock& block) {
    if (!m_audioReady)
        return false;
    // Each chunk is handed out once. The block points into m_audioChunk, so it must be used before
    // a later fetch with audio refills that buffer.
    m_audioReady = false;
    block.data = m_audioChunk.data();
    block.length = m_audioChunk.size();
    block.start = m_audioStart;
    return true;
}

} // namespace movelt
