// Decode: CDecodeManager::SetFrame on CIF H.263 frames (decoded and packed into YUV 4:2:2, as
// every consumer gets them) against calling libavcodec's decoder directly on the same frames
// (the packets already padded, no picture conversion). The two are taken in turn; a third pass
// takes the product's stages one by one (the decoder called directly, then the packing into
// YUV 4:2:2) so that what SetFrame spends outside them shows. Each pass is timed by the CPU time
// of its thread, so that other work on the machine does not land on one side. Prints the ratio
// of the frame rates of the product and the library (goal: at least 0.97).
#include "bench/BenchSupport.h"
#include "libs/videostore/DecodeManager.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/codec/PictureConvert.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdio>

namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kFrames = 300;

std::vector<std::vector<uint8_t>> g_frames; // as stored
std::vector<std::vector<uint8_t>> g_padded; // the same with libavcodec's input padding

void Prepare() {
    CEngineEncoderH263 encoder;
    encoder.SetKeyFrameInterval(90);
    if (!encoder.Init(kWidth, kHeight, 80, 1))
        std::abort();
    for (int t = 0; t < kFrames; ++t) {
        const auto picture = bench::Picture(kWidth, kHeight, t);
        if (!encoder.Encode(picture.data(), t == 0 ? 1 : 2))
            std::abort();
        g_frames.emplace_back(encoder.GetData(), encoder.GetData() + encoder.GetDataLength());
        auto padded = g_frames.back();
        padded.resize(padded.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        g_padded.push_back(std::move(padded));
    }
}

// One pass over every frame through the decoder front end.
void ManagerPass(CDecodeManager& manager) {
    for (auto& f : g_frames) {
        BYTE* picture = nullptr;
        long size = 0;
        if (manager.SetFrame(f.data(), static_cast<long>(f.size()), &picture, &size) != 0)
            std::abort();
        benchmark::DoNotOptimize(picture);
    }
}

// libavcodec's decoder, used directly.
struct Direct {
    Direct() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H263);
        context = avcodec_alloc_context3(codec);
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
    }
    ~Direct() {
        packet->data = nullptr;
        packet->size = 0;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
    void Decode(size_t i) {
        packet->data = g_padded[i].data();
        packet->size = static_cast<int>(g_frames[i].size());
        if (avcodec_send_packet(context, packet) < 0 || avcodec_receive_frame(context, frame) < 0)
            std::abort();
    }
    void Pass() {
        for (size_t i = 0; i < g_padded.size(); ++i) {
            Decode(i);
            benchmark::DoNotOptimize(frame->data[0]);
            av_frame_unref(frame);
        }
    }
    // The same decoding, each picture then packed as the product packs it, each step timed.
    void StagedPass(bench::Pass& pass, std::vector<uint8_t>& packed) {
        double decode = 0, pack = 0;
        for (size_t i = 0; i < g_padded.size(); ++i) {
            const double t0 = pass.Now();
            Decode(i);
            const double t1 = pass.Now();
            const plat::codec::PlanarView view{frame->data[0],
                                               frame->data[1],
                                               frame->data[2],
                                               frame->linesize[0],
                                               frame->linesize[1],
                                               frame->linesize[2],
                                               1};
            plat::codec::PlanarToYuy2(view, frame->width, frame->height, packed.data());
            benchmark::DoNotOptimize(packed.data());
            pack += pass.Now() - t1;
            decode += t1 - t0;
            av_frame_unref(frame);
        }
        pass.Add("libavcodec decoding", decode);
        pass.Add("packing into YUV 4:2:2", pack);
    }
    AVCodecContext* context;
    AVFrame* frame;
    AVPacket* packet;
};

void BM_DecodeManager(benchmark::State& state) {
    CDecodeManager manager;
    manager.Create(151, 202);
    for (auto _ : state)
        ManagerPass(manager);
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_LibavcodecDirect(benchmark::State& state) {
    Direct direct;
    for (auto _ : state)
        direct.Pass();
    state.SetItemsProcessed(state.iterations() * kFrames);
}

} // namespace

int main(int argc, char** argv) {
    bench::Initialize(&argc, argv);
    Prepare();
    BENCHMARK(BM_LibavcodecDirect)->Unit(benchmark::kMillisecond)->MinTime(bench::Pick(0.5, 2.0));
    BENCHMARK(BM_DecodeManager)->Unit(benchmark::kMillisecond)->MinTime(bench::Pick(0.5, 2.0));
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    CDecodeManager manager;
    manager.Create(151, 202);
    Direct direct, staged;
    std::vector<uint8_t> packed(static_cast<size_t>(kWidth) * kHeight * 2);
    size_t bytes = 0;
    for (const auto& f : g_frames)
        bytes += f.size();
    char title[160];
    std::snprintf(title, sizeof title, "%d CIF H.263 frames a pass, %.1f KB each on average:", kFrames,
                  bytes / 1024.0 / kFrames);
    bench::Comparison comparison(title, kFrames, "frame", bench::Clock::ThreadCpu);
    comparison.Side("libavcodec directly", [&](bench::Pass&) { direct.Pass(); });
    comparison.Side("CDecodeManager::SetFrame (to YUV 4:2:2)", [&](bench::Pass&) { ManagerPass(manager); });
    comparison.Side("its stages one by one", [&](bench::Pass& pass) { staged.StagedPass(pass, packed); });
    comparison.Run(bench::Pick(61, 301), bench::Pick(60.0, 600.0));
    comparison.Print();
    const double ratio = comparison.Ratio("CDecodeManager::SetFrame (to YUV 4:2:2)");
    std::printf("SetFrame's frame rate against the library's: %.3f (goal >= 0.97)\n",
                ratio > 0 ? 1 / ratio : 0.0);
    benchmark::Shutdown();
    return 0;
}
