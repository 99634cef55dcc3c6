/*
 * Writes 16-bit samples into a ring of audio blocks that the host reads, on a schedule worked out
 * from the start time. Attach must come before FinishBlock; after Start, the caller asks
 * NextBlockUs when a block is due and calls FinishBlock at that moment. A valid byte at the head
 * of each block's record passes the block to the host, which clears it when done.
 */
#include "platform/capture/SimAudioChannel.h"

#include "platform/capture/FileTime.h"

#include <atomic>
#include <cstring>

namespace plat::capture {

void SimAudioChannel::Attach(uint32_t channel, BYTE* ring, plat::Event* driverEvent) {
    m_channel = channel;
    m_ring = ring;
    m_event = driverEvent;
}

void SimAudioChannel::PowerOn() {
    m_started = false;
    m_epochUs = 0;
    m_epochFileTime = 0;
    m_blocks = 0;
    m_nextBlock = 0;
    m_blocksWritten = 0;
    m_overruns = 0;
}

// Sample numbers and block times begin again here, but the ring position and the totals carry on
// from an earlier run.
void SimAudioChannel::Start(uint64_t nowUs, std::chrono::system_clock::time_point wallAtStart) {
    m_started = true;
    m_epochUs = nowUs;
    m_epochFileTime = FileTimeUnits(FileTimeFromTimePoint(wallAtStart));
    m_blocks = 0;
}

void SimAudioChannel::Stop() {
    m_started = false;
}

uint64_t SimAudioChannel::NextBlockUs() const {
    if (!m_started)
        return kNever;
    // Worked out from the whole count, so rounding does not add up: blocks end 185,759 and then
    // 371,519 us after the start.
    return m_epochUs + (m_blocks + 1) * kAudioBlockSize * 1'000'000 / kAudioBytesPerSecond;
}

void SimAudioChannel::FinishBlock() {
    const uint32_t index = m_nextBlock;
    BYTE* recordAddress = AudioRecordAddress(m_ring, index);
    std::atomic_ref<BYTE> valid(recordAddress[0]);
    // A flag still at 1 means the host has not taken this slot; the block is overwritten all the
    // same.
    if (valid.load(std::memory_order_acquire) == 1)
        ++m_overruns;
    BYTE* block = m_ring + static_cast<size_t>(index) * kAudioBlockSize;
    const uint64_t firstSample = m_blocks * kSamplesPerBlock;
    for (uint32_t i = 0; i < kSamplesPerBlock; ++i) {
        const uint16_t sample = Sample(m_channel, firstSample + i);
        block[2 * i] = static_cast<BYTE>(sample & 0xFF);
        block[2 * i + 1] = static_cast<BYTE>(sample >> 8);
    }
    AudioStatusRecord record{};
    record.time = FileTimeFromUnits(m_epochFileTime + m_blocks * kAudioBlockSize * kFileTimeUnitsPerSecond /
                                                          kAudioBytesPerSecond);
    // The copy skips the flag byte, which is stored last with release order, so a host that loads
    // 1 with acquire also sees the finished samples and time.
    std::memcpy(recordAddress + 1, reinterpret_cast<const BYTE*>(&record) + 1, sizeof(record) - 1);
    valid.store(1, std::memory_order_release);
    m_nextBlock = (index + 1) % kAudioBlockCount;
    std::atomic_ref<BYTE>(m_ring[kAudioCurrentIndex])
        .store(static_cast<BYTE>(m_nextBlock), std::memory_order_release);
    ++m_blocks;
    ++m_blocksWritten;
    m_event->Set();
}

bool SimAudioChannel::HostCaughtUp() const {
    for (uint32_t i = 0; i < kAudioBlockCount; ++i) {
        std::atomic_ref<BYTE> valid(AudioRecordAddress(m_ring, i)[0]);
        if (valid.load(std::memory_order_acquire) == 1)
            return false;
    }
    return true;
}

} // namespace plat::capture
