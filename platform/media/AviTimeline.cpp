/*
 * Moves the counters of one part's time line as frames are placed and samples end.
 */
#include "platform/media/AviTimeline.h"

namespace plat::media {

AviTimeline::AviTimeline(int64_t stopTime, bool compressGaps, int64_t gapThreshold)
    : m_compress(compressGaps), m_threshold(gapThreshold), m_stop(stopTime) {}

void AviTimeline::PlaceFrame(int64_t position) {
    m_position = position;
    m_wantFrame = false;
    if (m_compress) {
        const int64_t pause = position - m_previous;
        // With 10,000,000 streamed, nothing cut and a frame at 50,000,000, the cut is 40,000,000;
        // stream plus cuts then equals the position, so IsFrameDue answers true at once.
        const int64_t cut = position - (m_stream + m_cutTotal);
        if (pause > m_threshold && cut > 0) {
            m_cutTotal += cut;
            m_pendingCut += cut;
        }
    }
    m_previous = position;
}

bool AviTimeline::IsFrameDue() const {
    if (m_wantFrame)
        return false;
    return m_compress ? m_stream + m_cutTotal >= m_position : m_elapsed >= m_position;
}

void AviTimeline::TakeCutOffStop() {
    if (m_pendingCut > 0) {
        m_stop -= m_pendingCut;
        m_pendingCut = 0;
    }
}

void AviTimeline::EndSample() {
    m_stream += kFramePeriod;
    m_elapsed += kFramePeriod;
    ++m_samples;
}

} // namespace plat::media
