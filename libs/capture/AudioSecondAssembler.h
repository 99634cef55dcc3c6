// Cuts one camera's audio into whole seconds of the wall clock. The board stamps each 8192-byte
// block of a camera's ring with the time of its first sample; once a block starts within the
// first 100 ms of a second, the assembler knows where a second begins in the ring, and each time
// a block of the next second arrives it copies the finished second (44,100 bytes) out of the
// ring.
#pragma once

#include "platform/capture/BoardRecords.h"
#include "platform/capture/CaptureTypes.h"

#include <cstdint>

class CAudioSecondAssembler {
public:
    static constexpr uint32_t kSyncWindowMs = 100;
    static constexpr uint32_t kBytesPerMs = 44;
    static constexpr uint32_t kSecondBytes = plat::capture::kAudioBytesPerSecond;

    void Reset();
    // A block of the ring (index 0 to 15) stamped with time has arrived. When it begins the
    // second after the one being assembled, that second is copied from ring into second
    // (kSecondBytes) and true answered.
    bool OnBlock(const FILETIME& time, uint32_t blockIndex, const BYTE* ring, BYTE* second);
    bool Synced() const { return m_synced; }

private:
    void Remember(int64_t second, uint32_t ms, uint32_t block);

    bool m_synced = false;
    int64_t m_second = 0; // whole seconds since 1601 of the second being assembled
    uint32_t m_ms = 0;    // where in that second the remembered block starts
    uint32_t m_block = 0; // the remembered block
};
