// The multiplexer and file writer of an AVI graph: libavformat's AVI muxer writing one file with
// the compressed video stream on the 30-a-second time line and an audio stream of GSM 6.10 blocks
// (the recorders' audio, taken into the file as it is). Pictures that repeat the one before are
// not compressed again: the muxer marks them with empty chunks, so every numbered picture of the
// time line has its place in the file.
#pragma once

#include "platform/codec/AvHandles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

struct AVFormatContext;
struct AVStream;

namespace plat::media {

class VideoCompressor;

// The recorders' audio: GSM 6.10 (the Microsoft framing: 65 bytes for 320 samples at 8 kHz).
inline constexpr int kGsmSampleRate = 8000;
inline constexpr int kGsmBlockAlign = 65;
inline constexpr int kGsmSamplesPerBlock = 320;
inline constexpr uint16_t kWaveFormatGsm610 = 0x31;

class AviMux {
public:
    AviMux() = default;
    ~AviMux();
    AviMux(const AviMux&) = delete;
    AviMux& operator=(const AviMux&) = delete;

    // Creates the file with the compressor's video stream and a GSM audio stream and writes the
    // header. kMediaOk, kMediaFileNotCreated or kMediaWriteFailed.
    long Open(const std::filesystem::path& file, const VideoCompressor& video);
    // Writes compressed pictures (numbered as the compressor numbered them).
    bool WriteVideo(std::vector<codec::AvPacketPtr>& packets);
    // Writes an audio block (whole 65-byte GSM blocks; a rest is left out). start is the block's
    // place on the time line in 100-ns units; blocks are kept in order whatever their times say.
    bool WriteAudio(const uint8_t* data, size_t length, int64_t start);
    // Writes the index and closes the file. true when everything reached the file.
    bool Close();

    bool IsOpen() const { return m_context != nullptr; }
    int64_t VideoPackets() const { return m_videoPackets; }
    int64_t AudioBytes() const { return m_audioBytes; }

private:
    void Release();

    AVFormatContext* m_context = nullptr;
    AVStream* m_video = nullptr;
    AVStream* m_audio = nullptr;
    int64_t m_nextAudioPts = 0; // in samples
    int64_t m_videoPackets = 0;
    int64_t m_audioBytes = 0;
    bool m_failed = false;
};

} // namespace plat::media
