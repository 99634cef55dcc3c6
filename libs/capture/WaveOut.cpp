/*
 * Plays 16-bit mono sound through a ring of blocks. Open readies the device and the blocks, Write
 * copies data into the current block and queues it when full, DeviceCallback counts blocks as they
 * come back, and Close waits for them before freeing the memory. Each header's dwUser holds the
 * number of bytes already in its block. The callback shares only m_freeBlocks, under m_lock; the
 * other fields have no lock, so Open, Write and Close must not overlap.
 */
#include "libs/capture/WaveOut.h"

#include "platform/capture/DebugOutput.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

CWaveOut::CWaveOut() = default;

CWaveOut::~CWaveOut() {
    // A device left open would call back into freed memory.
    Close();
}

void CWaveOut::DeviceCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (message != WOM_DONE)
        return;
    // The instance value is the this pointer that Open gave to waveOutOpen.
    auto* self = reinterpret_cast<CWaveOut*>(instance);
    std::lock_guard guard(self->m_lock);
    ++self->m_freeBlocks;
}

int CWaveOut::FreeBlocks() {
    std::lock_guard guard(m_lock);
    return m_freeBlocks;
}

uint32_t CWaveOut::BytesInBlock(uint32_t block) const {
    if (!m_blocks || block >= kBlockCount)
        return 0;
    return static_cast<uint32_t>(m_blocks->headers[block].dwUser);
}

bool CWaveOut::AllocateBlocks() {
    m_blocks.reset(new (std::nothrow) Blocks());
    if (!m_blocks) {
        OutputDebugStringA("CWaveOut::Memory allocation error\n");
        return false;
    }
    for (uint32_t i = 0; i < kBlockCount; ++i) {
        WAVEHDR& header = m_blocks->headers[i];
        header.lpData = reinterpret_cast<char*>(m_blocks->data[i]);
        header.dwBufferLength = kBlockSize;
        header.dwUser = 0;
        header.dwFlags = 0;
    }
    return true;
}

int CWaveOut::Open() {
    if (m_device)
        return 1;
    {
        // Set before the device opens, so the count is ready ahead of any callback.
        std::lock_guard guard(m_lock);
        m_freeBlocks = kBlockCount;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kSamplesPerSecond;
    format.wBitsPerSample = kBitsPerSample;
    // 1 * 16 / 8 = 2 bytes a sample, which makes 45056 bytes a second and about 0.18 seconds a
    // block.
    format.nBlockAlign = static_cast<WORD>(format.nChannels * kBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = 0;
    if (waveOutOpen(&m_device, WAVE_MAPPER, &format, &CWaveOut::DeviceCallback,
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        m_device = nullptr;
        OutputDebugStringA("waveOutOpen fail\n");
        return 0;
    }
    if (!AllocateBlocks()) {
        OutputDebugStringA("AllocateBlocks fail\n");
        Close();
        return 0;
    }
    m_current = 0;
    return 1;
}

int CWaveOut::Write(const BYTE* data, uint32_t length) {
    if (!m_blocks || !m_device)
        return 0;
    if (length == 0)
        return 1;
    if (!data)
        return 0;
    for (;;) {
        WAVEHDR& header = m_blocks->headers[m_current];
        // Still at the device (it kept every block past the wait limit): drop rather than
        // overwrite what is being played.
        if (header.dwFlags & WHDR_INQUEUE)
            return 0;
        // The block was queued on an earlier round, and its header must be unprepared before it is
        // prepared again.
        if (header.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(m_device, &header, sizeof(header));
        const uint32_t used = static_cast<uint32_t>(header.dwUser);
        // With 5000 bytes in the block and 4000 to write, room is 3192: that much is copied and
        // the block queued, and 808 bytes go to the next one. An exact fit is queued at once, so
        // room is never 0 here.
        const uint32_t room = kBlockSize - used;
        if (length < room) {
            std::memcpy(m_blocks->data[m_current] + used, data, length);
            header.dwUser = used + length;
            return 1;
        }
        std::memcpy(m_blocks->data[m_current] + used, data, room);
        header.dwUser = kBlockSize;
        header.dwBufferLength = kBlockSize;
        waveOutPrepareHeader(m_device, &header, sizeof(header));
        waveOutWrite(m_device, &header, sizeof(header));
        {
            std::lock_guard guard(m_lock);
            --m_freeBlocks;
        }
        bool waited = true;
        // FreeBlocks drops the lock between polls, which lets the callback raise the count.
        for (uint32_t slept = 0; FreeBlocks() <= 0; slept += kWritePollMs) {
            if (slept >= kWriteWaitLimitMs) {
                waited = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kWritePollMs));
        }
        m_current = (m_current + 1) % kBlockCount;
        m_blocks->headers[m_current].dwUser = 0;
        if (!waited)
            return 0;
        length -= room;
        data += room;
        if (length == 0)
            return 1;
    }
}

void CWaveOut::Close() {
    if (m_device) {
        for (uint32_t slept = 0; FreeBlocks() < static_cast<int>(kBlockCount); slept += kClosePollMs) {
            if (slept >= kCloseWaitLimitMs) {
                waveOutReset(m_device); // a device that stopped returning blocks gives them all back
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kClosePollMs));
        }
        // Headers must be unprepared while the device is still open, and the device closed before
        // the blocks it was given are freed.
        if (m_blocks) {
            for (WAVEHDR& header : m_blocks->headers) {
                if (header.dwFlags & WHDR_PREPARED)
                    waveOutUnprepareHeader(m_device, &header, sizeof(header));
            }
        }
        waveOutClose(m_device);
        m_device = nullptr;
    }
    m_blocks.reset();
}
