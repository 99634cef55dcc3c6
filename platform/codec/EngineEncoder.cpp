/*
 * Keeps the encoder settings in range: numbers are clamped, so quality 150 becomes 100, while an
 * unknown scan mode is refused and the old one stays.
 */
#include "platform/codec/EngineEncoder.h"

#include <algorithm>

using namespace plat::codec;

void CEngineEncoder::SetQuality(int quality) {
    m_nQuality = std::clamp(quality, 0, 100);
}

bool CEngineEncoder::SetScanMode(long mode) {
    if (mode != kScanProgressive && mode != kScanInterlaced)
        return false;
    m_nScanMode = mode;
    return true;
}

void CEngineEncoder::SetKeyFrameInterval(long pictures) {
    m_nKeyInterval = std::max(1L, pictures);
}

void CEngineEncoder::SetFrameRate(long perSecond) {
    m_nFrameRate = std::clamp(perSecond, 1L, 60L);
}
