/*
 * Fills in the station's format for a wave tag and decides which formats the wave output accepts.
 */
#include "platform/audio/WaveFormat.h"

namespace plat::audio {

bool GetDriverFormat(uint16_t tag, WaveFormat* out) {
    if (!out)
        return false;
    if (tag == kWaveFormatGsm610) {
        *out = WaveFormat{kWaveFormatGsm610, 1, kGsmSampleRate,     kGsmBytesPerSecond,
                          kGsmBlockAlign,    0, kGsmSamplesPerBlock};
        return true;
    }
    if (tag == kWaveFormatPcm) {
        *out = WaveFormat{kWaveFormatPcm, 1, 8000, 16000, 2, 16, 1};
        return true;
    }
    return false;
}

bool IsPlayableFormat(const WaveFormat& f) {
    if (f.tag == kWaveFormatGsm610)
        return f.channels == 1 && f.samplesPerSec == kGsmSampleRate && f.blockAlign == kGsmBlockAlign;
    // blockAlign must match the channels, 2 bytes for mono and 4 for stereo, since
    // WaveDecoder::Decode divides by it and takes that many bytes as one frame.
    if (f.tag == kWaveFormatPcm)
        return (f.channels == 1 || f.channels == 2) && f.bitsPerSample == 16 && f.samplesPerSec >= 8000 &&
               f.samplesPerSec <= 48000 && f.blockAlign == f.channels * 2;
    return false;
}

} // namespace plat::audio
