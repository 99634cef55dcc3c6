// CCoordinatorFrames: the recording frame rates of one capture unit's channels within the frames
// the unit can capture in a second. The setup pages model each unit of a site with one and read
// the rates back after every change.
//
// The unit: a budget of frames a second, up to 16 channels and 8 decoders. A decoder has a
// maximum rate and a mask of the channels it serves; a channel belongs to the first enabled
// decoder (by index) whose mask holds it, and only while the channel itself is enabled. Every
// other channel is unserved and records 0.
//
// What holds after every operation: each served channel records 0..its decoder's maximum, every
// unserved channel 0, and the sum of all channels at most the budget.
//
// The distribution:
// - Coordinate(channel, wish): the channel takes the wish, cut to 0..its decoder's maximum. When
//   the sum then exceeds the budget, the other served channels give frames back, one at a time,
//   always the one recording most (on a tie the higher channel), none of them below 1; what is
//   still over comes off the wished channel, down to 1; only a budget below one frame per
//   channel takes channels to 0. So a wish is met whenever the budget allows it and the others
//   keep as much as they can.
// - BalanceFrames: every served channel starts at 0 and the budget is dealt out one frame per
//   channel a round, in channel order, skipping channels at their maximum, until the budget or
//   every maximum is reached: an even split, the spare frames going to the lower channels.
// - A change of masks, maxima or enabled sets keeps what it can: unserved channels drop to 0,
//   rates above the new maximum are cut to it, and a sum over the budget is cut as above.
// The capture-to-maximum flag of a channel is kept for the unit's capture set-up (the channel
// has a decoder to itself); the distribution does not read it.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>

class CCoordinatorFrames {
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kMaxDecoders = 8;

    CCoordinatorFrames();
    virtual ~CCoordinatorFrames();

    // Sets the unit up with a budget of frames (1 or more) for channels (1..16); every decoder
    // and channel starts disabled, every maximum at 0 and every rate at 0. FALSE, and the unit
    // left uninitiated, for values outside those ranges.
    virtual BOOL Initiate(int frames, int channels);
    // Back to the state of a new object.
    virtual void Release();

    bool IsInitiated() const { return m_bInitiated; }
    int GetBudget() const { return m_nBudget; }
    // The decoders of the unit: 8 once initiated, 0 before.
    int GetCountDecoders() const { return m_bInitiated ? kMaxDecoders : 0; }
    // The decoder serving the channel, or -1 when none does.
    int GetDecoderAssociatedChannel(int channel) const;
    // The channel's rate; 0 for an unserved channel or one outside the unit.
    int GetFrameChannelRecord(int channel) const;
    // The most the channel may record: its decoder's maximum; 0 when unserved.
    int GetChannelMaximum(int channel) const;
    // Applies a wish (see the distribution above); the channel's rate afterwards, or -1 for a
    // channel that no decoder serves (nothing changes then).
    int Coordinate(int channel, int frames);
    void BalanceFrames();

    void SetFrameChannelCaptureToMax(int channel, bool flag);
    bool GetFrameChannelCaptureToMax(int channel) const;
    void SetFrameMaxDecoder(int decoder, int frames);
    void SetVideoMaskedDecoder(int decoder, uint32_t channelMask);
    void EnableDecoder(int decoder, bool enable);
    void EnableChannel(int channel, bool enable);

private:
    bool ValidChannel(int channel) const { return m_bInitiated && channel >= 0 && channel < m_nChannels; }
    bool ValidDecoder(int decoder) const { return m_bInitiated && decoder >= 0 && decoder < kMaxDecoders; }
    int Sum() const;
    // Takes frames off until the sum is within the budget; keep is spared until the others are
    // at the floor.
    void CutToBudget(int keep);
    // Re-applies the rules after a change of the unit's set-up.
    void Fit();

    bool m_bInitiated = false;
    int m_nBudget = 0;
    int m_nChannels = 0;
    std::array<int, kMaxChannels> m_anRate{};
    std::array<bool, kMaxChannels> m_abChannelOn{};
    std::array<bool, kMaxChannels> m_abCaptureToMax{};
    std::array<int, kMaxDecoders> m_anDecoderMax{};
    std::array<uint32_t, kMaxDecoders> m_adwDecoderMask{};
    std::array<bool, kMaxDecoders> m_abDecoderOn{};
};
