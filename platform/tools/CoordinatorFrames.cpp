/*
 * Shares a unit's frame budget among its channels. The setters record decoder and channel
 * settings, then call Fit, which clamps the rates to their maxima and lets CutToBudget remove any
 * excess. Coordinate favours one channel in that cut, while BalanceFrames deals the rates out
 * afresh. Who serves a channel is worked out from the masks on each query, so no stored assignment
 * can go stale. Initiate must succeed first; until then the setters do nothing.
 */
#include "platform/tools/CoordinatorFrames.h"

#include <algorithm>

CCoordinatorFrames::CCoordinatorFrames() = default;
CCoordinatorFrames::~CCoordinatorFrames() = default;

BOOL CCoordinatorFrames::Initiate(int frames, int channels) {
    // Released before the check, so a refused call also drops the earlier set-up.
    Release();
    if (frames < 1 || channels < 1 || channels > kMaxChannels)
        return FALSE;
    m_bInitiated = true;
    m_nBudget = frames;
    m_nChannels = channels;
    return TRUE;
}

void CCoordinatorFrames::Release() {
    m_bInitiated = false;
    m_nBudget = m_nChannels = 0;
    m_anRate.fill(0);
    m_abChannelOn.fill(false);
    m_abCaptureToMax.fill(false);
    m_anDecoderMax.fill(0);
    m_adwDecoderMask.fill(0);
    m_abDecoderOn.fill(false);
}

int CCoordinatorFrames::GetDecoderAssociatedChannel(int channel) const {
    if (!ValidChannel(channel) || !m_abChannelOn[channel])
        return -1;
    for (int d = 0; d < kMaxDecoders; ++d)
        if (m_abDecoderOn[d] && (m_adwDecoderMask[d] >> channel & 1u))
            return d;
    return -1;
}

int CCoordinatorFrames::GetFrameChannelRecord(int channel) const {
    return ValidChannel(channel) ? m_anRate[channel] : 0;
}

int CCoordinatorFrames::GetChannelMaximum(int channel) const {
    const int d = GetDecoderAssociatedChannel(channel);
    return d < 0 ? 0 : m_anDecoderMax[d];
}

int CCoordinatorFrames::Sum() const {
    int sum = 0;
    for (int c = 0; c < m_nChannels; ++c)
        sum += m_anRate[c];
    return sum;
}

// With budget 10 and rates 8, 4, 4, keeping channel 0 gives 8, 1, 1. With budget 2 the first pass
// leaves 1, 1, 1 and the second takes channel 2 to 0. A keep of -1 spares no channel.
void CCoordinatorFrames::CutToBudget(int keep) {
    int over = Sum() - m_nBudget;
    for (int floor = 1; floor >= 0 && over > 0; --floor) {
        // The others first, the largest giving one frame at a time.
        while (over > 0) {
            int largest = -1;
            // The >= moves a tie to the higher channel.
            for (int c = 0; c < m_nChannels; ++c)
                if (c != keep && m_anRate[c] > floor && (largest < 0 || m_anRate[c] >= m_anRate[largest]))
                    largest = c;
            if (largest < 0)
                break;
            --m_anRate[largest];
            --over;
        }
        if (keep >= 0 && over > 0 && m_anRate[keep] > floor) {
            const int take = std::min(over, m_anRate[keep] - floor);
            m_anRate[keep] -= take;
            over -= take;
        }
    }
}

void CCoordinatorFrames::Fit() {
    if (!m_bInitiated)
        return;
    // An unserved channel has maximum 0, so this clamp also clears its rate.
    for (int c = 0; c < m_nChannels; ++c)
        m_anRate[c] = std::clamp(m_anRate[c], 0, GetChannelMaximum(c));
    CutToBudget(-1);
}

int CCoordinatorFrames::Coordinate(int channel, int frames) {
    // Also rejects an invalid channel before it is used as an index below.
    if (GetDecoderAssociatedChannel(channel) < 0)
        return -1;
    Fit();
    m_anRate[channel] = std::clamp(frames, 0, GetChannelMaximum(channel));
    CutToBudget(channel);
    return m_anRate[channel];
}

void CCoordinatorFrames::BalanceFrames() {
    if (!m_bInitiated)
        return;
    m_anRate.fill(0);
    int left = m_nBudget;
    // A round that deals nothing ends the loop, as when all channels are full or unserved. Budget
    // 10 over three channels with ample maxima gives 4, 3, 3.
    for (bool dealt = true; dealt && left > 0;) {
        dealt = false;
        for (int c = 0; c < m_nChannels && left > 0; ++c) {
            if (m_anRate[c] < GetChannelMaximum(c)) {
                ++m_anRate[c];
                --left;
                dealt = true;
            }
        }
    }
}

void CCoordinatorFrames::SetFrameChannelCaptureToMax(int channel, bool flag) {
    if (ValidChannel(channel))
        m_abCaptureToMax[channel] = flag;
}

bool CCoordinatorFrames::GetFrameChannelCaptureToMax(int channel) const {
    return ValidChannel(channel) && m_abCaptureToMax[channel];
}

void CCoordinatorFrames::SetFrameMaxDecoder(int decoder, int frames) {
    if (!ValidDecoder(decoder))
        return;
    // Kept at 0 or more because std::clamp needs an upper bound not below its lower bound of 0.
    m_anDecoderMax[decoder] = std::max(frames, 0);
    Fit();
}

void CCoordinatorFrames::SetVideoMaskedDecoder(int decoder, uint32_t channelMask) {
    if (!ValidDecoder(decoder))
        return;
    m_adwDecoderMask[decoder] = channelMask;
    Fit();
}

void CCoordinatorFrames::EnableDecoder(int decoder, bool enable) {
    if (!ValidDecoder(decoder))
        return;
    m_abDecoderOn[decoder] = enable;
    Fit();
}

void CCoordinatorFrames::EnableChannel(int channel, bool enable) {
    if (!ValidChannel(channel))
        return;
    m_abChannelOn[channel] = enable;
    Fit();
}
