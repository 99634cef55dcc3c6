// Seek: from a store of one hour of 16 cameras (CIF H.263, two pictures a second per camera, a
// key frame every 15 s), the time from a seek request to the first decoded picture at the time
// asked for, against decoding the same GOP with libavcodec directly from memory (the baseline).
// A seek is a new range on a stored-frame recovery reader: it finds the asked frame, goes back to
// its key frame and decodes forward. Two seeks are measured: the first seek of a reader made for
// it (what a person clicking the time line gets: the reader opens the store and loads the part of
// the box it needs) and a seek on a reader that playback keeps open. The sides run in turn, the
// same targets in each round, measured by the CPU time of the thread (every side runs on one), and
// both seeks are shown again with their layers driven one by one, so the print says where the
// time goes: opening the store and the decoder, finding the time and its key frame, reading the
// frames and decoding them. Goals: the first seek at most 1.5 times the direct decode, a seek on
// an open reader at most 1.2. About 15 s by default; --long takes more rounds.
#include "bench/BenchSupport.h"
#include "libs/engine/SavedFrameRecoveryManager.h"
#include "libs/engine/tests/RecoveryStoreSupport.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/videodb/RCSiteLocalSearch2.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>

namespace {

constexpr int kCameras = 16;
constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kPerSecond = 2;
constexpr int kSeconds = 3600;
constexpr int kGop = 30; // pictures from one key frame to the next (15 s)
constexpr int kSeeks = 400;
constexpr long kBoxData = 64l << 20; // with its index about the 66 MB a box counts for in estimates
constexpr long kBoxIndex = 4096 + 80 * 24000;

struct Gop {
    std::vector<std::vector<uint8_t>> frames; // as stored
    std::vector<int> types;
};

struct Target {
    int camera;
    int index; // picture number of the camera within the hour
};

std::unique_ptr<bench::Scratch> g_scratch;
std::unique_ptr<recovery_test::StoreBuilder> g_store;
CVIFManager g_site;
Gop g_gops[kCameras];
std::vector<Target> g_targets;
std::unique_ptr<CSavedFrameRecoveryManager> g_reader; // the reader playback keeps open
const CVTime g_base(2024, 7, 1, 9, 0, 0, 0);

CVTime TimeOf(int camera, int index) {
    return g_base + static_cast<int64_t>(index) * (100 / kPerSecond) + camera;
}

void Encode() {
    for (int c = 0; c < kCameras; ++c) {
        CEngineEncoderH263 encoder;
        encoder.SetKeyFrameInterval(kGop);
        if (!encoder.Init(kWidth, kHeight, 80, 1))
            std::abort();
        for (int i = 0; i < kGop; ++i) {
            const auto picture = bench::Picture(kWidth, kHeight, i + c * 40);
            if (!encoder.Encode(picture.data(), i == 0 ? 1 : 2))
                std::abort();
            g_gops[c].frames.emplace_back(encoder.GetData(), encoder.GetData() + encoder.GetDataLength());
            g_gops[c].types.push_back(encoder.GetFrameType());
        }
    }
}

// Writes the hour: every camera's GOP again and again, each picture with its own time.
void WriteStore() {
    setenv("DIZUDE_HOME", g_scratch->Path().c_str(), 1);
    g_store = std::make_unique<recovery_test::StoreBuilder>("C:\\vdb\\SEEK", 64, kBoxIndex, kBoxData);
    CSIBoxFrameID lastKey[kCameras];
    for (int i = 0; i < kSeconds * kPerSecond; ++i) {
        for (int c = 0; c < kCameras; ++c) {
            const auto& bytes = g_gops[c].frames[i % kGop];
            const CVTime t = TimeOf(c, i);
            CSIBoxIndex h;
            h.FrameID.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()),
                          static_cast<uint8_t>(c));
            h.byFrameType = static_cast<uint8_t>(g_gops[c].types[i % kGop]);
            if (h.byFrameType == 1)
                lastKey[c] = h.FrameID;
            h.IFrameID = lastKey[c];
            h.byCodecType = 151;
            h.dwDataLen = static_cast<uint32_t>(8 + bytes.size());
            CVFrame2 f;
            f.Create(&h, nullptr, bytes.data(), static_cast<long>(bytes.size()), nullptr, 0);
            if (!g_store->Put(&f))
                std::abort();
        }
    }
    g_store->Finish();
    if (!g_store->ok)
        std::abort();
}

