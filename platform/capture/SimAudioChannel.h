// The audio input of one camera on the simulated board. While audio runs it fills its ring of 16
// blocks of 8192 bytes at 44,100 bytes a second (16-bit mono samples), stamps each block with the
// time of its first sample and sets its driver event. Sample k of channel c is (c << 12) | (k mod
// 4096), so a test can tell both the channel and any gap or repeat.
#pragma once

#include "platform/base/Event.h"
#include "platform/capture/BoardRecords.h"

#include <chrono>
#include <cstdint>

namespace plat::capture {

class SimAudioChannel {
public:
    static constexpr uint64_t kNever = UINT64_MAX;
    static constexpr uint32_t kSamplesPerBlock = kAudioBlockSize / 2;

    static uint16_t Sample(uint32_t channel, uint64_t index) {
        return static_cast<uint16_t>(((channel & 0xF) << 12) | (index & 0xFFF));
    }

    void Attach(uint32_t channel, BYTE* ring, plat::Event* driverEvent);
    void PowerOn();
    // Starts at board time nowUs; wallAtStart is the wall-clock time of that moment.
    void Start(uint64_t nowUs, std::chrono::system_clock::time_point wallAtStart);
    void Stop();
    bool Running() const { return m_started; }
    // When the block being filled is complete (kNever while stopped).
    uint64_t NextBlockUs() const;
    void FinishBlock();
    bool HostCaughtUp() const;
    uint32_t BlocksWritten() const { return m_blocksWritten; }
    uint32_t Overruns() const { return m_overruns; }

private:
    uint32_t m_channel = 0;
    BYTE* m_ring = nullptr;
    plat::Event* m_event = nullptr;
    bool m_started = false;
    uint64_t m_epochUs = 0;
    uint64_t m_epochFileTime = 0; // FILETIME units of the start
    uint64_t m_blocks = 0;        // blocks finished since the start
    uint32_t m_nextBlock = 0;
    uint32_t m_blocksWritten = 0;
    uint32_t m_overruns = 0;
};

} // namespace plat::capture
