// Where the wave output sends its samples: a sound device that takes 16-bit interleaved PCM
// without blocking and tells how much of what it took is still to be heard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::audio {

class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Opens the device for 16-bit interleaved samples. false when there is no such device.
    virtual bool Open(uint32_t sampleRate, uint16_t channels) = 0;
    virtual void Close() = 0;
    // Takes up to frames sample frames and answers how many it took (fewer when its buffer is
    // full; never waits).
    virtual size_t Write(const int16_t* samples, size_t frames) = 0;
    // Sample frames taken and not yet heard.
    virtual size_t Pending() = 0;
    virtual void SetPaused(bool paused) = 0;
    // Forgets every frame not yet heard.
    virtual void Drop() = 0;
};

// The system's sound output (ALSA's default device). DZ_AUDIO_SINK=null in the environment
// gives the null sink instead, for machines that must stay silent.
std::unique_ptr<AudioSink> CreateSystemSink();

} // namespace plat::audio