void Prepare() {
    g_scratch = std::make_unique<bench::Scratch>("seek-bench");
    Encode();
    WriteStore();
    g_reader = std::make_unique<CSavedFrameRecoveryManager>(1001);
    if (g_reader->InitData(g_store->List(), g_store->Index(), &g_site) != 0)
        std::abort();
    std::mt19937 random(20240701);
    for (int s = 0; s < kSeeks; ++s)
        g_targets.push_back(Target{static_cast<int>(random() % kCameras),
                                   static_cast<int>(random() % (kSeconds * kPerSecond))});
}

// A seek: a range from the asked time, and its first decoded picture.
void SeekOn(CSavedFrameRecoveryManager& manager, const Target& t) {
    manager.SetCameraSelect(1u << t.camera);
    const CVTime at = TimeOf(t.camera, t.index);
    manager.SetRecoveryRange(at, at + 6000);
    _SFrameAvi d;
    if (manager.GetNextFrame(&d) != RECOVERY_FRAME)
        std::abort();
    if (CVTime(static_cast<int32_t>(d.dwDay), static_cast<int32_t>(d.dwCSec)) != at)
        std::abort();
    long length = 0;
    benchmark::DoNotOptimize(manager.GetVideoData(&length));
}

void Seek(const Target& t) {
    SeekOn(*g_reader, t);
}

void ColdSeek(const Target& t) {
    CSavedFrameRecoveryManager manager(1001);
    if (manager.InitData(g_store->List(), g_store->Index(), &g_site) != 0)
        std::abort();
    SeekOn(manager, t);
}

// The same GOP, from its key frame to the picture asked for, through libavcodec from memory.
void DirectDecode(const Target& t) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H263);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::vector<uint8_t> padded;
    for (int i = t.index - t.index % kGop; i <= t.index; ++i) {
        const auto& bytes = g_gops[t.camera].frames[i % kGop];
        padded.assign(bytes.begin(), bytes.end());
        padded.resize(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        packet->data = padded.data();
        packet->size = static_cast<int>(bytes.size());
        if (avcodec_send_packet(context, packet) < 0)
            std::abort();
        while (avcodec_receive_frame(context, frame) == 0)
            benchmark::DoNotOptimize(frame->data[0]);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
}

void BM_Seek(benchmark::State& state) {
    size_t n = 0;
    for (auto _ : state)
        Seek(g_targets[n++ % g_targets.size()]);
}

void BM_ColdSeek(benchmark::State& state) {
    size_t n = 0;
    for (auto _ : state)
        ColdSeek(g_targets[n++ % g_targets.size()]);
}

void BM_DirectGopDecode(benchmark::State& state) {
    size_t n = 0;
    for (auto _ : state)
        DirectDecode(g_targets[n++ % g_targets.size()]);
}

BENCHMARK(BM_DirectGopDecode)->Unit(benchmark::kMillisecond)->MinTime(bench::Pick(0.5, 2.0));
BENCHMARK(BM_Seek)->Unit(benchmark::kMillisecond)->MinTime(bench::Pick(0.5, 2.0));
BENCHMARK(BM_ColdSeek)->Unit(benchmark::kMillisecond)->MinTime(bench::Pick(0.5, 2.0));

// The first seek again, its layers driven one by one so that each stage can be timed: the store
// opened (the controller over the box list, the camera's decoder), the time found and then its
// key frame, each frame from the key frame on read, and decoded (the frames before the one asked
// for as references, that one into its picture). Given a controller and decoders kept open, the
// same stages of a seek on a reader playback keeps open.
void StagedSeek(const Target& t, bench::Pass& pass, CRCSiteLocalSearch2* kept = nullptr,
                CDecodeManager* keptDecoders = nullptr) {
    CRCSiteLocalSearch2 own;
    CDecodeManager ownDecoder;
    CRCSiteLocalSearch2& controller = kept ? *kept : own;
    CDecodeManager& decoder = keptDecoders ? keptDecoders[t.camera] : ownDecoder;
    if (!kept) {
        auto stage = pass.Time("open: the store's boxes");
        if (controller.Create(g_store->List(), g_store->Index(), &g_site) != 0)
            std::abort();
    }
    controller.SetCameraSelect(1l << t.camera);
    if (!keptDecoders) {
        auto stage = pass.Time("open: the camera's decoder");
        if (decoder.Create(151, CFrameRecoveryReader::kOutputType) != 0)
            std::abort();
    }
    CVTime at = TimeOf(t.camera, t.index);
    CVFrame2* frame = nullptr;
    {
        auto stage = pass.Time("find: the time, then its key frame");
        if (controller.MoveFrame(RECOVERY_CMD_FIRST, at, -1, nullptr, &frame) != 0)
            std::abort();
        CSIBoxFrameID key = frame->GetIndex()->IFrameID;
        if (frame->GetIndex()->byFrameType == 3) {
            delete frame;
            frame = nullptr;
            CVTime none;
            if (controller.MoveFrame(RECOVERY_CMD_KEY, none, t.camera, &key, &frame) != 0)
                std::abort();
        }
    }
    for (;;) {
        BYTE* video = nullptr;
        long length = 0;
        frame->GetVideoBuffer(&video, &length);
        const bool last = frame->GetIndex()->GetFrameTime() == at;
        {
            auto stage = pass.Time("decode: references, then the picture");
            if (last) {
                BYTE* picture = nullptr;
                long bytes = 0;
                if (decoder.SetFrame(video, length, &picture, &bytes) != 0)
                    std::abort();
                benchmark::DoNotOptimize(picture);
            } else if (decoder.SetReferenceFrame(video, length) != 0) {
                std::abort();
            }
        }
        delete frame;
        frame = nullptr;
        if (last)
            break;
        auto stage = pass.Time("read: each frame from the key frame on");
        CVTime none;
        if (controller.MoveFrame(RECOVERY_CMD_CAMERA_NEXT, none, t.camera, nullptr, &frame) != 0)
            std::abort();
    }
}

// Seeks in a pass of the comparison. Every side takes the same targets in a round, the next
// ones each round (each side counts its own rounds: it runs once in every one).
constexpr int kPerPass = 20;

std::function<void(bench::Pass&)> Batch(std::function<void(const Target&, bench::Pass&)> seek) {
    return [seek = std::move(seek), round = size_t{0}](bench::Pass& pass) mutable {
        for (size_t k = 0; k < kPerPass; ++k)
            seek(g_targets[(round * kPerPass + k) % g_targets.size()], pass);
        ++round;
    };
}

} // namespace

