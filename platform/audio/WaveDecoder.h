// Turns the bytes of a wave format into 16-bit PCM samples for a sound device: PCM passes
// through, GSM 6.10 is decoded through libavcodec block by block. Bytes come from stored frames,
// so only whole blocks are decoded and a broken block gives silence of its length, never an
// error that loses the rest.
#pragma once

#include "platform/audio/WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat::audio {

class WaveDecoder {
public:
    WaveDecoder();
    ~WaveDecoder();
    WaveDecoder(const WaveDecoder&) = delete;
    WaveDecoder& operator=(const WaveDecoder&) = delete;

    // false for a format that IsPlayableFormat refuses, or when the codec cannot be opened.
    bool Open(const WaveFormat& format);
    void Close();
    bool IsOpen() const { return m_open; }
    // Appends the samples of the whole blocks in data to out (interleaved, format's channels);
    // a trailing part block is dropped. Answers the sample frames appended.
    size_t Decode(const uint8_t* data, size_t length, std::vector<int16_t>& out);
    // Sample frames that length bytes decode to.
    size_t FramesOf(size_t length) const;

private:
    struct Codec;
    std::unique_ptr<Codec> m_codec; // GSM 6.10 only
    WaveFormat m_format;
    bool m_open = false;
};

} // namespace plat::audio
