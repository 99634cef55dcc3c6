// The source of an AVI graph: what the graph's streaming thread pulls, one video sample of the
// 30-a-second time line at a time, and after each sample the audio that became ready with it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::media {

// One audio block: bytes of the recorders' GSM 6.10 audio and where the block starts on the
// file's time line (100-ns units).
struct AviAudioBlock {
    const uint8_t* data = nullptr;
    size_t length = 0;
    int64_t start = 0;
};

class AviSource {
public:
    enum class Fill {
        Deliver, // the sample goes into the file
        End,     // the stream has ended; nothing more is asked
    };

    virtual ~AviSource() = default;
    // Fills the next video sample. picture is set to the new picture (blue-green-red rows,
    // top-down, the graph's width and height) when one goes into this sample, and left null when
    // the sample repeats the picture before it.
    virtual Fill FillVideoSample(const uint8_t*& picture) = 0;
    // After every delivered video sample: true and a block while audio waits (the block's bytes
    // stay valid until the next call of either operation).
    virtual bool TakeAudioBlock(AviAudioBlock& block) = 0;
};

} // namespace plat::media
