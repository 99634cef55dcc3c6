/*
 * Loads a RIFF wave file as 16-bit samples or computes a sine tone, then plays it through a
 * WaveOut on a sink from the factory. Both paths end in Start, which stops the earlier sound and
 * queues the samples as a single block. When the block has been heard, the callback queues it
 * again while m_loop is set, or else clears m_playing. A request with a bad file or tone also
 * silences what was playing.
 */
#include "platform/audio/SoundPlayer.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

namespace plat::audio {

namespace {

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr size_t kMaxWaveBytes = 64u << 20; // a signal sound, not a recording

} // namespace

bool ReadWaveFile(const std::filesystem::path& path, WaveFormat& format, std::vector<int16_t>& samples) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(4096);
    char buffer[4096];
    // The last read usually comes up short and fails, but gcount still tells how many bytes
    // arrived, and they must be kept.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > kMaxWaveBytes)
            return false;
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = Le32(chunk + 4);
        // Written as a subtraction so that a huge size cannot overflow; the loop condition
        // guarantees that at + 8 fits.
        if (size > bytes.size() - at - 8)
            return false;
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16)
                return false;
            tag = Le16(body);
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            bits = Le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format chunk has to come before the data, because the samples cannot be
            // interpreted without it.
            if (!haveFormat || tag != kWaveFormatPcm || (channels != 1 && channels != 2) || rate < 8000 ||
                rate > 48000 || (bits != 8 && bits != 16))
                return false;
            samples.clear();
            if (bits == 8) {
                // 8-bit samples are unsigned with silence at 128: 128 becomes 0, 0 becomes -32768
                // and 255 becomes 32512.
                for (uint32_t i = 0; i < size; ++i)
                    samples.push_back(static_cast<int16_t>((static_cast<int>(body[i]) - 128) << 8));
            } else {
                for (uint32_t i = 0; i + 1 < size; i += 2)
                    samples.push_back(static_cast<int16_t>(Le16(body + i)));
            }
            // Drops a left sample without its right partner, so the count is a whole number of
            // frames.
            samples.resize(samples.size() - samples.size() % channels);
            format = WaveFormat{kWaveFormatPcm,
                                channels,
                                rate,
                                rate * channels * 2u,
                                static_cast<uint16_t>(channels * 2),
                                16,
                                1};
            return !samples.empty();
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

SoundPlayer::SoundPlayer(SinkFactory factory, bool serviceThread)
    : m_factory(std::move(factory)), m_serviceThread(serviceThread) {}

SoundPlayer::~SoundPlayer() {
    Stop();
}

bool SoundPlayer::PlayFile(const std::filesystem::path& path, bool loop) {
    WaveFormat format;
    std::vector<int16_t> samples;
    if (!ReadWaveFile(path, format, samples)) {
        Stop();
        return false;
    }
    return Start(format, std::move(samples), loop);
}

bool SoundPlayer::PlayTone(uint32_t frequency, uint32_t ms) {
    // Half the sample rate is the highest frequency that samples can represent.
    if (frequency < 1 || frequency > kToneRate / 2 || ms < 1 || ms > kMaxToneMs) {
        Stop();
        return false;
    }
    const size_t count = static_cast<size_t>(kToneRate) * ms / 1000;
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(
            12000.0 * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / kToneRate));
    const WaveFormat format{kWaveFormatPcm, 1, kToneRate, kToneRate * 2, 2, 16, 1};
    return Start(format, std::move(samples), false);
}

bool SoundPlayer::Start(const WaveFormat& format, std::vector<int16_t> samples, bool loop) {
    // Must come first: the earlier output's block points into m_samples, which the next line
    // replaces.
    Stop();
    m_samples = std::move(samples);
    m_out = std::make_unique<WaveOut>(m_factory ? m_factory() : nullptr);
    m_loop = loop;
    const auto done = [this](WaveBlock* block) {
        // The block has been heard: once more while the sound loops, else the sound has ended.
        if (m_loop.load() && m_out && m_out->Write(block) == kWaveOk) {
            ++m_turns;
            return;
        }
        m_playing = false;
    };
    if (m_out->Open(format, done, m_serviceThread) != kWaveOk) {
        m_out.reset();
        return false;
    }
    // The block only points at the samples, so m_samples must stay untouched until Stop has closed
    // the output.
    m_block = WaveBlock{reinterpret_cast<const uint8_t*>(m_samples.data()),
                        static_cast<uint32_t>(m_samples.size() * sizeof(int16_t)), 0, 0};
    // Set before the write, because the callback may clear it as soon as the block is queued;
    // setting it afterwards could leave a finished sound marked as playing.
    m_playing = true;
    if (m_out->Write(&m_block) != kWaveOk) {
        Stop();
        return false;
    }
    ++m_turns;
    return true;
}

void SoundPlayer::Stop() {
    // Cleared before Reset, so that a callback for the returned block does not queue it again.
    m_loop = false;
    if (m_out) {
        m_out->Reset();
        m_out->Close();
        m_out.reset();
    }
    m_playing = false;
}

bool SoundPlayer::IsPlaying() const {
    return m_playing.load();
}

void SoundPlayer::Service() {
    if (m_out)
        m_out->Service();
}

AudioSink* SoundPlayer::Sink() const {
    return m_out ? m_out->Sink() : nullptr;
}

} // namespace plat::audio
