// The station's simulated sound output behind the wave-output calls: one device (or none) that
// keeps every byte it plays. It plays a block as soon as it is written and returns it at once,
// or, when told to hold blocks, keeps them queued until ReleaseBlocks.
#pragma once

#include "platform/capture/WaveOutApi.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace plat::capture {

class SimWaveDevice {
public:
    struct Config {
        UINT deviceCount = 1;    // 0: a machine without sound output
        bool hasVolume = true;   // the device reports a volume control
        bool failCaps = false;   // reading the capabilities fails
        bool failOpen = false;   // opening fails
        bool holdBlocks = false; // written blocks stay queued until ReleaseBlocks
    };
    // Bytes kept of what was played; older bytes are dropped beyond it.
    static constexpr size_t kPlayedLimit = 8u << 20;

    static SimWaveDevice& Instance();

    // Back to a closed device with this configuration and nothing played. Only while closed.
    void Reset(const Config& config);
    Config Configuration() const;

    bool IsOpen() const;
    WAVEFORMATEX Format() const;
    DWORD Volume() const;
    size_t PlayedBytes() const;       // all bytes played since Reset
    std::vector<BYTE> Played() const; // the kept bytes, oldest first
    // Waits until at least bytes have been played since Reset, at most ms (real time).
    bool WaitPlayed(size_t bytes, uint32_t ms) const;
    uint32_t QueuedBlocks() const;
    // Blocks still queued when the device was last closed (0 for an orderly close).
    uint32_t QueuedAtClose() const;
    // Returns up to n held blocks in order, calling the callback on this thread. Answers how many.
    uint32_t ReleaseBlocks(uint32_t n);

    // The wave-output calls.
    MMRESULT GetCaps(UINT deviceId, WAVEOUTCAPSA* caps, UINT capsSize);
    MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, WaveOutProc callback,
                  DWORD_PTR instance, DWORD flags);
    MMRESULT Prepare(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
    MMRESULT Unprepare(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
    MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
    MMRESULT ResetQueue(HWAVEOUT device);
    MMRESULT Close(HWAVEOUT device);
    MMRESULT SetVolume(HWAVEOUT device, DWORD volume);

private:
    SimWaveDevice() = default;
    bool IsHandle(HWAVEOUT device) const; // caller holds m_lock
    void Play(const WAVEHDR& header);     // caller holds m_lock
    // Marks headers done and tells the owner, outside the lock.
    void Return(const std::vector<WAVEHDR*>& headers);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_playedCv;
    Config m_config;
    bool m_open = false;
    WAVEFORMATEX m_format{};
    WaveOutProc m_callback = nullptr;
    DWORD_PTR m_instance = 0;
    DWORD m_volume = 0xFFFFFFFFu;
    std::deque<WAVEHDR*> m_queue;
    std::deque<BYTE> m_played;
    size_t m_playedTotal = 0;
    uint32_t m_queuedAtClose = 0;
};

} // namespace plat::capture