int main(int argc, char** argv) {
    bench::Initialize(&argc, argv);
    const auto start = std::chrono::steady_clock::now();
    Prepare();
    const double made = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    size_t bytes = 0;
    for (const Gop& g : g_gops)
        for (const auto& f : g.frames)
            bytes += f.size();
    long boxes = 0;
    g_store->List()->GetTotalWritedBoxCount(&boxes);
    std::printf("\nstore: %d cameras x %d s at %d pictures/s, CIF H.263, a key frame every %d pictures "
                "(made in %.1f s)\n",
                kCameras, kSeconds, kPerSecond, kGop, made);
    std::printf("%.1f KB a picture on average, %ld boxes of %ld MB\n", bytes / 1024.0 / (kCameras * kGop),
                boxes, kBoxData >> 20);

    const char* cold = "first seek (opens its reader)";
    const char* open = "seek on a reader kept open";
    // Every side runs on one thread (the decoders too): its CPU time is what it costs, whatever
    // else the machine runs.
    bench::Comparison seeks("seek: from a request to the first picture at the time asked for", kPerPass,
                            "seek", bench::Clock::ThreadCpu);
    seeks.Side("the same GOP through libavcodec directly",
               Batch([](const Target& t, bench::Pass&) { DirectDecode(t); }));
    seeks.Side(cold, Batch([](const Target& t, bench::Pass& pass) {
                   std::optional<CSavedFrameRecoveryManager> manager;
                   {
                       auto stage = pass.Time("open: reader made, store given");
                       manager.emplace(1001);
                       if (manager->InitData(g_store->List(), g_store->Index(), &g_site) != 0)
                           std::abort();
                   }
                   auto stage = pass.Time("seek: range set, first picture");
                   SeekOn(*manager, t);
               }));
    seeks.Side(open, Batch([](const Target& t, bench::Pass&) { Seek(t); }));
    seeks.Side("first seek in stages (its layers one by one)",
               Batch([](const Target& t, bench::Pass& pass) { StagedSeek(t, pass); }));
    CRCSiteLocalSearch2 keptController;
    CDecodeManager keptDecoders[kCameras];
    if (keptController.Create(g_store->List(), g_store->Index(), &g_site) != 0)
        std::abort();
    for (CDecodeManager& d : keptDecoders)
        if (d.Create(151, CFrameRecoveryReader::kOutputType) != 0)
            std::abort();
    seeks.Side("seek on an open reader in stages", Batch([&](const Target& t, bench::Pass& pass) {
                   StagedSeek(t, pass, &keptController, keptDecoders);
               }));
    seeks.Run(bench::Pick(25, 200), bench::Pick(60.0, 600.0));
    seeks.Print();
    std::printf("first seek %.2f times the direct decode (goal at most 1.5); on a reader kept open %.2f "
                "(goal at most 1.2)\n",
                seeks.Ratio(cold), seeks.Ratio(open));
    g_reader.reset();
    g_store.reset();
    g_scratch.reset();
    benchmark::Shutdown();
    return 0;
}
