// The sound of recorded and live frames as the wave output decodes it: the first byte picks the
// format (the recorded GSM 6.10 and the PCM forms the audio engine gives, or one whose fields come
// from the next bytes), the rest is sound in pieces, each after its length in one byte. A format
// opens exactly when it is playable; each piece gives the samples of its whole blocks (a broken
// GSM block is heard as silence of its length), never more or fewer than its length tells.
#include "platform/audio/WaveDecoder.h"
#include "platform/audio/WaveFormat.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using fuzz_support::Require;
using namespace plat::audio;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    WaveFormat format;
    size_t at = 1;
    switch (data[0] % 4) {
    case 0:
        Require(GetDriverFormat(kWaveFormatGsm610, &format));
        break;
    case 1:
        Require(GetDriverFormat(kWaveFormatPcm, &format));
        break;
    case 2:
        format = WaveFormat{kWaveFormatPcm, 2, 48000, 192000, 4, 16, 1};
        break;
    default: {
        uint8_t fields[18] = {};
        std::memcpy(fields, data + at, std::min(sizeof fields, size - at));
        at += std::min(sizeof fields, size - at);
        std::memcpy(&format.tag, fields, 2);
        std::memcpy(&format.channels, fields + 2, 2);
        std::memcpy(&format.samplesPerSec, fields + 4, 4);
        std::memcpy(&format.avgBytesPerSec, fields + 8, 4);
        std::memcpy(&format.blockAlign, fields + 12, 2);
        std::memcpy(&format.bitsPerSample, fields + 14, 2);
        std::memcpy(&format.samplesPerBlock, fields + 16, 2);
        break;
    }
    }
    WaveDecoder decoder;
    const bool open = decoder.Open(format);
    Require(open == IsPlayableFormat(format) && decoder.IsOpen() == open);
    std::vector<int16_t> samples;
    // The blocks of each piece, as the format's fields count them.
    const bool counted = format.tag == kWaveFormatGsm610 || format.samplesPerBlock == 1;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        const uint8_t* piece = data + at + 1;
        at += 1 + length;
        const size_t before = samples.size();
        const size_t frames = decoder.Decode(piece, length, samples);
        Require(samples.size() - before == frames * (open ? format.channels : 0));
        if (!open) {
            Require(frames == 0);
            continue;
        }
        if (counted)
            Require(frames == decoder.FramesOf(length));
    }
    decoder.Close();
    Require(!decoder.IsOpen() && decoder.Decode(data, size, samples) == 0);
    return 0;
}
