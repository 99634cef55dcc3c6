// The system's sound card through ALSA's default device, opened without blocking: Write takes
// what fits in the device's buffer and the wave output comes back for the rest.
#pragma once

#include "platform/audio/AudioSink.h"

#include <mutex>

struct _snd_pcm;

namespace plat::audio {

class AlsaAudioSink : public AudioSink {
public:
    // Latency asked of the device: about half a second of buffer.
    static constexpr unsigned kLatencyUs = 500000;

    ~AlsaAudioSink() override;

    bool Open(uint32_t sampleRate, uint16_t channels) override;
    void Close() override;
    size_t Write(const int16_t* samples, size_t frames) override;
    size_t Pending() override;
    void SetPaused(bool paused) override;
    void Drop() override;

private:
    void Recover(int error); // caller holds m_lock

    std::mutex m_lock;
    _snd_pcm* m_pcm = nullptr;
    uint16_t m_channels = 1;
    bool m_paused = false;
    bool m_canPause = false;
};

} // namespace plat::audio
