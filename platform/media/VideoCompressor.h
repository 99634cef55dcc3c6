// The compressor of an AVI graph: the libavcodec encoder that stands for a compressor name
// (CompressorTable), fed with 24-bit pictures numbered on the 30-a-second time line. Settings
// beyond the choice (quality, key-frame rate) are the encoder's own defaults.
#pragma once

#include "platform/codec/AvHandles.h"
#include "platform/media/CompressorTable.h"

#include <cstdint>
#include <vector>

struct SwsContext;

namespace plat::media {

class VideoCompressor {
public:
    VideoCompressor() = default;
    ~VideoCompressor();
    VideoCompressor(const VideoCompressor&) = delete;
    VideoCompressor& operator=(const VideoCompressor&) = delete;

    // Opens the entry's encoder for pictures of width x height. kMediaOk, kMediaNoCompressor or
    // kMediaCompressorRefused.
    long Open(const CompressorEntry& entry, int width, int height);
    // Compresses a picture (blue-green-red, top-down, width x 3 bytes a row) as picture number
    // index; the packets that come out are appended to out. false when the encoder refuses it.
    bool Compress(const uint8_t* picture, int64_t index, std::vector<codec::AvPacketPtr>& out);
    // The last picture again under a later number (the file then reaches that number).
    bool Repeat(int64_t index, std::vector<codec::AvPacketPtr>& out);
    // Drains the encoder at the end of the stream.
    bool Flush(std::vector<codec::AvPacketPtr>& out);

    const AVCodecContext* Context() const { return m_context.get(); }
    uint32_t FourCC() const { return m_fourcc; }
    int64_t LastIndex() const { return m_lastIndex; }

private:
    bool Send(AVFrame* frame, std::vector<codec::AvPacketPtr>& out);

    codec::AvContextPtr m_context;
    codec::AvFramePtr m_last; // the last picture handed in, in the encoder's form
    SwsContext* m_sws = nullptr;
    uint32_t m_fourcc = 0;
    int64_t m_lastIndex = -1;
};

} // namespace plat::media
