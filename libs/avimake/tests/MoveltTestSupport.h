// Frames for the maker tests: stored frames of the system's own codec with a grey level that tells
// them apart, at given times, optionally with a second of audio; and an AVI read back.
#pragma once

#include "libs/videostore/SIBoxIndex.h"
#include "libs/videostore/VFrame2.h"
#include "platform/codec/EngineEncoderK.h"
#include "platform/tools/VTime.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace movelt_test {

inline std::unique_ptr<CVFrame2> MakeFrame(const CVTime& time, int camera, uint8_t grey, int width = 176,
                                           int height = 144, bool audio = false, int type = 1,
                                           int codec = 101) {
    std::vector<uint8_t> yuy2(static_cast<size_t>(width) * height * 2);
    for (size_t i = 0; i < yuy2.size(); ++i)
        yuy2[i] = i % 2 ? 128 : grey;
    CEngineEncoderK encoder(101, 0);
    encoder.Init(width, height, 80, 1);
    encoder.Encode(yuy2.data(), 1);
    std::vector<uint8_t> sound(audio ? 1625 : 0, 0x5A);
    CSIBoxIndex h;
    h.FrameID.Set(static_cast<uint32_t>(time.GetTotalDay()), static_cast<uint32_t>(time.GetCSecPDay()),
                  static_cast<uint8_t>(camera));
    h.byFrameType = static_cast<uint8_t>(type);
    h.byCodecType = static_cast<uint8_t>(codec);
    h.byAudioFormat = audio ? 1 : 0;
    h.dwFlags = audio ? VF_FLAG_AUDIO : 0;
    h.dwDataLen = static_cast<uint32_t>(8 + encoder.GetDataLength() + sound.size());
    auto frame = std::make_unique<CVFrame2>();
    frame->Create(&h, nullptr, encoder.GetData(), encoder.GetDataLength(),
                  sound.empty() ? nullptr : sound.data(), static_cast<long>(sound.size()));
    return frame;
}

struct AviInfo {
    bool opened = false;
    int streams = 0;
    int64_t videoFrames = 0;
    double seconds = 0;
    int width = 0;
    int height = 0;
    int64_t audioBytes = 0;
};

inline AviInfo ReadAvi(const std::filesystem::path& file) {
    AviInfo r;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.c_str(), nullptr, nullptr) < 0)
        return r;
    r.opened = true;
    avformat_find_stream_info(ctx, nullptr);
    r.streams = static_cast<int>(ctx->nb_streams);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            r.videoFrames = st->nb_frames;
            r.seconds = st->duration * av_q2d(st->time_base);
            r.width = st->codecpar->width;
            r.height = st->codecpar->height;
        }
    }
    AVPacket* pkt = av_packet_alloc();
    for (int guard = 0; guard < 1000000 && av_read_frame(ctx, pkt) >= 0; ++guard) {
        if (ctx->streams[pkt->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            r.audioBytes += pkt->size;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return r;
}

inline std::vector<std::filesystem::path> AviFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".avi")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace movelt_test
