// The live-audio output: a ring of 16 blocks of 8192 bytes handed to the wave output device in
// turn. Write fills the current block and queues it once full; the device returns each block
// when played (its callback counts it free again). Write runs on the board's live-audio thread,
// the callback on the device's, and both touch the free count only under the lock.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/capture/WaveOutApi.h"

#include <cstdint>
#include <memory>

class CWaveOut {
public:
    static constexpr uint32_t kBlockCount = 16;
    static constexpr uint32_t kBlockSize = 8192;
    static constexpr DWORD kSamplesPerSecond = 22528;
    static constexpr WORD kBitsPerSample = 16;
    // Longest wait for the device to return a block while all 16 are queued, and for it to
    // return every block when closing: the device plays 16 blocks in about three seconds.
    static constexpr uint32_t kWriteWaitLimitMs = 3000;
    static constexpr uint32_t kWritePollMs = 5;
    static constexpr uint32_t kCloseWaitLimitMs = 5000;
    static constexpr uint32_t kClosePollMs = 10;

    CWaveOut();
    // Closes the output when its owner has not.
    ~CWaveOut();
    CWaveOut(const CWaveOut&) = delete;
    CWaveOut& operator=(const CWaveOut&) = delete;

    // Opens the default output device and allocates the blocks: 1, or 0 (debug texts say why).
    int Open();
    // Queues length bytes of data: 1, or 0 when there is no device or blocks (or the device kept
    // every block queued past the wait limit; the rest of the data is then dropped).
    int Write(const BYTE* data, uint32_t length);
    // Waits until the device has returned every block, closes it and frees the blocks.
    void Close();

    bool IsOpen() const { return m_device != nullptr; }
    int FreeBlocks();
    uint32_t CurrentBlock() const { return m_current; }
    // Bytes already put into block i (0 for a block that does not exist).
    uint32_t BytesInBlock(uint32_t block) const;

private:
    struct Blocks {
        WAVEHDR headers[kBlockCount];
        BYTE data[kBlockCount][kBlockSize];
    };

    static void DeviceCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                               DWORD_PTR param2);
    bool AllocateBlocks();

    HWAVEOUT m_device = nullptr;
    plat::CriticalSection m_lock; // guards m_freeBlocks
    int32_t m_freeBlocks = 0;
    std::unique_ptr<Blocks> m_blocks;
    uint32_t m_current = 0;
};
