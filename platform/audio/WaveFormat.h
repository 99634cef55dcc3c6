// Wave formats of the station's audio and the result codes of the wave output. Recorded audio is
// GSM 6.10 in its Windows wave form (tag 0x31): 8000 samples a second, mono, blocks of 65 bytes
// that each carry 320 samples (two GSM frames), 1625 bytes a second.
#pragma once

#include <cstdint>

namespace plat::audio {

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatGsm610 = 0x31;

inline constexpr uint32_t kGsmSampleRate = 8000;
inline constexpr uint16_t kGsmBlockAlign = 65;
inline constexpr uint16_t kGsmSamplesPerBlock = 320;
inline constexpr uint32_t kGsmBytesPerSecond = 1625;

// The fields of a Windows wave format that the station uses (a description in memory, never a
// stored record).
struct WaveFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;   // 16 for PCM; 0 for GSM 6.10
    uint16_t samplesPerBlock = 0; // 320 for GSM 6.10; 1 for PCM
};

// The format the audio engine gives for a wave tag: GSM 6.10 as recorded, or 16-bit mono PCM at
// 8000 samples a second for the PCM tag. false (out untouched) for any other tag.
bool GetDriverFormat(uint16_t tag, WaveFormat* out);
// True for a format the wave output can play: GSM 6.10 as above, or 16-bit PCM of 1 or 2
// channels at 8000 to 48000 samples a second with a matching block size.
bool IsPlayableFormat(const WaveFormat& format);

// Results of the wave output, with the values of the Windows wave calls they stand for.
inline constexpr uint32_t kWaveOk = 0;
inline constexpr uint32_t kWaveErrNoDevice = 2; // no sound device could be opened
inline constexpr uint32_t kWaveErrHandle = 5;   // the output is not open
inline constexpr uint32_t kWaveErrParam = 11;   // null or empty block, null format
inline constexpr uint32_t kWaveErrFormat = 32;  // a format the output cannot play
inline constexpr uint32_t kWaveErrPlaying = 33; // blocks are still queued
inline constexpr uint32_t kWaveErrOpen = 4;     // the output is already open

} // namespace plat::audio
