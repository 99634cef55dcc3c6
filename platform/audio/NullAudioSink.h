// A sound device that plays nothing aloud: it takes samples at once and hears them at the
// sample rate by the station's tick count, so tests drive it with the manual clock. It keeps the
// samples it took (the newest kKeptLimit of them) for tests to read back.
#pragma once

#include "platform/audio/AudioSink.h"

#include <mutex>
#include <vector>

namespace plat::audio {

class NullAudioSink : public AudioSink {
public:
    static constexpr size_t kKeptLimit = 1u << 20;    // samples kept for reading back
    static constexpr size_t kBufferFrames = 1u << 16; // frames it takes before it is full

    bool Open(uint32_t sampleRate, uint16_t channels) override;
    void Close() override;
    size_t Write(const int16_t* samples, size_t frames) override;
    size_t Pending() override;
    void SetPaused(bool paused) override;
    void Drop() override;

    // Tests: make Open fail, read what was taken.
    void SetFailOpen(bool fail) { m_failOpen = fail; }
    bool IsOpen() const;
    bool IsPaused() const;
    uint64_t FramesTaken() const;
    std::vector<int16_t> Samples() const;

private:
    void Advance(); // hears what the clock says has been heard; caller holds m_lock

    mutable std::mutex m_lock;
    bool m_failOpen = false;
    bool m_open = false;
    bool m_paused = false;
    uint32_t m_rate = 0;
    uint16_t m_channels = 1;
    uint32_t m_lastTick = 0;
    uint64_t m_remainderMs = 0; // ms x rate not yet worth a whole frame
    size_t m_pending = 0;
    uint64_t m_taken = 0;
    std::vector<int16_t> m_samples;
};

} // namespace plat::audio
