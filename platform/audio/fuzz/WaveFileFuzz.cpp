// An alarm sound file as the station plays it: whatever the file holds, ReadWaveFile answers a
// playable 16-bit PCM format with whole sample frames, or refuses it; what it accepts, written
// back as a plain PCM file, reads again the same.
#include "platform/audio/SoundPlayer.h"
#include "platform/audio/WaveFormat.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using fuzz_support::Require;
namespace fs = std::filesystem;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

std::vector<uint8_t> PlainWave(const plat::audio::WaveFormat& f, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, f.tag);
    Put16(out, f.channels);
    Put32(out, f.samplesPerSec);
    Put32(out, f.avgBytesPerSec);
    Put16(out, f.blockAlign);
    Put16(out, f.bitsPerSample);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (int16_t s : samples)
        Put16(out, static_cast<uint16_t>(s));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = fuzz_support::FuzzFolder() / "alarm.wav";
    if (!fuzz_support::WriteInput(file, data, size))
        return 0;
    plat::audio::WaveFormat format;
    std::vector<int16_t> samples;
    if (!plat::audio::ReadWaveFile(file, format, samples))
        return 0;
    Require(plat::audio::IsPlayableFormat(format));
    Require(!samples.empty() && samples.size() % format.channels == 0);
    // Each sample took at least one byte of the file.
    Require(samples.size() <= size);

    const std::vector<uint8_t> plain = PlainWave(format, samples);
    Require(fuzz_support::WriteInput(file, plain.data(), plain.size()));
    plat::audio::WaveFormat again;
    std::vector<int16_t> reread;
    Require(plat::audio::ReadWaveFile(file, again, reread));
    Require(again.tag == format.tag && again.channels == format.channels &&
            again.samplesPerSec == format.samplesPerSec && again.avgBytesPerSec == format.avgBytesPerSec &&
            again.blockAlign == format.blockAlign && again.bitsPerSample == format.bitsPerSample &&
            again.samplesPerBlock == format.samplesPerBlock && reread == samples);
    return 0;
}
