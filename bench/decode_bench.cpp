// Decode: CDecodeManager::SetFrame on CIF H.263 frames against calling libavcodec's decoder
// directly on the same frames (the packets already padded, no picture conversion). Prints the
// ratio of the two frame rates (goal: above 0.95).
#include "bench/BenchSupport.h"
#include "libs/videostore/DecodeManager.h"
#include "platform/codec/EngineEncoderH263.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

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
    void Pass() {
        for (size_t i = 0; i < g_padded.size(); ++i) {
            packet->data = g_padded[i].data();
            packet->size = static_cast<int>(g_frames[i].size());
            if (avcodec_send_packet(context, packet) < 0 || avcodec_receive_frame(context, frame) < 0)
                std::abort();
            benchmark::DoNotOptimize(frame->data[0]);
            av_frame_unref(frame);
        }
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

// The two passes taken in turn, so a busy machine weighs on both alike: the median of each.
void Interleaved(double& managerFps, double& directFps) {
    constexpr int kRounds = 41;
    CDecodeManager manager;
    manager.Create(151, 202);
    Direct direct;
    std::vector<double> a, b;
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        direct.Pass();
        auto t1 = std::chrono::steady_clock::now();
        ManagerPass(manager);
        auto t2 = std::chrono::steady_clock::now();
        b.push_back(std::chrono::duration<double>(t1 - t0).count());
        a.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    std::nth_element(a.begin(), a.begin() + kRounds / 2, a.end());
    std::nth_element(b.begin(), b.begin() + kRounds / 2, b.end());
    managerFps = kFrames / a[kRounds / 2];
    directFps = kFrames / b[kRounds / 2];
}

BENCHMARK(BM_LibavcodecDirect)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeManager)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Prepare();
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double manager = 0, direct = 0;
    Interleaved(manager, direct);
    size_t bytes = 0;
    for (const auto& f : g_frames)
        bytes += f.size();
    std::printf("\n%d CIF H.263 frames, %.1f KB each on average; medians of passes taken in turn:\n", kFrames,
                bytes / 1024.0 / kFrames);
    std::printf("CDecodeManager::SetFrame (to packed YUV 4:2:2): %8.1f frames/s\n", manager);
    std::printf("libavcodec directly (baseline):                %8.1f frames/s\n", direct);
    std::printf("ratio: %.3f (goal > 0.95)\n", manager / direct);
    benchmark::Shutdown();
    return 0;
}
