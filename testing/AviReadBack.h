// Reads an AVI file back with libavformat, so tests can check what the AVI writers made: its
// streams, the video's frame count, size and duration, and how many audio bytes it carries.
#pragma once

#include <cstdint>
#include <filesystem>

extern "C" {
#include <libavformat/avformat.h>
}

namespace testing_support {

struct AviReadBack {
    bool opened = false;
    int streams = 0;
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int64_t videoFrames = 0;
    double seconds = 0;
    int width = 0;
    int height = 0;
    int64_t audioBytes = 0;
};

inline AviReadBack ReadAviFile(const std::filesystem::path& file) {
    AviReadBack r;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.c_str(), nullptr, nullptr) < 0)
        return r;
    r.opened = true;
    avformat_find_stream_info(ctx, nullptr);
    r.streams = static_cast<int>(ctx->nb_streams);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            r.videoCodec = st->codecpar->codec_id;
            r.videoFrames = st->nb_frames;
            r.seconds = st->duration * av_q2d(st->time_base);
            r.width = st->codecpar->width;
            r.height = st->codecpar->height;
        } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            r.audioCodec = st->codecpar->codec_id;
        }
    }
    AVPacket* pkt = av_packet_alloc();
    // Bounded: a damaged file never keeps a test reading.
    for (int guard = 0; guard < 1000000 && av_read_frame(ctx, pkt) >= 0; ++guard) {
        if (ctx->streams[pkt->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            r.audioBytes += pkt->size;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return r;
}

} // namespace testing_support
