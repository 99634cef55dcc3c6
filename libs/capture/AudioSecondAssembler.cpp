#include "libs/capture/AudioSecondAssembler.h"

#include "platform/capture/FileTime.h"

#include <algorithm>
#include <cstring>

using namespace plat::capture;

void CAudioSecondAssembler::Reset() {
    m_synced = false;
    m_second = 0;
    m_ms = 0;
    m_block = 0;
}

void CAudioSecondAssembler::Remember(int64_t second, uint32_t ms, uint32_t block) {
    m_second = second;
    m_ms = ms;
    m_block = block;
}

bool CAudioSecondAssembler::OnBlock(const FILETIME& time, uint32_t blockIndex, const BYTE* ring,
                                    BYTE* second) {
    if (blockIndex >= kAudioBlockCount || !ring || !second)
        return false;
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&time, &st))
        return false;
    const int64_t seconds = SystemTimeSeconds(st);
    const uint32_t ms = st.wMilliseconds;
    if (!m_synced) {
        if (ms < kSyncWindowMs) {
            Remember(seconds, ms, blockIndex);
            m_synced = true;
        }
        return false;
    }
    if (seconds == m_second)
        return false;
    if (seconds != m_second + 1) {
        m_synced = false; // a gap: wait for a block near the start of a second again
        return false;
    }
    // The finished second began m_ms before the remembered block. The ring is circular: what
    // lies before block 0 is the ring's end, and a second may run on past the end to the start.
    constexpr uint32_t ringBytes = kAudioBlockCount * kAudioBlockSize;
    const uint32_t lead = m_ms * kBytesPerMs;
    uint32_t from = (m_block * kAudioBlockSize + ringBytes - lead) % ringBytes;
    uint32_t copied = 0;
    while (copied < kSecondBytes) {
        const uint32_t run = std::min(kSecondBytes - copied, ringBytes - from);
        std::memcpy(second + copied, ring + from, run);
        copied += run;
        from = (from + run) % ringBytes;
    }
    Remember(seconds, ms, blockIndex);
    return true;
}
