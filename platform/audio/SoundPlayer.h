// Plays the station's signal sounds: a WAV file (PCM, 8 or 16 bits, mono or stereo), once or over
// and over until stopped, and a plain tone of a frequency and length (the alarm monitor's beep).
// One sound at a time: starting one stops the one before.
#pragma once

#include "platform/audio/AudioSink.h"
#include "platform/audio/WaveFormat.h"
#include "platform/audio/WaveOut.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace plat::audio {

// The samples of a PCM WAV file as 16-bit PCM: false for a file that cannot be read, is no RIFF
// WAVE, or holds another coding, bit depth, channel count or a rate outside 8000..48000.
bool ReadWaveFile(const std::filesystem::path& path, WaveFormat& format, std::vector<int16_t>& samples);

class SoundPlayer {
public:
    using SinkFactory = std::function<std::unique_ptr<AudioSink>()>;
    // The rate and length bounds of a tone.
    static constexpr uint32_t kToneRate = 16000;
    static constexpr uint32_t kMaxToneMs = 10000;

    // factory makes the device for each sound (empty: the system's sound output). serviceThread as
    // WaveOut::Open (tests drive Service with the manual clock).
    explicit SoundPlayer(SinkFactory factory = {}, bool serviceThread = true);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Starts the file; true when it plays.
    bool PlayFile(const std::filesystem::path& path, bool loop);
    // A sine tone of frequency Hz (1..kToneRate / 2) for ms (1..kMaxToneMs); true when it plays.
    bool PlayTone(uint32_t frequency, uint32_t ms);
    void Stop();
    bool IsPlaying() const;
    // How many times the sound has started from its beginning (a loop counts each turn).
    uint32_t Turns() const { return m_turns.load(); }
    void Service();
    AudioSink* Sink() const;

private:
    bool Start(const WaveFormat& format, std::vector<int16_t> samples, bool loop);

    SinkFactory m_factory;
    bool m_serviceThread;
    std::unique_ptr<WaveOut> m_out;
    std::vector<int16_t> m_samples;
    WaveBlock m_block{};
    std::atomic<bool> m_loop{false};
    std::atomic<bool> m_playing{false};
    std::atomic<uint32_t> m_turns{0};
};

} // namespace plat::audio
